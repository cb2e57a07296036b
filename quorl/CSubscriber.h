#pragma once
// A spooled block that can be tied to a resource entry of the resource file it lives in.
// Subscribing with flag bit 0 loads the entry into the block through the block's storage
// procedure; releasing the block with its store flag writes it back to the entry.
#include <cstdint>

#include "quorl/CResRef.h"
#include "quorl/CSpoolMem.h"
#include "quorl/SpoolRecords.h"

class CSubscriber : public CSpoolMem {
 public:
  explicit CSubscriber(const CSuCreation& creation);
  // Created and subscribed with the parameters (the block is not valid when that fails).
  CSubscriber(const CSuCreation& creation, const CSuParms& parms);
  ~CSubscriber() override;

  // Moves the block into another spool system; a block tied to an entry is detached first.
  virtual bool MoveToSystem(CSpoolSys* system);
  // Takes the attachment parameters (storage procedure, key). In a resource file with a key that
  // names an entry, the block is tied to it, and flag bit 0 loads it. False with the error set in
  // the block and in its spool system (6 when the entry does not exist).
  virtual bool Subscribe(const CSuParms& parms);
  // Unties the block from its entry; with store, a changed block is written back first.
  virtual bool Unsubscribe(bool store = false);
  bool Release(bool dirty, bool store) override;

  bool IsSubscribed() const { return entry_ != 0; }
  const CResRef& Reference() const { return parms_.resRef; }
  const CSuParms& Parms() const { return parms_; }

  // Loads or stores the tied entry now (0 or an error code, also set in the block).
  int32_t LoadEntry();
  int32_t StoreEntry();

  // Exchanges the bytes of two blocks; their entries and parameters stay.
  bool Swap(CSubscriber* other);

 protected:
  void SystemClosing() override { entry_ = 0; }

 private:
  int32_t Fail(int32_t error);
  CSuParms parms_;
  uint32_t entry_ = 0;  // compound-file reference of the tied entry, 0 when none
};
