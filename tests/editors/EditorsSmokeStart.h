#pragma once
// The real program in an SDL window under a virtual X display, wired with the editors' peers and
// its own configuration folders: `drive` runs on a heartbeat once the document window has shown
// for a while (the splash is gone, the palettes are up), then the program stops. A shot reads
// the window's composed screen back.
#include <gtest/gtest.h>

#include <string>

#include "../docwindow/DocWindowFixture.h"
#include "editors/CEditorProgramPeers.h"
#include "support/ProgramInWindow.h"

using EditorsSmokeRun = DrivenSmokeRun<CEditorProgramPeers>;

// The folder for the shots, or "" when the test must be skipped (no display or no folder).
inline std::string EditorsSmokeShotFolder() { return SmokeShotsFolder(); }

// Starts the program, runs `drive` once it is up and returns the program's result. `Peers` may
// be a layer above the editors' (one that also wires the texture and material editors).
template <class Peers = CEditorProgramPeers>
inline int32_t RunEditorsSmoke(EditorsSmokeRun& run) {
  return RunDrivenSmoke<Peers>(run);
}
