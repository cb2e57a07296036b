#pragma once
// The start of a palettes smoke run: the real program in a 1024 x 768 window of the virtual
// display, with its own configuration and data folders, the palettes wired as start-up wires them
// and a heartbeat procedure that drives the run and stops the program when it is done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../docwindow/DocWindowFixture.h"
#include "app/CMainAppl.h"
#include "app/CUICommandFunction.h"
#include "palettes/CPaletteProgramPeers.h"
#include "quorl/CCmFunction.h"
#include "quorl/sdl/CSdlBackend.h"

struct SmokeStart {
  // Where the screenshots go; empty (and the test is to be skipped) without a display.
  static std::string ShotFolder() {
    const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
    return dir && std::getenv("DISPLAY") ? std::string(dir) : std::string();
  }

  // Runs the program until `drive` stops it. `attach` sees the program, its backend and its peers
  // before the run; `wiring` runs when the canvases are about to be built (to join the bus first).
  static void Run(void* driver, int32_t (*drive)(void*, CCFEntryParms*),
                  const std::function<void(CMainAppl&, CSdlBackend&, CPaletteProgramPeers&)>& attach,
                  const std::function<void(CUIController&)>& wiring = nullptr) {
    DocTempFolder config, data;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    auto backend = std::make_unique<CSdlBackend>();
    CSdlBackend* sdl = backend.get();
    ASSERT_EQ(sdl->Open(CMainAppl::kTitle, 1024, 768), 0) << sdl->Error();
    CMainAppl appl(std::move(backend), 1024, 768);
    CPaletteProgramPeers peers(appl.Controller());
    const std::filesystem::path folder(TARNVALE_DATA_DIR);
    appl.SetApplFolder(folder.parent_path().string());
    appl.SetDataFolder(folder.string());
    appl.SetInterfaceWiring([&peers, &wiring](CUIController& c) {
      if (wiring) wiring(c);
      peers.Wire();
    });
    attach(appl, *sdl, peers);
    ASSERT_TRUE(appl.Loop().SubscribeToHCF(driver, drive));
    EXPECT_EQ(appl.Run(), 0) << appl.StartUpFailure();
    appl.Loop().RemoveFromHCF(driver);
  }
};
