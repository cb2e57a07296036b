#pragma once
// The preferences file: one raw record of 2772 bytes, little-endian, no header. It is never kept
// in memory between uses: every user opens it, reads the whole record, changes its own fields and
// writes the whole record back. It lives in the user's configuration folder
// ($XDG_CONFIG_HOME/tarnvale3d, else ~/.config/tarnvale3d), since the program's own folder is
// usually not writable. A missing, short or unreadable file gives the first-start values (zeros).
#include <array>
#include <cstdint>
#include <string>

class CPrefsFile {
 public:
  static constexpr size_t kRecordBytes = 2772;
  static constexpr const char* kDefaultName = "Tarnvale 3D Prefs";
  // Fields of the record by byte offset.
  enum : size_t {
    kPreviousState = 0,
    kNewObjectsInView = 4,
    kImageWithScene = 8,
    kSpare75 = 12,
    kMovedFlags = 74,
    kDesktopWide = 80,
    kPalettePositions = 84,
    kCopySky = 132,
  };

  // Reads the file of that name (a name that is empty or could leave the folder gives the
  // default name).
  explicit CPrefsFile(const std::string& name = kDefaultName);
  virtual ~CPrefsFile() = default;

  bool WasRead() const { return wasRead_; }
  // Writes the whole record beside a temporary copy and swaps it in, so a failed write keeps
  // the previous file; creates the folder when needed. True on success.
  bool Write();

  const std::string& Path() const { return path_; }
  std::array<uint8_t, kRecordBytes>& Record() { return record_; }
  int32_t Word(size_t offset) const;
  void SetWord(size_t offset, int32_t value);
  uint8_t Byte(size_t offset) const { return offset < kRecordBytes ? record_[offset] : 0; }
  void SetByte(size_t offset, uint8_t value) {
    if (offset < kRecordBytes) record_[offset] = value;
  }

  // The folder the file lives in.
  static std::string Folder();

 private:
  std::string path_;
  std::array<uint8_t, kRecordBytes> record_{};
  bool wasRead_ = false;
};
