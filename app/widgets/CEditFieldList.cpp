/*
 * Owns a canvas's edit fields through unique pointers and applies hiding, showing and repainting
 * to them in the order they were created. The pointers handed out by Create and Field stay owned
 * here and dangle once DeleteAll or the destructor has run.
 */
#include "app/widgets/CEditFieldList.h"

#include <new>

#include "quorl/QuorlResults.h"

// A growth of 0 or less becomes 8, so the reserve in Create makes room whenever the list is full.
CEditFieldList::CEditFieldList(int32_t capacity, int32_t growth) : growth_(growth > 0 ? growth : 8) {
  fields_.reserve(size_t(capacity > 0 ? capacity : 0));
}

CEditFieldList::~CEditFieldList() { DeleteAll(); }

int32_t CEditFieldList::Create(const CEditFieldParms& parms, CEditField** out) {
  if (out) *out = nullptr;
  std::unique_ptr<CEditField> field(new (std::nothrow) CEditField(parms));
  if (!field || !field->Created()) return kResultOutOfMemory;
  CEditField* made = field.get();
  try {
    // With 8 fields, a capacity of 8 and a growth of 8, this asks for room for 16. If it throws,
    // `field` still owns the new control and deletes it on return.
    if (fields_.size() == fields_.capacity()) fields_.reserve(fields_.size() + size_t(growth_));
    fields_.push_back(std::move(field));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (out) *out = made;
  return kResultOK;
}

int32_t CEditFieldList::HideAll() {
  for (const auto& f : fields_) {
    f->Focus(false);
    f->SetSelection(0, 0);
    f->SetVisible(false);
    if (CEditControl* c = f->Window()) c->Show(false);
    // Leaves the whole text selected for the next time the field is shown.
    f->SetSelection(0, CEditField::kSelectAll);
  }
  return kResultOK;
}

int32_t CEditFieldList::ShowAll() {
  for (const auto& f : fields_) {
    f->SetVisible(true);
    if (CEditControl* c = f->Window()) c->Show(true);
    f->Redraw(true);
  }
  return kResultOK;
}

int32_t CEditFieldList::DeleteAll() {
  std::vector<std::unique_ptr<CEditField>> fields;
  fields.swap(fields_);
  for (auto& f : fields) f.reset();  // first to last, with the list already empty
  return kResultOK;
}

bool CEditFieldList::RedrawInRect(const QRect* rect) {
  if (fields_.empty()) return false;
  for (const auto& f : fields_)
    if (!rect || !QIsEmpty(QIntersect(*rect, f->Rect()))) f->Redraw(true);
  return true;
}
