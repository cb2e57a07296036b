// The tick of a choice menu stands on the choice in effect: the camera editor's Parent and Track
// menus on "None" while the camera has no parent or target, the preview options of the material
// and object libraries and of the material editor on the preview's shape and on each switch that
// is on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "journeys/DialogSteps.h"
#include "journeys/JourneySteps.h"

namespace {

constexpr const char* kCameraEditor = "edit camera";
constexpr int32_t kMainCameraOptionsMenu = 205;

// The rows of a popup that show a tick, by row number (separators counted).
std::vector<int32_t> TickedRows(const std::vector<bool>& ticks) {
  std::vector<int32_t> rows;
  for (size_t row = 0; row < ticks.size(); ++row)
    if (ticks[row]) rows.push_back(int32_t(row));
  return rows;
}

// A preview options menu: the dialog it belongs to, opened with the sphere selected, the shape its
// preview opens on (none for the object library, whose items are views) and the shapes chosen in
// turn.
struct PreviewMenuCase {
  const char* name;
  std::function<void(Journey&)> open;
  const char* canvas;
  const char* element;
  int32_t menu;
  const char* opensOn;
  std::vector<std::string> chosen;
};

}  // namespace

TEST(Journey, TheCameraEditorsParentAndTrackMenusTickTheChoiceInEffect) {
  Journey j("camera_link_ticks");
  ASSERT_TRUE(StartWith(j, "sphere"));
  // The main camera's editor (its links are on the second tab; a view camera has none).
  CImage before = SettledView(j);
  ASSERT_TRUE(ChooseFromPopup(j, "control palette", "view options menu", 1));
  ASSERT_TRUE(j.WaitForChange(before, j.ViewArea()) && j.WaitUntilStill(j.ViewArea()))
      << "the view did not show the main camera";
  before = SettledView(j);
  const int32_t edit = j.MenuRowOf("control palette", kMainCameraOptionsMenu, "Edit Camera");
  ASSERT_GE(edit, 0);
  ASSERT_TRUE(ChooseFromPopup(j, "control palette", "camera options menu", edit));
  ASSERT_TRUE(WaitForDialog(j, kCameraEditor, before));
  const QRect editor = j.Canvas(kCameraEditor);
  before = j.Screen();
  j.Click(kCameraEditor, "tab 2");
  ASSERT_TRUE(j.WaitForChange(before, editor) && j.WaitUntilStill(editor)) << "the links tab did not show";

  // Rows: "None", the separator, the scene's ground plane and the sphere.
  const std::vector<bool> rows = {true, false, true, true};
  constexpr int32_t kNone = 0, kSphere = 3;
  for (const char* menu : {"link text parent", "link text track"}) {
    SCOPED_TRACE(menu);
    const std::string name = std::string(menu).substr(10);
    // The camera has neither: "None" is in effect from the opening on.
    EXPECT_EQ(TickedRows(PopupTicks(j, kCameraEditor, menu, rows, "1-" + name + "-opened")),
              std::vector<int32_t>{kNone});
    ASSERT_TRUE(ChooseFromPopup(j, kCameraEditor, menu, kSphere));
    ASSERT_TRUE(j.WaitUntilStill(editor));
    EXPECT_EQ(TickedRows(PopupTicks(j, kCameraEditor, menu, rows, "2-" + name + "-sphere")),
              std::vector<int32_t>{kSphere});
    ASSERT_TRUE(ChooseFromPopup(j, kCameraEditor, menu, kNone));
    ASSERT_TRUE(j.WaitUntilStill(editor));
    EXPECT_EQ(TickedRows(PopupTicks(j, kCameraEditor, menu, rows, "3-" + name + "-none")),
              std::vector<int32_t>{kNone});
  }
  ASSERT_TRUE(CloseAndSeeGone(j, kCameraEditor, Closing::kCancel, j.Screen()));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, EveryPreviewOptionsMenuTicksTheShapeAndTheSwitchesInEffect) {
  const auto click = [](const char* element) {
    return [element](Journey& j) { j.Click("create palette", element); };
  };
  const PreviewMenuCase cases[] = {
      {"material-library",
       click("edit plopup"),
       "objmatpresets",
       "preview options",
       200,
       "Current Object",
       {"Cube", "Current Object", "Sphere"}},
      {"object-library", click("create plopup"), "objmatpresets", "preview options", 201, nullptr, {}},
      {"material-editor",
       [](Journey& j) { j.Key("m", Journey::kCtrl); },
       "mat comp",
       "down arrow",
       800,
       "Current Object",
       {"Torus", "Current Object"}},
  };
  Journey j("preview_option_ticks");
  ASSERT_TRUE(StartWith(j, "sphere"));
  for (const PreviewMenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CImage before = j.Screen();
    c.open(j);
    ASSERT_TRUE(WaitForDialog(j, c.canvas, before));
    const QRect dialog = j.Canvas(c.canvas);
    const std::vector<bool> rows = j.MenuRows(c.canvas, c.menu);
    // Both switches are on as every preview starts: neutral ground under its own sky and sun.
    const int32_t neutral = j.MenuRowOf(c.canvas, c.menu, "Neutral Ground");
    const int32_t ownSky = j.MenuRowOf(c.canvas, c.menu, "Own Sky and Sun");
    ASSERT_GE(neutral, 0);
    ASSERT_GE(ownSky, 0);
    // The material previews open on the selected object's shape.
    const auto ticked = [&](const char* shape) {
      std::vector<int32_t> rows = {neutral, ownSky};
      if (shape) rows.insert(rows.begin(), j.MenuRowOf(c.canvas, c.menu, shape));
      return rows;
    };
    EXPECT_EQ(TickedRows(PopupTicks(j, c.canvas, c.element, rows, std::string(c.name) + "-opened")),
              ticked(c.opensOn));
    for (const std::string& shape : c.chosen) {
      SCOPED_TRACE(shape);
      const int32_t row = j.MenuRowOf(c.canvas, c.menu, shape);
      ASSERT_GE(row, 0);
      ASSERT_TRUE(ChooseFromPopup(j, c.canvas, c.element, row));
      j.MoveTo({dialog.right - 4, dialog.bottom - 4});
      ASSERT_TRUE(j.WaitUntilStill(dialog));
      EXPECT_EQ(TickedRows(PopupTicks(j, c.canvas, c.element, rows, std::string(c.name) + "-" + shape)),
                ticked(shape.c_str()));
    }
    ASSERT_TRUE(CloseAndSeeGone(j, c.canvas, Closing::kCancel, j.Screen()));
    ASSERT_TRUE(j.WaitUntilStill());
  }
  EXPECT_EQ(j.Quit(), 0);
}
