// Keys and help lines as a user meets them: a colour swatch's help line says that a plain press
// samples the screen and Alt+click opens the colour picker.
#include <gtest/gtest.h>

#include <string>

#include "journeys/DialogSteps.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CFoStyle.h"

namespace {

// The place's pixels of the screen.
CImage KeysCut(const CImage& screen, const QRect& place) {
  CImage out(place.Width(), place.Height());
  out.Blit(screen, place, 0, 0);
  return out;
}

// A style of a canvas resource file of the build's data folder.
CFoStyle KeysStyle(const std::string& file, int32_t number) {
  CCanvasResources res;
  EXPECT_EQ(res.Load((std::filesystem::path(TARNVALE_DATA_DIR) / file).string()), 0) << file;
  const CFoStyle* style = res.Style(number);
  EXPECT_NE(style, nullptr) << file << " style " << number;
  return style ? *style : CFoStyle{};
}

}  // namespace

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
  const CImage empty = KeysCut(j.Screen(status), status);

  // The help line as the editor draws it: its style on its own empty place.
  const CFoStyle style = KeysStyle("materialcomposer.dat", 4);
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
    EXPECT_TRUE(shown) << "the help line does not say \"" << row.line << "\"";
  }
  const CImage up = j.Screen();
  j.Click("mat comp", "ok");
  ASSERT_TRUE(j.WaitForChange(up, editor));
  EXPECT_EQ(j.Quit(), 0);
}
