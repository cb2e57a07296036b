/*
 * Checks where the user interface puts its palettes around the document, and how it saves and
 * restores places the user chose. Each Layout test starts from stub canvases of fixed sizes on a
 * 1024 x 768 desktop, sets a document size in the peers, triggers a layout directly or by message,
 * then compares rectangles. The layout is state that carries over from one case to the next, so
 * the order of cases matters where no fresh layout comes between them. The last test calls the
 * placement functions alone, without any canvases.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ControllerFixture.h"
#include "app/PaletteLayout.h"
#include "files/CPrefsFile.h"
#include "quorl/CConsoleMenuBar.h"

namespace {

class Layout : public ControllerTest {
 protected:
  Layout() {
    // The expected numbers in these tests come from these sizes. The control and display palettes
    // take 100 + 90 = 190 pixels of the frame's width; a 60 pixel row above and the 80 pixel time
    // palette below take 140 of its height.
    sizes = {{kWordControlPalette, {0, 0, 100, 400}}, {kWordCreatePalette, {0, 0, 400, 60}},
             {kWordEditPalette, {0, 0, 400, 60}},     {kWordSkyFogPalette, {0, 0, 400, 60}},
             {kWordTimePalette, {0, 0, 500, 80}},     {kWordDisplayPalette, {0, 0, 90, 300}},
             {kWordDocWindow, {0, 0, 1024, 768}}};
    Stubs({kWordDocWindow, kWordControlPalette, kWordCreatePalette, kWordEditPalette, kWordSkyFogPalette,
           kWordTimePalette, kWordDisplayPalette});
    // The result is kept because a fatal assertion can't be used in a constructor; each test
    // checks it before anything else.
    build = Build();
  }
  QRect At(int32_t w) { return ui.Canvas(w)->Location(); }
  int32_t build = -1;
};

TEST_F(Layout, NormalFrameIsAtLeastTheStandardDocumentSize) {
  ASSERT_EQ(build, 0);
  struct Case {
    QPoint document;
    QRect frame;
  };
  // A 480 x 360 hole gives a frame of 670 x 500. Centred, its left is (1024 - 670) / 2 = 177 and
  // its top (768 - 500) / 2 = 134. For 640 x 480 the frame is 830 x 620, which starts at 97, 74.
  const Case cases[] = {{{320, 240}, {177, 134, 847, 634}},  // 480 x 360 plus the palettes
                        {{640, 480}, {97, 74, 927, 694}},
                        {{2000, 2000}, {0, 22, 1024, 768}}};  // clipped to the desktop below the bar's strip
  for (const Case& c : cases) {
    peers.documentSize = c.document;
    EXPECT_TRUE(ui.LayOutPalettes(false, false));
    EXPECT_EQ(ui.LayoutFrame(), c.frame) << c.document.x;
  }
  peers.documentSize = {320, 240};
  ui.LayOutPalettes(false, false);
  EXPECT_EQ(At(kWordControlPalette), (QRect{177, 134, 277, 534}));
  for (int32_t w : {kWordCreatePalette, kWordEditPalette, kWordSkyFogPalette})
    EXPECT_EQ(At(w), (QRect{277, 134, 677, 194})) << "one place above the document";
  EXPECT_EQ(At(kWordTimePalette), (QRect{277, 554, 777, 634}));
  // The display palette is 300 high by itself but is expected to be 360 here: it is stretched to
  // the height of the hole, from 194 to 554.
  EXPECT_EQ(At(kWordDisplayPalette), (QRect{757, 194, 847, 554}));
  EXPECT_EQ(ui.ViewArea(), (QRect{277, 194, 757, 554})) << "the hole between the palettes";
  EXPECT_EQ(peers.viewArea, ui.ViewArea());
  EXPECT_EQ(peers.flags & kDocDesktopWide, 0u);
  EXPECT_TRUE(ui.AutoMenuBar());
}

// The document window's reset after a size change: a document that fits the hole leaves every
// palette where it stands; a larger one is framed with the control palette (whose menu chose
// the size) kept in place, as far as the desktop allows. The plain reset still centres.
TEST_F(Layout, TheDocumentWindowsResetKeepsThePalettesOrAtLeastTheControlPalette) {
  ASSERT_EQ(build, 0);
  ui.LayOutPalettes(false, false);
  const QRect startControl = At(kWordControlPalette);
  const QRect startArea = ui.ViewArea();
  // The sender's name "doc window" is what asks for the layout that keeps the palettes; the same
  // message without a sender centres everything, as the end of this test shows.
  CElementMessage resized(0, "reset palettes", nullptr, "doc window", 1);
  struct Case {
    QPoint document;
    QRect control;
    QRect frame;
  };
  // The cases build on each other, since no fresh layout is made between them. The second keeps
  // the corner at 177, 134 and adds 830 x 620, giving 1007, 754. The third passes only because the
  // hole is by then 640 x 480, which has room for a height of 384.
  const Case cases[] = {
      {{320, 240}, startControl, {177, 134, 847, 634}},       // fits: nothing moves
      {{640, 480}, startControl, {177, 134, 1007, 754}},      // grows to the right and down
      {{640, 384}, startControl, {177, 134, 1007, 754}},      // fits the grown hole
      {{2000, 2000}, {0, 22, 100, 422}, {0, 22, 1024, 768}},  // the desktop (below the bar) wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document.x);
    peers.documentSize = c.document;
    std::vector<QRect> before;
    for (int32_t w : {4, 6, 8, 10, 14, 16}) before.push_back(At(w));
    EXPECT_EQ(ui.FilterElementMessage(resized), kResultHandled);
    EXPECT_EQ(At(kWordControlPalette), c.control);
    EXPECT_EQ(ui.LayoutFrame(), c.frame);
    const QRect area = ui.ViewArea();
    // The hole holds the whole document unless the desktop is too small; then it gets what the
    // palettes leave: 1024 - 190 = 834 wide and 768 - 22 - 140 = 606 high.
    EXPECT_GE(area.Width(), std::min(c.document.x, 1024 - 190));
    EXPECT_GE(area.Height(), std::min(c.document.y, 768 - CConsoleMenuBar::kHeight - 140));
    EXPECT_EQ(peers.viewArea, area);
    EXPECT_EQ(At(kWordDisplayPalette).left, area.right) << "the display palette stands at the hole's right";
    EXPECT_EQ(At(kWordTimePalette).top, area.bottom) << "the time palette below it";
    // Measured against the first hole of 480 x 360, so only the first case gets in here. For the
    // third, the unchanged frame is the check.
    if (c.document.x <= startArea.Width() && c.document.y <= startArea.Height()) {
      std::vector<QRect> after;
      for (int32_t w : {4, 6, 8, 10, 14, 16}) after.push_back(At(w));
      EXPECT_EQ(after, before) << "a document that fits moves no palette";
    }
  }
  // This size gives the same frame as the 320 x 240 document did at the start, so centring must
  // bring the control palette back to its first place.
  peers.documentSize = {480, 360};
  CElementMessage reset(0, "reset palettes", nullptr, nullptr, 1);
  ui.FilterElementMessage(reset);
  EXPECT_EQ(At(kWordControlPalette), startControl) << "the plain reset centres again";
}

// The menu bar comes up over the desktop's top strip whenever the pointer is there: a palette
// under it could not be clicked. However large the document, laid out at once or after a size
// change, no palette lies in that strip.
TEST_F(Layout, NoPaletteLiesUnderTheMenuBarsStrip) {
  ASSERT_EQ(build, 0);
  const QPoint documents[] = {{480, 360}, {640, 480}, {1280, 960}, {3200, 2400}, {3200, 300}, {300, 2000}};
  CElementMessage resized(0, "reset palettes", nullptr, "doc window", 1);
  // In the second pass each document starts from the layout the one before it left, beginning with
  // that of 300 x 2000, so growing, shrinking and changes of shape are all covered.
  for (bool afterSizeChange : {false, true})
    for (const QPoint& document : documents) {
      SCOPED_TRACE(testing::Message()
                   << document.x << " x " << document.y << (afterSizeChange ? " resized" : ""));
      peers.documentSize = document;
      if (afterSizeChange)
        ui.FilterElementMessage(resized);
      else
        ui.LayOutPalettes(false, false);
      EXPECT_GE(ui.LayoutFrame().top, CConsoleMenuBar::kHeight);
      for (int32_t w : {kWordControlPalette, kWordCreatePalette, kWordEditPalette, kWordSkyFogPalette,
                        kWordTimePalette, kWordDisplayPalette})
        EXPECT_GE(At(w).top, CConsoleMenuBar::kHeight) << "palette word " << w;
      EXPECT_GE(ui.ViewArea().top, CConsoleMenuBar::kHeight);
      EXPECT_LE(ui.LayoutFrame().bottom, 768) << "the frame stays on the desktop";
    }
}

TEST_F(Layout, UiMinMaxTwiceReturnsToTheSameLayout) {
  ASSERT_EQ(build, 0);
  ui.LayOutPalettes(false, false);
  std::vector<QRect> before;
  for (int32_t w : {4, 6, 8, 10, 14, 16}) before.push_back(At(w));
  CElementMessage toggle(0, "ui min max", nullptr, nullptr, 1);
  ui.FilterElementMessage(toggle);
  EXPECT_FALSE(ui.NormalLayout());
  EXPECT_FALSE(ui.AutoMenuBar()) << "the desktop-wide layout keeps the bar shown";
  EXPECT_FALSE(appl.MenuBarHidden());
  EXPECT_EQ(At(kWordControlPalette).left, 0);
  EXPECT_EQ(At(kWordDisplayPalette).right, 1024);
  EXPECT_EQ(peers.flags & kDocDesktopWide, uint32_t(kDocDesktopWide));
  // The desktop-wide rectangle includes the top strip that the normal frame leaves free. In the
  // normal layout it is empty, as checked after the second toggle.
  EXPECT_EQ(ui.DesktopWideRect(), (QRect{0, 0, 1024, 768}));
  ui.FilterElementMessage(toggle);
  EXPECT_TRUE(ui.NormalLayout());
  std::vector<QRect> after;
  for (int32_t w : {4, 6, 8, 10, 14, 16}) after.push_back(At(w));
  EXPECT_EQ(after, before);
  EXPECT_EQ(ui.DesktopWideRect(), QRect{});
}

TEST_F(Layout, SavedPositionsRestoreByTheRules) {
  ASSERT_EQ(build, 0);
  ui.LayOutPalettes(false, false);
  const QRect createPlace = At(kWordCreatePalette);
  struct Case {
    const char* what;
    int32_t previousState, desktopWide;
    bool controlMoved;
    bool normalAfter;
  };
  const Case cases[] = {{"restore the moved one", 1, 0, true, true},
                        {"defaults wanted", 0, 0, false, true},
                        {"desktop-wide ignores positions", 1, 1, false, false}};
  for (const Case& c : cases) {
    ui.LayOutPalettes(false, false);
    CPrefsFile prefs(ui.PrefsName());
    prefs.SetWord(CPrefsFile::kPreviousState, c.previousState);
    prefs.SetWord(CPrefsFile::kDesktopWide, c.desktopWide);
    // Each palette has one flag byte and a pair of four-byte words for its corner, so palette n
    // has its flag at offset n, x at 8n and y at 8n + 4. The control palette is 0 and the create
    // palette 1, which puts the 555 at offset 8.
    prefs.SetByte(CPrefsFile::kMovedFlags + 0, 1);  // control palette
    prefs.SetWord(CPrefsFile::kPalettePositions + 0, 33);
    prefs.SetWord(CPrefsFile::kPalettePositions + 4, 44);
    prefs.SetWord(CPrefsFile::kPalettePositions + 8, 555);  // create: not marked moved
    ASSERT_TRUE(prefs.Write());
    // The argument true reads the stored places and applies them; false, further down, writes the
    // current ones.
    EXPECT_EQ(ui.SyncPalettePositions(true), 0);
    const QRect control = At(kWordControlPalette);
    EXPECT_EQ(control.left == 33 && control.top == 44, c.controlMoved) << c.what;
    EXPECT_EQ(ui.Canvas(kWordControlPalette)->Moved(), c.controlMoved) << c.what;
    EXPECT_EQ(At(kWordCreatePalette).left == 555, false)
        << c.what << ": a palette never moved keeps its place";
    if (c.normalAfter) {
      EXPECT_EQ(At(kWordCreatePalette), createPlace) << c.what;
    }
    EXPECT_EQ(ui.NormalLayout(), c.normalAfter) << c.what;
  }
  // Saving stores every palette's flag and corner.
  ui.LayOutPalettes(false, false);
  // Placing a palette through this call marks it as moved, which is why its flag is expected to be
  // 1 below. The time palette is number 5, so its corner is at offsets 40 and 44.
  ui.PlacePalette(ui.Canvas(kWordTimePalette), 10, 600);
  EXPECT_EQ(ui.SyncPalettePositions(false), 0);
  CPrefsFile saved(ui.PrefsName());
  EXPECT_EQ(saved.Byte(CPrefsFile::kMovedFlags + 5), 1);
  EXPECT_EQ(saved.Byte(CPrefsFile::kMovedFlags + 0), 0);
  EXPECT_EQ(saved.Word(CPrefsFile::kPalettePositions + 40), 10);
  EXPECT_EQ(saved.Word(CPrefsFile::kPalettePositions + 44), 600);
  // The corner is stored even for a palette that was never moved; its flag of 0 is what keeps the
  // place from being used on loading.
  EXPECT_EQ(saved.Word(CPrefsFile::kPalettePositions + 0), At(kWordControlPalette).left);
}

// A damaged block: a flag or layout word that is neither 0 nor 1, or a place where no part of the
// palette would be on the desktop, keeps the palettes where the layout put them. Only a place
// that leaves some of the palette on the desktop is taken.
TEST_F(Layout, StoredPlacesOffTheDesktopAndDamagedFlagsKeepTheLayout) {
  ASSERT_EQ(build, 0);
  const struct {
    const char* what;
    int32_t desktopWide;
    uint8_t moved;
    int32_t x, y;
    bool placed;
  } kCases[] = {
      {"a moved flag of 2", 0, 2, 33, 44, false},
      {"a moved flag of 255", 0, 255, 33, 44, false},
      {"a desktop-wide word of 7", 7, 1, 33, 44, true},
      {"a desktop-wide word of -1", -1, 1, 33, 44, true},
      {"past the right edge", 0, 1, 1024, 44, false},
      {"past the bottom edge", 0, 1, 33, 768, false},
      {"left of the desktop by the palette's width", 0, 1, -100, 44, false},
      {"above the desktop by the palette's height", 0, 1, 33, -400, false},
      {"as far as a word goes", 0, 1, INT32_MAX, INT32_MAX, false},
      {"as far the other way", 0, 1, INT32_MIN, INT32_MIN, false},
      {"one pixel of it left on the desktop", 0, 1, -99, 767, true},
  };
  for (const auto& c : kCases) {
    ui.LayOutPalettes(false, false);
    const QRect laidOut = At(kWordControlPalette);
    // Each case writes a record of its own (the last one may be unusable, and is not written over).
    std::filesystem::remove(CPrefsFile(ui.PrefsName()).Path());
    CPrefsFile prefs(ui.PrefsName());
    prefs.SetWord(CPrefsFile::kPreviousState, 1);
    prefs.SetWord(CPrefsFile::kDesktopWide, c.desktopWide);
    prefs.SetByte(CPrefsFile::kMovedFlags + 0, c.moved);  // control palette, 100 x 400
    prefs.SetWord(CPrefsFile::kPalettePositions + 0, c.x);
    prefs.SetWord(CPrefsFile::kPalettePositions + 4, c.y);
    ASSERT_TRUE(prefs.Write());
    // A place that is refused is not an error: the result is 0 in every case, and only the
    // rectangles tell the cases apart.
    EXPECT_EQ(ui.SyncPalettePositions(true), 0) << c.what;
    EXPECT_TRUE(ui.NormalLayout()) << c.what;
    const QRect control = At(kWordControlPalette);
    if (c.placed) {
      // The far edges are worked out only for places that are taken, so the extreme values never
      // reach these sums.
      EXPECT_EQ(control, (QRect{c.x, c.y, c.x + 100, c.y + 400})) << c.what;
    } else {
      EXPECT_EQ(control, laidOut) << c.what;
      EXPECT_FALSE(ui.Canvas(kWordControlPalette)->Moved()) << c.what;
    }
  }
}

// Left and above both move the rectangle to the frame's top left corner. Below changes only the
// vertical place (650 - 40 = 610) and right only the horizontal one (900 - 100 = 800); the other
// coordinate stays as it came in. The size is kept throughout.
TEST(PaletteLayout, PlacementCodesAndTheNanoEditorClamp) {
  const QRect frame{100, 50, 900, 650};
  const QRect r{7, 9, 107, 49};
  EXPECT_EQ(AlignInFrame(r, frame, kPlaceLeft), (QRect{100, 50, 200, 90}));
  EXPECT_EQ(AlignInFrame(r, frame, kPlaceAbove), (QRect{100, 50, 200, 90}));
  EXPECT_EQ(AlignInFrame(r, frame, kPlaceBelow), (QRect{7, 610, 107, 650}));
  EXPECT_EQ(AlignInFrame(r, frame, kPlaceRight), (QRect{800, 9, 900, 49}));
  const QRect desktop{0, 0, 1024, 768};
  struct Case {
    QPoint pointer;
    QRect placed;
  };
  // Half the size is taken off the pointer: 500 - 50 = 450 and 400 - 40 = 360. Where the result
  // crosses an edge it is shifted, not cut: at x = 1020 it would span 970 to 1070, so it moves
  // left by 46 to 924 and stays 100 wide.
  const Case cases[] = {{{500, 400}, {450, 360, 550, 440}},
                        {{1020, 400}, {924, 360, 1024, 440}},  // the right edge on the desktop's
                        {{3, 3}, {0, 0, 100, 80}},
                        {{1023, 767}, {924, 688, 1024, 768}}};
  for (const Case& c : cases)
    EXPECT_EQ(CenterOnPointer({100, 80}, c.pointer, desktop), c.placed) << c.pointer.x;
}

}  // namespace
