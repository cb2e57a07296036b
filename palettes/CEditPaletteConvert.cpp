#include "palettes/CEditPalette.h"

int32_t CEditPalette::ConvertSelection(const char*) { return 0; }
