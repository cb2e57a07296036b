// The main camera's options menu matches the main camera and the director to each other: each
// item's caption says which of the two moves, and the view shows that one move.
#include <gtest/gtest.h>
#include <string>
#include "journeys/DialogSteps.h"
#include "journeys/JourneySteps.h"

namespace {
constexpr int32_t kMatchMainCameraMenu = 205;
constexpr int32_t kMatchViewDirectorRow = 0;
constexpr int32_t kMatchViewMainRow = 1;

// A view whose camera stands where the shown one does looks the same: then only the popup's
// closing is waited for.
bool MatchShowView(Journey& j, int32_t row, bool changes = true) {
  const CImage before = SettledView(j);
  if (!ChooseFromPopup(j, "control palette", "view options menu", row)) return false;
  return (!changes || j.WaitForChange(before, j.ViewArea())) && j.WaitUntilStill(j.ViewArea());
}

// The director turned away from where the main camera looks, so that the two views differ.
bool TurnDirectorAway(Journey& j) {
  for (int turn = 0; turn < 6; ++turn) {
    const CImage before = SettledView(j);
    j.Key("Left", Journey::kCtrl);
    if (!j.WaitForChange(before, j.ViewArea())) return false;
  }
  return j.WaitUntilStill(j.ViewArea());
}

bool ChooseMainCameraItem(Journey& j, const std::string& caption) {
  const int32_t row = j.MenuRowOf("control palette", kMatchMainCameraMenu, caption);
  EXPECT_GE(row, 0) << "the main camera's options menu has no \"" << caption << "\"";
  return row >= 0 && ChooseFromPopup(j, "control palette", "camera options menu", row);
}
}  // namespace

TEST(Journey, TheMainCamerasMatchItemsMoveTheCameraTheirCaptionsName) {
  Journey j("camera_match");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const QRect view = j.ViewArea();
  ASSERT_TRUE(TurnDirectorAway(j));
  const CImage director = SettledView(j);
  ASSERT_TRUE(MatchShowView(j, kMatchViewMainRow)) << "the view did not show the main camera";
  const CImage main = SettledView(j);
  ASSERT_LT(SameShare(director, main, view), 0.9) << "the two cameras should see different things";
  j.Shot("1-main");

  // "Bring Director Here": the main camera stays, the director comes to it.
  ASSERT_TRUE(ChooseMainCameraItem(j, "Bring Director Here"));
  const CImage stayed = SettledView(j);
  j.Shot("2-director-brought");
  EXPECT_GT(SameShare(main, stayed, view), 0.99) << "the main camera moved";
  ASSERT_TRUE(MatchShowView(j, kMatchViewDirectorRow, false));
  const CImage directorNow = SettledView(j);
  j.Shot("3-director-view");
  EXPECT_GT(SameShare(main, directorNow, view), 0.9) << "the director did not come to the main camera";

  // Turned away again, "Go to Director" moves the main camera to the director's eye.
  ASSERT_TRUE(TurnDirectorAway(j));
  const CImage turned = SettledView(j);
  ASSERT_TRUE(MatchShowView(j, kMatchViewMainRow));
  const CImage mainAgain = SettledView(j);
  ASSERT_TRUE(ChooseMainCameraItem(j, "Go to Director"));
  ASSERT_TRUE(j.WaitForChange(mainAgain, view)) << "the main camera did not move";
  const CImage gone = SettledView(j);
  j.Shot("4-main-gone-to-director");
  EXPECT_GT(SameShare(turned, gone, view), SameShare(mainAgain, gone, view))
      << "the main camera's view is not the director's";
  EXPECT_EQ(j.Quit(), 0);
}

// The camera editor's Name shows the camera's name and takes no typing: it looks like the other
// fields that only show a value (the origin), not like a field to type in.
TEST(Journey, TheCameraEditorsNameLooksLikeTheFieldsThatOnlyShow) {
  Journey j("camera_name_look");
  ASSERT_TRUE(j.StartAndEndSplash());
  const CImage before = SettledView(j);
  constexpr int32_t kDirectorEditRow = 3;
  ASSERT_TRUE(ChooseFromPopup(j, "control palette", "camera options menu", kDirectorEditRow));
  ASSERT_TRUE(WaitForDialog(j, "edit camera", before));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("edit camera")));
  const CImage up = j.Screen();
  j.Shot("1-editor");
  // Inside each box, right of any text.
  const QRect name = j.Element("edit camera", "object name frame");
  const QRect origin = j.Element("edit camera", "origin x frame");
  const uint32_t nameFill = up.Pixel(name.right - 4, name.top + 4) & 0xFFFFFF;
  const uint32_t originFill = up.Pixel(origin.right - 4, origin.top + 4) & 0xFFFFFF;
  EXPECT_EQ(nameFill, originFill) << std::hex << "name box " << nameFill << ", origin " << originFill;
  j.Key("x");
  j.Key("Escape");
  ASSERT_TRUE(WaitForDialogGone(j, "edit camera", up));
  EXPECT_EQ(j.Quit(), 0);
}
