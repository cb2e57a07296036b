/*
 * Keeps a set of byte entries in memory and hands out a number for each. A reference is the slot's
 * position plus one, so 0 can mean failure; NewEntry fills a freed slot before it adds one, and
 * Find turns a reference back into a slot for the other methods. An entry gets its size from
 * AllocateEntry or NewEntryWith and is then read or written within that size.
 */
#include "quorl/CCmFile.h"

#include <cstring>

#include "quorl/QuorlTypes.h"

namespace {
constexpr uint32_t kMaxEntryLength = 0x7fffffff;
}

const CCmFile::Entry* CCmFile::Find(uint32_t reference) const {
  if (reference == 0 || reference > entries_.size()) return nullptr;
  const Entry& e = entries_[reference - 1];
  return e.used ? &e : nullptr;
}

CCmFile::Entry* CCmFile::Find(uint32_t reference) {
  return const_cast<Entry*>(static_cast<const CCmFile*>(this)->Find(reference));
}

bool CCmFile::IsEntry(uint32_t reference) const { return Find(reference) != nullptr; }

uint32_t CCmFile::NewEntry() {
  // The block is made first, so a failure here leaves the entries and the free list untouched.
  CMemBlock block(0);
  if (!block.IsValid()) return 0;
  uint32_t ref;
  if (!free_.empty()) {
    ref = free_.back();
    free_.pop_back();
    entries_[ref - 1].bytes = std::move(block);
  } else {
    if (entries_.size() >= kMaxEntryLength) return 0;
    entries_.push_back(Entry{std::move(block), false});
    ref = uint32_t(entries_.size());
  }
  entries_[ref - 1].used = true;
  changed_ = true;
  return ref;
}

uint32_t CCmFile::NewEntryWith(const uint8_t* bytes, uint32_t length) {
  uint32_t ref = NewEntry();
  if (!ref) return 0;
  Entry* e = Find(ref);
  if (!e->bytes.Resize(length, false)) {
    FreeEntry(ref);
    return 0;
  }
  if (length) std::memcpy(e->bytes.Bytes(), bytes, length);
  return ref;
}

void CCmFile::FreeEntry(uint32_t reference) {
  Entry* e = Find(reference);
  if (!e) return;
  e->bytes = CMemBlock(0);
  e->used = false;
  // The next NewEntry hands this number out again, so a reference kept after this call may then
  // find another entry.
  free_.push_back(reference);
  changed_ = true;
}

int32_t CCmFile::AllocateEntry(uint32_t reference, uint32_t length) {
  Entry* e = Find(reference);
  if (!e) return kResultNotFound;
  if (!writable_) return kResultWriteDenied;
  if (length > kMaxEntryLength) return kResultOutOfMemory;
  if (!e->bytes.Resize(length, true)) return kResultOutOfMemory;
  changed_ = true;
  return kResultOK;
}

int32_t CCmFile::ReadEntryPartial(uint32_t reference, void* bytes, uint32_t offset, uint32_t length) const {
  const Entry* e = Find(reference);
  if (!e) return kResultNotFound;
  size_t have = e->bytes.Length();
  // Testing offset first keeps have - offset from wrapping below zero. With 10 bytes, offset 8 and
  // length 2 pass, length 3 fails, and offset 10 passes with length 0.
  if (offset > have || length > have - offset) return kResultEndOfFile;
  if (length) std::memcpy(bytes, e->bytes.Bytes() + offset, length);
  return kResultOK;
}

int32_t CCmFile::WriteEntryPartial(uint32_t reference, const void* bytes, uint32_t offset, uint32_t length) {
  Entry* e = Find(reference);
  if (!e) return kResultNotFound;
  if (!writable_) return kResultWriteDenied;
  size_t have = e->bytes.Length();
  // The same bounds as for reading: a write never lengthens the entry, so AllocateEntry must come
  // first.
  if (offset > have || length > have - offset) return kResultEndOfFile;
  if (length) std::memcpy(e->bytes.Bytes() + offset, bytes, length);
  changed_ = true;
  return kResultOK;
}

int32_t CCmFile::EntryLength(uint32_t reference, uint32_t& length) const {
  const Entry* e = Find(reference);
  if (!e) return kResultNotFound;
  length = uint32_t(e->bytes.Length());
  return kResultOK;
}

const uint8_t* CCmFile::EntryBytes(uint32_t reference) const {
  const Entry* e = Find(reference);
  return e ? e->bytes.Bytes() : nullptr;
}

uint64_t CCmFile::TotalBytes() const {
  uint64_t total = 0;
  for (const Entry& e : entries_)
    if (e.used) total += e.bytes.Length();
  return total;
}
