#pragma once
// Writes the shipped preset library into a preset folder through the preset dialogs' own file
// operations: every preset is added as a user adding it in the dialog would add it, with its name,
// its description and the preview the dialog's renderer draws of it.
#include <cstdint>
#include <string>

// The material, texture and object categories and the sky presets file: 0, or 1 after naming
// the failure on standard error. The render workers share each preview.
int32_t WriteShippedLibrary(const std::string& presetFolder, uint32_t workers);
