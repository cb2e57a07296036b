#include "files/documents/SceneDocument.h"

#include <vector>

#include "files/documents/CDocSettings.h"
#include "files/documents/SceneFormat.h"
#include "materials/C3dCImageList.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSafeSave.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"

int32_t SceneDocument::WriteTo(CDocumentModel& document, CDocSettings& settings, CResourceEnv& file,
                               const char* progressMessage) {
  const int32_t result = SaveScene(document.Elements(), file, progressMessage);
  if (result != kResultOK) return result;
  settings.CaptureClock(document.Clock());
  return settings.WriteEntry(file);
}

int32_t SceneDocument::Save(CDocumentModel& document, CDocSettings& settings, const std::string& path,
                            const char* progressMessage) {
  CResourceEnv file(kCreator, kFileType);
  if (!file.IsValid()) return kResultOutOfMemory;
  int32_t result = WriteTo(document, settings, file, progressMessage);
  if (result == kResultOK) result = file.SaveAs(CFileSp(path));
  if (result != kResultOK) return result;
  document.Elements().SetModified(false);
  return kResultOK;
}

namespace {

// Hands every element of the loaded table to the document's, in order. When one cannot be
// added, the ones added so far go back out and every loaded element is deleted.
int32_t MoveLoaded(CElementTable& loaded, CElementTable& target) {
  std::vector<C3dElement*> elements;
  for (uint32_t i = 0; i < loaded.Count(); ++i) {
    C3dElement* element = nullptr;
    if (loaded.ElementAt(i, element) == kResultOK) elements.push_back(element);
  }
  loaded.RemoveAll(false, true);
  for (size_t i = 0; i < elements.size(); ++i) {
    const int32_t result = target.Add(elements[i]);
    if (result == kResultOK) continue;
    for (size_t j = 0; j < i; ++j) target.Remove(elements[j], false, false);
    for (C3dElement* element : elements) loaded.Add(element);  // the loaded table deletes them
    return result;
  }
  return kResultOK;
}

}  // namespace

int32_t SceneDocument::ReadFrom(CDocumentModel& document, CDocSettings& settings, CResourceEnv& file,
                                int32_t mode, const char* progressMessage) {
  if (!file.IsOpen()) return kResultNotHandled;
  if (file.FileType() != kFileType) return kResultNotResourceFile;
  // An opened document brings its own pictures: they load into a new shared list, which replaces
  // the old one only when the whole document was read. A merged one adds its pictures to the
  // current list; either way each picture is found only among those read from this file.
  if (mode == kLoadOpen) {
    const int32_t replacing = C3dCImageList::BeginReplacingShared();
    if (replacing != kResultOK) return replacing;
  }
  CElementTable loaded;
  int32_t result = kResultOK;
  {
    C3dCImageList::FileRead pictures(C3dCImageList::Shared(), &file);
    CResourceEnv::BudgetedRead budget(file);
    result = LoadScene(loaded, file, mode, progressMessage);
  }
  if (result == kResultOK) result = MoveLoaded(loaded, document.Elements());
  if (mode == kLoadOpen) C3dCImageList::FinishReplacingShared(result == kResultOK);
  if (result != kResultOK) return result;
  // Settings that cannot be read leave the current ones: they do not fail the open.
  if (mode == kLoadOpen) settings.ReadEntry(file, document.Clock());
  return kResultOK;
}

int32_t SceneDocument::Open(CDocumentModel& document, CDocSettings& settings, const std::string& path,
                            int32_t mode, const char* progressMessage) {
  // What a save of this document left behind when its process died goes now.
  CSafeSave::RemoveStaleTemporaries(CFileSp(path));
  CResourceEnv file(CFileSp(path), CFile::kPermRead);
  if (!file.IsValid()) return file.Error() ? QuorlError_(file.Error()) : kResultNotResourceFile;
  return ReadFrom(document, settings, file, mode, progressMessage);
}
