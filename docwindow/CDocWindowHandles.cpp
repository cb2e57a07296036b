// The window's item locks for the undo actions that edit keys and knots.
#include "docwindow/CDocWindow.h"
#include "docwindow/tools/CItemLock.h"

CSplinePoint* CDocWindow::LockItem(C3dObject* element, const uint32_t reference[2], int32_t& kind) {
  return CItemLock::Open(element, reference, kind);
}

void CDocWindow::UnlockItem(C3dObject* element, const uint32_t reference[2]) {
  CItemLock::Close(element, reference, true);
}
