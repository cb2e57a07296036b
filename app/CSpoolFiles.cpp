/*
 * Opens the spool files as a set that is either complete or empty: when one cannot be opened,
 * those before it are closed again.
 */
#include "app/CSpoolFiles.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int AnonymousFile(const std::string& folder) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Kernels that do not know O_TMPFILE may answer EISDIR or ENOENT, so these lead to the named
  // file as well; other errors are final.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT)) return fd;
  // File systems without anonymous files: a private name, removed at once.
  std::string name = folder + "/spoolXXXXXX";
  std::vector<char> path(name.begin(), name.end());
  path.push_back('\0');
  fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  fchmod(fd, 0600);
  unlink(path.data());
  return fd;
}
}  // namespace

CSpoolFiles::~CSpoolFiles() { Close(); }

int32_t CSpoolFiles::Create(const std::string& folder) {
  Close();
  if (folder.empty()) return -36;
  for (int& fd : fds_) {
    fd = AnonymousFile(folder);
    if (fd < 0) {
      Close();
      return -36;
    }
  }
  return 0;
}

void CSpoolFiles::Close() {
  for (int& fd : fds_)
    if (fd >= 0) close(fd), fd = -1;
}
