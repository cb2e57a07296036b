#include "timeroom/timecontrols/CTimeControls.h"

#include "app/CMenuTable.h"
#include "app/CPaletteCanvas.h"

CTimeControls::CTimeControls() = default;

// The submenus go before the key menu they hang on.
CTimeControls::~CTimeControls() {
  submenus_.clear();
  keyMenu_.reset();
  templateMenu_.reset();
}

CTimeControls* CTimeControls::Of(const CElement* element) {
  auto* owner = element ? dynamic_cast<CTimeControlsOwner*>(element->Canvas()) : nullptr;
  return owner ? &owner->TimeControls() : nullptr;
}
