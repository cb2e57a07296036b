/*
 * Copies placement and material from the first selected object and pastes them over the selection.
 * The matrix clipboard holds plain values, while the material clipboard is a counted object made
 * on the first copy and refilled by later ones. Both pastes record objects in an undo action
 * before changing them, then hand that action to the host, which owns it from then on.
 */
#include "docwindow/CDocClipboards.h"

#include <new>
#include <utility>

#include "editing/CMaterialUndo.h"
#include "editing/CTransformUndo.h"
#include "materials/C3dBaseMaterial.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CDocumentServices.h"
#include "scene/CObjectTable.h"

namespace {

C3dVector BoxCentre(C3dObject& object) {
  const C3dBox& box = object.GetWorldBounds();
  return (box.min + box.max) * 0.5;
}

bool ValidElement(const C3dElement* element) { return element && element->IsValid(); }

}  // namespace

CDocClipboards::~CDocClipboards() {
  // Gives back the one use taken in CopyMaterial; the material is deleted only when no other use
  // remains.
  if (material_ && material_->DropUse() <= 0) delete material_;
}

void CDocClipboards::TakeFrom(CDocClipboards& old) {
  matrix_ = old.matrix_;
  // Swapping keeps the use counts right without touching them: whatever material this side held is
  // released by the old clipboards' destructor.
  std::swap(material_, old.material_);
}

int32_t CDocClipboards::CopyMatrix() {
  CDynArray<C3dObject*>& selected = model_.Selection();
  // An empty selection leaves the previously copied placement in place.
  if (selected.Count() == 0 || !selected[0]) return 0;
  C3dObject& first = *selected[0];
  matrix_.centre = BoxCentre(first);
  first.GetSize(matrix_.size);
  first.GetWorldRotation(matrix_.rotation);
  CObjectTransform& transform = first.Transform();
  // The shear is read from the parameters, so they are brought up to date first.
  transform.UpdateParams();
  matrix_.shear = transform.ObjectParams().shear;
  return 0;
}

int32_t CDocClipboards::PasteMatrix() {
  auto action = std::unique_ptr<CTransformUndo>(new (std::nothrow) CTransformUndo(&model_.Clock()));
  if (!action) return kResultOutOfMemory;
  CDynArray<C3dObject*>& selected = model_.Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    if (!ValidElement(object)) continue;
    // Recorded before the first change, so that undo has the old placement to return to.
    action->AddObject(object);
    CObjectTransform& transform = object->Transform();
    transform.UpdateParams();
    transform.ObjectParams().shear = matrix_.shear;
    transform.UpdateMatrix();
    object->SetWorldRotation(matrix_.rotation);
    object->SetSize(matrix_.size);
    // The move comes last because shear, rotation and size can all shift the box. With a copied
    // centre at x = 10 and the box now centred at x = 4, the object moves by 6.
    object->Translate(matrix_.centre - BoxCentre(*object));
    object->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAll);
  }
  return host_.PushUndo(std::move(action));
}

int32_t CDocClipboards::CopyMaterial() {
  CDynArray<C3dObject*>& selected = model_.Selection();
  if (selected.Count() == 0) return kResultHandled;
  C3dObject* object = selected[0];
  if (!ValidElement(object)) return kResultHandled;
  if (object->IsGroup()) {
    // A group is represented by its first child; an empty group gives null and leaves the
    // clipboard as it was.
    object = object->ChildCount() > 0 ? object->Child(0) : nullptr;
    if (!ValidElement(object)) return kResultHandled;
  }
  if (!material_) {
    material_ = C3dBaseMaterial::Create();
    if (!material_) return kResultOutOfMemory;
    material_->AddUse();
  }
  C3dBaseMaterial* material = object->Material();
  // The contents are copied, not the pointer, so the clipboard does not hold on to the object's
  // own material.
  const int32_t err = ValidElement(material) ? material_->CopyFrom(*material) : 0;
  return err ? err : kResultHandled;
}

int32_t CDocClipboards::PasteMaterialInto(C3dObject* object, C3dBaseMaterial* material, CUndoAction* action) {
  if (!ValidElement(object)) return kResultHandled;
  if (!material) {
    QuorlBeep_();
    return kResultHandled;
  }
  if (object->IsGroup()) {
    // Groups inside groups are reached by recursion, with the same action passed down so the whole
    // paste stays one undo step. The first non-zero result ends the walk.
    for (uint32_t i = 0; i < object->ChildCount(); ++i)
      if (int32_t r = PasteMaterialInto(object->Child(i), material, action)) return r;
    return 0;
  }
  // The object goes into the undo action before its material is overwritten; if that fails, the
  // material is left untouched.
  if (auto* undo = dynamic_cast<CMaterialUndo*>(action); undo && undo->IsValid())
    if (int32_t err = undo->AddObject(object)) return err;
  C3dBaseMaterial* own = object->Material();
  return own ? own->CopyFrom(*material) : 0;
}

int32_t CDocClipboards::PasteMaterial() {
  C3dBaseMaterial* material = material_ ? material_ : host_.CurrentMaterial();
  if (ValidElement(material)) {
    auto action = std::unique_ptr<CMaterialUndo>(new (std::nothrow) CMaterialUndo);
    if (!action) return kResultOutOfMemory;
    int32_t first = 0;
    CObjectTable& objects = model_.Objects();
    // Walks the whole object table and picks the selected objects, stopping after the first
    // non-zero result.
    for (uint32_t i = 0; i < objects.Count() && first == 0; ++i)
      if (C3dObject* object = objects.At(i); object && object->IsSelected())
        first = PasteMaterialInto(object, material, action.get());
    // What was pasted before a failure can still be taken back.
    if (action->IsValid())
      if (int32_t err = host_.PushUndo(std::move(action))) return err;
    if (first) return first;
  }
  host_.ObjInfoChanged(CDocumentServices::kChangeProperties);
  return kResultHandled;
}
