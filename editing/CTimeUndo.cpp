#include "editing/CTimeUndo.h"

#include "quorl/QuorlTypes.h"
#include "scene/CDocumentModel.h"
#include "scene/CEditServices.h"

CTimeUndo::CTimeUndo(int32_t tag) : CUndoAction(tag) {
  if (CDocumentModel* document = CDocumentModel::Current()) otherTime_ = document->Clock().documentTime;
}

int32_t CTimeUndo::Undo() {
  CDocumentModel* document = CDocumentModel::Current();
  CEditServices* services = document ? document->EditServices() : nullptr;
  if (!services) return kResultNotHandled;
  const double now = document->Clock().documentTime;
  if (const int32_t error = services->SetTime(otherTime_)) return error;
  otherTime_ = now;
  return kResultOK;
}
