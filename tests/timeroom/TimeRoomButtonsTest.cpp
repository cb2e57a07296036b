// The time room's button-down procedures driven by the pointer: a press counts only when released
// on the button, a toggle flips its picture, and each reports itself as its element's message.
#include <gtest/gtest.h>

#include <functional>

#include "TimeRoomFixture.h"
#include "docwindow/CDocWindow.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"

namespace {

// Each case builds its own program, so no pressed state or recorded message carries over to the
// next.
TEST(TimeRoomButtons, APressCountsWhenReleasedOnTheButton) {
  const struct {
    const char* what;
    const char* button;
    // It can differ from the button's own name: pressing "drawer 1" is counted as "edit time".
    const char* message;  // what the press leads to, seen on the bus
    bool releaseOn;
    size_t seen;
  } cases[] = {
      {"the time editor button released on it", "drawer 1", "edit time", true, 1},
      {"the time editor button released beside it", "drawer 1", "edit time", false, 0},
      {"a drawer arrow released on it", "drawer arrow left", "drawer arrow left", true, 1},
      {"a drawer arrow released beside it", "drawer arrow right", "drawer arrow right", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    // The before and after values start out unequal, so the comparisons at the end fail if the
    // steps stop early or the script never gets to its last step.
    double opacityBefore = -1, opacityAfter = -2;
    int32_t indexBefore = -1, indexAfter = -2;
    program.RunRoom(
        [&](CDocWindow&) {
          ASSERT_EQ(program.OpenRoom(), 26);
          CTimeRoom& room = *program.Room();
          CImElement* im = PaletteProgram::Image(room, c.button);
          ASSERT_NE(im, nullptr);
          opacityBefore = im->ImOpacity();
          indexBefore = im->Index();
          // Drops whatever opening the room put on the bus, so the count covers the press alone.
          program.recorder->messages.clear();
          const QPoint beside = PaletteProgram::At(room, "timeline area");
          auto script = program.Script();
          script.WaitMs(20).PressAt(room, c.button).WaitMs(100);
          // Moves off while the button is still held, so the release lands on the timeline area.
          // This longer path takes 20 + 100 + 50 + 100 = 270 ms, well within the 600 ms run.
          if (!c.releaseOn) script.MoveTo(beside).WaitMs(50);
          // The step runs after the enclosing lambda has returned, so its local im is captured by
          // value; the results live in the test body and can be captured by reference.
          script.Release().WaitMs(100).Then([&, im](CConsole&) {
            opacityAfter = im->ImOpacity();
            indexAfter = im->Index();
          });
        },
        600);
    EXPECT_EQ(program.recorder->Named(c.message).size(), c.seen);
    EXPECT_EQ(indexAfter, indexBefore) << "the normal picture again";
    EXPECT_EQ(opacityAfter, opacityBefore);
  }
}

TEST(TimeRoomButtons, TheRenderPreviewToggleFlipsItsPictureAndReports) {
  TimeRoomProgram program;
  std::vector<int32_t> indices;
  size_t reports = 0;
  program.RunRoom(
      [&](CDocWindow&) {
        ASSERT_EQ(program.OpenRoom(), 26);
        CTimeRoom& room = *program.Room();
        CImElement* toggle = PaletteProgram::Image(room, "render preview");
        ASSERT_NE(toggle, nullptr);
        indices.push_back(toggle->Index());
        program.recorder->messages.clear();
        auto script = program.Script();
        // Two full clicks, so the toggle is seen going over and coming back.
        for (int i = 0; i < 2; ++i)
          script.WaitMs(30)
              .PressAt(room, "render preview")
              .WaitMs(30)
              .Release()
              .WaitMs(30)
              .Then([&, toggle](CConsole&) { indices.push_back(toggle->Index()); });
        // Queued behind both clicks, so it counts the reports of the two together.
        script.Then([&](CConsole&) { reports = program.recorder->Named("render preview").size(); });
      },
      600);
  // The picture before any click, then after the first and the second; a missed step would leave
  // the list short.
  EXPECT_EQ(indices, (std::vector<int32_t>{1, 0, 1}));
  EXPECT_EQ(reports, 2u);
}

}  // namespace
