/*
 * Owns one block of pool memory, counts the holds that open it to callers, and moves it to and
 * from file entries. Reads and writes arrive as messages at the block's storage procedure; the
 * default one hands them to ReadEntry and WriteEntry, which call the block's procedure again for
 * the header before moving the bytes. An error code stays until another replaces it, as success
 * does not clear it.
 */
#include "quorl/CSpoolMem.h"

#include <cstring>

#include "quorl/CCmFile.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlTypes.h"

namespace {
constexpr uint32_t kMaxBlockLength = 0x7fffffff;
// A storage header larger than this is not one of ours.
constexpr int32_t kMaxHeaderSize = 1 << 20;

CMemPool* Pool() { return CMemPool::Data(); }

// Reads the entry: header, header parsed by the block's own procedure, then the block's bytes.
bool ReadEntry(CSpoolMem* block, CStorageMsg* msg) {
  if (!msg->file) {
    block->SetError(kResultNotHandled);
    return false;
  }
  CStorageMsg sizeMsg;
  if (!block->CallStorage(kStorageHeaderSize, &sizeMsg)) return false;
  int32_t headerSize = sizeMsg.headerSize;
  if (headerSize < 0 || headerSize > kMaxHeaderSize) {
    block->SetError(kResultBadFormat);
    return false;
  }
  uint32_t h = uint32_t(headerSize);
  if (msg->entryLength < h) {
    block->SetError(kResultBadFormat);
    return false;
  }
  CMemBlock header(h);
  if (!header.IsValid()) {
    block->SetError(kResultOutOfMemory);
    return false;
  }
  int32_t err = msg->file->ReadEntryPartial(msg->reference, header.Bytes(), 0, h);
  if (err) {
    block->SetError(err);
    return false;
  }
  msg->headerSize = headerSize;
  msg->header = header.Bytes();
  // An entry of 100 bytes with a 12-byte header leaves 88. The parse step must give the block its
  // length, which is checked against this below.
  msg->dataLength = msg->entryLength - h;
  bool parsed = block->CallStorage(kStorageParseHeader, msg);
  // The header buffer is local to this call, so the message must not keep its address.
  msg->header = nullptr;
  if (!parsed) return false;
  uint32_t need = block->Length();
  // A block shorter than the data is accepted and the rest left unread; a longer one would read
  // past the entry.
  if (need > msg->dataLength) {
    block->SetError(kResultBadFormat);
    return false;
  }
  if (!block->Hold()) return false;
  err = msg->file->ReadEntryPartial(msg->reference, block->Data(), h, need);
  // Released before the error check, so the hold count is balanced on failure too. No store is
  // asked for, as the bytes have just come from the entry.
  block->Release(false, false);
  if (err) {
    block->SetError(err);
    return false;
  }
  return true;
}

// Writes the entry: the header built by the block's own procedure, then the block's bytes.
bool WriteEntry(CSpoolMem* block, CStorageMsg* msg) {
  if (!msg->file) {
    block->SetError(kResultNotHandled);
    return false;
  }
  CStorageMsg sizeMsg;
  if (!block->CallStorage(kStorageHeaderSize, &sizeMsg)) return false;
  if (sizeMsg.headerSize < 0 || sizeMsg.headerSize > kMaxHeaderSize) {
    block->SetError(kResultBadFormat);
    return false;
  }
  uint32_t h = uint32_t(sizeMsg.headerSize);
  if (uint64_t(h) + block->Length() > kMaxBlockLength) {
    block->SetError(kResultOutOfMemory);
    return false;
  }
  CMemBlock header(h);
  if (!header.IsValid()) {
    block->SetError(kResultOutOfMemory);
    return false;
  }
  msg->headerSize = sizeMsg.headerSize;
  msg->header = header.Bytes();
  bool built = block->CallStorage(kStorageBuildHeader, msg);
  msg->header = nullptr;
  if (!built) return false;
  // The entry gets its full length first, so both partial writes fall inside it: the header at 0,
  // the bytes at h.
  int32_t err = msg->file->AllocateEntry(msg->reference, h + block->Length());
  if (!err) err = msg->file->WriteEntryPartial(msg->reference, header.Bytes(), 0, h);
  if (!err) {
    if (!block->Hold()) return false;
    err = msg->file->WriteEntryPartial(msg->reference, block->Data(), h, block->Length());
    block->Release(false, false);
  }
  if (err) {
    block->SetError(err);
    return false;
  }
  return true;
}
}  // namespace

CSpoolMem::CSpoolMem(CSpoolSys* system, uint32_t length) {
  // A length over the limit leaves bytes_ null and ends as out of memory. Validity depends on the
  // address alone, so an empty block is valid only if the pool answers non-null for 0.
  if (length <= kMaxBlockLength) {
    bytes_ = static_cast<uint8_t*>(Pool()->Allocate(length));
  }
  if (bytes_) {
    length_ = length;
    valid_ = true;
  } else {
    error_ = kResultOutOfMemory;
  }
  SetSystem(system);
}

CSpoolMem::~CSpoolMem() {
  SetSystem(nullptr);
  Pool()->Dispose(bytes_);
}

void CSpoolMem::SetSystem(CSpoolSys* system) {
  if (system_ == system) return;
  if (system_) system_->Detach(this);
  system_ = system;
  if (system_) system_->Attach(this);
}

bool CSpoolMem::Hold() {
  if (!valid_) {
    if (!error_) error_ = kResultOutOfMemory;
    return false;
  }
  // Relaxed order is enough for a count, but it does not order access to the bytes between
  // threads.
  holds_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool CSpoolMem::Release(bool dirty, bool) {
  int32_t holds = holds_.load(std::memory_order_relaxed);
  do {
    if (holds <= 0) {
      error_ = kResultNotHandled;
      // The test and the decrement form one atomic step, so the count cannot fall below zero. If
      // two threads release the last hold, the loser reloads 0 and fails here.
      return false;
    }
  } while (!holds_.compare_exchange_weak(holds, holds - 1, std::memory_order_relaxed));
  if (dirty) dirty_ = true;
  return true;
}

bool CSpoolMem::Resize(uint32_t length, bool keep, bool) {
  if (length > kMaxBlockLength) {
    error_ = kResultOutOfMemory;
    return false;
  }
  uint8_t* fresh;
  if (keep && bytes_) {
    fresh = static_cast<uint8_t*>(Pool()->Reallocate(bytes_, length_, length));
  } else {
    // The new memory is obtained before the old is disposed of, so a failure leaves the block as
    // it was. Addresses taken from Data() earlier are stale after success.
    fresh = static_cast<uint8_t*>(Pool()->Allocate(length));
    if (fresh) Pool()->Dispose(bytes_);
  }
  if (!fresh) {
    error_ = kResultOutOfMemory;
    return false;
  }
  bytes_ = fresh;
  length_ = length;
  valid_ = true;
  return true;
}

bool CSpoolMem::Zero() {
  if (!valid_) return false;
  if (length_) std::memset(bytes_, 0, length_);
  dirty_ = true;
  return true;
}

bool CSpoolMem::Copy(CSpoolMem* source) {
  if (!source || !source->valid_) {
    error_ = kResultNotHandled;
    return false;
  }
  // Must come before the resize, which would discard the very bytes to be copied.
  if (source == this) return true;
  if (!Resize(source->length_, false)) return false;
  if (length_) std::memcpy(bytes_, source->bytes_, length_);
  dirty_ = true;
  return true;
}

// Hold counts, errors, user data and systems stay with their own objects, so an address taken from
// one block now belongs to the other.
void CSpoolMem::SwapBytes(CSpoolMem* other) {
  std::swap(bytes_, other->bytes_);
  std::swap(length_, other->length_);
  std::swap(valid_, other->valid_);
  dirty_ = other->dirty_ = true;
}

bool CSpoolMem::StorageP(CSpoolMem* block, int32_t message, void* parameter) {
  CStorageMsg* msg = static_cast<CStorageMsg*>(parameter);
  switch (message) {
    case kStorageRead:
      return msg && ReadEntry(block, msg);
    case kStorageWrite:
      return msg && WriteEntry(block, msg);
    case kStorageParseHeader:
      return msg && block->Resize(msg->dataLength, false);
    case kStorageHeaderSize:
      if (msg) msg->headerSize = 0;
      return msg != nullptr;
    // The build-header message ends here too: with a header of size 0 there is nothing to fill in,
    // and WriteEntry needs true to go on.
    default:
      return true;
  }
}
