// The document window's commands on the selected objects: duplicate and replicate, land on the
// ground, group and ungroup, centre a camera, match the main and director cameras, the textures
// switch.
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "docwindow/CDocWindow.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/CCameraUndo.h"
#include "editing/CDeleteUndo.h"
#include "editing/CGroupUndo.h"
#include "editing/CUndoRing.h"
#include "math/CRay.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dGroupType.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CElementTable.h"

namespace {

// An origin translation within this of zero counts as none.
constexpr double kNoOriginOffset = 1e-10;

// The land rays start this far along so that an object resting on a surface stays on it.
constexpr double kLandRayStart = 0.01;

// The selected objects, in selection order, taken before a command changes the selection.
std::vector<C3dObject*> SelectedObjects(CDynArray<C3dObject*>& selected) {
  std::vector<C3dObject*> out;
  for (uint32_t i = 0; i < selected.Count(); ++i)
    if (selected[i] && selected[i]->IsValid()) out.push_back(selected[i]);
  return out;
}

// Moves the object under a new parent (null: the world); like the group undo, the link change
// alone keeps the object's world placement.
int32_t Reparent(C3dObject& object, C3dObject* parent) {
  if (C3dObject* old = object.GetParent())
    if (int32_t err = old->DetachChild(&object)) return err;
  return parent ? parent->AttachChild(&object) : kResultOK;
}

C3dBox EmptyBox() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  return C3dBox(C3dVector(inf), C3dVector(-inf));
}

void Widen(C3dBox& box, const C3dBox& by) {
  box.min =
      C3dVector(std::min(box.min.x, by.min.x), std::min(box.min.y, by.min.y), std::min(box.min.z, by.min.z));
  box.max =
      C3dVector(std::max(box.max.x, by.max.x), std::max(box.max.y, by.max.y), std::max(box.max.z, by.max.z));
}

int32_t DuplicateOrReplicate(CDocWindow& window, bool replicate) {
  CEditBuffer& buffer = window.EditBuffer();
  if (int32_t err = buffer.DuplicateSelection(replicate)) return err;
  // The copies are the selection now: one creation undo takes them all out again.
  if (int32_t err = buffer.PushCreationOfSelection()) return err;
  window.Redraw(false);
  if (int32_t err = window.RebuildObjectLists(true)) return err;
  window.ObjInfoChanged(CDocWindow::kChangeObjects);
  return kResultOK;
}

C3dBox SelectedWorldBox(CDocWindow& window, const C3dObject* except) {
  C3dBox box = EmptyBox();
  for (C3dObject* object : SelectedObjects(window.Model().Selection()))
    if (object != except) Widen(box, object->GetWorldBounds());
  return box;
}

int32_t CentreCameraOn(CDocWindow& window, C3dBaseCamera* camera, const C3dBox& box, bool turn) {
  if (!camera || !(box.min.x <= box.max.x)) return kResultOK;
  const C3dVector centre = (box.min + box.max) * 0.5;
  if (camera == window.Camera(CDocWindow::kMainCamera) ||
      camera == window.Camera(CDocWindow::kDirectorCamera)) {
    if (turn)
      camera->LookAt(centre, 0);
    else
      camera->MoveOriginTo(centre);
  } else {
    window.CentreOrthoViewOn(camera, centre);
  }
  window.Redraw(true);
  return kResultOK;
}

// How far the object's land ray from `from` along y (down -1 or up 1) goes before a surface.
double LandDistance(CDocWindow& window, C3dObject& object, const C3dVector& from, double down, double reach) {
  CRay ray(from, C3dVector(0.0, down, 0.0), kLandRayStart, reach);
  ray.job = &window.Job();
  ray.stats = &window.Job().stats;
  double nearest = reach;
  CObjectTable& objects = window.ObjectTable();
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* other = objects.At(i);
    // Selected objects (and what they carry) never stop one another: stacked ones fall together.
    if (!other || other == &object || other->IsSelected() || other->HasSelectedAncestor() ||
        other->IsGroup() || (other->RenderFlags() & C3dObject::kRenderHidden) || !other->IsShown())
      continue;
    ray.hitT = nearest;
    if (other->GetWorldBounds().HitByRay(ray) && other->FirstHit(ray) && ray.hitT < nearest)
      nearest = ray.hitT;
  }
  return nearest;
}

// The isolation mark stays set once isolation was used; the views and the kind list follow.
int32_t AfterIsolation(CDocWindow& window) {
  window.Selection().SetIsolationMark(true);
  window.Redraw(false);
  window.ObjInfoChanged(CDocWindow::kChangeProperties);
  return window.KindCycler().Refresh();
}

}  // namespace

int32_t CDocWindow::DuplicateCommand() { return DuplicateOrReplicate(*this, false); }

int32_t CDocWindow::ReplicateCommand() { return DuplicateOrReplicate(*this, true); }

int32_t CDocWindow::CentreOnSelection(C3dBaseCamera* camera, bool turn) {
  return CentreCameraOn(*this, camera, SelectedWorldBox(*this, camera), turn);
}

int32_t CDocWindow::CentreOnObjects(C3dBaseCamera* camera, bool turn) {
  C3dBox box = EmptyBox();
  CObjectTable& objects = ObjectTable();
  for (uint32_t i = 0; i < objects.Count(); ++i)
    if (C3dObject* object = objects.At(i); object && object->GetFamily() != MakeFourCC("camr"))
      Widen(box, object->GetWorldBounds());
  return CentreCameraOn(*this, camera, box, turn);
}

int32_t CDocWindow::LandSelection() {
  const std::vector<C3dObject*> selected = SelectedObjects(model_.Selection());
  CTransformTool* tool = transformTool_.get();
  if (tool)
    if (int32_t err = tool->BeginEdit()) return err;
  ObjectTable().UpdateInverseMatrices();
  for (C3dObject* object : selected) {
    if (object->IsLocked(false)) continue;
    const C3dBox box = object->GetWorldBounds();
    const C3dVector from((box.min.x + box.max.x) * 0.5, box.min.y, (box.min.z + box.max.z) * 0.5);
    // Above the ground it falls; below it rises to the first surface over it, or to y = 0.
    const double down = box.min.y >= 0.0 ? -1.0 : 1.0;
    const double distance = LandDistance(*this, *object, from, down, std::fabs(box.min.y));
    object->Translate(C3dVector(0.0, distance * down, 0.0));
    // Keyed as every move is when the edit ends under auto-key: else the next time the clock
    // moves, the old key puts the object back where it floated.
    object->SetPendingTransform(object->PendingTransform() | C3dObject::kPendingMove);
    object->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  }
  if (tool) {
    tool->MarkChanged();
    if (int32_t err = tool->EndEdit()) return err;
  }
  Redraw(true);
  ObjInfoChanged(kChangeAim);
  if (docFlags_ & kWirePreview) ObjInfoChanged(int32_t(kLiveChange | kChangeAim));
  return kResultOK;
}

int32_t CDocWindow::GroupSelection(C3dObject** out) {
  if (out) *out = nullptr;
  const std::vector<C3dObject*> selected = SelectedObjects(model_.Selection());
  if (selected.size() < 2) return kResultOK;
  auto* group = static_cast<C3dGroupType*>(C3dGroupType::Create());
  if (int32_t err = AddMadeElement(group)) return err;
  if (out) *out = group;
  C3dBox box = EmptyBox();
  for (C3dObject* object : selected) Widen(box, object->GetWorldBounds());
  group->SetWorldPosition((box.min + box.max) * 0.5);
  group->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  group->SetMembersResolved(false);
  group->SetResolving(true);
  for (C3dObject* object : selected) {
    if (int32_t err = Reparent(*object, group)) {
      group->SetResolving(false);
      return err;
    }
    // A member, not a plain link.
    object->SetRenderFlags(C3dObject::kRenderLinked, false);
  }
  group->SetResolving(false);
  group->InvalidateBounds();
  group->SetMembersResolved(true);
  const int32_t rebuilt = RebuildObjectLists(true);
  ObjInfoChanged(kChangeObjects);
  selection_.Add(group, true);
  Redraw(true);
  if (rebuilt) return rebuilt;
  if (int32_t err = AssignDefaultName(group)) return err;
  auto action = std::unique_ptr<CGroupUndo>(new (std::nothrow) CGroupUndo(group, model_.EditServices()));
  if (!action) return kResultOutOfMemory;
  if (int32_t err = PushUndo(std::move(action))) return err;
  Redraw(true);
  const int32_t result = RebuildObjectLists(true);
  ObjInfoChanged(kChangeObjects);
  return result;
}

int32_t CDocWindow::UngroupSelection() {
  const std::vector<C3dObject*> selected = SelectedObjects(model_.Selection());
  if (selected.size() != 1) return kResultOK;
  auto holding =
      std::unique_ptr<CDeleteUndo>(new (std::nothrow) CDeleteUndo(&model_.Elements(), model_.EditServices()));
  if (!holding) return kResultOutOfMemory;
  selection_.Clear();
  for (C3dObject* object : selected) {
    if (!object->IsGroup()) continue;
    C3dObject* parent = object->GetParent();
    while (object->ChildCount() > 0) {
      C3dObject* member = object->Child(0);
      if (int32_t err = Reparent(*member, parent)) return err;
      if (!parent) member->SetRenderFlags(C3dObject::kRenderLinked, false);
      selection_.Add(member, false);
    }
    if (parent) parent->DetachChild(object);
    CEditBuffer::DeleteObjectTree(holding.get(), object, false, 0, model_.EditServices());
  }
  // Ungrouping cannot be undone: the previous action is forgotten with the group.
  holding.reset();
  if (int32_t err = ForgetUndo()) return err;
  Redraw(true);
  const int32_t result = RebuildObjectLists(true);
  ObjInfoChanged(kChangeObjects);
  return result;
}

int32_t CDocWindow::MatchCamera(bool from) {
  C3dBaseCamera* main = standard_[kMainCamera];
  C3dBaseCamera* director = standard_[kDirectorCamera];
  if (!main || !director) return kResultOK;
  const bool mainIsDestination = (ViewCamera() == main) != from;
  C3dBaseCamera* destination = mainIsDestination ? main : director;
  C3dBaseCamera* source = mainIsDestination ? director : main;
  auto undo = std::unique_ptr<CCameraUndo>(new (std::nothrow) CCameraUndo(destination, &model_.Clock()));
  if (!undo) return kResultOutOfMemory;
  // Where the other camera's eye is: its pivot moved by its own origin offset.
  C3dMatrix sourceEye;
  C3dMatrix::Multiply(source->Transform().OriginMatrix(), source->Transform().LocalToWorld(), sourceEye);
  const C3dVector position = sourceEye.Translation();
  // The camera takes the other's turn and origin frame but keeps the offset of its eye from its
  // pivot, which a placement typed in the camera editor gives it: the eye goes to the other's
  // place, whichever of the two carries it.
  CObjectTransform& transform = destination->Transform();
  const C3dVector offset = transform.OriginMatrix().Translation();
  C3dMatrix origin = source->Transform().OriginMatrix();
  origin.m[3][0] = offset.x;
  origin.m[3][1] = offset.y;
  origin.m[3][2] = offset.z;
  transform.SetOriginMatrix(origin);
  destination->SetPitch(source->Pitch());
  destination->SetYaw(source->Yaw());
  destination->SetThirdAngle(source->ThirdAngle());
  destination->UpdateOrientation();
  transform.Invalidate();
  const bool noOffset = std::fabs(offset.x) <= kNoOriginOffset && std::fabs(offset.y) <= kNoOriginOffset &&
                        std::fabs(offset.z) <= kNoOriginOffset;
  if (noOffset)
    destination->SetWorldPosition(position);
  else
    destination->SetOriginPoint(position);
  destination->SetFieldOfView(source->FieldOfView());
  destination->SetBank(source->Bank());
  destination->SetPan(source->PanX(), source->PanY());
  destination->SetZoom(source->ZoomX(), source->ZoomY());
  destination->TransformChanged(C3dObject::TakeChangeSerial(), 6);
  if (mainIsDestination)
    if (int32_t err = AutoKeyMainCamera(-1)) return err;
  // One match, one step back.
  undo->CaptureAfter();
  if (int32_t err = PushUndo(std::move(undo))) return err;
  Redraw(true);
  return UpdateView(false);
}

int32_t CDocWindow::SetTexturesOff(bool off) {
  if (off)
    renderSettings_.options &= ~uint32_t(CRenderSettings::kTextures);
  else
    renderSettings_.options |= CRenderSettings::kTextures;
  if (sky_) {
    const uint32_t flags = sky_->Flags();
    sky_->SetFlags(off ? flags | C3dBaseSky::kSkyOff : flags & ~uint32_t(C3dBaseSky::kSkyOff));
  }
  ObjInfoChanged(kChangeProperties);
  return kResultHandled;
}

int32_t CDocWindow::HideUnselected() {
  CObjectTable& objects = ObjectTable();
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    if (!object || (object->Flags() & C3dObject::kInactive) || object->GetFamily() == MakeFourCC("camr") ||
        object->IsSelected() || object->IsInSelectedGroup())
      continue;
    object->SetRenderFlags(C3dObject::kRenderHidden, true);
    object->SetFlags(C3dObject::kHiddenByIsolate | C3dObject::kInactive, true);
  }
  return AfterIsolation(*this);
}

int32_t CDocWindow::ShowHidden() {
  CObjectTable& objects = ObjectTable();
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    if (!object || !(object->Flags() & C3dObject::kHiddenByIsolate)) continue;
    object->SetRenderFlags(C3dObject::kRenderHidden, false);
    object->SetFlags(C3dObject::kHiddenByIsolate | C3dObject::kInactive, false);
  }
  return AfterIsolation(*this);
}
