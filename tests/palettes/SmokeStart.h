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
#include "support/ProgramInWindow.h"

// What a palettes smoke run works with; each run's state adds its own findings.
using PaletteSmokeState = SmokeRunState<CPaletteProgramPeers>;

struct SmokeStart {
  static std::string ShotFolder() { return SmokeShotsFolder(); }

  // Runs the program, the state seeing it, until `drive` stops it (see RunProgramInWindow).
  template <class State>
  static void Run(State& state, int32_t (*drive)(void*, CCFEntryParms*),
                  const std::function<void(CUIController&)>& wiring = nullptr) {
    RunProgramInWindow<CPaletteProgramPeers>(
        &state, drive,
        [&state](CMainAppl& appl, CSdlBackend& sdl, CPaletteProgramPeers& peers) {
          state.appl = &appl;
          state.sdl = &sdl;
          state.peers = &peers;
        },
        wiring);
  }
};
