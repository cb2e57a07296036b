/*
 * Keeps a spool system's blocks on a doubly linked list whose links sit in the blocks themselves,
 * so attaching and detaching need no allocation and no search.
 */
#include "quorl/CSpoolSys.h"

#include "quorl/CResRef.h"
#include "quorl/CSpoolMem.h"
#include "quorl/QuorlTypes.h"

CSpoolSys::~CSpoolSys() {
  while (first_) {
    CSpoolMem* block = first_;
    // The block hears of the closing while it is still linked and still has its system; Detach
    // then moves first_ on, which is what ends the loop.
    block->SystemClosing();
    Detach(block);
    block->system_ = nullptr;
  }
}

int32_t CSpoolSys::FindEntry(const CResRef&, uint32_t& reference) {
  reference = 0;
  return kResultNotFound;
}

int32_t CSpoolSys::SSCFProc(CSpoolSys*, int32_t, void*) { return kResultOK; }
int32_t CSpoolSys::MRCFProc(CSpoolSys*, int32_t, void*) { return kResultOK; }

void CSpoolSys::Attach(CSpoolMem* block) {
  block->prevInSystem_ = nullptr;
  block->nextInSystem_ = first_;
  if (first_) first_->prevInSystem_ = block;
  first_ = block;
  ++blockCount_;
}

void CSpoolSys::Detach(CSpoolMem* block) {
  if (block->prevInSystem_) {
    block->prevInSystem_->nextInSystem_ = block->nextInSystem_;
  } else {
    first_ = block->nextInSystem_;
  }
  if (block->nextInSystem_) block->nextInSystem_->prevInSystem_ = block->prevInSystem_;
  block->prevInSystem_ = block->nextInSystem_ = nullptr;
  --blockCount_;
}
