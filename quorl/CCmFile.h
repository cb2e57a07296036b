#pragma once
// The compound file inside a resource file: a set of entries of bytes, each found by a reference
// (non-zero). Entries live in memory; the resource file reads and writes them as a whole.
#include <cstdint>
#include <vector>

#include "quorl/CMemBlock.h"

class CCmFile {
 public:
  explicit CCmFile(bool writable = true) : writable_(writable) {}

  // A new empty entry; 0 when memory runs out.
  uint32_t NewEntry();
  // A new entry holding a copy of the bytes; 0 when memory runs out.
  uint32_t NewEntryWith(const uint8_t* bytes, uint32_t length);
  void FreeEntry(uint32_t reference);
  bool IsEntry(uint32_t reference) const;

  // Sets the entry's length: the first bytes are kept, grown bytes are zero. 0 or an error.
  int32_t AllocateEntry(uint32_t reference, uint32_t length);
  // length bytes at offset of the entry; -39 when they do not lie inside it, 6 for no entry.
  int32_t ReadEntryPartial(uint32_t reference, void* bytes, uint32_t offset, uint32_t length) const;
  int32_t WriteEntryPartial(uint32_t reference, const void* bytes, uint32_t offset, uint32_t length);
  int32_t EntryLength(uint32_t reference, uint32_t& length) const;
  // The first length bytes of the entry, or the whole entry written from offset 0.
  int32_t ReadEntry_(uint32_t reference, void* bytes, uint32_t length) const {
    return ReadEntryPartial(reference, bytes, 0, length);
  }
  int32_t WriteEntry_(uint32_t reference, const void* bytes, uint32_t length) {
    return WriteEntryPartial(reference, bytes, 0, length);
  }
  // The entry's bytes in place (for the resource file's own writer); null when there is none.
  const uint8_t* EntryBytes(uint32_t reference) const;

  bool IsWritable() const { return writable_; }
  void SetWritable(bool writable) { writable_ = writable; }
  bool IsChanged() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }
  // Bytes held by all entries.
  uint64_t TotalBytes() const;

 private:
  struct Entry {
    CMemBlock bytes;
    bool used = false;
  };
  const Entry* Find(uint32_t reference) const;
  Entry* Find(uint32_t reference);

  std::vector<Entry> entries_;  // reference r is entries_[r - 1]
  std::vector<uint32_t> free_;
  bool writable_;
  bool changed_ = false;
};
