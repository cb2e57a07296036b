#pragma once
// The three spool files of a running copy: anonymous files (no name on disk) in the user's
// private runtime folder, readable by the user alone, gone when the process ends.
#include <array>
#include <cstdint>
#include <string>

class CSpoolFiles {
 public:
  static constexpr int kCount = 3;

  CSpoolFiles() = default;
  ~CSpoolFiles();
  CSpoolFiles(const CSpoolFiles&) = delete;
  CSpoolFiles& operator=(const CSpoolFiles&) = delete;

  // Opens the three files in `folder`: 0, or -36 when the folder refuses them.
  int32_t Create(const std::string& folder);
  int Descriptor(int index) const { return index >= 0 && index < kCount ? fds_[size_t(index)] : -1; }
  void Close();

 private:
  std::array<int, kCount> fds_{-1, -1, -1};
};
