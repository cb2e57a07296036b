/*
 * Gives a text element its alignment and then its origin for one of three placements; a kind
 * outside them gets left alignment and keeps its origin.
 */
#include "editors/PlaceElementText.h"

#include "quorl/CFoStyle.h"
#include "quorl/CTxElement.h"

void PlaceElementText(CTxElement* element, int32_t kind, bool invalidate) {
  if (!element) return;
  CFoStyle style = element->TxStyle();
  style.align = kind == kTextCentred ? CFoStyle::kCentre : CFoStyle::kLeft;
  element->SetTxStyle(style, false);
  if (kind == kTextCentred) {
    element->SetTxLogicalOrigin(-1, false);
  } else if (kind == kTextNearLeft) {
    element->SetTxLogicalOrigin(kTextLeftMargin, false);
  } else if (kind == kTextBeforeRightArrow) {
    // Measured from the left edge, so the origin must be known before the text's width.
    element->SetTxLogicalOrigin(0, false);
    const int32_t textWidth = element->TxCoverage().Width();
    // In an element 100 wide, a text 40 wide starts at 48 and ends at 88, 12 before the edge.
    element->SetTxLogicalOrigin(element->Location().Width() - textWidth - kTextRightMargin, false);
  }
  if (invalidate) element->Invalidated();
}
