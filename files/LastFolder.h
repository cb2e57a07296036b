#pragma once
// The folder the user last chose in a file dialog, kept beside the preferences file (in the
// user's configuration folder) as one line of text, so that the next start opens its dialogs
// there. Read defensively: anything but one absolute path of a sane length counts as none.
#include <string>

inline constexpr const char* kLastFolderName = "Tarnvale 3D Last Folder";

// The stored folder, "" when there is none, it is unreadable or it is no absolute path.
std::string ReadLastFolder();
// Stores the folder (an absolute path); false when it could not be written.
bool WriteLastFolder(const std::string& folder);
