/*
 * Loads a numbered picture out of a resource file into a CImage the caller owns. LoadMoonPicture
 * builds the path, opens the file and lets the held keys choose the number, then hands both to
 * LoadImageResource, which reads the resources and copies the first picture of the set.
 */
#include "palettes/LoadImageResource.h"

#include <new>

#include "quorl/CAppl.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CEvent.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CImage.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr int32_t kImageNoFile = 15;
constexpr int32_t kImageUnreadable = 14;
constexpr int32_t kImageDamaged = 16;
constexpr int32_t kImageNoPicture = 13;

}  // namespace

int32_t LoadImageResource(std::unique_ptr<CImage>& picture, CResourceEnv* environment, int32_t number) {
  picture.reset();
  if (!environment || !environment->IsOpen()) return kImageNoFile;
  CCanvasResources resources;
  if (int32_t err = resources.ReadFrom(*environment))
    return err == kResultBadFormat ? kImageDamaged : kImageUnreadable;
  const CIxImage* set = resources.PictureSet(std::to_string(number));
  const CImage* found = set && set->Count() > 0 ? set->Image(0) : nullptr;
  if (!found || !found->IsValid()) return kImageNoPicture;
  // The found picture belongs to the local resources, which end with this call, so the caller gets
  // a copy.
  std::unique_ptr<CImage> copy(new (std::nothrow) CImage(*found));
  if (!copy || !copy->IsValid()) return kResultOutOfMemory;
  picture = std::move(copy);
  return kResultOK;
}

int32_t MoonPictureNumber() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kMoonPictureNumber;
  const bool control = appl->ControlDown() || appl->IsKeyDown(kVkControl);
  return control && appl->IsKeyDown(kVkSpace) ? kAlternateMoonPictureNumber : kMoonPictureNumber;
}

int32_t LoadMoonPicture(const std::string& dataFolder, std::unique_ptr<CImage>& picture) {
  picture.reset();
  std::string path = dataFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += kMoonImageFile;
  CFileSp spec;
  // The file name was just appended, so the path has a first character even for an empty folder,
  // which gives a relative path.
  if (path[0] == '/') {
    spec.Set(path);
  } else {
    CAppl* appl = CAppl::Appl();
    if (!appl) return kImageNoFile;
    if (int32_t err = appl->ResolveApplRelative(path.c_str(), spec)) return err;
  }
  CResourceEnv environment(spec, CFile::kPermRead);
  // A file that is not open but reports no error still gives 15, so the failure cannot pass for 0.
  if (!environment.IsOpen()) return environment.Error() ? environment.Error() : kImageNoFile;
  return LoadImageResource(picture, &environment, MoonPictureNumber());
}
