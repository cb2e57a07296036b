#pragma once
// The real program in an SDL window under the virtual display that ctest's "docwindow_smoke_xvfb"
// gives it: its own configuration folders, its peers wired as start-up wires them, and a test's
// procedure on its heartbeat that drives it and stops it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
struct SmokeState {
  CMainAppl* appl = nullptr;
  CSdlBackend* sdl = nullptr;
  CProgramPeers* peers = nullptr;
  int32_t beats = 0;
  bool done = false;
  std::vector<std::pair<std::string, CImage>> shots;
  QRect image{};

  // What the console shows now, composed afresh.
  void Shoot(const std::string& name) {
    appl->Console().Update();
    CImage shot;
    if (sdl->ReadScreen(shot) == 0) shots.emplace_back(name, std::move(shot));
  }
  // The document window once it has been shown for ten heartbeats, the first time only.
  CDocWindow* ReadyWindow() {
    CDocWindow* w = peers->Window();
    if (done || !w || !w->Visible() || ++beats < 10) return nullptr;
    done = true;
    return w;
  }
};

// Runs the program until `drive`, on every heartbeat with the state, stops it.
inline void RunSmokeProgram(SmokeState& state, CRunLoop::HeartbeatProc drive) {
  RunProgramInWindow<CProgramPeers>(&state, drive,
                                    [&state](CMainAppl& appl, CSdlBackend& sdl, CProgramPeers& peers) {
                                      state.appl = &appl;
                                      state.sdl = &sdl;
                                      state.peers = &peers;
                                    });
  state.appl = nullptr;
  state.peers = nullptr;
}
