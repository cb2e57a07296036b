// Keys moved or deleted in the time room are edits of the document: it counts as changed, so that
// closing or quitting asks to save them.
#include <gtest/gtest.h>

#include <vector>

#include "KeyGestureFixture.h"
#include "docwindow/CDocWindow.h"
#include "quorl/CScriptDriver.h"

namespace {

using key_gestures::DesktopCentreOf;
using key_gestures::ListKeyedSphere;
using key_gestures::MarkersOf;

class KeyEditChangesDocumentTest : public TimeRoomDriveTest {};

TEST_F(KeyEditChangesDocumentTest, MovedOrDeletedKeysMarkTheDocumentChanged) {
  enum Edit { kPressOnly, kDrag, kDelete };
  const struct {
    const char* what;
    Edit edit;
    bool changed;
  } cases[] = {
      {"a press that moves nothing", kPressOnly, false},
      {"a key dragged", kDrag, true},
      {"a key deleted", kDelete, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {1.0, 2.0, 3.0});
          ASSERT_NE(listed.track, nullptr);
          const std::vector<CElement*> markers = MarkersOf(room, listed.track);
          ASSERT_EQ(markers.size(), 3u);
          // The document as just saved.
          w.SetDocumentFlags(w.DocumentFlags() & ~uint32_t(kDocChanged));
          CScriptDriver s = Script();
          s.WaitMs(30).PressAt(DesktopCentreOf(room, markers[1])).WaitMs(40);
          if (c.edit == kDrag) s.MoveBy(12, 0).WaitMs(40);
          s.Release().WaitMs(60);
          if (c.edit == kDelete) s.Key(kVkBack).WaitMs(60);
          CAnimTrack* track = listed.track;
          s.Then([&, track](CConsole&) {
            EXPECT_EQ(track->KeyCount(), c.edit == kDelete ? 2 : 3);
            EXPECT_EQ((w.DocumentFlags() & kDocChanged) != 0, c.changed);
            checked = true;
          });
        },
        2000);
    EXPECT_TRUE(checked);
  }
}

}  // namespace
