// The curve scales beside the velocity curve area: their end ticks meet the corners of the unit
// square the area shows at its start view, so the labels read the curve's own times.
#include <gtest/gtest.h>

#include <cmath>

#include "TimeRoomFixture.h"
#include "quorl/CElement.h"
#include "timeroom/CCurveView.h"

namespace {

TEST(CurveScaleLayout, TheScalesEndTicksMeetTheCurveSquaresCorners) {
  // Tick places inside the scale elements, as the scales draw them: the top scale's first and last
  // tick (input 0 and 1), the right scale's lowest and highest (output 0 and 1).
  const struct {
    const char* what;
    bool top;
    double tick;   // in the scale element
    double value;  // the normalised time it stands for
  } cases[] = {
      {"top scale, start", true, 7.0, 0.0},
      {"top scale, end", true, 7.0 + 24 * 10.333333, 1.0},
      {"right scale, start", false, 143.0, 0.0},
      {"right scale, end", false, 143.0 - 16 * 8.6875, 1.0},
  };
  TimeRoomProgram program;
  program.RunRoom([&](CDocWindow&) {
    ASSERT_EQ(program.OpenRoom(), 26);
    CTimeRoom& room = *program.Room();
    CElement *top = nullptr, *right = nullptr;
    room.FindByName("curve scale area top", &top);
    room.FindByName("curve scale area right", &right);
    ASSERT_TRUE(top && right && room.CurveArea());
    const QRect area = room.CurveArea()->PhLocation();
    const CCurveView start;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const CEaseVec corner = start.ToPixel(c.value, c.value, area.Width(), area.Height());
      if (c.top) {
        EXPECT_NEAR(top->PhLocation().left + c.tick, area.left + corner.x, 1.5);
      } else {
        EXPECT_NEAR(right->PhLocation().top + c.tick, area.top + corner.y, 1.5);
      }
    }
  });
}

}  // namespace
