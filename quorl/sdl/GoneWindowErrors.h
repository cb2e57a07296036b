#pragma once
// The X display's errors that only say a window went away before an event sent to it arrived: a
// selection's requestor that has closed, a window being destroyed while the program ends. The
// event is lost and nothing else; Xlib's default answer to any error ends the program.

// Whether an X error (its error and request codes) is an event sent to a window that is gone.
bool IsEventToGoneWindow(int errorCode, int requestCode);

// Puts a handler of X errors before the one in place: errors of events sent to windows that are
// gone are passed over, every other goes on to the handler before. Call it before SDL opens its
// display: SDL's own handler then hands errors on to it, and SDL puts it back when it closes the
// display, whose last errors come then. Calling it again changes nothing.
void TolerateEventsToGoneWindows();
