#pragma once
// Where the program's data files (canvas resource files, text lists, the default scene) are:
//   1. the folder named by the environment variable TARNVALE_DATA_DIR, when set;
//   2. "data" beside the program (a build tree: build/tarnvale and build/data);
//   3. "../share/tarnvale3d/data" from the program's folder (an installed program).
// The first that exists is taken; empty when none does.
#include <string>

std::string QuorlDataFolder(const std::string& programFolder);
