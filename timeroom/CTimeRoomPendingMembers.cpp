// Stand-ins for the room operations whose own files have not landed yet: every row operation
// finds nothing to do and the curve area stays blank. Each definition here
// is deleted by the file that brings the real one; the file goes when it is empty.
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

// Key markers.
int32_t CTimeRoom::RowButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  return kResultOK;
}
int32_t CTimeRoom::DeleteSelectedKeys() { return kResultOK; }
int32_t CTimeRoom::RefreshKeyedRows(bool) { return kResultOK; }
int32_t CTimeRoom::UpdateAnimationExtent(bool) { return kResultOK; }
