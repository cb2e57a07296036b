#pragma once
// The real program in a 1024 x 768 SDL window of the virtual display that an Xvfb ctest entry
// gives it, as the program's main starts it: its own configuration and data folders, a surface
// composed in software, the peers of a layer wired as start-up wires them, and a test's
// heartbeat procedure that drives it and stops it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CMainAppl.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"
#include "quorl/CRunLoop.h"
#include "quorl/sdl/CSdlBackend.h"
#include "support/QuorlTempDir.h"

// Where the screenshots go; empty (and the test is to be skipped) without a display.
inline std::string SmokeShotsFolder() {
  const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
  return dir && std::getenv("DISPLAY") ? std::string(dir) : std::string();
}

// Runs the program until `drive` stops it and returns its result (-1 when no window opened).
// `attach` sees the program, its backend and its peers before the run; `wiring` runs when the
// canvases are about to be built (to join the bus before the peers).
template <class Peers>
int32_t RunProgramInWindow(void* driver, CRunLoop::HeartbeatProc drive,
                           const std::function<void(CMainAppl&, CSdlBackend&, Peers&)>& attach,
                           const std::function<void(CUIController&)>& wiring = nullptr) {
  QuorlTempDir config, data;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  // Without a graphics context of the window system, which would share Mesa's dispatch with the
  // kernel's off-screen one.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  auto backend = std::make_unique<CSdlBackend>();
  CSdlBackend* sdl = backend.get();
  if (sdl->Open(CMainAppl::kTitle, 1024, 768) != 0) {
    ADD_FAILURE() << sdl->Error();
    return -1;
  }
  CMainAppl appl(std::move(backend), 1024, 768);
  Peers peers(appl.Controller());
  const std::filesystem::path folder(TARNVALE_DATA_DIR);
  appl.SetApplFolder(folder.parent_path().string());
  appl.SetDataFolder(folder.string());
  appl.SetInterfaceWiring([&peers, &wiring](CUIController& c) {
    if (wiring) wiring(c);
    peers.Wire();
  });
  // The splash screen goes as soon as the canvases are built: what follows is what a test looks at.
  appl.SetSplashMilliseconds(0);
  if (attach) attach(appl, *sdl, peers);
  if (!appl.Loop().SubscribeToHCF(driver, drive)) {
    ADD_FAILURE() << "no heartbeat for the test";
    return -1;
  }
  const int32_t result = appl.Run();
  appl.Loop().RemoveFromHCF(driver);
  if (result != 0) ADD_FAILURE() << "the program ended with " << result << ": " << appl.StartUpFailure();
  return result;
}

// What a smoke test works with while the program runs: the program, its backend and its peers (of
// `Peers` or a layer above), and the screenshots it takes.
template <class Peers>
struct SmokeRunState {
  CMainAppl* appl = nullptr;
  CSdlBackend* sdl = nullptr;
  Peers* peers = nullptr;
  int32_t beats = 0;
  bool done = false;
  std::vector<std::pair<std::string, CImage>> shots;

  // What the console shows now, composed afresh.
  void Shoot(const std::string& name) {
    appl->Console().Update();
    CImage shot;
    if (sdl->ReadScreen(shot) == 0) shots.emplace_back(name, std::move(shot));
  }
  // The document window once it has been shown for ten heartbeats (the splash is gone, the
  // palettes are up), the first time only.
  CDocWindow* ReadyWindow() {
    CDocWindow* w = peers->Window();
    if (done || !w || !w->Visible() || ++beats < 10) return nullptr;
    done = true;
    return w;
  }
};

// Runs the program with `ProgramPeers` wired until `drive`, on every heartbeat with the state,
// stops it; the state sees the program while it runs, and `beforeRun` before it starts. Answers
// the program's result.
template <class ProgramPeers, class State>
int32_t RunSmokeState(State& state, CRunLoop::HeartbeatProc drive,
                      const std::function<void(CMainAppl&)>& beforeRun = nullptr) {
  const int32_t result = RunProgramInWindow<ProgramPeers>(
      &state, drive, [&state, &beforeRun](CMainAppl& appl, CSdlBackend& sdl, ProgramPeers& peers) {
        state.appl = &appl;
        state.sdl = &sdl;
        state.peers = &peers;
        if (beforeRun) beforeRun(appl);
      });
  state.appl = nullptr;
  state.peers = nullptr;
  return result;
}

// A smoke run that drives the program once: `drive` runs when the document window is ready, then
// the program stops.
template <class Peers>
struct DrivenSmokeRun : SmokeRunState<Peers> {
  std::function<void(DrivenSmokeRun&)> drive;
};

template <class ProgramPeers, class Peers>
int32_t RunDrivenSmoke(DrivenSmokeRun<Peers>& run) {
  return RunSmokeState<ProgramPeers>(run, [](void* data, CCFEntryParms*) -> int32_t {
    auto* r = static_cast<DrivenSmokeRun<Peers>*>(data);
    if (!r->ReadyWindow()) return 0;
    r->drive(*r);
    r->appl->Stop();
    return 0;
  });
}
