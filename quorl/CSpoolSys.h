#pragma once
// A spool system: the home of spooled blocks. Blocks live in RAM; a resource file is also a spool
// system, whose blocks can be tied to its entries (see CSubscriber). The system keeps a list of
// its blocks so that a system that goes away can let them go cleanly.
#include <cstdint>

#include "quorl/CMemPool.h"

class CSpoolMem;
class CCmFile;
struct CResRef;

class CSpoolSys : public CBaseObject {
 public:
  CSpoolSys() = default;
  CSpoolSys(const CSpoolSys&) = delete;
  CSpoolSys& operator=(const CSpoolSys&) = delete;
  // Blocks still in the system are detached from their entries and left without a system.
  ~CSpoolSys() override;

  int32_t Error() const { return error_; }
  void SetError(int32_t error) { error_ = error; }
  uint32_t BlockCount() const { return blockCount_; }

  // What reading this system's entries may still allocate, in bytes (no limit until set): a
  // reader takes its share before it allocates, so that a few small stored fields cannot claim
  // gigabytes. TakeFromReadBudget answers false, and takes nothing, beyond what is left.
  void SetReadBudget(uint64_t bytes) { readBudget_ = bytes; }
  uint64_t ReadBudget() const { return readBudget_; }
  bool TakeFromReadBudget(uint64_t bytes) {
    if (bytes > readBudget_) return false;
    readBudget_ -= bytes;
    return true;
  }

  // Entries: a plain spool system has none. A resource file answers its compound file and finds
  // the entry of a key (0 or an error code).
  virtual CCmFile* CompoundFile() { return nullptr; }
  virtual int32_t FindEntry(const CResRef& key, uint32_t& reference);

  // Entry procedures that callers name in attachment parameters (single-resource and
  // multi-resource); the storage procedure does the work, so they answer 0.
  static int32_t SSCFProc(CSpoolSys* system, int32_t message, void* parameter);
  static int32_t MRCFProc(CSpoolSys* system, int32_t message, void* parameter);

 private:
  friend class CSpoolMem;
  void Attach(CSpoolMem* block);
  void Detach(CSpoolMem* block);

  int32_t error_ = 0;
  uint32_t blockCount_ = 0;
  uint64_t readBudget_ = UINT64_MAX;
  CSpoolMem* first_ = nullptr;
};
