#pragma once
// The real program in an SDL window under the virtual display that ctest's "docwindow_smoke_xvfb"
// gives it: its own configuration folders, its peers wired as start-up wires them, and a test's
// procedure on its heartbeat that drives it and stops it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DocWindowFixture.h"
#include "quorl/CRunLoop.h"
#include "quorl/sdl/CSdlBackend.h"
#include "support/ProgramInWindow.h"

// The screenshot folder, or null where there is no display or folder (the test skips then).
inline const char* SmokeShotFolder() {
  const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
  return SmokeShotsFolder().empty() ? nullptr : dir;
}

// What a smoke test's heartbeat procedure works with: the program, its backend and peers, and the
// screenshots it takes.
struct SmokeState : SmokeRunState<CProgramPeers> {
  QRect image{};
};

// Runs the program until `drive`, on every heartbeat with the state, stops it.
inline void RunSmokeProgram(SmokeState& state, CRunLoop::HeartbeatProc drive) {
  RunSmokeState<CProgramPeers>(state, drive);
}
