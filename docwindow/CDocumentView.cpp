/*
 * Casts the controller's document window at run time; a different type gives null.
 */
#include "docwindow/CDocumentView.h"

#include "app/CPaletteCanvas.h"
#include "app/CUIController.h"

CDocumentView* CDocumentView::Of(const CUIController* controller) {
  return controller ? dynamic_cast<CDocumentView*>(controller->DocWindow()) : nullptr;
}
