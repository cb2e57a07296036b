// The document's pictures through the window's Save, Open, Revert and Merge: a picture that
// several objects show is one picture in the file and one again once read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "app/CElementMessage.h"
#include "materials/C3dBaseMaterial.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/CPictTexture.h"
#include "quorl/CFileSp.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"

namespace {

constexpr int32_t kPictureSide = 4;

// A sphere made as the create palette makes one; the new object is the selection.
C3dObject* PicturesNewSphere(CDocWindow& w) {
  CElementMessage m(CElementMessage::kUsed, "sphere", nullptr, "create palette", 0);
  w.HandleElementMessage(m);
  uint32_t cursor = 0;
  return w.Selection().Count() == 1 ? w.Selection().Next(cursor) : nullptr;
}

C3dCImage* PicturesNewPicture() {
  C3dCImage* picture = nullptr;
  if (C3dCImageList::Shared()->NewImage(picture, kPictureSide, kPictureSide) != 0) return nullptr;
  for (int32_t i = 0; i < kPictureSide * kPictureSide; ++i) picture->Pixels()[i] = 0xFF204000u + uint32_t(i);
  return picture;
}

// The picture every object of the document shows in its diffuse colour, in table order.
std::vector<C3dCImage*> PicturesShown(CDocWindow& w) {
  std::vector<C3dCImage*> shown;
  CElementTable& table = w.Model().Elements();
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* e = nullptr;
    if (table.ElementAt(i, e) != 0 || !e || e->GetFamily() != C3dObject::kFamily) continue;
    C3dBaseMaterial* m = static_cast<C3dObject*>(e)->Material();
    auto* texture =
        m ? dynamic_cast<CPictTexture*>(m->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0)) : nullptr;
    if (texture && texture->Image()) shown.push_back(texture->Image());
  }
  return shown;
}

bool PicturesListed(C3dCImage* picture) {
  C3dCImageList* list = C3dCImageList::Shared();
  for (int32_t i = 0; list && i < list->Count(); ++i)
    if (list->At(i) == picture) return true;
  return false;
}

}  // namespace

// Three spheres given one picture, saved: an open, a revert or a merge of the file brings that
// one picture, which the three show. Saved and opened again, it stays one. Three pictures alike,
// as a document keeps them where each object was given its own (or an older save wrote them),
// still open as three, each object showing its own.
TEST(DocFilePictures, APictureSharedByThreeObjectsComesBackAsOnePicture) {
  enum class Command { kOpen, kRevert, kMerge, kOpenSavedAgain };
  struct Row {
    const char* what;
    Command command;
    bool shared;       // one picture for the three, else one each
    int32_t pictures;  // the list's pictures the file brings
  };
  const Row rows[] = {{"open", Command::kOpen, true, 1},
                      {"revert", Command::kRevert, true, 1},
                      {"merge", Command::kMerge, true, 1},
                      {"saved after an open and opened again", Command::kOpenSavedAgain, true, 1},
                      {"three pictures alike", Command::kOpen, false, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DocTempFolder folder;
    const std::string path = folder.Path() + "/shared.tn3";
    DocProgram run;
    int32_t listedBefore = -1, listedAfter = -1, result = -1;
    std::vector<C3dCImage*> shown;
    bool allListed = false;
    std::vector<uint32_t> pixels;
    run.RunWithWindow([&](CDocWindow& w) {
      C3dCImage* one = r.shared ? PicturesNewPicture() : nullptr;
      for (int32_t i = 0; i < 3; ++i) {
        C3dObject* sphere = PicturesNewSphere(w);
        ASSERT_NE(sphere, nullptr);
        ASSERT_NE(sphere->Material(), nullptr);
        C3dCImage* picture = r.shared ? one : PicturesNewPicture();
        ASSERT_NE(picture, nullptr);
        CPictTexture* texture = nullptr;
        ASSERT_EQ(CPictTexture::CreateWithImage(texture, picture), 0);
        sphere->Material()->SetChannelTexture(texture, C3dBaseMaterial::kDiffuseColor, 0);
      }
      run.headless->QueuePath(path);
      ASSERT_EQ(w.Save(true), 0);
      listedBefore = C3dCImageList::Shared()->Count();
      const CFileSp spec(path);
      switch (r.command) {
        case Command::kOpen:
          result = w.OpenDocument(false, &spec, false);
          break;
        case Command::kRevert:
          result = w.Revert(spec);
          break;
        case Command::kMerge:
          result = w.OpenDocument(true, &spec, false);
          break;
        case Command::kOpenSavedAgain:
          ASSERT_EQ(w.OpenDocument(false, &spec, false), 0);
          ASSERT_EQ(w.Save(false), 0);
          result = w.OpenDocument(false, &spec, false);
          break;
      }
      listedAfter = C3dCImageList::Shared()->Count();
      shown = PicturesShown(w);
      allListed = std::all_of(shown.begin(), shown.end(), PicturesListed);
      if (!shown.empty()) pixels.assign(shown[0]->Pixels(), shown[0]->Pixels() + kPictureSide * kPictureSide);
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    ASSERT_EQ(result, 0);
    const bool merge = r.command == Command::kMerge;
    EXPECT_EQ(listedAfter, merge ? listedBefore + r.pictures : r.pictures) << "pictures in the list";
    // A merge adds the file's three spheres to the document's own three.
    ASSERT_EQ(shown.size(), merge ? 6u : 3u);
    const std::vector<C3dCImage*> read(shown.end() - 3, shown.end());
    std::vector<C3dCImage*> distinct = read;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(int32_t(distinct.size()), r.pictures) << "pictures the read spheres show";
    EXPECT_TRUE(allListed) << "a sphere shows a picture the list does not hold";
    ASSERT_EQ(pixels.size(), size_t(kPictureSide * kPictureSide));
    for (int32_t i = 0; i < kPictureSide * kPictureSide; ++i)
      EXPECT_EQ(pixels[size_t(i)], 0xFF204000u + uint32_t(i));
  }
}
