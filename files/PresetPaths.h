#pragma once
// Where preset files are: the user's own in $XDG_DATA_HOME/tarnvale3d/presets/ (else
// ~/.local/share/tarnvale3d/presets/), written by the program, and the shipped ones in the data
// folder, read only. A user file of a name wins over the shipped file of that name.
#include <string>

// The user's preset folder (no trailing slash); empty when neither variable gives a home.
std::string UserPresetFolder();
// The file to read for a preset file name: the user's when it exists, else the shipped one under
// `shippedFolder`; empty for an empty or unsafe name (absolute, or climbing out with "..").
std::string ResolvePresetFile(const std::string& shippedFolder, const std::string& name);
