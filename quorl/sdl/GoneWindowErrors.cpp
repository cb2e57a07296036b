#include "quorl/sdl/GoneWindowErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {
// Xlib keeps one error handler for the process; the one this handler came before.
XErrorHandler& EarlierHandler() {
  static XErrorHandler earlier = nullptr;
  return earlier;
}

int PassOverGoneWindows(Display* display, XErrorEvent* error) {
  if (error && IsEventToGoneWindow(error->error_code, error->request_code)) return 0;
  XErrorHandler earlier = EarlierHandler();
  return earlier ? earlier(display, error) : 0;
}
}  // namespace

bool IsEventToGoneWindow(int errorCode, int requestCode) {
  return errorCode == BadWindow && requestCode == X_SendEvent;
}

void TolerateEventsToGoneWindows() {
  const XErrorHandler before = XSetErrorHandler(&PassOverGoneWindows);
  if (before != &PassOverGoneWindows) EarlierHandler() = before;
}
