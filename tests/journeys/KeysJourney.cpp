// Keys and help lines as a user meets them: a number on its way in an editor's field stays as it
// is typed and is held to its range only once the field is left; a colour swatch's help line says
// that a plain press samples the screen and Alt+click opens the colour picker; Fly Around lists its
// keys there while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "journeys/DialogSteps.h"
#include "quorl/CFoStyle.h"

namespace {

// Dark pixels: a field's digits on its light face.
bool KeysIsInk(uint32_t p) {
  const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r < 0x60 && g < 0x60 && b < 0x60;
}

// The columns of a field's picture (its frame left out) that show anything but its white face:
// digits or a selection span several, a caret one or two.
int32_t KeysMarkedColumns(const CImage& field) {
  int32_t marked = 0;
  for (int32_t x = 2; x < field.Width() - 2; ++x)
    for (int32_t y = 2; y < field.Height() - 2; ++y) {
      const uint32_t p = field.Pixel(x, y);
      if (((p >> 16) & 0xFF) < 0xB0 || ((p >> 8) & 0xFF) < 0xB0 || (p & 0xFF) < 0xB0) {
        ++marked;
        break;
      }
    }
  return marked;
}

// Clicks into the field and selects its whole text; answers the field's picture then.
CImage KeysSelectWholeField(Journey& j, const QRect& field) {
  j.Click(Journey::Centre(field));
  j.WaitUntilStill(field, 150);
  j.Key("End");
  j.Key("Home", Journey::kShift);
  return j.Screen(field);
}

}  // namespace

TEST(Journey, ANumberOnItsWayInTheSkyAndFogEditorStaysAsTypedUntilItsFieldIsLeft) {
  // Fields whose range starts at 1: emptied on the way to a new value, they hold 0 for a moment.
  struct Row {
    const char* tab;
    const char* check;  // the check that makes the field take keys
    const char* field;
  };
  const Row rows[] = {{"tab 1", "illusion check", "illusion a text"},
                      {"tab 3", "atmos check vol", "atmos text density"}};
  constexpr const char* kEditor = "edit skyfog";
  Journey j("keys_on_the_way");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(ShowSkyFogEditor(j));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    j.Click(kEditor, row.tab);
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kEditor)));
    const QRect field = j.Element(kEditor, row.field);
    const CImage greyed = j.Screen();
    j.Click(kEditor, row.check);
    ASSERT_TRUE(j.WaitForChange(greyed, field)) << "the field was not enabled";

    // "50" typed over the selected text: how the field shows 50.
    TypeInto(j, kEditor, row.field, "50");
    const CImage fifty = LeaveField(j, field);
    ASSERT_GT(ShareOf(fifty, fifty.Bounds(), KeysIsInk), 0.01) << "the field shows no digits";
    // "100" likewise: a value held at the top of the range shows so.
    TypeInto(j, kEditor, row.field, "100");
    const CImage hundred = LeaveField(j, field);
    ASSERT_FALSE(SamePicture(fifty, hundred));

    // The text emptied by Backspace on the way to a new value: the field stays empty (it used
    // to turn into "1", selected, with a beep), and "50" typed then shows as 50.
    const CImage selected = KeysSelectWholeField(j, field);
    j.Key("BackSpace");
    ASSERT_TRUE(j.WaitForChange(selected, field));
    j.WaitUntilStill(field, 300);
    j.Shot(std::string("1-emptied-") + row.field);
    EXPECT_LE(KeysMarkedColumns(CutOf(j.Screen(field), field)), 2) << "the emptied field shows a value";
    j.Type("50");
    j.WaitUntilStill(field, 150);
    const CImage retyped = LeaveField(j, field);
    j.Shot(std::string("2-retyped-") + row.field);
    EXPECT_TRUE(SamePicture(retyped, fifty)) << "the value on its way was changed";

    // Past the top and left: held at 100.
    TypeInto(j, kEditor, row.field, "150");
    const CImage held = LeaveField(j, field);
    j.Shot(std::string("3-held-") + row.field);
    EXPECT_TRUE(SamePicture(held, hundred)) << "150 was not held at 100 once left";
  }
  const CImage up = j.Screen();
  ASSERT_TRUE(CloseAndSeeGone(j, kEditor, Closing::kCancel, up));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheMaterialEditorsColourSwatchSaysOnItsHelpLineHowToReachTheColourPicker) {
  Journey j("keys_swatch_help");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const QRect editor = j.Canvas("mat comp");
  j.MoveTo({editor.right + 20, editor.bottom + 10});
  const CImage before = j.Screen();
  j.Key("m", Journey::kCtrl);
  ASSERT_TRUE(j.WaitForChange(before, editor)) << "Ctrl+M did not open the material editor";
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const QRect status = j.Element("mat comp", "statustext");
  // The help line as the editor leaves it empty: one colour all along, once it has settled.
  const bool cleared = j.WaitFor(status, [&](const CImage& s) {
    const uint32_t first = s.Pixel(status.left, status.top) & 0xFFFFFFu;
    return ShareOf(s, status, [&](uint32_t p) { return p == first; }) == 1.0;
  });
  ASSERT_TRUE(cleared) << "the help line is not empty with the pointer off the editor: it shows "
                       << j.Keep("help-not-empty", j.Screen(), status);
  ASSERT_TRUE(j.WaitUntilStill(status));
  const CImage empty = CutOf(j.Screen(status), status);

  // The help line as the editor draws it: its style on its own empty place.
  const CFoStyle style = DataFileStyle("materialcomposer.dat", 4);
  auto helpLine = [&](const std::string& text) {
    CImage picture(empty);
    style.Draw(picture, text, picture.Bounds(), picture.Bounds());
    return picture;
  };
  // The diffuse row's swatch (its colour dot) and one of its tray cells.
  struct Row {
    const char* what;
    QPoint offset;  // in the row, from its top left
    const char* line;
  };
  const Row rows[] = {
      {"the swatch",
       {20, 10},
       "Diffuse colour: drag to pick from the screen; Alt+click for the colour picker"},
      {"a tray cell", {56, 10}, "Diffuse colour: click a cell to choose its own value or a texture tray"},
  };
  const QRect diffuse = j.Element("mat comp", "color row 0");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const CImage expected = helpLine(row.line);
    const QPoint at{diffuse.left + row.offset.x, diffuse.top + row.offset.y};
    j.MoveTo(at);
    const bool shown = j.WaitFor(status, [&](const CImage& s) { return ShowsPicture(s, expected, status); });
    j.Shot(std::string("help-") + row.what);
    if (!shown)
      ADD_FAILURE() << "the help line does not say \"" << row.line << "\": it shows "
                    << j.Keep(std::string("help-seen-") + row.what, j.Screen(), status) << ", expected "
                    << j.Keep(std::string("help-expected-") + row.what, expected, expected.Bounds());
  }
  const CImage up = j.Screen();
  j.Click("mat comp", "ok");
  ASSERT_TRUE(j.WaitForChange(up, editor));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, DigitsTypedThroughKeysTheKeyboardMapLacksReachTheField) {
  // Each text is typed once as usual (how the field shows it), and once more through key codes
  // given its characters' symbols for the moment, as remote desktops and automation tools type.
  const char* const texts[] = {"37", "8"};
  constexpr const char* kEditor = "edit skyfog";
  constexpr const char* kField = "shadow text";
  Journey j("keys_spare_codes");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(ShowSkyFogEditor(j));
  const QRect field = j.Element(kEditor, kField);
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TypeInto(j, kEditor, kField, text);
    const CImage typed = LeaveField(j, field);
    TypeInto(j, kEditor, kField, "0");
    const CImage zero = LeaveField(j, field);
    ASSERT_FALSE(SamePicture(typed, zero));

    const CImage selected = KeysSelectWholeField(j, field);
    j.TypeBySpareKeys(text);
    EXPECT_TRUE(j.WaitForChange(selected, field, 5000)) << "the keys did not reach the field";
    const CImage spare = LeaveField(j, field);
    j.Shot(std::string("spare-") + text);
    EXPECT_TRUE(SamePicture(spare, typed)) << "the field does not show " << text;
  }
  const CImage up = j.Screen();
  ASSERT_TRUE(CloseAndSeeGone(j, kEditor, Closing::kCancel, up));
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// How far apart the leftmost and rightmost columns lie that show anything but `face` in the rows
// of `area`: the width of the text a help line shows there.
int32_t KeysTextSpan(const CImage& screen, const QRect& area, uint32_t face) {
  int32_t left = area.right, right = area.left;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x)
      if (((screen.Pixel(x, y) ^ face) & 0xFFFFFF) != 0)
        left = std::min(left, x), right = std::max(right, x + 1);
  return std::max(0, right - left);
}

}  // namespace

// Render > Fly Around lists its keys on the control palette's help line, in two lines nearly as
// wide as the palette, while it runs; Esc ends it and takes them away.
TEST(Journey, FlyAroundListsItsKeysOnTheHelpLineWhileItRuns) {
  constexpr const char* kPalette = "control palette";
  Journey j("fly_keys");
  ASSERT_TRUE(StartWith(j, "sphere"));
  // The help line's two rows: above the time display, inside the palette's text place.
  const QRect texts = j.Element(kPalette, "multiplex text container");
  const QRect smpte = j.Element(kPalette, "smpte");
  const QRect top{texts.left + 2, texts.top + 2, texts.right - 2, (texts.top + smpte.top) / 2 + 6};
  const QRect bottom{texts.left + 2, top.bottom, texts.right - 2, smpte.top - 1};
  const uint32_t face = j.CanvasBackground(kPalette);
  // The keys take most of the palette's width; the selection's lines do not.
  const int32_t wide = texts.Width() * 3 / 4;
  const auto listed = [&](const CImage& s) {
    return KeysTextSpan(s, top, face) > wide && KeysTextSpan(s, bottom, face) > wide;
  };
  j.Shot("0-before");
  ASSERT_FALSE(listed(j.Screen())) << "the help line is that wide before Fly Around";
  ASSERT_TRUE(j.MenuCommand("Render", "Fly Around"));
  const bool shown = j.WaitFor(texts, listed);
  j.Shot("1-flying");
  EXPECT_TRUE(shown) << "the help line does not list Fly Around's keys: "
                     << j.Keep("help-line", j.Screen(), texts);
  j.Key("Escape");
  EXPECT_TRUE(j.WaitFor(texts, [&](const CImage& s) { return !listed(s); })) << "the keys stayed listed";
  j.Shot("2-ended");
  EXPECT_EQ(j.Quit(), 0);
}
