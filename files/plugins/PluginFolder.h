#pragma once
// Where plug-ins may come from, and the checks a library passes before it is loaded. Only the
// program's own plug-in folders are searched (never the working directory, the document's folder
// or the loader's library path), and a library is loaded only when its real path lies inside the
// folder and neither it nor the folder can be changed by anyone but its owner, who is root or
// the user.
#include <string>
#include <vector>

// <program folder>/../lib/tarnvale3d/plugins and $XDG_DATA_HOME/tarnvale3d/plugins (else
// ~/.local/share/tarnvale3d/plugins), in that order.
std::vector<std::string> DefaultPluginFolders();

// The folder's real path when it is a directory owned by root or the user and not writable by
// group or others; "" otherwise.
std::string TrustedPluginFolder(const std::string& folder);

// Whether the file's real path lies directly inside the trusted real folder, and the file and the
// folder it really lies in are regular/directory, owned by root or the user, not writable by group
// or others. realPath receives the resolved path.
bool TrustedPluginFile(const std::string& realFolder, const std::string& path, std::string& realPath);

// The names in the real folder whose last characters equal the extension ignoring case, sorted
// byte-wise; the folder's own entries only.
std::vector<std::string> ListPluginFiles(const std::string& realFolder, const std::string& extension);
