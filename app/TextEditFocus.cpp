/*
 * Keeps the link between elements and their edit fields and moves the keyboard focus among them.
 * The link is a pointer in the element's user data, and the functions that move the focus gather
 * the fields afresh from the element tree on each call, so there is no separate list to keep in
 * step. Which field is focused is asked of the controls themselves.
 */
#include "app/TextEditFocus.h"

#include <algorithm>
#include <vector>

#include "app/widgets/CEditField.h"
#include "quorl/CAppl.h"
#include "quorl/CElement.h"

namespace {
// Depth first, a parent's field before those of its children; this order is the Tab order. The
// starting element's own field is not included.
void CollectFields(const CElement* element, std::vector<CEditField*>& out) {
  for (const CElement* c : element->Descendency()) {
    if (CEditField* f = ElementEditField(c)) out.push_back(f);
    CollectFields(c, out);
  }
}
}  // namespace

CEditField* ElementEditField(const CElement* element) {
  return element ? reinterpret_cast<CEditField*>(element->UserData(kEditFieldSlot)) : nullptr;
}

void AttachEditField(CElement* element, CEditField* field) {
  if (!element) return;
  // A press on the field's control goes through the element's button-down procedure first.
  if (CEditField* old = ElementEditField(element); old && old != field && old->Window())
    old->Window()->SetElement(nullptr);
  if (field && field->Window()) field->Window()->SetElement(element);
  // The slot holds the bare pointer as a number, so a field must be unbound with null before it is
  // destroyed, or ElementEditField would hand out a dangling pointer.
  element->SetUserData(kEditFieldSlot, reinterpret_cast<intptr_t>(field));
}

void DefocusTextEdits(CElement* element) {
  if (!element) return;
  std::vector<CEditField*> fields;
  CollectFields(element, fields);
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) (*it)->Focus(false);
}

CEditField* FocusNextTextEdit(CElement* element, bool skipDisabled) {
  const CAppl* appl = CAppl::Appl();
  return FocusTextEditBeside(element, appl && appl->ShiftDown(), skipDisabled);
}

CEditField* FocusTextEditBeside(CElement* element, bool backward, bool skipDisabled) {
  if (!element) return nullptr;
  std::vector<CEditField*> walk;
  CollectFields(element, walk);
  if (skipDisabled) std::erase_if(walk, [](const CEditField* f) { return !f->Enabled(); });
  // Reversing the list lets one forward search serve both directions: with fields A, B, C and B
  // focused, the walk C, B, A leads from B to A, and from A around to C.
  if (backward) std::reverse(walk.begin(), walk.end());
  if (walk.empty()) return nullptr;
  size_t next = 0;
  for (size_t i = 0; i < walk.size(); ++i) {
    const CEditControl* c = walk[i]->Window();
    if (c && c->HasFocus()) {
      walk[i]->Focus(false);
      next = i + 1 < walk.size() ? i + 1 : 0;
      break;
    }
  }
  walk[next]->Focus(true);
  walk[next]->SetSelection(0, CEditField::kSelectAll);
  return walk[next];
}

int32_t TextFieldButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  CEditField* field = ElementEditField(element);
  if (!field || !field->Enabled()) return 0;
  const CEditControl* control = field->Window();
  if (!control || !control->HasFocus()) {
    // Starting at the parent reaches the fields of all siblings and their descendants; with no
    // parent the call does nothing.
    DefocusTextEdits(element->Parent());
    field->Focus(true);
  }
  const CAppl* appl = CAppl::Appl();
  field->HandleClick(element->LocalToParent(where), appl && appl->ShiftDown());
  if (out) *out = element;
  return 0;
}

bool FieldHasFocus(const CEditField* field) {
  return field && field->Window() && field->Window()->HasFocus();
}
