#pragma once
// The settings entry of previous-version documents ("tarnvaledocset", 0): eight big-endian
// words, of which the first four are the document's and the render picture's sizes. Its stored
// size is that of today's settings record; only the first 32 bytes carry anything.
#include <cstddef>
#include <cstdint>

class CResourceEnv;

class COldDocSettings {
 public:
  static constexpr const char* kEntryType = "tarnvaledocset";
  static constexpr int32_t kEntryId = 0;
  static constexpr size_t kRecordBytes = 32;
  static constexpr size_t kStoredBytes = 416;

  COldDocSettings() = default;

  // Reads the eight words: 0, the file's error (6 when there is no entry) or 2 for an entry
  // shorter than the eight words; nothing changes on failure.
  int32_t Read(CResourceEnv& file);
  // Writes the eight words into an entry of the stored size (the rest zero); 0 or the file's
  // error.
  int32_t Write(CResourceEnv& file) const;

  int32_t Word(size_t i) const { return i < kWords ? words_[i] : 0; }
  void SetWord(size_t i, int32_t value) {
    if (i < kWords) words_[i] = value;
  }

 private:
  static constexpr size_t kWords = kRecordBytes / 4;
  int32_t words_[kWords] = {};
};
