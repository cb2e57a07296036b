/*
 * Finds elements by name below a parent and attaches their event procedures, and changes the
 * pictures and text that elements show. The four binding functions all end in
 * FindAndBindSubElement, which searches, reports the element and then binds it. The text setters
 * change content and alignment without redrawing and invalidate once at the end if asked, so the
 * element is not drawn half changed.
 */
#include "app/ElementBinding.h"

#include "quorl/CHoCanvas.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {
void Bind(CElement* e, CElEventProc buttonDown, CElEventProc pointer, CElEventProc keyDown) {
  e->SetButtonDownProc(buttonDown);
  e->SetPointerProc(pointer);
  e->SetKeyDownProc(keyDown);
}
}  // namespace

// The parent's own name is not tested. Each child is compared before its own subtree is searched,
// and that subtree before the next sibling, so with duplicate names a deep match under the first
// child beats a direct second child.
CElement* FindSubElement(const CElement* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (CElement* c : parent->Descendency()) {
    if (c->Name() == name) return c;
    if (CElement* found = FindSubElement(c, name)) return found;
  }
  return nullptr;
}

int32_t FindAndBindElement(CHoCanvas* canvas, const std::string& name, CElement** out,
                           CElEventProc buttonDown, CElEventProc pointer, CElEventProc keyDown) {
  // A null canvas becomes a null parent, which ends as kResultNotFound instead of a crash.
  return FindAndBindSubElement(canvas ? canvas->Root() : nullptr, name, out, buttonDown, pointer, keyDown);
}

int32_t BindElement(CHoCanvas* canvas, const std::string& name, CElEventProc buttonDown, CElEventProc pointer,
                    CElEventProc keyDown) {
  return FindAndBindElement(canvas, name, nullptr, buttonDown, pointer, keyDown);
}

int32_t FindAndBindSubElement(CElement* parent, const std::string& name, CElement** out,
                              CElEventProc buttonDown, CElEventProc pointer, CElEventProc keyDown) {
  CElement* e = FindSubElement(parent, name);
  // Written before the check, so a failed search leaves the caller with null and not an old
  // pointer.
  if (out) *out = e;
  if (!e) return kResultNotFound;
  Bind(e, buttonDown, pointer, keyDown);
  return kResultOK;
}

int32_t BindSubElement(CElement* parent, const std::string& name, CElEventProc buttonDown,
                       CElEventProc pointer, CElEventProc keyDown) {
  return FindAndBindSubElement(parent, name, nullptr, buttonDown, pointer, keyDown);
}

void SetElementImage(CImElement* element, const CImage& image, bool redraw) {
  if (element) element->SetImage(image, redraw);
}

void SetElementImageIndex(CImElement* element, int32_t index, bool redraw) {
  if (element) element->SetIndex(index, redraw);
}

void AlignElementText(CTxElement* element, int32_t alignment) {
  if (!element || alignment < 0) return;
  CFoStyle style = element->TxStyle();
  // Values above 2 fall back to left, so 5 aligns left; negative ones have already returned with
  // the style untouched.
  style.align = alignment > 2 ? CFoStyle::kLeft : alignment;
  element->SetTxStyle(style, false);
}

void SetElementText(CTxElement* element, const std::string& text, bool invalidate, int32_t alignment) {
  if (!element) return;
  // Drawing is held back here because the alignment may still change; Invalidated below covers
  // both.
  element->SetTxString(text, false);
  AlignElementText(element, alignment);
  if (invalidate) element->Invalidated();
}

void SetElementLocalText(CTxElement* element, const std::string& text, bool invalidate, int32_t alignment) {
  SetElementText(element, text, invalidate, alignment);
}

void SetElementTextIndex(CTxElement* element, int32_t index, bool invalidate, int32_t alignment) {
  if (!element) return;
  element->SetTxString("", false);  // an own string would hide the list's text
  element->SetTxIndex(index, false);
  AlignElementText(element, alignment);
  if (invalidate) element->Invalidated();
}
