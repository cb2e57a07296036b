#pragma once
// Replacing a file's contents so that a failure at any step leaves the old file as it was: the
// bytes go to a temporary file beside the real file (a symbolic link is followed to it and
// stays), which takes the old file's permission bits and group and then its place in one rename.
// Temporaries are named ".<name>.<pid>-<n>.tmp" (a long name cut as the writers cut it); those
// that a process left behind when it died are removed by the next save or open of the same file.
#include <cstdint>

#include "quorl/CFileSp.h"
#include "quorl/QuorlTypes.h"

class CSafeSave {
 public:
  // Writes `length` bytes at `bytes` in place of the file at `target`: 0, or -34 for a full disk,
  // -1302 when the target is not a plain file, or the system's refusal as CFile gives it.
  static int32_t WriteReplacing(const CFileSp& target, const void* bytes, int64_t length, FourCC creator,
                                FourCC type);
  // The file that a path names once its symbolic links are followed (the path itself when it is
  // no link; a link to a missing file gives the missing file's path). -43 for a chain of links
  // that never ends.
  static int32_t ResolveLinks(const CFileSp& path, CFileSp& resolved);
  // Removes the temporaries of the file (after following its links) whose process is gone and
  // which no save holds open. Answers how many were removed.
  static int32_t RemoveStaleTemporaries(const CFileSp& target);
};
