#include "files/plugins/PluginFolder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool OwnedSafely(const struct stat& st) {
  const bool owner = st.st_uid == 0 || st.st_uid == geteuid();
  return owner && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return std::string();
  return buffer;
}

bool IsTrustedDirectory(const std::string& realFolder) {
  struct stat st;
  return stat(realFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && OwnedSafely(st);
}

std::string ProgramFolder() {
  std::string exe = RealPath("/proc/self/exe");
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

}  // namespace

std::vector<std::string> DefaultPluginFolders() {
  std::vector<std::string> folders;
  const std::string program = ProgramFolder();
  if (!program.empty()) folders.push_back(program + "/../lib/tarnvale3d/plugins");
  // Relative values of the variable are to be ignored, as the base directory rules say.
  const char* data = getenv("XDG_DATA_HOME");
  const char* home = getenv("HOME");
  if (data && data[0] == '/')
    folders.push_back(std::string(data) + "/tarnvale3d/plugins");
  else if (home && home[0] == '/')
    folders.push_back(std::string(home) + "/.local/share/tarnvale3d/plugins");
  return folders;
}

std::string TrustedPluginFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return std::string();
  std::string real = RealPath(folder);
  if (real.empty() || !IsTrustedDirectory(real)) return std::string();
  return real;
}

bool TrustedPluginFile(const std::string& realFolder, const std::string& path, std::string& realPath) {
  realPath = RealPath(path);
  if (realPath.empty() || realFolder.empty()) return false;
  const std::string prefix = realFolder == "/" ? realFolder : realFolder + "/";
  if (realPath.compare(0, prefix.size(), prefix) != 0) return false;
  // A link to a subfolder must not lead to a folder that others may change.
  const std::string parent = realPath.substr(0, realPath.rfind('/'));
  if (!IsTrustedDirectory(parent.empty() ? "/" : parent) || !IsTrustedDirectory(realFolder)) return false;
  struct stat st;
  return stat(realPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && OwnedSafely(st);
}

std::vector<std::string> ListPluginFiles(const std::string& realFolder, const std::string& extension) {
  std::vector<std::string> names;
  DIR* dir = opendir(realFolder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const size_t length = strlen(entry->d_name);
    if (length <= extension.size()) continue;
    if (strcasecmp(entry->d_name + length - extension.size(), extension.c_str()) == 0)
      names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}
