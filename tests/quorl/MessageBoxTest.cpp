#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "quorl/CMessageBox.h"

namespace {

using MessageBoxQuit = ConsoleFixture;

// A request to quit (the window's close box) or to end (a termination signal) that arrives while
// an error is shown closes the box and still reaches the loop: a box that swallowed it left the
// program running for ever.
TEST_F(MessageBoxQuit, AQuitWhileTheBoxIsUpClosesItAndStaysQueued) {
  for (const int32_t kind : {CEvent::kQuit, CEvent::kTerminate}) {
    CEvent quit;
    quit.kind = kind;
    console->Post(quit);
    CMessageBox box("The file could not be found.", console.get());
    box.Run();
    CEvent next;
    ASSERT_TRUE(console->TakeEvent(CEvent::kAllMask, next)) << kind;
    EXPECT_EQ(next.kind, kind);
  }
}

}  // namespace
