#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "quorl/CMessageBox.h"

namespace {

using MessageBoxQuit = ConsoleFixture;

// A request to quit (SIGTERM, the window's close box) that arrives while an error is shown closes
// the box and still reaches the loop: a box that swallowed it left the program running for ever.
TEST_F(MessageBoxQuit, AQuitWhileTheBoxIsUpClosesItAndStaysQueued) {
  CEvent quit;
  quit.kind = CEvent::kQuit;
  console->Post(quit);
  CMessageBox box("The file could not be found.", console.get());
  box.Run();
  CEvent next;
  ASSERT_TRUE(console->TakeEvent(CEvent::kAllMask, next));
  EXPECT_EQ(next.kind, CEvent::kQuit);
}

}  // namespace
