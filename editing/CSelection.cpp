/*
 * Keeps the selection list and the objects' selected flags in step while objects are picked
 * singly, by kind or by stepping through the table. Append, Drop and DeselectAllInList change list
 * and flag together, and the picking commands are built on them. Invert and Rebuild instead empty
 * the list alone and refill it by reading the flags. Commands that walk the object table need both
 * tables set and return an error otherwise. A newly picked object is also reported to the kind
 * cycler when there is one.
 */
#include "editing/CSelection.h"

#include "scene/C3dObject.h"
#include "scene/CKindCyclerBase.h"
#include "scene/CObjectTable.h"
#include "scene/SelectionHooks.h"

namespace {

constexpr FourCC kCameraFamily = MakeFourCC("camr");
constexpr FourCC kGroupKind = MakeFourCC("grou");
constexpr FourCC kMeshKind = MakeFourCC("tmsh");

// The list stores pointers, so item is the address of a pointer while key is the object itself; 0
// means a match.
int ComparePointer(const void* item, const void* key) {
  return *static_cast<C3dObject* const*>(item) == static_cast<const C3dObject*>(key) ? 0 : 1;
}

bool HasGroupParent(const C3dObject* object) {
  const C3dObject* parent = object->Parent();
  return parent && parent->GetKind() == kGroupKind;
}

}  // namespace

C3dObject* CSelection::Next(uint32_t& cursor) const {
  if (!selected_ || cursor >= selected_->Count()) return nullptr;
  return (*selected_)[cursor++];
}

bool CSelection::Contains(const C3dObject* object) const {
  uint32_t index = 0;
  return selected_ && selected_->Find(object, index, ComparePointer);
}

int32_t CSelection::TellCycler(C3dObject* object) {
  return cycler_ ? cycler_->SetCurrent(object) : kResultOK;
}

bool CSelection::Append(C3dObject* object) {
  // The list grows before the flag is set, so a failure cannot leave a selected object outside the
  // list.
  if (!selected_->Append(&object, 1)) return false;
  object->Select();
  return true;
}

bool CSelection::Drop(C3dObject* object) {
  uint32_t index = 0;
  if (!selected_->Find(object, index, ComparePointer)) return false;
  object->Deselect();
  selected_->Remove(index, 1);
  return true;
}

void CSelection::DeselectAllInList() {
  // Taking the front item each time keeps the index valid while the list shrinks.
  while (selected_->Count() > 0) {
    (*selected_)[0]->Deselect();
    selected_->Remove(0, 1);
  }
}

int32_t CSelection::Add(C3dObject* object, bool exclusive) {
  // This test comes before the deselection, so a null or untargetable object leaves the selection
  // as it was, even with exclusive.
  if (!object || !object->IsTargetable()) return kResultOK;
  if (!selected_) return kResultOutOfMemory;
  if (exclusive) DeselectAllInList();
  Append(object);
  return TellCycler(object);
}

int32_t CSelection::Remove(C3dObject* object) {
  return selected_ && Drop(object) ? kResultOK : kResultNotHandled;
}

int32_t CSelection::Toggle(C3dObject* object, bool exclusive) {
  if (!object || !selected_) return kResultOK;
  // An object already selected is just dropped; exclusive has no effect on the others in that
  // case.
  if (object->Flags() & C3dObject::kSelected) {
    Drop(object);
  } else if (object->IsTargetable()) {
    if (exclusive) DeselectAllInList();
    Append(object);
    TellCycler(object);
  }
  return kResultOK;
}

int32_t CSelection::Clear() {
  if (selected_) DeselectAllInList();
  return kResultOK;
}

int32_t CSelection::SelectAll() {
  if (!Usable()) return kResultOutOfMemory;
  for (uint32_t i = 0; i < objects_->Count(); ++i) {
    C3dObject* object = objects_->At(i);
    // Skipping objects that are already selected keeps them from entering the list twice.
    if (object->GetFamily() == kCameraFamily || !object->IsShown() || HasGroupParent(object) ||
        (object->Flags() & C3dObject::kSelected))
      continue;
    if (object->IsTargetable() && Append(object)) TellCycler(object);
  }
  return kResultOK;
}

int32_t CSelection::Invert() {
  if (!Usable()) return kResultOutOfMemory;
  // The flags must survive here, since the loop reads them to decide which way each object turns.
  // Deselecting the listed objects first would make them look unselected and they would be
  // selected again.
  selected_->Remove(0, selected_->Count());
  for (uint32_t i = 0; i < objects_->Count(); ++i) {
    C3dObject* object = objects_->At(i);
    if (!object->IsShown() || HasGroupParent(object)) continue;
    if (object->Flags() & C3dObject::kSelected) {
      object->Deselect();
    } else if (object->IsTargetable()) {
      Append(object);
      if (const int32_t result = TellCycler(object)) return result;
    }
  }
  return kResultOK;
}

// With exclusive the listed objects are deselected first, so matches among them are selected
// afresh. Without it a match that is already selected is dropped, and calling twice undoes the
// first call.
template <class Match>
int32_t CSelection::ToggleMatching(bool exclusive, Match match) {
  if (!Usable()) return kResultOutOfMemory;
  if (exclusive) DeselectAllInList();
  for (uint32_t i = 0; i < objects_->Count(); ++i) {
    C3dObject* object = objects_->At(i);
    if (!object->IsShown() || !match(object)) continue;
    if (object->Flags() & C3dObject::kSelected) {
      Drop(object);
    } else if (object->IsTargetable()) {
      Append(object);
      TellCycler(object);
    }
  }
  return kResultOK;
}

int32_t CSelection::SelectKind(FourCC family, FourCC kind, bool exclusive) {
  return ToggleMatching(exclusive, [&](const C3dObject* o) {
    if (o->GetFamily() != family || o->GetKind() != kind) return false;
    // Meshes drawn as stones do not count as plain meshes here; SelectStones picks those.
    return kind != kMeshKind || !(o->RenderFlags() & C3dObject::kRenderStone);
  });
}

int32_t CSelection::SelectFamily(int32_t familyIndex, bool exclusive) {
  return ToggleMatching(exclusive, [&](const C3dObject* o) { return o->NamingKind() == familyIndex; });
}

int32_t CSelection::SelectStones(bool exclusive) {
  return ToggleMatching(exclusive, [](const C3dObject* o) {
    return o->GetFamily() == C3dObject::kFamily && o->GetKind() == kMeshKind &&
           (o->RenderFlags() & C3dObject::kRenderStone);
  });
}

int32_t CSelection::SelectNext(bool exclusive, bool backward) {
  if (!Usable()) return kResultOutOfMemory;
  const int32_t count = int32_t(objects_->Count());
  if (count == 0) return kResultOK;
  // Deselecting before the search lets the object selected until now qualify again after a full
  // turn. If nothing qualifies, the selection stays empty.
  if (exclusive) DeselectAllInList();
  // The table may have shrunk since the cursor was last moved.
  if (cursor_ < 0 || cursor_ >= count) cursor_ = count - 1;
  // The cursor moves before each test, so its old position is tried last. With 5 objects and the
  // cursor at 3, the forward order is 4, 0, 1, 2, 3.
  for (int32_t tries = 0; tries < count; ++tries) {
    if (backward)
      cursor_ = cursor_ == 0 ? count - 1 : cursor_ - 1;
    else
      cursor_ = cursor_ == count - 1 ? 0 : cursor_ + 1;
    C3dObject* object = objects_->At(uint32_t(cursor_));
    if ((object->Flags() & C3dObject::kSelected) || !object->IsTargetable() || !object->IsShown()) continue;
    const C3dObject* parent = object->Parent();
    // A member of a group is passed over unless the group is hidden by isolation, the member is
    // linked or the isolation mark is set.
    const bool free = !parent || (parent->Flags() & C3dObject::kHiddenByIsolate) ||
                      parent->GetKind() != kGroupKind || (object->RenderFlags() & C3dObject::kRenderLinked) ||
                      isolationMark_;
    if (!free) continue;
    if (exclusive) DeselectAllInList();
    Append(object);
    return TellCycler(object);
  }
  return kResultOK;
}

int32_t CSelection::Rebuild() {
  if (!Usable()) return kResultOutOfMemory;
  // The flags are the source, so the list is emptied without deselecting anything.
  selected_->Remove(0, selected_->Count());
  for (uint32_t i = 0; i < objects_->Count(); ++i) {
    C3dObject* object = objects_->At(i);
    if (!object->IsTargetable() || !object->IsShown()) continue;
    if (object->Flags() & C3dObject::kSelected) {
      // The flag is already set, so the object is listed and told of it directly instead of going
      // through Append.
      if (!selected_->Append(&object, 1)) return kResultOutOfMemory;
      object->OnSelected();
    } else {
      object->OnDeselected();
    }
  }
  return kResultOK;
}

int32_t CSelection::RefreshCycler() { return cycler_ ? cycler_->Refresh() : kResultOK; }
