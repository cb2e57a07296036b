#pragma once
// The real program in an SDL window under a virtual X display, wired with the time room's peers
// and its own configuration folders: `drive` runs on a heartbeat once the document window has
// shown for a while (the splash is gone, the palettes are up), then the program stops. A shot
// reads the window's composed screen back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../docwindow/DocWindowFixture.h"
#include "quorl/CConsole.h"
#include "quorl/sdl/CSdlBackend.h"
#include "timeroom/CTimeRoomProgramPeers.h"

struct TimeRoomSmokeRun {
  CMainAppl* appl = nullptr;
  CSdlBackend* sdl = nullptr;
  CTimeRoomProgramPeers* peers = nullptr;
  std::vector<std::pair<std::string, CImage>> shots;
  std::function<void(TimeRoomSmokeRun&)> drive;
  int32_t beats = 0;
  bool done = false;

  void Shoot(const std::string& name) {
    appl->Console().Update();
    CImage shot;
    if (sdl->ReadScreen(shot) == 0) shots.emplace_back(name, std::move(shot));
  }
};

// The folder for the shots, or "" when the test must be skipped (no display or no folder).
inline std::string TimeRoomSmokeShotFolder() {
  const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
  return dir && std::getenv("DISPLAY") ? std::string(dir) : std::string();
}

// Starts the program, runs `drive` once it is up and returns the program's result.
inline int32_t RunTimeRoomSmoke(TimeRoomSmokeRun& run) {
  DocTempFolder config, data;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  auto backend = std::make_unique<CSdlBackend>();
  run.sdl = backend.get();
  if (run.sdl->Open(CMainAppl::kTitle, 1024, 768) != 0) {
    ADD_FAILURE() << run.sdl->Error();
    return -1;
  }
  CMainAppl appl(std::move(backend), 1024, 768);
  CTimeRoomProgramPeers peers(appl.Controller());
  run.appl = &appl;
  run.peers = &peers;
  const std::filesystem::path folder(TARNVALE_DATA_DIR);
  appl.SetApplFolder(folder.parent_path().string());
  appl.SetDataFolder(folder.string());
  appl.SetInterfaceWiring([&peers](CUIController&) { peers.Wire(); });
  auto beat = [](void* data, CCFEntryParms*) -> int32_t {
    auto* r = static_cast<TimeRoomSmokeRun*>(data);
    CDocWindow* window = r->peers->Window();
    if (r->done || !window || !window->Visible() || ++r->beats < 10) return 0;
    r->done = true;
    r->drive(*r);
    r->appl->Stop();
    return 0;
  };
  if (!appl.Loop().SubscribeToHCF(&run, beat)) return -1;
  const int32_t result = appl.Run();
  appl.Loop().RemoveFromHCF(&run);
  run.appl = nullptr;
  run.peers = nullptr;
  return result;
}
