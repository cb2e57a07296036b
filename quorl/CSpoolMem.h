#pragma once
// Spooled memory: a block of bytes in a spool system. Blocks stay in RAM; Hold and Release keep
// an exact, nesting hold count and the bytes are reachable only while the block is held (Data()
// answers null otherwise), so code that forgets to hold fails at once instead of by chance.
#include <atomic>
#include <cstdint>

#include "quorl/CMemPool.h"
#include "quorl/SpoolRecords.h"

class CSpoolSys;

class CSpoolMem : public CBaseObject {
 public:
  CSpoolMem(CSpoolSys* system, uint32_t length);
  CSpoolMem(const CSpoolMem&) = delete;
  CSpoolMem& operator=(const CSpoolMem&) = delete;
  ~CSpoolMem() override;

  // One more hold; false (error set) when the block is not valid.
  bool Hold();
  // Ends one hold. dirty marks the bytes changed; store writes the block back to the resource
  // entry it is tied to (CSubscriber). False when there was no hold or the write-back failed.
  virtual bool Release(bool dirty, bool store);
  int32_t HoldCount() const { return holds_.load(std::memory_order_relaxed); }
  bool IsHeld() const { return HoldCount() > 0; }

  // The bytes while held, else null.
  uint8_t* Data() { return IsHeld() ? bytes_ : nullptr; }
  const uint8_t* Data() const { return IsHeld() ? bytes_ : nullptr; }
  uint32_t Length() const { return length_; }

  // New length; keep = true keeps the contents (grown bytes are zero). The flag is accepted for
  // callers that pass one. False, block unchanged and error 9, when memory runs out. Not virtual:
  // tables declare a Resize of their own that counts items, and the block's own calls mean bytes.
  bool Resize(uint32_t length, bool keep, bool flag = false);
  bool Zero();
  // This block becomes a copy of the source's bytes (length and contents).
  bool Copy(CSpoolMem* source);
  bool IsValid() const { return valid_; }
  bool IsDirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

  uint32_t UserData(int index) const { return (index >= 0 && index < 4) ? user_[index] : 0; }
  void SetUserData(int index, uint32_t value) {
    if (index >= 0 && index < 4) user_[index] = value;
  }

  int32_t Error() const { return error_; }
  void SetError(int32_t error) { error_ = error; }

  CSpoolSys* System() const { return system_; }
  StorageProc Storage() const { return storage_; }
  void SetStorage(StorageProc proc) { storage_ = proc ? proc : &CSpoolMem::StorageP; }
  // Calls this block's storage procedure.
  bool CallStorage(int32_t message, CStorageMsg* msg) { return storage_(this, message, msg); }

  // The default storage procedure: no header; reads and writes the block's bytes whole after the
  // header that the block's own procedure declares (see ResourceFileFormat.md).
  static bool StorageP(CSpoolMem* block, int32_t message, void* parameter);

 protected:
  void SetSystem(CSpoolSys* system);
  // Exchanges the bytes of two blocks (lengths included).
  void SwapBytes(CSpoolMem* other);
  void Invalidate() { valid_ = false; }

 private:
  friend class CSpoolSys;
  uint8_t* bytes_ = nullptr;
  uint32_t length_ = 0;
  // Counted atomically: the render workers hold and release the blocks their tests read side by
  // side (the pass holds them first, so nothing else about the block changes meanwhile).
  std::atomic<int32_t> holds_ = 0;
  int32_t error_ = 0;
  uint32_t user_[4] = {0, 0, 0, 0};
  bool valid_ = false;
  bool dirty_ = false;
  StorageProc storage_ = &CSpoolMem::StorageP;
  CSpoolSys* system_ = nullptr;
  CSpoolMem* prevInSystem_ = nullptr;
  CSpoolMem* nextInSystem_ = nullptr;

 protected:
  // Detaches from any entry before the system goes away; CSubscriber overrides.
  virtual void SystemClosing() {}
};
