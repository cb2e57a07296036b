/*
 * Undoes a time jump by exchange. Made at time 2 before a jump to 5, the action sets 2 on Undo and
 * keeps 5 for Redo.
 */
#include "editing/CTimeUndo.h"

#include "quorl/QuorlTypes.h"
#include "scene/CDocumentModel.h"
#include "scene/CEditServices.h"

CTimeUndo::CTimeUndo(CDocumentModel* document, int32_t tag) : CUndoAction(tag), document_(document) {
  if (document_) otherTime_ = document_->Clock().documentTime;
}

int32_t CTimeUndo::Undo() {
  CDocumentModel* document = document_;
  CEditServices* services = document ? document->EditServices() : nullptr;
  if (!services) return kResultNotHandled;
  // Read before SetTime changes the clock.
  const double now = document->Clock().documentTime;
  if (const int32_t error = services->SetTime(otherTime_)) return error;
  otherTime_ = now;
  return kResultOK;
}
