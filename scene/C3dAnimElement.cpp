/*
 * Keeps one animation track per parameter in a track table and runs key setting, evaluation,
 * copying, time queries and storage over it. Parameter numbers are the table indexes, and the
 * table stays empty until tracks are first needed. CreateTrack and BindTracks are the hooks
 * through which derived classes make the tracks and tie them to fields; the copies call BindTracks
 * on the destination after filling its table. Sub-elements take part in the key-time queries, the
 * span and the deletion, but not in setting keys or evaluating.
 */
#include "scene/C3dAnimElement.h"

#include <algorithm>

#include "math/CMath.h"
#include "quorl/CMemBlock.h"
#include "scene/animation/TrackEntries.h"

// The tracks are deleted only if the table owns them, whereas SetDefaults passes true regardless.
C3dAnimElement::~C3dAnimElement() { tracks_.Clear(tracks_.OwnsTracks()); }

bool C3dAnimElement::IsValid() const { return tracks_.IsValid() && C3dElement::IsValid(); }

void C3dAnimElement::SetDefaults() { tracks_.Clear(true); }

// Grows the table first, then calls the virtual CreateTrack only for empty entries, so existing
// tracks keep their keys. A failure part way leaves the tracks made so far in place.
int32_t C3dAnimElement::CreateAllTracks() {
  if (tracks_.Size() < GetParamCount() && tracks_.GrowTo(GetParamCount()) != kResultOK)
    return kResultOutOfMemory;
  for (int32_t p = 0; p < tracks_.Size(); ++p) {
    if (tracks_.GetTrack(p)) continue;
    const int32_t result = CreateTrack(p);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

// Only an empty table is grown here. The entry itself stays null at this level, so callers look
// the track up again after this call.
int32_t C3dAnimElement::CreateTrack(int32_t) {
  if (tracks_.Size() == 0 && tracks_.GrowTo(GetParamCount()) != kResultOK) return kResultOutOfMemory;
  return kResultOK;
}

void C3dAnimElement::BindTracks() {}

int32_t C3dAnimElement::GetParamCount() const { return 0; }

int32_t C3dAnimElement::CopyTracksTo(C3dAnimElement* destination) const {
  if (!HasTracks()) {
    destination->tracks_.Clear(true);
    return kResultOK;
  }
  CTrackTable& to = destination->tracks_;
  if (to.Size() == 0 && to.GrowTo(destination->GetParamCount()) != kResultOK) return kResultOutOfMemory;
  const int32_t result = tracks_.CopyTracksTo(to);
  // Every other result, failures included, goes on to BindTracks, so that tracks now in the
  // destination refer to its own fields.
  if (result == kResultSizeMismatch) return result;
  destination->BindTracks();
  return result;
}

int32_t C3dAnimElement::CopyTrackRangeTo(C3dAnimElement* destination, int32_t first, int32_t last) const {
  CTrackTable& to = destination->tracks_;
  if (!HasTracks()) {
    to.Clear(true);
    return kResultOK;
  }
  const int32_t count = destination->GetParamCount();
  if (to.Size() != 0 && to.Size() != count) return kResultSizeMismatch;
  if (to.Size() == 0 && to.GrowTo(count) != kResultOK) return kResultOutOfMemory;
  // Clamps the inclusive range to both tables: with 19 entries in each, first -2 and last 40
  // become 0 to 18.
  last = std::min({last, tracks_.Size() - 1, to.Size() - 1});
  for (int32_t p = std::max(first, 0); p <= last; ++p) {
    // The clone is made before the destination's track is deleted, so a failed clone leaves that
    // track in place. An empty source entry leaves this null, and the destination's track is then
    // removed as well.
    CAnimTrack* clone = nullptr;
    if (const CAnimTrack* source = tracks_.GetTrack(p)) {
      const int32_t result = source->Clone(clone);
      if (result != kResultOK) return result;
    }
    to.DeleteTrack(p);
    if (clone) to.SetTrack(clone);  // the entry exists, so this cannot fail
  }
  destination->BindTracks();
  return kResultOK;
}

int32_t C3dAnimElement::GetSubElementListCount() const { return 0; }

int32_t C3dAnimElement::GetSubElementCount(int32_t) const { return 0; }

C3dAnimElement* C3dAnimElement::GetSubElement(int32_t, int32_t) const { return nullptr; }

int32_t C3dAnimElement::GetParamName(int32_t, CMemBlock& text) const {
  text.Resize(0, false);
  return kResultNotFound;
}

int32_t C3dAnimElement::SetKey(double time, bool& changed, int32_t parameter) {
  if (parameter == -1) {
    const int32_t result = CreateAllTracks();
    if (result != kResultOK) return result;
    return tracks_.SetKeyAll(time, changed);
  }
  if (!tracks_.GetTrack(parameter)) {
    const int32_t result = CreateTrack(parameter);
    if (result != kResultOK) return result;
  }
  // A separate flag is merged in afterwards, so a true that the caller already had in changed is
  // never lost.
  bool created = false;
  const int32_t result = tracks_.SetKeyOne(time, parameter, created);
  if (result == kResultOK) changed = changed || created;
  return result;
}

// Both ends are included. The first failure stops the loop, and keys set for earlier parameters
// remain.
int32_t C3dAnimElement::SetKeyRange(double time, bool& changed, int32_t first, int32_t last) {
  for (int32_t p = first; p <= last; ++p) {
    if (!tracks_.GetTrack(p)) {
      const int32_t result = CreateTrack(p);
      if (result != kResultOK) return result;
    }
    bool created = false;
    const int32_t result = tracks_.SetKeyOne(time, p, created);
    if (result != kResultOK) return result;
    changed = changed || created;
  }
  return kResultOK;
}

// A parameter without a track is a success, not an error: its field keeps its present value.
int32_t C3dAnimElement::Evaluate(double time, bool& changed, int32_t parameter) {
  if (!HasTracks()) return kResultOK;
  if (parameter == -1) return tracks_.EvaluateAll(time, changed);
  if (!tracks_.GetTrack(parameter)) return kResultOK;
  return tracks_.EvaluateOne(time, parameter, changed);
}

int32_t C3dAnimElement::EvaluateRange(double time, bool& changed, int32_t first, int32_t last) {
  for (int32_t p = first; p <= last; ++p) {
    if (!tracks_.GetTrack(p)) continue;
    const int32_t result = tracks_.EvaluateOne(time, p, changed);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

// Only ever lowers result, so the caller must seed it with an upper limit. That value comes back
// unchanged when no earlier key time is found.
void C3dAnimElement::GetNextKeyTime(double& result, double time, int32_t, bool recurse) {
  if (!HasTracks()) return;
  for (int32_t p = 0; p < tracks_.Size(); ++p)
    if (CAnimTrack* t = tracks_.GetTrack(p)) result = std::min(result, t->NextKeyTime(time));
  if (!recurse) return;
  // Sub-elements are asked without recursion: their own sub-elements are not visited.
  for (int32_t list = 0; list < GetSubElementListCount(); ++list)
    for (int32_t i = 0; i < GetSubElementCount(list); ++i)
      if (C3dAnimElement* sub = GetSubElement(list, i)) sub->GetNextKeyTime(result, time, 0, false);
}

void C3dAnimElement::GetNextKeyTimeRange(double& result, double time, double startValue, int32_t first,
                                         int32_t last) {
  result = startValue;
  if (!HasTracks()) return;
  for (int32_t p = first; p <= last; ++p)
    if (CAnimTrack* t = tracks_.GetTrack(p)) result = std::min(result, t->NextKeyTime(time));
}

void C3dAnimElement::GetPrevKeyTime(double& result, double time, bool recurse) {
  if (!HasTracks()) return;
  for (int32_t p = 0; p < tracks_.Size(); ++p)
    if (CAnimTrack* t = tracks_.GetTrack(p)) result = std::max(result, t->PrevKeyTime(time));
  if (!recurse) return;
  for (int32_t list = 0; list < GetSubElementListCount(); ++list)
    for (int32_t i = 0; i < GetSubElementCount(list); ++i)
      if (C3dAnimElement* sub = GetSubElement(list, i)) sub->GetPrevKeyTime(result, time, true);
}

void C3dAnimElement::GetPrevKeyTimeRange(double& result, double time, int32_t first, int32_t last) {
  // Unlike GetPrevKeyTime, which raises the caller's value, this starts again from 0, so 0 also
  // stands for no key found.
  result = 0.0;
  for (int32_t p = first; p <= last; ++p)
    if (CAnimTrack* t = tracks_.GetTrack(p)) result = std::max(result, t->PrevKeyTime(time));
}

int32_t C3dAnimElement::DeleteKeysAt(double time) { return tracks_.DeleteKeysAt(time); }

// Sub-elements go first. If one fails, this element's own tracks have not been touched yet.
int32_t C3dAnimElement::DeleteAllTracks(bool recurse) {
  if (recurse) {
    for (int32_t list = 0; list < GetSubElementListCount(); ++list)
      for (int32_t i = 0; i < GetSubElementCount(list); ++i)
        if (C3dAnimElement* sub = GetSubElement(list, i)) {
          const int32_t result = sub->DeleteAllTracks(recurse);
          if (result != kResultOK) return result;
        }
  }
  tracks_.DeleteAllTracks();
  return kResultOK;
}

double C3dAnimElement::GetTrackStart(int32_t parameter) const {
  return parameter < 0 ? tracks_.FirstKeyTime() : tracks_.TrackStartTime(parameter);
}

double C3dAnimElement::GetTrackEnd(int32_t parameter) const {
  return parameter < 0 ? tracks_.LastKeyTime() : tracks_.TrackEndTime(parameter);
}

// The span members are reset and used as accumulators for the sub-elements and then the own
// tracks, before the caller's range is widened. With keys from 1 to 4 and a caller's range of 2 to
// 5, the members hold 1 and 4 and the caller gets 1 to 5. Without keys, REAL_MAX and 0 leave start
// as it was and end no lower than 0.
void C3dAnimElement::GetAnimationSpan(double& start, double& end) {
  spanStart_ = REAL_MAX;
  spanEnd_ = 0.0;
  for (int32_t list = 0; list < GetSubElementListCount(); ++list)
    for (int32_t i = 0; i < GetSubElementCount(list); ++i)
      if (C3dAnimElement* sub = GetSubElement(list, i)) sub->GetAnimationSpan(spanStart_, spanEnd_);
  tracks_.WidenTimeRange(spanStart_, spanEnd_);
  start = std::min(start, spanStart_);
  end = std::max(end, spanEnd_);
}

uint32_t C3dAnimElement::SetTimelineFlags(uint32_t bits, bool on) {
  timelineFlags_ = on ? (timelineFlags_ | bits) : (timelineFlags_ & ~bits);
  // The bits are already stored here, so a returned 0 does not mean that no flags are left.
  // Clearing 0x2 from 0xB stores 0x9 but returns 0.
  if (!on && (bits & kTimelineDeselectingBits)) {
    tracks_.SelectAllKeys(false);
    return 0;
  }
  return timelineFlags_;
}

// Uses the same test as WriteParamTrack, so the id is 0 exactly where that method writes no entry.
uint32_t C3dAnimElement::StoredTrackId(int32_t parameter) {
  CAnimTrack* track = HasTracks() ? Tracks().GetTrack(parameter) : nullptr;
  if (!track || track->KeyCount() == 0) return 0;
  return uint32_t(track->EntryId());
}

int32_t C3dAnimElement::ReadParamTrack(CSpoolSys* system, CSubscriber* buffer, int32_t parameter,
                                       const char* name, uint32_t id, TrackReader reader) {
  const int32_t made = CreateTrack(parameter);
  if (made != kResultOK) return made;
  CAnimTrack* track = Tracks().GetTrack(parameter);
  // CreateTrack may succeed without making a track; there is then nothing to fill, and the entry
  // is not read.
  if (!track) return kResultOK;
  CTrackReadRecord record;
  record.track = track;
  record.system = system;
  record.buffer = buffer;
  record.key = CResRef(name, int32_t(id));
  const int32_t result = reader(record);
  if (result != kResultOK) return result;
  // Set only after a successful read. WriteParamTrack builds its key from this id, so a later
  // write goes to the same entry id.
  track->SetEntryId(int32_t(id));
  return kResultOK;
}

int32_t C3dAnimElement::WriteParamTrack(CResourceEnv* environment, CSubscriber* buffer, int32_t parameter,
                                        const char* name, TrackWriter writer) {
  CAnimTrack* track = HasTracks() ? Tracks().GetTrack(parameter) : nullptr;
  if (!track || track->KeyCount() == 0) return kResultOK;
  CTrackWriteRecord record;
  record.track = track;
  record.environment = environment;
  record.buffer = buffer;
  record.key = CResRef(name, track->EntryId());
  return writer(record);
}
