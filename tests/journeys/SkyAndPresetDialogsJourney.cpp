// The sky & fog editor, the sky presets, the preset libraries, the deep texture editor and the
// colour picker close by "ok", by "cancel", by Return and by Escape, the palettes answer after
// each close, and only "ok" keeps what was changed while the dialog was up.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "journeys/DialogSteps.h"

namespace {

constexpr Closing kEveryWay[] = {Closing::kOk, Closing::kCancel, Closing::kEnter, Closing::kEsc};

// Replaces what a text field holds with `text` and leaves it by Tab, which takes the value.
void TypeIntoField(Journey& j, const std::string& canvas, const std::string& field, const std::string& text) {
  const QRect r = j.Element(canvas, field);
  j.Click({r.right - 3, Journey::Centre(r).y});
  j.Key("End");
  for (int i = 0; i < 8; ++i) j.Key("BackSpace");
  j.Type(text);
  j.Key("Tab");
  j.WaitUntilStill(j.Canvas(canvas));
}

// Pixels dark enough to be text on the dialogs' light faces.
bool IsInk(uint32_t p) { return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; }

void OpenSkyFogEditor(Journey& j) { ChooseFromPopup(j, "sky&fog palette", "sky&fog menu", 1); }

}  // namespace

TEST(Journey, TheSkyAndFogEditorClosesEveryWayAndOnlyOkKeepsItsChange) {
  Journey j("skyfog_editor");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  for (const Closing how : kEveryWay) {
    SCOPED_TRACE(ClosingName(how));
    ASSERT_TRUE(ShowSkyFogPalette(j));
    ASSERT_TRUE(OpenAndCloseBy(
        j, "edit skyfog", [&] { OpenSkyFogEditor(j); }, how));
  }

  // More haze: the palette's haze slider shows it once "ok" took it, never after "cancel".
  const QRect haze = j.Element("sky&fog palette", "haze intensity");
  const QRect nano = j.Element("control palette", "nano preview");
  ASSERT_TRUE(ShowSkyFogPalette(j));
  j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
  ASSERT_TRUE(j.WaitUntilStill(1000));
  for (const Closing how : {Closing::kCancel, Closing::kOk}) {
    SCOPED_TRACE(ClosingName(how));
    const CImage before = j.Screen();
    OpenSkyFogEditor(j);
    ASSERT_TRUE(WaitForDialog(j, "edit skyfog", before));
    j.Click("edit skyfog", "tab 3");
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas("edit skyfog")));
    TypeIntoField(j, "edit skyfog", "atmos text haze", "95");
    j.Shot(std::string("haze-") + ClosingName(how));
    const CImage up = j.Screen();
    CloseDialog(j, "edit skyfog", how);
    ASSERT_TRUE(WaitForDialogGone(j, "edit skyfog", up));
    EXPECT_TRUE(PalettesAnswer(j));
    ASSERT_TRUE(ShowSkyFogPalette(j));
    j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
    ASSERT_TRUE(j.WaitUntilStill(1000));
    j.Shot(std::string("after-") + ClosingName(how));
    const CImage after = j.Screen();
    if (how == Closing::kCancel) {
      EXPECT_EQ(SameShare(before, after, haze), 1.0) << "cancel kept the haze";
      EXPECT_EQ(SameShare(before, after, nano), 1.0) << "cancel changed the sky";
    } else {
      EXPECT_LT(SameShare(before, after, haze), 0.9) << "ok dropped the haze";
      EXPECT_LT(SameShare(before, after, nano), 0.9) << "the sky did not change";
    }
  }
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheSkyPresetsCloseEveryWayAndOnlyOkAppliesTheChosenSky) {
  Journey j("sky_presets");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  auto open = [&] { j.Click("sky&fog palette", "sky&fog plopup"); };
  for (const Closing how : kEveryWay) {
    SCOPED_TRACE(ClosingName(how));
    ASSERT_TRUE(ShowSkyFogPalette(j));
    ASSERT_TRUE(OpenAndCloseBy(j, "skyfogpresets", open, how));
  }

  // The night sky (the ninth preset): its name shows when it is chosen; the palette's sky and the
  // nano preview take it on "ok" only.
  const QRect palette = j.Canvas("sky&fog palette");
  const QRect nano = j.Element("control palette", "nano preview");
  const QRect name = j.Element("skyfogpresets", "preset name");
  for (const Closing how : {Closing::kCancel, Closing::kOk}) {
    SCOPED_TRACE(ClosingName(how));
    ASSERT_TRUE(ShowSkyFogPalette(j));
    j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
    ASSERT_TRUE(j.WaitUntilStill(1000));
    const CImage before = j.Screen();
    open();
    ASSERT_TRUE(WaitForDialog(j, "skyfogpresets", before));
    j.Click(Journey::Centre(PresetWell(j, "skyfogpresets", 8)));
    EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShareOf(s, name, IsInk) > 0.02; }))
        << "the chosen sky shows no name";
    j.WaitUntilStill(j.Canvas("skyfogpresets"));
    j.Shot(std::string("night-") + ClosingName(how));
    const CImage chosen = j.Screen();
    CloseDialog(j, "skyfogpresets", how);
    ASSERT_TRUE(WaitForDialogGone(j, "skyfogpresets", chosen));
    j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
    ASSERT_TRUE(j.WaitUntilStill(1000));
    j.Shot(std::string("after-") + ClosingName(how));
    const CImage after = j.Screen();
    if (how == Closing::kCancel) {
      EXPECT_EQ(SameShare(before, after, palette), 1.0) << "cancel changed the palette's sky";
      EXPECT_EQ(SameShare(before, after, nano), 1.0) << "cancel changed the sky";
    } else {
      EXPECT_LT(SameShare(before, after, palette), 0.95) << "ok left the palette's sky";
      EXPECT_LT(SameShare(before, after, nano), 0.5) << "ok left the sky";
    }
    EXPECT_TRUE(PalettesAnswer(j));
  }
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, ThePresetLibrariesAndTheDeepTextureEditorCloseEveryWay) {
  Journey j("preset_dialogs");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const struct {
    const char* canvas;
    std::function<void()> open;
  } dialogs[] = {
      {"objmatpresets", [&] { j.Click("create palette", "edit plopup"); }},
      {"objmatpresets", [&] { j.Click("create palette", "create plopup"); }},
      // A sphere has no editor of its own: "Edit Object" is greyed above.
      {"dte", [&] { j.MenuCommand("Objects", "Deep Texture", {"Edit Object"}); }},
  };
  for (const auto& d : dialogs)
    for (const Closing how : kEveryWay) {
      SCOPED_TRACE(std::string(d.canvas) + " by " + ClosingName(how));
      ASSERT_TRUE(OpenAndCloseBy(j, d.canvas, d.open, how));
    }

  // On a textured material (the first ground material): the material editor's tray opens the
  // deep texture editor on that texture; it closes every way, and a texture taken from the
  // library reaches the tray on "ok" only.
  CImage before = j.Screen();
  j.Click("create palette", "edit plopup");
  ASSERT_TRUE(WaitForDialog(j, "objmatpresets", before));
  j.Click(Journey::Centre(PresetWell(j, "objmatpresets", 0)));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("objmatpresets")));
  CloseDialog(j, "objmatpresets", Closing::kOk);
  ASSERT_TRUE(PalettesAnswer(j));
  before = j.Screen();
  j.Key("m", Journey::kCtrl);
  ASSERT_TRUE(WaitForDialog(j, "mat comp", before));
  const QRect tray = j.Element("mat comp", "tray 0");
  const QPoint deep{tray.left + 62, tray.top + 104};  // the tray's "Deep" button
  for (const Closing how : kEveryWay) {
    SCOPED_TRACE(std::string("textured dte by ") + ClosingName(how));
    before = j.Screen();
    j.Click(deep);
    ASSERT_TRUE(WaitForDialog(j, "dte", before));
    j.Shot(std::string("textured-dte-") + ClosingName(how));
    const CImage up = j.Screen();
    CloseDialog(j, "dte", how);
    ASSERT_TRUE(WaitForDialogGone(j, "dte", up)) << "the editor stayed";
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas("mat comp")));
  }
  // The tray's preview goes on refining while the program idles, in steps that a loaded machine
  // spaces out: it is compared only after a long still spell, and a late refinement (a few
  // hundredths of it) is told from a texture taken in (most of it).
  constexpr int32_t kTraySettledMs = 1500;
  for (const Closing how : {Closing::kCancel, Closing::kOk}) {
    SCOPED_TRACE(std::string("a texture preset, then ") + ClosingName(how));
    ASSERT_TRUE(j.WaitUntilStill(tray, kTraySettledMs));
    before = j.Screen();
    j.Click(deep);
    ASSERT_TRUE(WaitForDialog(j, "dte", before));
    const CImage up = j.Screen();
    j.Click("dte", "add texture");
    ASSERT_TRUE(WaitForDialog(j, "objmatpresets", up));
    j.Click(Journey::Centre(PresetWell(j, "objmatpresets", 1)));
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas("objmatpresets")));
    const CImage library = j.Screen();
    CloseDialog(j, "objmatpresets", Closing::kOk);
    ASSERT_TRUE(WaitForDialogGone(j, "objmatpresets", library));
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas("dte")));
    const CImage taken = j.Screen();
    CloseDialog(j, "dte", how);
    ASSERT_TRUE(WaitForDialogGone(j, "dte", taken));
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas("mat comp")));
    ASSERT_TRUE(j.WaitUntilStill(tray, kTraySettledMs));
    j.Shot(std::string("tray-after-") + ClosingName(how));
    const double same = SameShare(before, j.Screen(), tray);
    if (how == Closing::kCancel)
      EXPECT_GT(same, 0.9) << "cancel kept the texture";
    else
      EXPECT_LT(same, 0.8) << "ok dropped the texture";
  }
  before = j.Screen();
  CloseDialog(j, "mat comp", Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, "mat comp", before));
  EXPECT_TRUE(PalettesAnswer(j));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheColourPickerClosesEveryWayAndOnlyOkKeepsTheColour) {
  Journey j("colour_picker");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  CImage before = j.Screen();
  j.Key("m", Journey::kCtrl);
  ASSERT_TRUE(WaitForDialog(j, "mat comp", before));
  // The diffuse row's colour dot; Alt and a press on it opens the picker.
  const QRect row = j.Element("mat comp", "color row 0");
  const QPoint dot{row.left + 20, row.top + 10};
  auto open = [&] { j.Click(dot, Journey::kAlt); };
  for (const Closing how : kEveryWay) {
    SCOPED_TRACE(ClosingName(how));
    const CImage shown = j.Screen();
    open();
    ASSERT_TRUE(WaitForDialog(j, "color picker", shown));
    j.Shot(std::string("picker-") + ClosingName(how));
    const CImage up = j.Screen();
    CloseDialog(j, "color picker", how);
    ASSERT_TRUE(WaitForDialogGone(j, "color picker", up)) << "the picker stayed";
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas("mat comp")));
  }
  // A red typed into the picker: the dot shows it after "ok", not after "cancel".
  for (const Closing how : {Closing::kCancel, Closing::kOk}) {
    SCOPED_TRACE(ClosingName(how));
    const uint32_t was = j.Pixel(dot) & 0xFFFFFF;
    const CImage shown = j.Screen();
    open();
    ASSERT_TRUE(WaitForDialog(j, "color picker", shown));
    TypeIntoField(j, "color picker", "bar text 0", "255");
    TypeIntoField(j, "color picker", "bar text 1", "0");
    TypeIntoField(j, "color picker", "bar text 2", "0");
    j.Shot(std::string("red-") + ClosingName(how));
    const CImage up = j.Screen();
    CloseDialog(j, "color picker", how);
    ASSERT_TRUE(WaitForDialogGone(j, "color picker", up));
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas("mat comp")));
    const uint32_t now = j.Pixel(dot) & 0xFFFFFF;
    if (how == Closing::kCancel)
      EXPECT_EQ(now, was) << "cancel kept the colour";
    else
      EXPECT_TRUE((now & 0xFFFF) < 0x1010 && (now >> 16) > 0x80) << std::hex << now << ": ok dropped the red";
  }
  before = j.Screen();
  j.Click("mat comp", "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, "mat comp", before));
  EXPECT_TRUE(PalettesAnswer(j));
  EXPECT_EQ(j.Quit(), 0);
}
