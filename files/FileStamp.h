#pragma once
// What a file looked like when the program last read or wrote it: its modification time and its
// size. A save compares the stamp it kept with the file's stamp now, to see whether someone else
// (another copy of the program, another program) wrote the file in between.
#include <cstdint>
#include <string>

struct FileStamp {
  bool present = false;  // false: no such file (or it could not be looked at)
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  uint64_t size = 0;

  // The stamp of the file at `path` now.
  static FileStamp Of(const std::string& path);
  bool operator==(const FileStamp&) const = default;
};
