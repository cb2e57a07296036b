// The preset files a user has and the ones the program ships, as the libraries meet them: looking
// at a category writes nothing into the user's preset folder, a user's file that cannot be read
// is named in a message and leaves the shipped presets shown, and so does anything not a file
// under a category's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "journeys/DialogSteps.h"
#include "quorl/CConsole.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CMessageBox.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPresetLibrary = "objmatpresets";

std::string PresetFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WritePresetFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, whatever they are (files, folders, links).
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().filename().string());
  return out;
}

// The message box the program shows for `message`, drawn by the same framework in a console of
// the program's size: its rectangle and picture.
CImage PresetMessageBox(const QRect& console, const std::string& message, QRect& where) {
  CConsole c(console.Width(), console.Height(), std::make_unique<CHeadlessBackend>());
  CMessageBox box(message, &c);
  box.Show();
  c.Update();
  where = box.Location();
  CImage out(where.Width(), where.Height());
  out.Blit(c.Image(), where, 0, 0);
  return out;
}

// Whether the screen shows that message box, every pixel of it.
bool ShowsPresetMessage(const CImage& screen, const CImage& expected, const QRect& where) {
  for (int32_t y = 0; y < expected.Height(); ++y)
    for (int32_t x = 0; x < expected.Width(); ++x)
      if (((screen.Pixel(where.left + x, where.top + y) ^ expected.Pixel(x, y)) & 0xFFFFFF) != 0) return false;
  return true;
}

// A well shows a rendered preview: many shades (an empty well is one flat colour).
bool WellPreviewed(const CImage& screen, const QRect& well) {
  std::set<uint32_t> shades;
  for (int32_t y = well.top; y < well.bottom; ++y)
    for (int32_t x = well.left; x < well.right; ++x) shades.insert(screen.Pixel(x, y) & 0xFFFFFF);
  return shades.size() > 40;
}

// Waits until the library's first wells show previews.
bool LibraryShowsPresets(Journey& j, int32_t wells) {
  return j.WaitFor(j.Canvas(kPresetLibrary), [&](const CImage& s) {
    for (int32_t n = 0; n < wells; ++n)
      if (!WellPreviewed(s, PresetWell(j, kPresetLibrary, n))) return false;
    return true;
  });
}

}  // namespace

TEST(Journey, LookingAtPresetCategoriesCopiesNothingAndAnUnreadableOwnFileLeavesTheShippedOnesShown) {
  Journey j("preset_files");
  // The user's preset folder holds a damaged copy of one shipped material category (cut to half
  // its length) and a folder under the name of another.
  const std::string own = j.Folder() + "/data/tarnvale3d/presets";
  fs::create_directories(own);
  const std::string shipped = PresetFileBytes(std::string(TARNVALE_DATA_DIR) + "/presets/Stone Materials.tmat");
  ASSERT_GT(shipped.size(), 64u);
  const std::string damaged = own + "/Stone Materials.tmat";
  const std::string cut = shipped.substr(0, shipped.size() / 2);
  WritePresetFileBytes(damaged, cut);
  fs::create_directory(own + "/Water Materials.tmat");
  const std::set<std::string> ownBefore = NamesIn(own);

  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  CImage before = j.Screen();
  j.Click("create palette", "edit plopup");
  ASSERT_TRUE(WaitForDialog(j, kPresetLibrary, before));
  EXPECT_TRUE(LibraryShowsPresets(j, 4)) << "the first category shows no presets";
  j.Shot("1-ground");
  EXPECT_EQ(NamesIn(own), ownBefore) << "opening a category copied it into the user's preset folder";

  // The damaged own file is named; the shipped stone materials show once the message is closed.
  QRect where;
  const CImage said = PresetMessageBox(
      j.Console(), "\"" + damaged + "\" could not be read: it is damaged (cut short) (error -39).", where);
  j.Click(kPresetLibrary, "category text1");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShowsPresetMessage(s, said, where); }))
      << "no message naming the damaged file";
  j.Shot("2-damaged-named");
  const CImage shown = j.Screen();
  j.Key("Return");
  ASSERT_TRUE(j.WaitForChange(shown, where));
  EXPECT_TRUE(LibraryShowsPresets(j, 4)) << "the shipped stone materials are hidden";
  j.Shot("3-stone");

  // A folder under a category's name hides nothing either.
  j.Click(kPresetLibrary, "category text2");
  EXPECT_TRUE(LibraryShowsPresets(j, 4)) << "the shipped water materials are hidden";
  j.Shot("4-water");

  before = j.Screen();
  CloseDialog(j, kPresetLibrary, Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, kPresetLibrary, before));
  EXPECT_EQ(j.Quit(), 0);

  // Looking changed nothing: no copies of shipped categories, the damaged file as it was.
  EXPECT_EQ(NamesIn(own), ownBefore) << "looking at categories wrote into the user's preset folder";
  EXPECT_EQ(PresetFileBytes(damaged), cut);
}
