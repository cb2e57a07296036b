/*
 * Pairs one successful Hold of a block with a single Release: the constructor takes the hold, and
 * an early Release or else the destructor gives it back. A null block counts as not held.
 */
#include "quorl/CHolder.h"

#include "quorl/CSpoolMem.h"
#include "quorl/QuorlTypes.h"

namespace {
int32_t gLastReportedError = 0;
}

CHolder::CHolder(CSpoolMem* block, bool dirty, bool store, ErrorProc errorProc, uint32_t)
    : block_(block), dirty_(dirty), store_(store), errorProc_(errorProc) {
  held_ = block_ && block_->Hold();
}

CHolder::~CHolder() {
  if (held_) Release();
}

bool CHolder::Release() {
  if (!held_) return false;
  // Cleared before the block is asked, so the destructor does not repeat a release that failed.
  held_ = false;
  if (block_->Release(dirty_, store_)) return true;
  if (errorProc_) errorProc_(block_, block_->Error() ? block_->Error() : kResultNotHandled);
  return false;
}

void CHolder::DefaultErrorP(CSpoolMem*, int32_t error) { gLastReportedError = error; }
int32_t CHolder::LastReportedError() { return gLastReportedError; }
void CHolder::ClearReportedError() { gLastReportedError = 0; }
