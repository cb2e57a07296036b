// The velocity curve area in the opened room without a curve track: its picture fills the area in
// the background colour, and presses there leave the view alone.
#include <gtest/gtest.h>

#include "TimeRoomDriveFixture.h"
#include "quorl/CElement.h"

namespace {

class CurveAreaRoomTest : public TimeRoomDriveTest {};

TEST_F(CurveAreaRoomTest, WithoutACurveTrackTheAreaIsBlankAndPressesChangeNothing) {
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
        CElement* area = nullptr;
        room.FindByName("curve area", &area);
        ASSERT_NE(area, nullptr);
        const CImage& picture = room.CurvePicture();
        ASSERT_TRUE(picture.IsValid());
        EXPECT_EQ(picture.Width(), area->PhLocation().Width());
        EXPECT_EQ(picture.Height(), area->PhLocation().Height());
        const uint32_t background = picture.Pixel(0, 0);
        size_t other = 0;
        for (int32_t y = 0; y < picture.Height(); ++y)
          for (int32_t x = 0; x < picture.Width(); ++x) other += picture.Pixel(x, y) != background;
        EXPECT_EQ(other, 0u);
        Drag(room, "curve area", 30, 0, 0, [&](CConsole&) {
          EXPECT_FALSE(room.CurveView().Zoomed()) << "no zoom box without a curve track";
          EXPECT_FLOAT_EQ(room.CurveView().zoom, CCurveView::kStartZoom);
          EXPECT_EQ(room.CurveOfRow(), nullptr);
          checked = true;
        });
      },
      1500);
  EXPECT_TRUE(checked);
}

}  // namespace
