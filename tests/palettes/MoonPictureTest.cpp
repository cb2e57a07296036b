// Numbered pictures of resource files and the moon picture: the error of each failure with no
// picture left behind, a picture that outlives its file, and the choice of the other moon face
// while Ctrl and the space bar are held.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "palettes/LoadImageResource.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CEvent.h"
#include "quorl/CImage.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"

namespace {

// The pixel count is worked out in 64 bits, so a large width times height can't overflow int32_t
// before the loop starts. A shared pointer is returned because CIxImage is given its pictures that
// way.
std::shared_ptr<CImage> FilledPicture(int32_t w, int32_t h, uint32_t colour) {
  auto picture = std::make_shared<CImage>(w, h);
  for (int64_t k = 0; k < int64_t(w) * h; ++k) picture->Pixels()[k] = colour;
  return picture;
}

// Sizes are compared first because the loop walks both pixel buffers with the size of a. Without
// that test a smaller b would be read past its end, and a 2 x 3 picture could pass for a 3 x 2
// one.
bool SamePicture(const CImage& a, const CImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int64_t k = 0; k < int64_t(a.Width()) * a.Height(); ++k)
    if (a.Pixels()[k] != b.Pixels()[k]) return false;
  return true;
}

// A resource file in memory holding the picture sets.
std::unique_ptr<CResourceEnv> FileWithSets(const std::vector<CIxImage>& sets) {
  auto env = std::make_unique<CResourceEnv>(CCanvasResources::kCreator, CCanvasResources::kFileType);
  CCanvasResources resources;
  for (const CIxImage& set : sets) resources.AddPictureSet(set);
  // EXPECT is used because ASSERT returns without a value and so can't stand in a function that
  // returns a pointer.
  EXPECT_EQ(resources.WriteInto(*env), 0);
  return env;
}

const std::string kMoonFolder = TARNVALE_DATA_DIR;

TEST(MoonPicture, EachFailureHasItsCodeAndLeavesNoPicture) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<CResourceEnv>()> file;
    int32_t number;
    int32_t expected;
  };
  // Code 15 stands for a file that can't be read from, 16 for an entry that can't be decoded, and
  // 13 for a file that reads well but has no picture to give.
  const Case cases[] = {
      {"no file", [] { return std::unique_ptr<CResourceEnv>(); }, 1100, 15},
      {"a closed file",
       [] {
         // The set has the wanted number and a picture, so the closing is the one thing that can
         // make this load fail.
         auto env = FileWithSets({CIxImage("1100", {FilledPicture(4, 4, 0xFF808080u)})});
         env->Close();
         return env;
       },
       1100, 15},
      {"a damaged picture entry",
       [] {
         auto env = std::make_unique<CResourceEnv>(CCanvasResources::kCreator, CCanvasResources::kFileType);
         const uint8_t junk[] = {0xFF, 0xFF, 0xFF, 0xFF, 1};
         EXPECT_TRUE(env->PutEntryBytes(CResRef("picture set", 1), junk, sizeof junk));
         return env;
       },
       1100, 16},
      {"no set of that number",
       [] { return FileWithSets({CIxImage("1101", {FilledPicture(4, 4, 0xFF808080u)})}); }, 1100, 13},
      {"an empty set", [] { return FileWithSets({CIxImage("1100", {})}); }, 1100, 13},
  };
  for (const Case& c : cases) {
    // The first case gives a null pointer here, so env.get() below passes null on to the loader.
    std::unique_ptr<CResourceEnv> env = c.file();
    auto picture = std::make_unique<CImage>(2, 2);  // left from an earlier load
    EXPECT_EQ(LoadImageResource(picture, env.get(), c.number), c.expected) << c.what;
    EXPECT_EQ(picture, nullptr) << c.what;
  }
}

TEST(MoonPicture, ANumberedPictureOutlivesItsFile) {
  // Set 1100 holds two pictures of different size. The 3 x 2 result shows that the number picks
  // the set and that its first picture is the one loaded.
  auto file = FileWithSets({CIxImage("1100", {FilledPicture(3, 2, 0xFF102030u), FilledPicture(1, 1, 0)}),
                            CIxImage("1101", {FilledPicture(5, 5, 0xFFFFFFFFu)})});
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(LoadImageResource(picture, file.get(), 1100), 0);
  // The file goes before the pixels are read, so the loaded picture must own its pixels rather
  // than point into the file's.
  file.reset();
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(SamePicture(*picture, *FilledPicture(3, 2, 0xFF102030u)));
}

TEST(MoonPicture, AMissingFileReturnsItsErrorAndLeavesNoPicture) {
  auto picture = std::make_unique<CImage>(2, 2);
  EXPECT_EQ(LoadMoonPicture("/nonexistent-tarnvale-folder", picture), kResultFileNotFound);
  EXPECT_EQ(picture, nullptr);
}

TEST(MoonPicture, TheShippedFileHoldsBothFaces) {
  CResourceEnv file{CFileSp(kMoonFolder + "/" + kMoonImageFile), CFile::kPermRead};
  ASSERT_TRUE(file.IsOpen());
  std::unique_ptr<CImage> first, second;
  ASSERT_EQ(LoadImageResource(first, &file, kMoonPictureNumber), 0);
  ASSERT_EQ(LoadImageResource(second, &file, kAlternateMoonPictureNumber), 0);
  // The two faces must differ, or the key test below would pass whichever one was loaded.
  EXPECT_FALSE(SamePicture(*first, *second));
  // Without a program the keys are not held: the usual face, and a trailing slash is fine.
  std::unique_ptr<CImage> loaded;
  ASSERT_EQ(LoadMoonPicture(kMoonFolder + "/", loaded), 0);
  EXPECT_TRUE(SamePicture(*loaded, *first));
}

class MoonPictureKeys : public PaletteTest {};

TEST_F(MoonPictureKeys, CtrlAndSpaceHeldAtLoadPickTheOtherFace) {
  struct Case {
    std::vector<int32_t> held;
    int32_t expected;
  };
  const Case cases[] = {
      {{}, kMoonPictureNumber},
      {{kVkControl}, kMoonPictureNumber},
      {{kVkSpace}, kMoonPictureNumber},
      {{kVkControl, kVkSpace}, kAlternateMoonPictureNumber},
  };
  RunWithWindow([&](CDocWindow&) {
    CResourceEnv file{CFileSp(kMoonFolder + "/" + kMoonImageFile), CFile::kPermRead};
    for (const Case& c : cases) {
      for (int32_t vk : c.held) Post(CEvent::kKeyDown, {}, vk == kVkControl ? uint32_t(kModControl) : 0u, vk);
      EXPECT_EQ(MoonPictureNumber(), c.expected) << c.held.size();
      std::unique_ptr<CImage> loaded, expected;
      EXPECT_EQ(LoadMoonPicture(kMoonFolder, loaded), 0);
      ASSERT_EQ(LoadImageResource(expected, &file, c.expected), 0);
      ASSERT_NE(loaded, nullptr);
      EXPECT_TRUE(SamePicture(*loaded, *expected)) << c.held.size();
      // Keys are released after each case. If Ctrl stayed down from the second case, the third
      // would hold Ctrl and Space together and pick the other face.
      for (int32_t vk : c.held) Post(CEvent::kKeyUp, {}, 0, vk);
    }
  });
}

}  // namespace
