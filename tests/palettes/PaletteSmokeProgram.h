#pragma once
// The program in a real window of 1024 x 768 under a virtual X display, wired as start-up wires
// it, for the palettes' screenshot tests: a hand may join the bus before every canvas, and a
// heartbeat procedure drives the steps and takes the shots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../docwindow/DocWindowFixture.h"
#include "app/CUICommandFunction.h"
#include "palettes/CPaletteProgramPeers.h"
#include "quorl/CConsole.h"
#include "quorl/sdl/CSdlBackend.h"

struct PaletteSmokeRun {
  CMainAppl* appl = nullptr;
  CSdlBackend* sdl = nullptr;
  CPaletteProgramPeers* peers = nullptr;
  std::vector<std::pair<std::string, CImage>> shots;

  // The screen as the window shows it now.
  void Shoot(const std::string& name) {
    appl->Console().Update();
    CImage shot;
    if (sdl->ReadScreen(shot) == 0) shots.emplace_back(name, std::move(shot));
  }
};

// The folder ctest gives for the shots; null (the test skips) without it or without a display.
inline const char* PaletteSmokeFolder() {
  const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
  return dir && std::getenv("DISPLAY") ? dir : nullptr;
}

// Runs the program until `drive` stops it. `hand` (may be null) is the first member of the bus.
inline void RunPaletteSmokeProgram(PaletteSmokeRun& run, void* data, CUICommandFunction::MessageProc hand,
                                   CRunLoop::HeartbeatProc drive) {
  DocTempFolder config, home;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
  auto backend = std::make_unique<CSdlBackend>();
  run.sdl = backend.get();
  ASSERT_EQ(run.sdl->Open(CMainAppl::kTitle, 1024, 768), 0) << run.sdl->Error();
  CMainAppl appl(std::move(backend), 1024, 768);
  CPaletteProgramPeers peers(appl.Controller());
  run.appl = &appl;
  run.peers = &peers;
  const std::filesystem::path folder(TARNVALE_DATA_DIR);
  appl.SetApplFolder(folder.parent_path().string());
  appl.SetDataFolder(folder.string());
  appl.SetInterfaceWiring([&peers, data, hand](CUIController& c) {
    if (hand) AddCommandMember(c.Function(), data, hand);
    peers.Wire();
  });
  ASSERT_TRUE(appl.Loop().SubscribeToHCF(data, drive));
  EXPECT_EQ(appl.Run(), 0) << appl.StartUpFailure();
  appl.Loop().RemoveFromHCF(data);
  run.appl = nullptr;
  run.peers = nullptr;
  run.sdl = nullptr;
}
