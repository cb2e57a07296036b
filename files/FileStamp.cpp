/*
 * Builds a stamp from one stat call; a folder, like a missing file, gives the default stamp, so
 * the two compare equal.
 */
#include "files/FileStamp.h"

#include <sys/stat.h>

FileStamp FileStamp::Of(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  stamp.present = true;
  stamp.modifiedSeconds = int64_t(st.st_mtim.tv_sec);
  stamp.modifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
  stamp.size = uint64_t(st.st_size);
  return stamp;
}
