// An event sent to a window that went away meanwhile is lost, and nothing more: neither while the
// SDL window is up nor once it has closed does it end the program. The window part runs under a
// virtual X display (ctest's "sdl_smoke_xvfb"); anywhere else it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "quorl/CConsole.h"
#include "quorl/sdl/CSdlBackend.h"
#include "quorl/sdl/GoneWindowErrors.h"

namespace {

// Sends an event to a window destroyed just before, on a connection of its own, and waits for
// the display's answer (the error, handed to the process's X error handler).
void SendToAGoneWindow() {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(display, gone);
  XSync(display, False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 8;
  XSendEvent(display, gone, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
}

}  // namespace

TEST(SdlEvents, OnlyEventsSentToGoneWindowsArePassedOver) {
  struct Case {
    const char* what;
    int error, request;
    bool passedOver;
  };
  const Case cases[] = {{"event to a gone window", BadWindow, X_SendEvent, true},
                        {"property of a gone window", BadWindow, X_ChangeProperty, false},
                        {"event with a bad mask", BadValue, X_SendEvent, false},
                        {"drawing into a gone picture", BadDrawable, X_PutImage, false}};
  for (const Case& c : cases) EXPECT_EQ(IsEventToGoneWindow(c.error, c.request), c.passedOver) << c.what;
}

TEST(SdlSmoke, AnEventSentToAWindowThatIsGoneEndsNothing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  EXPECT_EXIT(
      {
        {
          auto backend = std::make_unique<CSdlBackend>();
          CSdlBackend* sdl = backend.get();
          if (sdl->Open("Tarnvale 3D", 160, 120) != 0) std::exit(2);
          CConsole console(160, 120, std::move(backend));
          console.Poll();
          SendToAGoneWindow();
        }
        // The window and SDL's display are closed, as when the program ends.
        SendToAGoneWindow();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
