/*
 * Undoes and redoes deleted, moved or added track keys through one list of records, which name a
 * key's track by element and parameter instead of holding it. Undo serves both directions: kUndone
 * selects which, and is flipped once all the records have gone through, so an error leaves it as
 * it was. Deleted and added keys need a copy in their record; moved keys need their indices and
 * time.
 */
#include "editing/CKeyUndo.h"

#include "quorl/QuorlTypes.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/CEditServices.h"

namespace {}  // namespace

CKeyUndo::CKeyUndo(CEditServices* services, int32_t tag)
    : CUndoAction(tag), services_(services), records_(CDynParms(0, kGrowth)) {}

// When the track has gone, a temporary one is created to free the copy and is deleted again.
CKeyUndo::~CKeyUndo() {
  for (uint32_t i = records_.Count(); i-- > 0;) {
    const Record& record = records_[i];
    if (!record.copy) continue;
    CTrackTable& tracks = record.element->Tracks();
    CAnimTrack* track = tracks.GetTrack(record.parameter);
    const bool created = !track;
    if (created) {
      // Only the parameter's own track knows how its keys were allocated.
      if (record.element->CreateTrack(record.parameter) != kResultOK) continue;
      track = tracks.GetTrack(record.parameter);
      if (!track) continue;
    }
    track->FreeKeyCopy(record.copy);
    if (created || track->KeyCount() == 0) tracks.DeleteTrack(record.parameter);
  }
}

int32_t CKeyUndo::AddKey(C3dAnimElement* element, int32_t parameter, int32_t index, bool keepCopy) {
  if (!element) return kResultOutOfMemory;
  const CAnimTrack* track = element->Tracks().GetTrack(parameter);
  if (!track || index < 0 || index >= track->KeyCount()) return kResultOutOfMemory;
  Record record{element, parameter, nullptr, track->Key(index)->time, index, index};
  if (keepCopy) {
    record.copy = track->CopyKey(index);
    if (!record.copy) return kResultOutOfMemory;
    // Cleared so that a key put back by Reinsert does not return selected.
    record.copy->SetFlags(CAnimKey::kSelected, false);
  }
  if (!records_.Append(&record, 1)) {
    if (record.copy) track->FreeKeyCopy(record.copy);
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CKeyUndo::SetNewIndex(uint32_t record, int32_t index) {
  if (record >= records_.Count()) return kResultNotHandled;
  records_[record].newIndex = index;
  return kResultOK;
}

// The track may have gone since the key was recorded, so it is created anew before the insert.
int32_t CKeyUndo::Reinsert(const Record& record) {
  if (!record.copy) return kResultOK;
  CTrackTable& tracks = record.element->Tracks();
  if (!tracks.GetTrack(record.parameter)) {
    if (services_) services_->TrackListChanged(record.element);
    if (const int32_t error = record.element->CreateTrack(record.parameter)) return error;
  }
  CAnimTrack* track = tracks.GetTrack(record.parameter);
  if (!track) return kResultOutOfMemory;
  return track->InsertKey(*record.copy);
}

int32_t CKeyUndo::Remove(const Record& record) {
  CAnimTrack* track = record.element->Tracks().GetTrack(record.parameter);
  if (!record.copy || !track) return kResultOK;
  return track->DeleteKey(*record.copy);
}

// Swaps times, so the same step works both ways: for a key moved from 2 to 5 the record holds 2;
// Undo gives the key 2 and keeps 5 for the next run. A negative time becomes 0.
int32_t CKeyUndo::ExchangeTime(Record& record) {
  CAnimTrack* track = record.element->Tracks().GetTrack(record.parameter);
  if (!track) return kResultNotFound;
  // Before an undo the keys lie in their moved order, before a redo in the original one.
  const int32_t index = (flags_ & kUndone) ? record.oldIndex : record.newIndex;
  if (index < 0 || index >= track->KeyCount()) return kResultOutOfRange;
  CAnimKey* key = track->Key(index);
  const double keyTime = key->time;
  key->time = record.time < 0.0 ? 0.0 : record.time;
  record.time = keyTime;
  return kResultOK;
}

int32_t CKeyUndo::Undo() {
  const bool undone = (flags_ & kUndone) != 0;
  for (uint32_t i = 0; i < records_.Count(); ++i) {
    Record& record = records_[i];
    int32_t result = kResultOK;
    if (flags_ & kDeletedKeys)
      result = undone ? Remove(record) : Reinsert(record);
    else if (flags_ & kMovedKeys)
      result = ExchangeTime(record);
    else if (flags_ & kAddedKeys)
      result = undone ? Reinsert(record) : Remove(record);
    if (services_) services_->RedisplayTrack(record.element);
    if (result != kResultOK) return result;
  }
  // Sorting waits until all the times are exchanged, since reordering a track earlier would make
  // the indices of later records point at other keys.
  if (flags_ & kMovedKeys && !(flags_ & kDeletedKeys)) {
    for (uint32_t i = 0; i < records_.Count(); ++i)
      if (CAnimTrack* track = records_[i].element->Tracks().GetTrack(records_[i].parameter))
        track->SortKeys();
  }
  flags_ ^= kUndone;
  return kResultOK;
}
