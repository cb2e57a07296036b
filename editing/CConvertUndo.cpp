#include "editing/CConvertUndo.h"

#include <new>

#include "scene/C3dObject.h"
#include "editing/CCreateUndo.h"
#include "editing/CDeleteUndo.h"
#include "scene/CEditServices.h"
#include "scene/CElementTable.h"

CConvertUndo::CConvertUndo(CElementTable* documentTable, CEditServices* services, int32_t tag)
    : CUndoAction(tag),
      services_(services),
      delete_(new (std::nothrow) CDeleteUndo(documentTable, services)),
      create_(new (std::nothrow) CCreateUndo(documentTable)) {
  if (!delete_ || !create_ || !delete_->IsValid() || !create_->IsValid())
    SetValid(false);
  else
    delete_->SetKeepLinksOnRedo(true);
}

// Members go in reverse order: the creation first, then the deletion.
CConvertUndo::~CConvertUndo() = default;

int32_t CConvertUndo::MoveLinks(CElementTable* from, CElementTable* to) {
  if (!from || !to || !from->IsValid() || !to->IsValid()) return kResultOK;
  CEditServices* services = services_;
  for (uint32_t i = 0; i < from->Count(); ++i) {
    C3dElement* first = nullptr;
    C3dElement* second = nullptr;
    if (from->ElementAt(i, first) != kResultOK || to->ElementAt(i, second) != kResultOK) continue;
    auto* a = dynamic_cast<C3dObject*>(first);
    auto* b = dynamic_cast<C3dObject*>(second);
    if (!a || !b) continue;
    C3dObject* parent = a->Parent();
    if (parent && parent->IsValid()) {
      const bool linked = (a->RenderFlags() & C3dObject::kRenderLinked) != 0;
      if (const int32_t error = parent->DetachChild(a)) return error;
      if (services)
        if (const int32_t error = services->CopyCommonAttributes(a, b)) return error;
      if (const int32_t error = parent->AttachChild(b)) return error;
      b->SetRenderFlags(C3dObject::kRenderLinked, linked);
      parent->TransformChanged(C3dObject::TakeChangeSerial(),
                               C3dObject::kNoticeForce | C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
    } else if (services) {
      // Without a parent the object still comes back where its counterpart stands, beside the
      // children it is about to take over.
      if (const int32_t error = services->CopyCommonAttributes(a, b)) return error;
      b->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
    }
    if (a->ChildCount() > 0)
      if (const int32_t error = b->Link().TakeChildrenFrom(a->Link())) return error;
    // The selection is left alone: the replacements are selected by their creation's redo, and
    // the replaced objects come back as selected as they were when they were replaced.
    b->SetFlags(C3dObject::kWorldBoxDirty, true);
  }
  return kResultOK;
}

int32_t CConvertUndo::Undo() {
  if (IsUndone()) return kResultOK;
  if (const int32_t error = create_->Undo()) return error;
  create_->SetUndone(true);
  if (const int32_t error = MoveLinks(create_->Holding(), delete_->Holding())) return error;
  if (const int32_t error = delete_->Undo()) return error;
  delete_->SetUndone(true);
  return kResultOK;
}

int32_t CConvertUndo::Redo() {
  if (!IsUndone()) return kResultOK;
  if (const int32_t error = delete_->Redo()) return error;
  delete_->SetUndone(false);
  if (const int32_t error = MoveLinks(delete_->Holding(), create_->Holding())) return error;
  if (const int32_t error = create_->Redo()) return error;
  create_->SetUndone(false);
  return kResultOK;
}
