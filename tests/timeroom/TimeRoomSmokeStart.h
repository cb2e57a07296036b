#pragma once
// The real program in an SDL window under a virtual X display, wired with the time room's peers
// and its own configuration folders: `drive` runs on a heartbeat once the document window has
// shown for a while (the splash is gone, the palettes are up), then the program stops. A shot
// reads the window's composed screen back.
#include <gtest/gtest.h>

#include <string>

#include "../docwindow/DocWindowFixture.h"
#include "support/ProgramInWindow.h"
#include "timeroom/CTimeRoomProgramPeers.h"

using TimeRoomSmokeRun = DrivenSmokeRun<CTimeRoomProgramPeers>;

// The folder for the shots, or "" when the test must be skipped (no display or no folder).
inline std::string TimeRoomSmokeShotFolder() { return SmokeShotsFolder(); }

// Starts the program, runs `drive` once it is up and returns the program's result.
inline int32_t RunTimeRoomSmoke(TimeRoomSmokeRun& run) { return RunDrivenSmoke<CTimeRoomProgramPeers>(run); }
