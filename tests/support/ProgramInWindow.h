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

#include "app/CMainAppl.h"
#include "app/CUIController.h"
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
