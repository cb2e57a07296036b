// The transform editor's apply: every selected object moved, turned and scaled by the dialog's
// values under one undo action.
#include <memory>
#include <new>

#include "docwindow/CEditedDocument.h"
#include "editing/CTransformUndo.h"
#include "editors/CTransformEditor.h"
#include "math/CMath.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

namespace {
// The pending-transform bits of a move, a turn and a resize.
constexpr uint32_t kPendingPlacement = 0x4 | 0x8 | 0x10;

C3dVector BoxCentre(const C3dBox& box) {
  return C3dVector((box.min.x + box.max.x) * 0.5, (box.min.y + box.max.y) * 0.5,
                   (box.min.z + box.max.z) * 0.5);
}
}  // namespace

int32_t CTransformEditor::TransformObject(C3dObject* object) const {
  if (!object || !object->IsValid()) return kResultNotHandled;
  if (object->Flags() & C3dObject::kInactive) return kResultOK;
  const double* v = values_.data();
  const C3dVector offset(v[0] * kModelUnitsPerShown, v[1] * kModelUnitsPerShown, v[2] * kModelUnitsPerShown);
  C3dVector rotation, size, position;
  object->GetWorldRotation(rotation);
  object->GetSize(size);
  object->GetWorldPosition(position);
  for (int i = 0; i < 3; ++i) {
    rotation[i] += v[3 + i] * CMath::pir_ / 180.0;
    size[i] *= v[6 + i] * 0.01;
  }
  if (!object->IsGroup()) {
    object->SetTransform(rotation, size, position + offset);
    return kResultOK;
  }
  // A group moves by the offset from the centre of its bounds: that centre, not its pivot, lands
  // at the old centre plus the offset (a pivot left off the centre would otherwise jump there).
  const C3dVector centre = BoxCentre(object->GetWorldBounds());
  object->SetTransform(rotation, size, position);
  const C3dVector turnedCentre = BoxCentre(object->GetWorldBounds());
  object->SetWorldPosition(position + (centre + offset - turnedCentre));
  return kResultOK;
}

CEditedDocument* CTransformEditor::CurrentWindow() const { return windowSource_ ? windowSource_() : window_; }

int32_t CTransformEditor::KeyObject(C3dObject* object) const {
  CTimeContext& clock = window_->Model().Clock();
  object->SetPendingTransform(object->PendingTransform() | kPendingPlacement);
  bool changed = false;
  return object->KeyPendingTransform(clock.documentTime, changed, false);
}

int32_t CTransformEditor::Apply() {
  window_ = CurrentWindow();
  if (!window_) return kResultOK;
  std::unique_ptr<CTransformUndo> undo(new (std::nothrow) CTransformUndo(&window_->Model().Clock()));
  if (!undo) return kResultOutOfMemory;
  CTimeContext& clock = window_->Model().Clock();
  int32_t failed = kResultOK;
  bool keyed = false;
  uint32_t cursor = 0;
  C3dObject* object = nullptr;
  while (failed == kResultOK && window_->Model().Objects().NextSelected(object, cursor) == kResultOK) {
    if (int32_t err = undo->AddObject(object); err == kResultOutOfMemory) {
      failed = err;
      break;
    }
    failed = TransformObject(object);
    if (failed == kResultOK && clock.autoKey && !(object->Flags() & C3dObject::kInactive)) {
      failed = KeyObject(object);
      keyed = true;
    }
  }
  // The duration grows and a key is announced only when keys were set.
  if (keyed) {
    clock.ExtendDuration();
    window_->AddedKey();
  }
  // What was changed before an error keeps its undo.
  if (undo->Count() > 0)
    if (int32_t err = window_->PushUndo(std::move(undo)); err && failed == kResultOK) failed = err;
  window_->Redraw(true);
  window_->ObjInfoChanged(CEditedDocument::kChangeProperties);
  return failed;
}
