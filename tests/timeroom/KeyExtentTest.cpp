// After key edits the room widens the document's animation to the keys' extent: the duration
// grows to the last key, and the working range follows when it ended at the duration.
#include <gtest/gtest.h>

#include "TimeRoomDriveFixture.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dSphere.h"
#include "scene/C3dObject.h"
#include "scene/animation/CTimeContext.h"

namespace {

class KeyExtentTest : public TimeRoomDriveTest {};

TEST_F(KeyExtentTest, TheDurationGrowsToTheLastKeyAndTheRangeFollowsItsEnd) {
  struct Case {
    double lastKey;
    double rangeEnd;  // before; the duration is 8
    double wantDuration, wantRangeEnd;
  };
  const Case cases[] = {{12.0, 8.0, 12.0, 12.0}, {12.0, 5.0, 12.0, 5.0}, {6.0, 8.0, 8.0, 8.0}};
  for (const Case& c : cases) {
    bool checked = false;
    RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext& clock) {
      C3dObject* sphere = nullptr;
      ASSERT_EQ(w.CreateObject(sphere, &C3dSphere::Create, true), 0);
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      clock.SetDuration(8.0, false);
      clock.rangeEndSeconds = c.rangeEnd;
      bool changed = false;
      ASSERT_EQ(sphere->SetKey(1.0, changed, C3dObject::kParamPosition), 0);
      ASSERT_EQ(sphere->SetKey(c.lastKey, changed, C3dObject::kParamPosition), 0);
      ASSERT_EQ(room.UpdateAnimationExtent(true), 0);
      EXPECT_DOUBLE_EQ(clock.clockDuration, c.wantDuration) << "last key " << c.lastKey;
      EXPECT_DOUBLE_EQ(clock.rangeEndSeconds, c.wantRangeEnd) << "last key " << c.lastKey;
      if (c.wantRangeEnd != c.rangeEnd) {
        EXPECT_EQ(clock.rangeEndFrame, uint32_t(c.wantRangeEnd * clock.framesPerSecond));
      }
      checked = true;
    });
    EXPECT_TRUE(checked);
  }
}

}  // namespace
