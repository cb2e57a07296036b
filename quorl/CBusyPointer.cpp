/*
 * Sets and restores the application's busy state, deciding both from one initial reading.
 */
#include "quorl/CBusyPointer.h"

#include "quorl/CAppl.h"

CBusyPointer::CBusyPointer() : appl_(CAppl::Appl()), wasBusy_(appl_ && appl_->PointerBusy()) {
  if (appl_ && !wasBusy_) appl_->SetPointerBusy();
}

CBusyPointer::~CBusyPointer() {
  if (appl_ && !wasBusy_) appl_->SetPointerReady();
}
