#include "palettes/CEditPalette.h"

#include "docwindow/CDocumentView.h"
#include "quorl/CAppl.h"

int32_t CEditPalette::ConvertSelection(const char* name) {
  if (!doc_) return 0;
  // Alt turns the plane conversion into a slab.
  return converter_.ConvertSelection(*doc_, name, CAppl::AltHeld());
}
