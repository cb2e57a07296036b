/*
 * Builds structural edits from clones and link changes: copies are made into a table, given names
 * and world placement and put into the selection, while deletions walk a link subtree from the
 * leaves up. Paste, cut and delete hand their objects to an undo action on a ring that holds one
 * action; duplicate and replicate leave that to a later PushCreationOfSelection, which reads the
 * selection they set. After links or tables change, the object lists are rebuilt before the
 * selection. Paste, duplicate and replicate take their own copies out through RemoveCopies when
 * they fail.
 */
#include "editing/CEditBuffer.h"

#include <cmath>
#include <new>

#include "quorl/CEvent.h"
#include "quorl/CProgress.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "editing/CCreateUndo.h"
#include "editing/CDeleteUndo.h"
#include "scene/CDocumentModel.h"
#include "scene/CDocumentServices.h"
#include "scene/CEditServices.h"
#include "scene/CElementTable.h"
#include "scene/animation/CPointTrack.h"
#include "editing/CReplicateParams.h"
#include "editing/CSelection.h"
#include "scene/SelectionHooks.h"

namespace {

// Interactive changes of position, rotation and size that are still to be keyed.
constexpr uint32_t kPendingPlacement = 0x1c;
constexpr int32_t kNoticeOwn = C3dObject::kNoticeForce;
constexpr int32_t kNoticeWide = C3dObject::kNoticeAim | C3dObject::kNoticeTrackers;
constexpr double kFlatBoxExtent = 0.01;
// ReplicateSelection trims a scale factor when extent times factor would leave the range from here
// to kLargestExtent.
constexpr double kSmallestExtent = 0.01;
constexpr double kLargestExtent = 9999.0;

// The world box from the object's matrices as they are now.
C3dBox FreshWorldBox(C3dObject* object) {
  object->SetFlags(C3dObject::kWorldBoxDirty, true);
  return object->GetWorldBounds();
}

void Announce(C3dObject* object, int32_t how) {
  object->TransformChanged(C3dObject::TakeChangeSerial(), how);
}

int32_t RebuildLists(CEditServices* services) {
  return services ? services->RebuildObjectLists() : kResultOK;
}

// The copy now stands free in the world placement its source had under its parent.
void CarryIntoWorld(C3dObject* copy, C3dObject* sourceParent) {
  // Expects a copy without a parent whose local matrix is still the source's. With a source at x 5
  // under an unrotated, unscaled parent at x 10, the copy ends at x 15.
  copy->TransformBy(sourceParent->Transform().LocalToWorld());
}

void DropPathBinding(C3dObject* copy) {
  copy->SetFlags(C3dObject::kOnPath, false);
  if (copy->Tracks().GetTrack(C3dObject::kParamPathT)) copy->Tracks().DeleteTrack(C3dObject::kParamPathT);
}

// Takes copies made by a failed duplicate, replicate or paste out of the document again, last
// first, without dissolving the groups they were put in.
void RemoveCopies(CDynArray<C3dObject*>& copies, CEditServices* services) {
  // The order matters in the link mode of ReplicateSelection, where a later copy can be a child of
  // an earlier one: deleting the earlier one first would take the later one with it and leave its
  // pointer in the list dangling.
  for (uint32_t i = copies.Count(); i-- > 0;) {
    C3dObject* copy = copies[i];
    // Detached by hand because DeleteObjectTree's own detach would dissolve a group left with one
    // member. Depth 1 holds back the list rebuild, which then runs once at the end.
    if (C3dObject* parent = copy->Parent()) parent->DetachChild(copy);
    ::DeleteObjectTree(copy, false, 1, services);
  }
  copies.Remove(0, copies.Count());
  RebuildLists(services);
}

// Dissolves the group when the detach left it with one member: the member goes to the group's
// parent (or stands free) and the group is deleted. True when it was dissolved.
bool DissolveLoneGroup(C3dObject* group) {
  // Runs after a detach: of a group of two, one member is left and the group goes; a group of
  // three keeps its two. A true result means the group pointer is dead, so the caller must drop
  // it.
  if (!group->IsGroup() || group->ChildCount() != 1) return false;
  C3dObject* member = group->Child(0);
  group->DetachChild(member);
  if (C3dObject* grand = group->Parent()) {
    grand->AttachChild(member);
    grand->ChildChanged();
    member->SetRenderFlags(C3dObject::kRenderLinked, false);
  }
  group->ReleaseReferences();
  DeleteElement(group);
  return true;
}

void ClearSelectedFlags(C3dObject* object) {
  object->SetFlags(C3dObject::kSelected, false);
  for (uint32_t i = 0; i < object->ChildCount(); ++i) ClearSelectedFlags(object->Child(i));
}

// The link children of the object as they are now.
bool SnapshotChildren(const C3dObject* object, CDynArray<C3dObject*>& out) {
  for (uint32_t i = 0; i < object->ChildCount(); ++i) {
    C3dObject* child = object->Child(i);
    if (!out.Append(&child, 1)) return false;
  }
  return true;
}

}  // namespace

// Children are deleted before their parent, and the passed depth + 1 keeps the rebuild to the
// outermost call. A caller that deletes several trees passes 1 and rebuilds the lists itself, as
// RemoveCopies does.
void DeleteObjectTree(C3dObject* object, bool detachFromParent, int32_t depth, CEditServices* services) {
  if (!object || IsCamera(object)) return;
  C3dObject* parent = object->Parent();
  if (parent && detachFromParent) {
    parent->DetachChild(object);
    parent->ChildChanged();
    DissolveLoneGroup(parent);
  }
  CDynArray<C3dObject*> children(CDynParms(0, 8));
  SnapshotChildren(object, children);
  for (uint32_t i = 0; i < children.Count(); ++i) DeleteObjectTree(children[i], false, depth + 1, services);
  object->ReleaseReferences();
  DeleteElement(object);
  if (depth == 0) RebuildLists(services);
}

CEditBuffer::CEditBuffer(CDocumentModel& document)
    : document_(document), ring_(1), clipboard_(new CElementTable(nullptr, kClipboardRoom)) {
  if (clipboard_ && !clipboard_->IsValid()) {
    clipboard_.reset();
  }
  ring_.SetServices(document_.EditServices());
}

CEditBuffer::~CEditBuffer() = default;

int32_t CEditBuffer::ToggleUndo() {
  CEditServices* services = document_.EditServices();
  ring_.SetServices(services);
  // With an empty ring nothing is toggled, yet the redraw and rebuilds below still run. An error
  // from the action returns before them.
  if (CUndoAction* action = ring_.LastAction()) {
    if (const int32_t error = action->IsUndone() ? ring_.Redo() : ring_.Undo()) return error;
  }
  if (CDocumentServices* window = document_.Services()) window->Redraw(true);
  if (const int32_t error = RebuildLists(services)) return error;
  if (CDocumentServices* window = document_.Services())
    window->ObjInfoChanged(CDocumentServices::kChangeUndo);
  return services ? services->Selection().Rebuild() : kResultOK;
}

// Works from the leaves up, so descendants reach the action ahead of the object they hung under.
// Without an action whose holding is usable, the objects are deleted for good instead.
void CEditBuffer::DeleteObjectTree(CDeleteUndo* action, C3dObject* object, bool detachFromParent,
                                   int32_t depth, CEditServices* services) {
  if (!object || IsCamera(object)) return;
  C3dObject* parent = object->Parent();
  if (parent && detachFromParent) {
    parent->DetachChild(object);
    parent->ChildChanged();
    // The dissolved group is already deleted, so its pointer must not be passed to AddObject as
    // the parent.
    if (DissolveLoneGroup(parent)) parent = nullptr;
  }
  CDynArray<C3dObject*> children(CDynParms(0, 8));
  SnapshotChildren(object, children);
  for (uint32_t i = 0; i < children.Count(); ++i) {
    C3dObject* child = children[i];
    if (!IsCamera(child)) {
      DeleteObjectTree(action, child, false, depth + 1, services);
      continue;
    }
    // A camera stays in the document; what hangs under it goes with the deleted object.
    object->DetachChild(child);
    // Each grandchild is first hung on the object itself, so the recursive call finds the object,
    // not the surviving camera, as the parent it records. Child(0) is taken repeatedly because
    // each detach shortens the list.
    while (child->ChildCount() > 0) {
      C3dObject* grandchild = child->Child(0);
      child->DetachChild(grandchild);
      object->AttachChild(grandchild);
      DeleteObjectTree(action, grandchild, false, depth + 1, services);
    }
  }
  if (action && action->HoldingUsable()) {
    action->AddTrackers(object);
    action->AddObject(object, parent);
    object->ReleaseReferences();
  } else {
    object->ReleaseReferences();
    DeleteElement(object);
  }
  if (depth == 0) RebuildLists(services);
}

int32_t CEditBuffer::DeleteSelection() {
  CDocumentModel* document = &document_;
  auto action = std::unique_ptr<CDeleteUndo>(
      new (std::nothrow) CDeleteUndo(&document->Elements(), document->EditServices()));
  if (!action || !action->IsValid()) return kResultOutOfMemory;
  CDynArray<C3dObject*>& selected = document->Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    if (object->IsLocked(false)) continue;
    object->OnDeselected();
    // Depth 1 leaves the list rebuild until after the loop.
    DeleteObjectTree(action.get(), object, true, 1, document->EditServices());
  }
  CEditServices* services = document->EditServices();
  RebuildLists(services);
  if (services) services->Selection().Rebuild();
  ring_.Push(std::move(action));
  if (const int32_t error = RebuildLists(services)) return error;
  if (CDocumentServices* window = document->Services()) {
    window->ObjInfoChanged(CDocumentServices::kChangeObjects);
    window->Redraw(false);
  }
  return kResultOK;
}

int32_t CEditBuffer::Copy(bool cut) {
  CDocumentModel* document = &document_;
  if (!clipboard_) return kResultOutOfMemory;
  if (const int32_t error = clipboard_->RemoveAll(true, false)) return error;
  CDynArray<C3dObject*>& selected = document->Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    // A selected descendant already comes along inside its ancestor's clone.
    if (object->HasSelectedAncestor()) continue;
    C3dObject* copy = object->Clone(clipboard_.get(), true, true, true);
    if (!copy) return kResultOutOfMemory;
    // The clipboard keeps no selection: a paste selects its roots alone.
    ClearSelectedFlags(copy);
    if (C3dObject* parent = object->Parent()) {
      CarryIntoWorld(copy, parent);
      DropPathBinding(copy);
    }
  }
  if (!cut) return kResultOK;

  // The document is untouched up to here: if the action cannot be made, the copies stay in the
  // clipboard and nothing is cut.
  auto action = std::unique_ptr<CDeleteUndo>(
      new (std::nothrow) CDeleteUndo(&document->Elements(), document->EditServices()));
  if (!action || !action->IsValid()) return kResultOutOfMemory;
  // Cameras are copied but not cut, and a selected descendant goes with its ancestor.
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    // The selected flag serves as the mark for cutting. It is cleared here in a pass of its own,
    // while ancestors are still linked, and the next loop takes what is still marked.
    if (IsCamera(object) || (object->Parent() && object->HasSelectedAncestor()))
      object->SetFlags(C3dObject::kSelected, false);
  }
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    if (!object->IsSelected()) continue;
    object->SetFlags(C3dObject::kSelected, false);
    DeleteObjectTree(action.get(), object, true, 0, document->EditServices());
  }
  CEditServices* services = document->EditServices();
  RebuildLists(services);
  if (CDocumentServices* window = document->Services())
    window->ObjInfoChanged(CDocumentServices::kChangeObjects);
  selected.Remove(0, selected.Count());
  if (services) services->Selection().Rebuild();
  ring_.Push(std::move(action));
  return kResultOK;
}

int32_t CEditBuffer::Paste() {
  CDocumentModel* document = &document_;
  if (!clipboard_) return kResultOutOfMemory;
  if (clipboard_->Count() == 0) return kResultOK;
  CEditServices* services = document->EditServices();
  auto action = std::unique_ptr<CCreateUndo>(new (std::nothrow) CCreateUndo(&document->Elements()));
  if (!action || !action->IsValid()) return kResultOutOfMemory;
  if (services) services->Selection().Clear();
  CDynArray<C3dObject*> pasted(CDynParms(clipboard_->Count(), kCopiesGrowth));
  auto fail = [&](int32_t error) {
    action.reset();  // it holds nothing yet: the copies are still in the document
    RemoveCopies(pasted, services);
    return error;
  };
  for (uint32_t i = 0; i < clipboard_->Count(); ++i) {
    C3dElement* element = nullptr;
    if (clipboard_->ElementAt(i, element) != kResultOK || !element) return fail(kResultOutOfMemory);
    auto* source = dynamic_cast<C3dObject*>(element);
    // The table also holds the descendants of the copied roots; those come along with the root's
    // clone, so elements with a parent are passed over.
    if (!source || source->Parent()) continue;
    const FourCC family = source->GetFamily();
    if (family != C3dObject::kFamily && family != C3dLight::kLightFamily) continue;
    C3dObject* copy = source->Clone(&document->Elements(), true, true, true);
    if (!copy) return fail(kResultOutOfMemory);
    // A copy that could not be listed is unknown to fail, so a list of its own, with room reserved
    // for one, carries it to RemoveCopies.
    if (!pasted.Append(&copy, 1)) {
      CDynArray<C3dObject*> lone(CDynParms(1, 1));
      lone.Append(&copy, 1);
      RemoveCopies(lone, services);
      return fail(kResultOutOfMemory);
    }
    if (const int32_t error = copy->MakeUniqueName(copy->Name())) return fail(error);
    if (!action->AddObject(copy)) return fail(kResultOutOfMemory);
    Announce(copy, kNoticeWide);
  }
  if (ring_.Push(std::move(action))) return fail(kResultOutOfMemory);
  if (const int32_t error = RebuildLists(services)) return error;
  if (CDocumentServices* window = document->Services())
    window->ObjInfoChanged(CDocumentServices::kChangeObjects);
  const double now = document->Clock().documentTime;
  for (uint32_t i = 0; i < pasted.Count(); ++i) {
    C3dObject* copy = pasted[i];
    copy->SetFlags(C3dObject::kSelected, false);
    if (services) services->Selection().Add(copy, false);
    // The placement bits are added to what was pending, so the keying at the current document time
    // covers position, rotation and size as well.
    copy->SetPendingTransform(copy->PendingTransform() | kPendingPlacement);
    bool changed = false;
    copy->KeyPendingTransform(now, changed, true);
  }
  return services ? services->Selection().Rebuild() : kResultOK;
}

// The selection is left alone until all the copies are made, so a failure before that point only
// has to remove copies.
int32_t CEditBuffer::DuplicateSelection(bool withLastStep) {
  CDocumentModel* document = &document_;
  CEditServices* services = document->EditServices();
  CDynArray<C3dObject*> copies(CDynParms(0, kCopiesGrowth));
  if (!copies.IsValid()) return kResultOutOfMemory;
  const double now = document->Clock().documentTime;
  auto fail = [&](int32_t error) {
    RemoveCopies(copies, services);
    return error;
  };
  CDynArray<C3dObject*>& selected = document->Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    if (IsCamera(object)) continue;
    C3dObject* copy = object->Clone(&document->Elements(), true, true, true);
    if (!copy) return fail(kResultOutOfMemory);
    if (!copies.Append(&copy, 1)) {
      CDynArray<C3dObject*> lone(CDynParms(1, 1));
      lone.Append(&copy, 1);
      RemoveCopies(lone, services);
      return fail(kResultOutOfMemory);
    }
    if (const int32_t error = copy->MakeUniqueName(object->Name())) return fail(error);
    if (C3dObject* parent = object->Parent()) {
      if (const int32_t error = object->AdoptIntoParent(copy)) return fail(error);
      // The parent may leave the copy out without an error. It then stands free, so it gets the
      // source's local matrix and is carried into world placement.
      if (!copy->Parent()) {
        copy->Transform().SetLocalMatrix(object->Transform().LocalMatrix());
        CarryIntoWorld(copy, parent);
      }
    }
    CObjectTransform& transform = copy->Transform();
    transform.UpdateParams();
    bool changed = false;
    if (const int32_t error = copy->Evaluate(now, changed, -1)) return fail(error);

    if (withLastStep) {
      const CLastStep& last = transform.LastStep();
      // Measured before the step is applied. A plane of 2 by 2 by 0 has an extent below 0.01, so
      // it is moved and turned but skips the resizing.
      const C3dBox box = FreshWorldBox(copy);
      const bool flat = box.max.x - box.min.x < kFlatBoxExtent || box.max.y - box.min.y < kFlatBoxExtent ||
                        box.max.z - box.min.z < kFlatBoxExtent;
      transform.UpdateParams();
      CTransformParams& params = transform.ObjectParams();
      auto* path = dynamic_cast<C3dPath*>(copy->Parent());
      if ((copy->Flags() & C3dObject::kOnPath) && path) {
        // On a path the step's x is an advance along the path: position 0.25 with a last move of
        // 0.1 gives 0.35, and y and z are not used.
        float t = copy->PathPosition() + float(last.move.x);
        CSplinePoint point;
        if (const int32_t error = path->GetPositionAt(t, point)) return fail(error);
        copy->SetPathPosition(t);
        params.position.SetPosition(point.Position());
        if (copy->Flags() & C3dObject::kAlignToTrajectory) {
          C3dQuaternion frame;
          if (const int32_t error = path->GetFrameAt(t, frame, true)) return fail(error);
          // The path's frame replaces the orientation but takes over its spins. The step's
          // rotation is multiplied on further down, so the replacement does not wipe it out.
          frame.spins = params.orientation.spins;
          params.orientation = frame;
        }
      } else {
        params.position.x += last.move.x;
        params.position.y += last.move.y;
        params.position.z += last.move.z;
      }
      params.orientation *= last.rotation;
      transform.UpdateMatrix();
      if (!flat) {
        const C3dBox moved = FreshWorldBox(copy);
        // Scaling about the moved box's centre keeps that centre in place, so the resizing does
        // not add to the move.
        const C3dVector centre = (moved.min + moved.max) * 0.5;
        for (int k = 0; k < 3; ++k) copy->ScaleAlong(centre, ObjectAxis(copy, k), last.resizeFactors[k]);
      }
      Announce(copy, kNoticeOwn);
    }
  }
  if (services) {
    services->Selection().Clear();
    services->Selection().RefreshCycler();
  }
  for (uint32_t i = 0; i < copies.Count(); ++i) {
    C3dObject* copy = copies[i];
    copy->SetFlags(C3dObject::kSelected, false);
    if (services) services->Selection().Add(copy, false);
    if (document->Clock().autoKey) {
      bool changed = false;
      // Only the placement parameters that can have a track are keyed (not the unused one, nor
      // the path position off a path).
      copy->SetPendingTransform(kPendingPlacement);
      if (const int32_t error = copy->KeyPendingTransform(now, changed, true)) {
        if (services) services->Selection().Clear();
        return fail(error);
      }
      document->Clock().ExtendDuration();
    }
  }
  return kResultOK;
}

// Takes whatever is selected now, so it must run before the selection changes after
// DuplicateSelection or ReplicateSelection, neither of which pushes an action.
int32_t CEditBuffer::PushCreationOfSelection() {
  CDocumentModel* document = &document_;
  auto action = std::unique_ptr<CCreateUndo>(new (std::nothrow) CCreateUndo(&document->Elements()));
  if (!action || !action->IsValid()) return kResultOutOfMemory;
  CDynArray<C3dObject*>& selected = document->Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    if (!action->AddObject(selected[i])) return kResultOutOfMemory;
  }
  if (ring_.Push(std::move(action))) return kResultOutOfMemory;
  return kResultOK;
}

int32_t CEditBuffer::ReplicateSelection(uint32_t count, const CReplicateParams& params) {
  CDocumentModel* document = &document_;
  CEditServices* services = document->EditServices();
  C3dVector offset(params.offset.x, params.offset.y, params.offset.z);
  const C3dQuaternion rotation = params.rotation;
  CDynArray<C3dObject*> pass(CDynParms(0, kCopiesGrowth));
  CDynArray<C3dObject*> all(CDynParms(0, kCopiesGrowth));
  // A separate list of the starting selection: selected refers to the live one, which is refilled
  // after each pass, and fail needs the originals to restore it.
  CDynArray<C3dObject*> original(CDynParms(0, kCopiesGrowth));
  if (!pass.IsValid() || !all.IsValid() || !original.IsValid()) return kResultOutOfMemory;
  CDynArray<C3dObject*>& selected = document->Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i)
    if (!original.Append(&selected[i], 1)) return kResultOutOfMemory;

  const char* text = services ? services->ResourceText("progress replicate") : nullptr;
  CProgress progress(int32_t(count), text ? text : "Replicating Objects");
  const bool linkMode = services && services->IsKeyDown(kVkControl) && services->IsKeyDown(kVkMenu);
  const double now = document->Clock().documentTime;

  auto fail = [&](int32_t error) {
    // Copies of earlier passes are selected: they leave the selection before they go.
    if (services) services->Selection().Clear();
    RemoveCopies(all, services);
    if (services) {
      for (uint32_t i = 0; i < original.Count(); ++i) services->Selection().Add(original[i], false);
    }
    return error;
  };

  for (uint32_t r = 1; r <= count; ++r) {
    // Once a pass has refilled the live selection, it holds that pass's copies, so rotation, scale
    // and offset build up from copy to copy.
    for (uint32_t i = 0; i < selected.Count(); ++i) {
      C3dObject* object = selected[i];
      C3dObject* copy = object->Clone(&document->Elements(), true, true, true);
      if (!copy) return fail(kResultOutOfMemory);
      if (!all.Append(&copy, 1)) {
        CDynArray<C3dObject*> lone(CDynParms(1, 1));
        lone.Append(&copy, 1);
        RemoveCopies(lone, services);
        return fail(kResultOutOfMemory);
      }
      if (!pass.Append(&copy, 1)) return fail(kResultOutOfMemory);
      if (const int32_t error = copy->MakeUniqueName(object->Name())) return fail(error);
      DropPathBinding(copy);
      if (C3dObject* parent = object->Parent()) CarryIntoWorld(copy, parent);

      CObjectTransform& transform = copy->Transform();
      transform.UpdateParams();
      CTransformParams& placement = transform.ObjectParams();
      placement.orientation *= rotation;
      placement.orientation.Normalize();

      const C3dBox box = FreshWorldBox(copy);
      const double extent[3] = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
      double factor[3];
      for (int k = 0; k < 3; ++k) {
        const double e = extent[k];
        factor[k] = params.scale[k];
        // A near-zero extent is left unscaled, which also avoids dividing by it. Otherwise, extent
        // 0.05 with scale 0.1 would give 0.005, so the factor becomes 0.01 / 0.05 = 0.2; extent
        // 5000 with scale 3 would give 15000, so it becomes 9999 / 5000 = 1.9998.
        if (std::fabs(e) < 1e-10)
          factor[k] = 1.0;
        else if (std::fabs(e * params.scale[k]) < kSmallestExtent)
          factor[k] = kSmallestExtent / e;
        else if (std::fabs(e * params.scale[k]) > kLargestExtent)
          factor[k] = kLargestExtent / e;
      }

      const C3dVector axes[3] = {ObjectAxis(copy, 0), ObjectAxis(copy, 1), ObjectAxis(copy, 2)};
      // Rewrites the matrix from the parameters, so the shift has to be added after it or it would
      // be lost.
      transform.UpdateMatrix();
      // The offset is measured along the copy's axes: an offset of 10 on axis 0, when that axis
      // points along world y, moves the copy 10 in y.
      const C3dVector shift = axes[0] * offset.x + axes[1] * offset.y + axes[2] * offset.z;
      C3dMatrix local = transform.LocalMatrix();
      local.m[3][0] += shift.x;
      local.m[3][1] += shift.y;
      local.m[3][2] += shift.z;
      transform.SetLocalMatrix(local);
      // The step shrinks or grows with the copies. For one object, an offset of 10 at scale 0.5
      // gives steps of 10, 5 and 2.5; where a limit applied, the trimmed factor is used.
      offset = C3dVector(offset.x * factor[0], offset.y * factor[1], offset.z * factor[2]);

      // Position keys carry their own coordinates; unshifted, they would pull the copy back when
      // the track is next evaluated.
      if (auto* track = dynamic_cast<CPointTrack*>(copy->Tracks().GetTrack(C3dObject::kParamPosition))) {
        for (int32_t k = 0; k < track->KeyCount(); ++k) {
          CSplinePoint& p = static_cast<CPointKey*>(track->Key(k))->value;
          p.x += shift.x;
          p.y += shift.y;
          p.z += shift.z;
        }
      }
      // About the centre of the moved copy: the offset stays the distance from copy to copy.
      const C3dVector centre = (box.min + box.max) * 0.5 + shift;
      for (int k = 0; k < 3; ++k) copy->ScaleAlong(centre, axes[k], factor[k]);
      Announce(copy, kNoticeOwn);

      // After the first pass the object is itself a copy from the pass before, so linking gives a
      // chain: original, first copy, second copy and so on, one under another.
      if (linkMode)
        if (const int32_t error = object->AttachChild(copy)) return fail(error);
    }
    if (services) services->Selection().Clear();
    for (uint32_t i = 0; i < pass.Count(); ++i) {
      C3dObject* copy = pass[i];
      copy->SetFlags(C3dObject::kSelected, false);
      if (services) services->Selection().Add(copy, false);
      Announce(copy, kNoticeOwn);
      copy->SetPendingTransform(copy->PendingTransform() | kPendingPlacement);
      bool changed = false;
      copy->KeyPendingTransform(now, changed, true);
    }
    pass.Remove(0, pass.Count());
    progress.Advance();
  }
  if (services) {
    // The last pass left its own copies selected, so the selection is refilled from the complete
    // list.
    services->Selection().Clear();
    for (uint32_t i = 0; i < all.Count(); ++i) {
      all[i]->SetFlags(C3dObject::kSelected, false);
      services->Selection().Add(all[i], false);
    }
  }
  return kResultOK;
}

// The pointer leads into the camera's world matrix rather than to a copy, so it must not outlive
// the camera and follows later changes of that matrix.
const double* CEditBuffer::DirectorViewAxis() const {
  CDocumentModel* document = &document_;
  C3dObject* camera = document ? document->DirectorCamera() : nullptr;
  return camera ? camera->Transform().WorldMatrix().m[2] : nullptr;
}
