/*
 * Finds one element by name and applies its procedures, group and look in that order, so a row
 * that finds nothing changes nothing. The two casts answer null for null as well as for an element
 * of another kind.
 */
#include "app/ElementTable.h"

#include "app/ElementBinding.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"

CImElement* AsImageElement(CElement* element) { return dynamic_cast<CImElement*>(element); }

CTxElement* AsTextElement(CElement* element) { return dynamic_cast<CTxElement*>(element); }

int32_t FindAndBindRow(CElement* root, const char* name, CElEventProc press, CElEventProc hover,
                       CElEventProc key, const char* group, uint8_t flags, CElement** found) {
  // A null name counts as a missing element, so without kRowOptional it ends in kResultNotFound.
  CElement* e = name ? FindSubElement(root, name) : nullptr;
  *found = e;
  if (!e) return (flags & kRowOptional) ? kResultOK : kResultNotFound;
  if (!(flags & kRowFindOnly)) {
    e->SetButtonDownProc(press);
    e->SetPointerProc(hover);
    e->SetKeyDownProc(key);
  }
  if (group) e->SetGroup(group);
  if (flags & kRowUnlit)
    if (CImElement* im = AsImageElement(e)) im->SetImOpacity(0.0, false);
  return kResultOK;
}
