#pragma once
// A file specification: a path with "/" separators, and the index of the file-dialog filter the
// path was chosen under.
#include <cstdint>
#include <string>

class CFileSp {
 public:
  CFileSp() = default;
  explicit CFileSp(const char* path) { Set(path); }
  explicit CFileSp(const std::string& path) : path_(path) {}

  void Set(const char* path) { path_ = path ? path : ""; }
  void Set(const std::string& path) { path_ = path; }
  const char* Path() const { return path_.c_str(); }
  const std::string& PathString() const { return path_; }
  bool IsEmpty() const { return path_.empty(); }
  // The last component (after the last "/").
  std::string Name() const;
  // Everything before the last "/" ("" when there is none).
  std::string Folder() const;
  uint16_t FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(uint16_t index) { filterIndex_ = index; }

 private:
  std::string path_;
  uint16_t filterIndex_ = 0;
};
