#pragma once
// Where plug-ins may come from, and the checks a library passes before it is loaded. Only the
// program's own plug-in folders are searched (never the working directory, the document's folder
// or the loader's library path), and a library is loaded only when its real path lies inside the
// folder and neither it nor any folder on the way to it from the root can be changed by anyone but
// its owner, who is root or the user. Above the plug-in folder a sticky folder of root's (as /tmp)
// is allowed: there nobody can rename or remove what another made.
#include <sys/stat.h>

#include <string>
#include <vector>

// <program folder>/../lib/tarnvale3d/plugins and $XDG_DATA_HOME/tarnvale3d/plugins (else
// ~/.local/share/tarnvale3d/plugins), in that order.
std::vector<std::string> DefaultPluginFolders();

// The folder's real path when it is a directory owned by root or the user and not writable by
// group or others, and every folder above it is safe too; "" otherwise.
std::string TrustedPluginFolder(const std::string& folder);

// Opens the library (read only, close on exec) when its real path lies inside the trusted real
// folder, it is a regular file owned by root or the user and not writable by group or others, and
// so is every folder from the file up to the root, checked after the open so that the path is
// known to still name the open file. The descriptor, with the file's stat in `st`; -1 otherwise.
int OpenTrustedPluginFile(const std::string& realFolder, const std::string& path, struct stat& st);

// The names in the real folder whose last characters equal the extension ignoring case, sorted
// byte-wise; the folder's own entries only.
std::vector<std::string> ListPluginFiles(const std::string& realFolder, const std::string& extension);
