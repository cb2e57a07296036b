#include "files/plugins/PluginFolder.h"

#include <dirent.h>
#include <fcntl.h>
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

std::string Parent(const std::string& realPath) {
  const size_t slash = realPath.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : realPath.substr(0, slash);
}

// A folder of a real path: a link there now means the path was changed after it was resolved.
bool IsTrustedDirectory(const std::string& realFolder, bool stickyAllowed) {
  struct stat st;
  if (lstat(realFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (OwnedSafely(st)) return true;
  return stickyAllowed && st.st_uid == 0 && (st.st_mode & S_ISVTX);
}

// Every folder from `realFolder` up to the root. Those at or below `strictBelow` (the plug-in
// folder) may not be writable by others at all; sticky root folders are allowed above it.
bool TrustedChain(const std::string& realFolder, const std::string& strictBelow) {
  const std::string strictPrefix = strictBelow == "/" ? strictBelow : strictBelow + "/";
  for (std::string folder = realFolder;; folder = Parent(folder)) {
    const bool strict = folder == strictBelow || folder.compare(0, strictPrefix.size(), strictPrefix) == 0;
    if (!IsTrustedDirectory(folder, !strict)) return false;
    if (folder == "/") return true;
  }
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
  if (real.empty() || !TrustedChain(real, real)) return std::string();
  return real;
}

int OpenTrustedPluginFile(const std::string& realFolder, const std::string& path, struct stat& st) {
  const std::string realPath = RealPath(path);
  if (realPath.empty() || realFolder.empty() || realFolder[0] != '/') return -1;
  const std::string prefix = realFolder == "/" ? realFolder : realFolder + "/";
  if (realPath.compare(0, prefix.size(), prefix) != 0) return -1;
  // Non-blocking, so that a special file put there cannot hold the open.
  const int fd = open(realPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat named;
  // The walk comes after the open: once every folder is safe, nobody else can have changed what
  // the path names, so the path naming the open file proves the open file is the checked one.
  const bool trusted = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && OwnedSafely(st) &&
                       TrustedChain(Parent(realPath), realFolder) && lstat(realPath.c_str(), &named) == 0 &&
                       named.st_dev == st.st_dev && named.st_ino == st.st_ino;
  if (!trusted) {
    close(fd);
    return -1;
  }
  return fd;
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
