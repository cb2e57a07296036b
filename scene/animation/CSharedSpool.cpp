/*
 * Lets several handles share one spooled block through a use count kept in the block's own user
 * word. Share and ShareFrom join an existing block, while MakeUnique gives the handle a block it
 * holds alone, which CopyFrom and SetBytes ask for before they write. Release deletes the block
 * when the count it leaves is 0. The companion word belongs to the handle, not the block: moves
 * and ShareFrom carry it over, and CopyFrom does not.
 */
#include "scene/animation/CSharedSpool.h"

#include <cstring>
#include <utility>

#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CResRef.h"
#include "quorl/CSpoolSys.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlResults.h"

namespace {

// A fresh block of the application's spool system, tied to no entry; null when it cannot be made.
CSpoolMem* NewBlock(uint32_t length) {
  CAppl* appl = CAppl::Appl();
  CSpoolSys* system = appl ? appl->SpoolSystem() : nullptr;
  if (!system) return nullptr;
  const CSuParms parms(0, CResRef(), CSmRef(), &CSpoolMem::StorageP, &CSpoolSys::SSCFProc, 0x3fffffff);
  CSubscriber* block = new CSubscriber(CSuCreation(system, length), parms);
  if (block && !block->IsValid()) {
    delete block;
    block = nullptr;
  }
  return block;
}

}  // namespace

CSharedSpool::CSharedSpool(CSharedSpool&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), companion_(std::exchange(other.companion_, 0)) {}

CSharedSpool& CSharedSpool::operator=(CSharedSpool&& other) noexcept {
  // Without this test a self-move would release the block and then take back a null pointer.
  if (this != &other) {
    Release();
    block_ = std::exchange(other.block_, nullptr);
    companion_ = std::exchange(other.companion_, 0);
  }
  return *this;
}

uint32_t CSharedSpool::ShareCount() const { return block_ ? block_->UserData(kCountWord) : 0; }

void CSharedSpool::AddRef() {
  if (block_) block_->SetUserData(kCountWord, block_->UserData(kCountWord) + 1);
}

// Neither deletes the block nor clears the pointer; Release does both. The count stops at 0, since
// an unsigned word would wrap to a huge value.
void CSharedSpool::DropRef() {
  if (block_ && block_->UserData(kCountWord) > 0)
    block_->SetUserData(kCountWord, block_->UserData(kCountWord) - 1);
}

void CSharedSpool::Release() {
  if (!block_) return;
  DropRef();
  if (block_->UserData(kCountWord) == 0) delete block_;
  block_ = nullptr;
}

int32_t CSharedSpool::Share(CSpoolMem* block) {
  // Sharing the block we hold already: releasing first could delete it.
  if (block == block_ && block) return kResultOK;
  Release();
  block_ = block;
  AddRef();
  return kResultOK;
}

void CSharedSpool::ShareFrom(const CSharedSpool& other) {
  if (other.block_ != block_) Share(other.block_);
  // Taken even when the block is the same, because two handles on one block can carry different
  // companions.
  companion_ = other.companion_;
}

int32_t CSharedSpool::MakeUnique(uint32_t length) {
  // A sole holder keeps its block, resized if the length differs. Otherwise the handle moves to a
  // new block without the old bytes, so callers must fill it themselves.
  if (block_ && block_->UserData(kCountWord) == 1) {
    if (block_->Length() == length) return kResultOK;
    return block_->Resize(length, false, false) ? kResultOK : kResultOutOfMemory;
  }
  if (block_) {
    DropRef();  // it stays with its other holders
    block_ = nullptr;
  }
  block_ = NewBlock(length);
  if (!block_) return kResultOutOfMemory;
  AddRef();
  return kResultOK;
}

int32_t CSharedSpool::CopyFrom(CSpoolMem* source) {
  if (!source) return kResultNotHandled;
  if (source == block_ && ShareCount() == 1) return kResultOK;  // already a private copy
  // The source is held first, so a source that cannot be held leaves this handle's block
  // untouched.
  CHolder sourceHold(source);
  if (!sourceHold.IsHeld()) return kResultOutOfMemory;
  const uint32_t length = source->Length();
  // A shared source that is our own block stays alive with its other holders.
  const int32_t err = MakeUnique(length);
  if (err) return err;
  CHolder targetHold(block_, true);
  if (!targetHold.IsHeld()) return kResultOutOfMemory;
  if (length) std::memcpy(block_->Data(), source->Data(), length);
  block_->SetUserData(kContentWord, source->UserData(kContentWord));
  block_->SetUserData(kGridSizeWord, source->UserData(kGridSizeWord));
  return kResultOK;
}

int32_t CSharedSpool::SetBytes(const void* bytes, uint32_t length) {
  const int32_t err = MakeUnique(length);
  if (err) return err;
  CHolder hold(block_, true);
  if (!hold.IsHeld()) return kResultOutOfMemory;
  // Null bytes only set the length; nothing is copied.
  if (length && bytes) std::memcpy(block_->Data(), bytes, length);
  return kResultOK;
}

bool CSharedSpool::SameContents(const CSharedSpool& other) const {
  // Two empty handles are equal, an empty and a filled one are not. Beyond that only length and
  // bytes count, not the user words or the companion.
  if (!block_ || !other.block_) return !block_ && !other.block_;
  if (block_->Length() != other.block_->Length()) return false;
  CHolder a(block_);
  CHolder b(other.block_);
  if (!a.IsHeld() || !b.IsHeld()) return false;
  return block_->Length() == 0 || std::memcmp(block_->Data(), other.block_->Data(), block_->Length()) == 0;
}

int32_t CSharedSpool::GridSize() const { return block_ ? int32_t(block_->UserData(kGridSizeWord)) : 0; }

void CSharedSpool::SetGridSize(int32_t side) {
  // The side is stored in the block, so the other handles sharing it see the change; an empty
  // handle ignores the call.
  if (block_) block_->SetUserData(kGridSizeWord, uint32_t(side));
}
