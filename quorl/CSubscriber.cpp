/*
 * Ties a block to an entry of a compound file and moves its content through the block's storage
 * procedure. Subscribe finds the entry and may load it, while Release and Unsubscribe may store
 * it; both directions need a nonzero entry_. Errors go through Fail, which leaves the code in the
 * block and in its system.
 */
#include "quorl/CSubscriber.h"

#include "quorl/CCmFile.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlTypes.h"

CSubscriber::CSubscriber(const CSuCreation& creation) : CSpoolMem(creation.system, creation.length) {}

CSubscriber::CSubscriber(const CSuCreation& creation, const CSuParms& parms)
    : CSpoolMem(creation.system, creation.length) {
  if (IsValid() && !Subscribe(parms)) Invalidate();
}

CSubscriber::~CSubscriber() { entry_ = 0; }

int32_t CSubscriber::Fail(int32_t error) {
  SetError(error);
  if (System()) System()->SetError(error);
  return error;
}

bool CSubscriber::MoveToSystem(CSpoolSys* system) {
  // The entry reference belongs to the old system's file, so the tie is cut before the system
  // changes; unsaved changes are not written.
  if (IsSubscribed()) Unsubscribe(false);
  SetSystem(system);
  return true;
}

bool CSubscriber::Subscribe(const CSuParms& parms) {
  if (IsSubscribed()) Unsubscribe(false);
  parms_ = parms;
  SetStorage(parms.storage);
  CSpoolSys* system = System();
  if (!system) {
    Fail(kResultNotHandled);
    return false;
  }
  if (!parms.resRef.HasType() || !system->CompoundFile()) return true;  // nothing to tie to
  uint32_t reference = 0;
  int32_t err = system->FindEntry(parms.resRef, reference);
  if (err) {
    Fail(err);
    return false;
  }
  entry_ = reference;
  if (parms.flag & 1) {
    err = LoadEntry();
    if (err) {
      // Untied again, so that a block whose load failed cannot later be stored over the entry:
      // StoreEntry refuses a zero entry_.
      entry_ = 0;
      Fail(err);
      return false;
    }
  }
  return true;
}

bool CSubscriber::Unsubscribe(bool store) {
  int32_t err = kResultOK;
  // The tie is cut even when storing fails; the false result tells the caller.
  if (store && IsSubscribed() && IsDirty()) err = StoreEntry();
  entry_ = 0;
  return err == kResultOK;
}

bool CSubscriber::Release(bool dirty, bool store) {
  if (!CSpoolMem::Release(dirty, store)) return false;
  // The store flag writes the block back whether or not it was marked changed: a storage
  // procedure may keep the data it stores outside the block.
  if (store && IsSubscribed()) return StoreEntry() == kResultOK;
  return true;
}

int32_t CSubscriber::LoadEntry() {
  CCmFile* file = System() ? System()->CompoundFile() : nullptr;
  if (!file || !entry_) return Fail(kResultNotFound);
  CStorageMsg msg;
  msg.file = file;
  msg.reference = entry_;
  int32_t err = file->EntryLength(entry_, msg.entryLength);
  if (err) return Fail(err);
  // Cleared first, so that a code found after a failed call is the procedure's own; a failure that
  // sets none becomes kResultBadFormat.
  SetError(kResultOK);
  if (!CallStorage(kStorageRead, &msg)) return Fail(Error() ? Error() : kResultBadFormat);
  ClearDirty();
  return kResultOK;
}

int32_t CSubscriber::StoreEntry() {
  CCmFile* file = System() ? System()->CompoundFile() : nullptr;
  if (!file || !entry_) return Fail(kResultNotFound);
  if (!file->IsWritable()) return Fail(kResultWriteDenied);
  CStorageMsg msg;
  msg.file = file;
  msg.reference = entry_;
  SetError(kResultOK);
  if (!CallStorage(kStorageWrite, &msg)) return Fail(Error() ? Error() : kResultIOError);
  ClearDirty();
  return kResultOK;
}

bool CSubscriber::Swap(CSubscriber* other) {
  if (!other || other == this) return other == this;
  SwapBytes(other);
  return true;
}
