#pragma once
// The real program in an SDL window under the virtual display that ctest's "docwindow_smoke_xvfb"
// gives it: its own configuration folders, its peers wired as start-up wires them, and a test's
// procedure on its heartbeat that drives it and stops it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "DocWindowFixture.h"
#include "quorl/CRunLoop.h"
#include "quorl/sdl/CSdlBackend.h"

// The screenshot folder, or null where there is no display or folder (the test skips then).
inline const char* SmokeShotFolder() {
  const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
  return dir && std::getenv("DISPLAY") ? dir : nullptr;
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
  DocTempFolder config, data;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  // The window surface as the program's main sets it up: composed in software, without a
  // graphics context of the window system (which would share Mesa's dispatch with the kernel's).
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  auto backend = std::make_unique<CSdlBackend>();
  state.sdl = backend.get();
  ASSERT_EQ(state.sdl->Open(CMainAppl::kTitle, 1024, 768), 0) << state.sdl->Error();
  CMainAppl appl(std::move(backend), 1024, 768);
  CProgramPeers peers(appl.Controller());
  state.appl = &appl;
  state.peers = &peers;
  const std::filesystem::path folder(TARNVALE_DATA_DIR);
  appl.SetApplFolder(folder.parent_path().string());
  appl.SetDataFolder(folder.string());
  appl.SetInterfaceWiring([&peers](CUIController&) { peers.Wire(); });
  ASSERT_TRUE(appl.Loop().SubscribeToHCF(&state, drive));
  EXPECT_EQ(appl.Run(), 0) << appl.StartUpFailure();
  state.appl = nullptr;
  state.peers = nullptr;
}
