/*
 * Casts the controller's document window at run time; a different type gives null.
 */
#include "docwindow/CEditedDocument.h"

#include "app/CPaletteCanvas.h"
#include "app/CUIController.h"

CEditedDocument* CEditedDocument::Of(const CUIController* controller) {
  return controller ? dynamic_cast<CEditedDocument*>(controller->DocWindow()) : nullptr;
}
