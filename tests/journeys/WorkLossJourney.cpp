// Work a user keeps: keys typed ahead, or pressed as it comes up, never answer a prompt that drops
// changes; a preferences file the program cannot use is named at start and kept as it is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "files/CPrefsFile.h"
#include "journeys/DialogSteps.h"
#include "quorl/CConsole.h"
#include "quorl/CConsoleMenuBar.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CMessageBox.h"
#include "tests/support/PictureFixtures.h"

namespace {

std::string BytesOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The spread layout keeps the menu bar shown along the top of the console, with the pointer
// elsewhere; the compact one shows it only while the pointer is over it.
bool MenuBarShown(const Journey& j, const CImage& screen) {
  const QRect bar{0, 0, j.Console().right, CConsoleMenuBar::kHeight - 2};
  return ShareOf(screen, bar, [](uint32_t p) { return p == 0xF2F3F5u; }) > 0.5;
}

// The save prompt's place shows the prompt as it first came up with nothing typed ahead.
bool ShowsPrompt(const Journey& j, const CImage& screen, const CImage& prompt) {
  return SameShare(screen, prompt, j.Canvas("save changes")) > 0.99;
}

// From the compact layout, the display palette's spread button: the menu bar stays shown.
void SpreadThePalettes(Journey& j) {
  const CImage compact = SettledView(j);
  ASSERT_FALSE(MenuBarShown(j, compact));
  j.Click("display palette", "ui min max");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return MenuBarShown(j, s); })) << "no spread layout";
  SettledView(j);
  j.WaitUntilStill();
  j.Shot("1-spread");
}

// Ctrl+Q over the scene shown as `before`, the save prompt as it shows when the user waits for
// it (into `prompt`, and a screenshot named `shot` when given), then Escape and the prompt gone.
void SeeTheSavePromptAndEscape(Journey& j, const CImage& before, CImage& prompt, const char* shot = nullptr) {
  j.Key("q", Journey::kCtrl);
  ASSERT_TRUE(WaitForDialog(j, "save changes", before));
  prompt = j.Screen();
  if (shot) j.Shot(shot);
  j.Key("Escape");
  ASSERT_TRUE(WaitForDialogGone(j, "save changes", prompt));
}

}  // namespace

TEST(Journey, KeysTypedBeforeTheSavePromptShowedDoNotAnswerIt) {
  constexpr const char* kSave = "save changes";
  struct Row {
    const char* what;
    const char* command;  // with Ctrl
    const char* typed;    // at once after the command
    bool thenReturn;
  };
  // A path into a folder named docs after Open, and a "d" after Quit: each "d" is the prompt's
  // "Don't Save" key.
  const Row rows[] = {{"open, then a path typed", "o", "~/docs/scene.tn3", true},
                      {"quit, then d typed", "q", "d", false}};
  Journey j("type_ahead");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const CImage withSphere = SettledView(j);

  // The prompt as it shows when the user waits for it.
  CImage prompt;
  ASSERT_NO_FATAL_FAILURE(SeeTheSavePromptAndEscape(j, withSphere, prompt, "0-prompt"));

  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const CImage before = SettledView(j);
    // Typed ahead: the keys are all on their way before the program has shown anything.
    j.Burst([&] {
      j.Key(r.command, Journey::kCtrl);
      j.Type(r.typed);
      if (r.thenReturn) j.Key("Return");
    });
    const bool shown = j.WaitFor(j.Canvas(kSave), [&](const CImage& s) { return ShowsPrompt(j, s, prompt); });
    j.WaitUntilStill();
    const CImage after = j.Screen();
    j.Shot(std::string("1-") + r.command + "-typed-ahead");
    ASSERT_TRUE(shown && ShowsPrompt(j, after, prompt)) << "the typed keys answered the save prompt";
    ASSERT_TRUE(j.Running());
    // The user reads the prompt and keeps the changes.
    j.Key("Escape");
    ASSERT_TRUE(WaitForDialogGone(j, kSave, prompt));
    const CImage kept = SettledView(j);
    EXPECT_TRUE(ViewUnchanged(j, before, kept)) << "the view changed: the sphere went or a dialog stayed";
    EXPECT_TRUE(j.Running());
  }

  // Quit, and "d" pressed as the prompt comes up, or once it was read: no letter answers it.
  SettledView(j);
  j.Key("q", Journey::kCtrl);
  ASSERT_TRUE(j.WaitFor(j.Canvas(kSave), [&](const CImage& s) { return ShowsPrompt(j, s, prompt); }));
  j.Key("d");
  j.WaitUntilStill();
  j.Shot("2-d-as-it-came-up");
  ASSERT_TRUE(j.Running() && ShowsPrompt(j, j.Screen(), prompt))
      << "a \"d\" pressed as the prompt came up answered it";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kSave), 1000));
  j.Key("d");
  j.WaitUntilStill();
  ASSERT_TRUE(j.Running() && ShowsPrompt(j, j.Screen(), prompt))
      << "a \"d\" once the prompt was read answered it";
  // Ctrl+D, the chord the button names: the changes are let go and the program ends.
  j.Key("d", Journey::kCtrl);
  EXPECT_EQ(j.WaitForExit(), 0) << "Ctrl+D on the prompt did not end the program";
}

// A user saved a scene, changed it, and opens it again by typing its path at a person's pace
// behind Ctrl+O: the save prompt comes up while the path is on its way. No letter answers it (each
// beeps), Return saves the change, and the file that the open dialog then opens holds it.
TEST(Journey, APathTypedOnIntoTheSavePromptLetsNoChangeGo) {
  constexpr int32_t kPaceMs = 120;
  const std::string typed = "~/scenes/docs/other.tn3";
  Journey j("type_on");
  const std::string file = j.Folder() + "/home/scenes/docs/other.tn3";
  std::filesystem::create_directories(j.Folder() + "/home/scenes/docs");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  ASSERT_TRUE(SaveTyped(j, typed, file, true));
  const std::string saved = BytesOfFile(file);
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(CreateFromPalette(j, "cube"));
  const CImage changed = SettledView(j);

  // The prompt as it shows when the user waits for it.
  CImage prompt;
  ASSERT_NO_FATAL_FAILURE(SeeTheSavePromptAndEscape(j, changed, prompt));
  SettledView(j);

  j.Key("o", Journey::kCtrl);
  j.Type(typed, kPaceMs);
  j.Key("Return", 0, kPaceMs);
  j.WaitUntilStill();
  j.Shot("1-typed-on");
  ASSERT_TRUE(j.Running()) << "the typed path ended the program";
  // On a machine slow enough that every key was on its way before the prompt showed, the prompt
  // dropped them all and waits: the user reads it and saves.
  if (ShowsPrompt(j, j.Screen(), prompt)) {
    std::printf("[ NOTE ] every key came before the prompt: it waits, and Return saves\n");
    j.Key("Return");
  }
  const QRect dialog = FileDialogRect(j);
  const bool opening = j.WaitFor(
      [&](const CImage& s) { return !ShowsPrompt(j, s, prompt) && SameShare(s, changed, dialog) < 0.5; });
  ASSERT_TRUE(j.WaitUntilStill(dialog));
  j.Shot("2-open-dialog");
  EXPECT_TRUE(BytesOfFile(file) != saved) << "the change was not saved: a typed letter let it go";
  ASSERT_TRUE(opening) << "no open dialog after the prompt";
  // The open dialog gets the path again, as the user types it once more, and opens the file.
  const CImage up = j.Screen();
  j.Type(typed);
  j.Key("Return");
  ASSERT_TRUE(j.WaitFor(dialog, [&](const CImage& s) { return SameShare(s, up, dialog) < 0.5; }))
      << "the open dialog stayed";
  const CImage opened = SettledView(j);
  j.Shot("3-opened");
  EXPECT_TRUE(ViewUnchanged(j, changed, opened)) << "the reopened scene lacks the change";
  EXPECT_EQ(j.Quit(), 0);
}

// A preferences file that is there but cannot be used (cut short, full of noise, or unreadable) is
// named with the reason once, when the program starts; the program runs and quits without another
// word, and the file is left byte for byte as it was.
TEST(Journey, APreferencesFileThatCannotBeUsedIsNamedAtStartAndKept) {
  struct Row {
    const char* what;
    std::string bytes;
    bool unreadable;
    const char* reason;
  };
  std::string noise;
  for (size_t i = 0; noise.size() < 2772; ++i)
    noise += "These are not preferences. " + std::to_string(i) + "\n";
  noise.resize(2772);
  const Row rows[] = {
      {"short", std::string(100, '\x05'), false, "it is damaged (cut short) (error -39)"},
      {"noise of the full length", noise, false,
       "it holds values Tarnvale 3D never writes there (it is damaged, or not a preferences file) (error "
       "105)"},
      {"unreadable", std::string(2772, '\0'), true,
       "you have no permission to use the file or its folder (error -5000)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Journey j(std::string("prefs_") + (r.unreadable            ? "unreadable"
                                       : r.bytes.size() < 2772 ? "short"
                                                               : "noise"));
    const std::string folder = j.Folder() + "/config/tarnvale3d", path = folder + "/Tarnvale 3D Prefs";
    std::filesystem::create_directories(folder);
    std::ofstream(path, std::ios::binary) << r.bytes;
    if (r.unreadable) chmod(path.c_str(), 0);
    ASSERT_TRUE(j.StartAndEndSplash());
    if (r.unreadable && !j.FilePermissionsBind()) {
      std::printf("[ NOTE ] the program reads past permission bits here: the unreadable file is left out\n");
      EXPECT_EQ(j.Quit(), 0);
      continue;
    }
    QRect where;
    const CImage expected = MessageBoxPicture(
        j.Console(), "The preferences file \"" + path + "\" is kept as it is but not used: " + r.reason + ".",
        where);
    const bool said = j.WaitFor(where, [&](const CImage& s) { return ShowsPicture(s, expected, where); });
    j.Shot("1-at-start");
    EXPECT_TRUE(said) << "no message naming the file and the reason at start";
    if (said) {
      const CImage shown = j.Screen();
      j.Key("Return");
      ASSERT_TRUE(j.WaitForChange(shown, where)) << "the message stayed";
    }
    ASSERT_TRUE(CreateFromPalette(j, "sphere")) << "the program does not answer after the message";
    EXPECT_EQ(j.Quit(), 0) << "the quit was held up (by a second message?)";
    if (r.unreadable) chmod(path.c_str(), 0600);
    EXPECT_EQ(BytesOfFile(path), r.bytes) << "the file was written over";
  }
}

// The spread palette layout is a preference: opening a scene (by the file dialog, from the
// command line, or handed over by a second start) keeps it on screen and leaves the preferences
// file as it was, and the next start is spread again.
TEST(Journey, OpeningAScenePreservesTheSpreadLayoutAndThePreferencesFile) {
  Journey j("spread_kept");
  const std::string prefsFolder = j.Folder() + "/config/tarnvale3d",
                    prefs = prefsFolder + "/Tarnvale 3D Prefs";
  std::filesystem::create_directories(prefsFolder);
  {
    const auto record = CPrefsFile::Defaults();
    std::ofstream(prefs, std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), long(record.size()));
  }
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  ASSERT_TRUE(SaveAs(j, j.Folder(), "spread"));
  const std::string scene = j.Folder() + "/spread.tn3";

  ASSERT_NO_FATAL_FAILURE(SpreadThePalettes(j));
  ASSERT_TRUE(j.WaitFor([&](const CImage&) { return BytesOfFile(prefs)[CPrefsFile::kDesktopWide] == 1; }))
      << "the spread layout was not kept as a preference";
  const std::string chosen = BytesOfFile(prefs);

  // File > Open by the keyboard and a typed path.
  const CImage before = j.Screen();
  j.Key("o", Journey::kCtrl);
  ASSERT_TRUE(ChooseByTypedPath(j, before, scene));
  ASSERT_TRUE(j.WaitForChange(before, FileDialogRect(j)));
  SettledView(j);
  j.WaitUntilStill();
  const CImage opened = j.Screen();
  j.Shot("2-opened");
  EXPECT_TRUE(MenuBarShown(j, opened)) << "the open dropped the spread layout";
  EXPECT_EQ(BytesOfFile(prefs), chosen) << "the open rewrote the preferences file";
  EXPECT_EQ(j.Quit(), 0);

  // The next start opens the scene from the command line, spread as the preference says.
  ASSERT_TRUE(j.Start({scene}));
  j.Click(Journey::Centre(j.ViewArea()));  // ends the splash
  const bool spread = j.WaitFor([&](const CImage& s) { return MenuBarShown(j, s); });
  SettledView(j);
  j.WaitUntilStill();
  j.Shot("3-next-start");
  EXPECT_TRUE(spread) << "the next start is compact";
  EXPECT_EQ(BytesOfFile(prefs)[CPrefsFile::kDesktopWide], 1);
  EXPECT_EQ(j.Quit(), 0);
}

// The spread layout chosen on the very first run, before any preferences file exists, is there
// at the next start.
TEST(Journey, TheSpreadLayoutChosenOnAFirstRunIsThereAtTheNextStart) {
  Journey j("spread_first_run");
  const std::string prefs = j.Folder() + "/config/tarnvale3d/Tarnvale 3D Prefs";
  ASSERT_FALSE(std::filesystem::exists(prefs));
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_NO_FATAL_FAILURE(SpreadThePalettes(j));
  EXPECT_EQ(j.Quit(), 0);
  EXPECT_EQ(BytesOfFile(prefs).size(), CPrefsFile::kRecordBytes) << "the first run left no preferences file";

  ASSERT_TRUE(j.Start());
  j.Click(Journey::Centre(j.ViewArea()));  // ends the splash
  const bool spread = j.WaitFor([&](const CImage& s) { return MenuBarShown(j, s); });
  SettledView(j);
  j.WaitUntilStill();
  j.Shot("2-next-start");
  EXPECT_TRUE(spread) << "the next start is compact: the first run's choice was lost";
  const std::string kept = BytesOfFile(prefs);
  ASSERT_EQ(kept.size(), CPrefsFile::kRecordBytes);
  EXPECT_EQ(kept[CPrefsFile::kDesktopWide], 1);
  EXPECT_EQ(j.Quit(), 0);
}

// Pictures of 16-bit samples load as a camera or scanner made them: a TIFF of RGB, a TIFF of RGB
// with alpha (in the other byte order) and a packed PSD of RGB, each of one colour, show that
// colour in the picture textures editor's preview.
TEST(Journey, SixteenBitTiffAndPsdPicturesLoadIntoThePictureTexturesEditor) {
  constexpr int32_t kSide = 32;
  // A 16-bit sample whose high byte is `high`; the low byte varies, as a real picture's does.
  const auto wide = [](uint8_t high, size_t i, bool bigEndian, std::vector<uint8_t>& out) {
    const uint8_t low = uint8_t(i * 29 + 3);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  };
  const auto channel = [](uint32_t colour, int c) { return uint8_t(colour >> (16 - 8 * c)); };
  const auto tiff = [&](uint32_t colour, bool alpha, bool bigEndian) {
    fixtures::Tiff t;
    t.bigEndian = bigEndian;
    t.width = t.height = kSide;
    t.samplesPerPixel = alpha ? 4 : 3;
    t.bits = 16;
    t.rowsPerStrip = 8;
    for (size_t p = 0; p < size_t(kSide * kSide); ++p)
      for (int c = 0; c < t.samplesPerPixel; ++c)
        wide(c < 3 ? channel(colour, c) : 0xFF, p * 4 + size_t(c), bigEndian, t.samples);
    return fixtures::MakeTiff(t);
  };
  const auto psd = [&](uint32_t colour) {
    fixtures::Psd p;
    p.width = p.height = kSide;
    p.bits = 16;
    p.compression = 1;
    for (int c = 0; c < 3; ++c) {
      std::vector<uint8_t> plane;
      for (size_t i = 0; i < size_t(kSide * kSide); ++i) wide(channel(colour, c), i, true, plane);
      p.planes.push_back(plane);
    }
    return fixtures::MakePsd(p);
  };
  struct Row {
    const char* file;
    uint32_t colour;
    std::vector<uint8_t> bytes;
  };
  const Row rows[] = {{"rgb16.tif", 0x18C030, tiff(0x18C030, false, false)},
                      {"rgba16.tif", 0x2040D0, tiff(0x2040D0, true, true)},
                      {"rgb16.psd", 0xD0C020, psd(0xD0C020)}};
  Journey j("pictures16");
  const std::string folder = j.Folder() + "/home/pictures";
  std::filesystem::create_directories(folder);
  for (const Row& r : rows)
    std::ofstream(folder + "/" + r.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(r.bytes.data()), long(r.bytes.size()));
  ASSERT_TRUE(j.StartAndEndSplash());
  constexpr const char* kEditor = "picttextures";
  const QRect editor = j.Canvas(kEditor);
  const uint32_t face = j.CanvasBackground(kEditor);
  j.Click("create palette", "2d pict");
  ASSERT_TRUE(j.WaitFor(
      [&](const CImage& s) { return ShareOf(s, editor, [&](uint32_t p) { return p == face; }) > 0.3; }));
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const QRect preview = j.Element(kEditor, "total preview");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const CImage before = j.Screen();
    j.Click(kEditor, "total load");
    ASSERT_TRUE(ChooseByTypedPath(j, before, std::string("~/pictures/") + r.file));
    const bool shown = j.WaitFor([&](const CImage& s) {
      return ShareOf(s, preview, [&](uint32_t p) { return NearColour(p, r.colour, 8); }) > 0.3;
    });
    j.Shot(std::string("1-") + r.file);
    EXPECT_TRUE(shown) << "the preview does not show the picture";
    if (!shown) {
      j.Key("Return");  // the refusal's message
      j.WaitUntilStill();
    }
  }
  j.Key("Escape");
  EXPECT_EQ(j.Quit(), 0);
}
