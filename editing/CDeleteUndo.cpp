/*
 * Keeps deleted objects in a holding table and puts them back with their parents and tracking.
 * AddTrackers has to run before the deletion clears the targets; AddObject moves each object out
 * of its table. Undo works in a fixed order: objects into the document, object lists, parents,
 * track targets, selection. Redo releases the trackers first and then moves the objects out again;
 * the undone flag is set by the caller.
 */
#include "editing/CDeleteUndo.h"

#include <new>

#include "scene/C3dObject.h"
#include "scene/CEditServices.h"
#include "scene/CElementTable.h"
#include "editing/CSelection.h"

namespace {}  // namespace

CDeleteUndo::CDeleteUndo(CElementTable* documentTable, CEditServices* services, int32_t tag)
    : CUndoAction(tag),
      holding_(new CElementTable(nullptr, kHoldingRoom)),
      documentTable_(documentTable),
      services_(services),
      removed_(CDynParms(0, kRemovedGrowth)),
      links_(CDynParms(0, kLinkGrowth)),
      trackings_(CDynParms(0, kLinkGrowth)) {
  if (!HoldingUsable() || !documentTable_) SetValid(false);
}

CDeleteUndo::~CDeleteUndo() = default;

bool CDeleteUndo::HoldingUsable() const { return holding_ && holding_->IsValid(); }

bool CDeleteUndo::WasRemoved(const C3dObject* object) const {
  for (uint32_t i = 0; i < removed_.Count(); ++i)
    if (removed_[i] == object) return true;
  return false;
}

bool CDeleteUndo::AddObject(C3dObject* object, C3dObject* parent) {
  if (!object || !object->IsValid() || !HoldingUsable()) return false;
  auto* table = dynamic_cast<CElementTable*>(object->OwningTable());
  if (table) {
    if (table->MoveElementTo(object, *holding_) != kResultOK) return false;
  } else if (holding_->Add(object) != kResultOK) {
    return false;
  }
  if (parent) {
    const Link link{object, parent};
    if (!links_.Append(&link, 1)) return false;
  }
  // An object removed with its parent and then on its own is recorded once.
  return WasRemoved(object) || removed_.Append(&object, 1);
}

bool CDeleteUndo::AddTrackers(C3dObject* target) {
  if (!target) return false;
  for (uint32_t i = 0; i < target->TrackerCount(); ++i) {
    const Tracking tracking{target->Tracker(i), target};
    if (!trackings_.Append(&tracking, 1)) return false;
  }
  return true;
}

int32_t CDeleteUndo::Undo() {
  if (IsUndone()) return kResultOK;
  if (!HoldingUsable() || !documentTable_) return kResultOutOfMemory;
  if (const int32_t error = holding_->MoveAllTo(*documentTable_, false)) return error;
  CEditServices* services = services_;
  if (services)
    if (const int32_t error = services->RebuildObjectLists()) return error;
  for (uint32_t i = 0; i < links_.Count(); ++i) {
    const Link& link = links_[i];
    // An object that already has a parent keeps it: CConvertUndo attaches the links itself before
    // it calls this Undo.
    if (link.object->Parent()) continue;
    if (const int32_t error = link.parent->AttachChild(link.object)) return error;
  }
  for (uint32_t i = 0; i < trackings_.Count(); ++i) {
    const Tracking& tracking = trackings_[i];
    // A tracker that was given another target since the deletion is not turned back.
    if (tracking.tracker->TrackTarget()) continue;
    if (const int32_t error = tracking.tracker->SetTrackTarget(tracking.target)) return error;
  }
  // Stays true through a later Redo: it tells that the objects came back at least once.
  restored_ = true;
  if (services) return services->Selection().Rebuild();
  return kResultOK;
}

int32_t CDeleteUndo::Redo() {
  if (!IsUndone()) return kResultOK;
  if (!HoldingUsable() || !documentTable_) return kResultOutOfMemory;
  CEditServices* services = services_;
  // As the deletion did: nothing tracks an object that is not in the document.
  for (uint32_t i = 0; i < trackings_.Count(); ++i) {
    const Tracking& tracking = trackings_[i];
    // Only trackers still aimed at the recorded target are released; one aimed elsewhere keeps its
    // target.
    if (tracking.tracker->TrackTarget() == tracking.target)
      if (const int32_t error = tracking.tracker->SetTrackTarget(nullptr)) return error;
  }
  for (uint32_t i = 0; i < removed_.Count(); ++i) {
    C3dObject* object = removed_[i];
    // When a single group was removed, its children are added to the selection before it goes, the
    // first with true and the others with false.
    if (removed_.Count() == 1 && object->IsGroup() && services) {
      for (uint32_t c = 0; c < object->ChildCount(); ++c) services->Selection().Add(object->Child(c), c == 0);
    }
    // As the deletion did: an object leaves a parent that stays in the document, so that no
    // object in the document keeps a child that is not.
    C3dObject* parent = object->Parent();
    // If parent A and child B were both removed, B keeps its link to A; if only B was, it is
    // detached from A here, unless the links are to be kept.
    if (parent && !keepLinksOnRedo_ && !WasRemoved(parent))
      if (const int32_t error = parent->DetachChild(object)) return error;
    if (const int32_t error = documentTable_->MoveElementTo(object, *holding_)) return error;
  }
  if (services) return services->RebuildObjectLists();
  return kResultOK;
}
