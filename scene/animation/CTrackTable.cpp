/*
 * Holds the animation tracks of one object in an array indexed by parameter number, where an entry
 * is a track or null plus a flag for whether the last operation changed it. Evaluating or keying
 * walks the entries, passes the time to each track and records the outcome in the flag, which
 * Changed reads back. Tracks come in through SetTrack, directly or from the New methods, which
 * build and bind them first. Deleting the last key of a track through the table deletes the track
 * too, so its slot turns null.
 */
#include "scene/animation/CTrackTable.h"

#include <algorithm>
#include <cmath>

#include "math/CMath.h"
#include "quorl/QuorlTypes.h"
#include "scene/animation/CColorTrack.h"
#include "scene/animation/COrientTrack.h"
#include "scene/animation/CScalarTracks.h"
#include "scene/animation/CVectorTrack.h"

namespace {}

CTrackTable::CTrackTable() : entries_(CDynParms(0, kGrowth)) {}

// A table that does not own its tracks only forgets the pointers.
CTrackTable::~CTrackTable() { Clear(ownsTracks_); }

int32_t CTrackTable::GrowTo(int32_t size) {
  // The table never shrinks here, and this test also keeps the difference below from going
  // negative before its cast to unsigned.
  if (size <= Size()) return kResultOK;
  const Entry empty{nullptr, 0};
  return entries_.Append(&empty, uint32_t(size - Size())) ? kResultOK : kResultOutOfMemory;
}

// The track's own parameter number picks the slot, so it must be set beforehand; parameter 5 in a
// table of three grows it to six. A pointer already in the slot is overwritten, not deleted.
int32_t CTrackTable::SetTrack(CAnimTrack* track) {
  const int32_t parameter = track->Parameter();
  if (parameter < 0) return kResultOutOfRange;
  if (GrowTo(parameter + 1) != kResultOK) return kResultOutOfMemory;
  At(parameter) = Entry{track, 0};
  return kResultOK;
}

// Leaves a table of size 0, whereas DeleteAllTracks keeps the slots.
int32_t CTrackTable::Clear(bool deleteTracks) {
  if (deleteTracks)
    for (int32_t p = 0; p < Size(); ++p) DestroyTrack(p);
  entries_.Remove(0, entries_.Count());
  return kResultOK;
}

CAnimTrack* CTrackTable::GetTrack(int32_t parameter) const {
  return Inside(parameter) ? At(parameter).track : nullptr;
}

// A null argument gives -1 although empty slots hold null.
int32_t CTrackTable::IndexOf(const CAnimTrack* track) const {
  for (int32_t p = 0; p < Size(); ++p)
    if (At(p).track == track && track) return p;
  return -1;
}

// Only moves the bounds outward: 2 to 5 with keys from 1 to 4 becomes 1 to 5. A table without
// tracks yields REAL_MAX and 0, which leaves an ordinary range as it was.
void CTrackTable::WidenTimeRange(double& start, double& end) const {
  const double first = FirstKeyTime();
  const double last = LastKeyTime();
  if (first < start) start = first;
  if (last > end) end = last;
}

double CTrackTable::FirstKeyTime() const {
  double first = REAL_MAX;
  for (int32_t p = 0; p < Size(); ++p)
    if (const CAnimTrack* t = At(p).track) first = std::min(first, t->StartTime());
  return first;
}

// Starts from 0, so the result is never negative, even if all keys lie before 0.
double CTrackTable::LastKeyTime() const {
  double last = 0.0;
  for (int32_t p = 0; p < Size(); ++p)
    if (const CAnimTrack* t = At(p).track) last = std::max(last, t->EndTime());
  return last;
}

double CTrackTable::TrackStartTime(int32_t parameter) const {
  const CAnimTrack* t = GetTrack(parameter);
  return t ? t->StartTime() : 0.0;
}

double CTrackTable::TrackEndTime(int32_t parameter) const {
  const CAnimTrack* t = GetTrack(parameter);
  return t ? t->EndTime() : 0.0;
}

// Stops at the first track that fails. Tracks before it have been evaluated and keep their flags;
// the flags from the failing one onward are cleared, so none is left over from an earlier pass.
// anyChanged is only ever raised, which lets a caller gather it over several tables but means the
// caller must set it to false first.
int32_t CTrackTable::EvaluateAll(double time, bool& anyChanged) {
  for (int32_t p = 0; p < Size(); ++p) {
    Entry& e = At(p);
    e.changed = 0;
    if (!e.track) continue;
    const int32_t result = e.track->Evaluate(time, e.changed);
    if (result != kResultOK) {
      for (int32_t q = p; q < Size(); ++q) At(q).changed = 0;
      return result;
    }
    if (e.changed) anyChanged = true;
  }
  return kResultOK;
}

int32_t CTrackTable::EvaluateOne(double time, int32_t parameter, bool& anyChanged) {
  if (!Inside(parameter)) return kResultOutOfRange;
  Entry& e = At(parameter);
  e.changed = 0;
  // A parameter without a track is no error here, while SetKeyOne answers kResultNotHandled for
  // it.
  if (!e.track) return kResultOK;
  const int32_t result = e.track->Evaluate(time, e.changed);
  if (result != kResultOK) {
    e.changed = 0;
    return result;
  }
  if (e.changed) anyChanged = true;
  return kResultOK;
}

// Unlike EvaluateAll, goes on after a failure so that the remaining tracks still get their keys.
// Whatever error a track reports, the caller receives kResultOutOfMemory.
int32_t CTrackTable::SetKeyAll(double time, bool& anyChanged) {
  int32_t result = kResultOK;
  for (int32_t p = 0; p < Size(); ++p) {
    Entry& e = At(p);
    e.changed = 0;
    if (!e.track) continue;
    bool created = false;
    if (e.track->SetKey(time, created) != kResultOK) result = kResultOutOfMemory;
    e.changed = created ? 1 : 0;
    if (created) anyChanged = true;
  }
  return result;
}

int32_t CTrackTable::SetKeyOne(double time, int32_t parameter, bool& changed) {
  // Reset on entry, unlike the anyChanged of SetKeyAll, so the result speaks for this one call.
  changed = false;
  if (!Inside(parameter) || !At(parameter).track) {
    if (Inside(parameter)) At(parameter).changed = 0;
    return kResultNotHandled;
  }
  Entry& e = At(parameter);
  const int32_t result = e.track->SetKey(time, changed);
  e.changed = changed ? 1 : 0;
  return result;
}

int32_t CTrackTable::Changed(int32_t parameter) const {
  return Inside(parameter) ? At(parameter).changed : 0;
}

// Both tables must already have the same size. An empty slot here empties the matching one there;
// a track that cannot be cloned is skipped, and the first such error is returned after the rest
// has been copied. The changed flags of the destination are not touched.
int32_t CTrackTable::CopyTracksTo(CTrackTable& destination) const {
  if (destination.Size() != Size()) return kResultSizeMismatch;
  int32_t result = kResultOK;
  for (int32_t p = 0; p < Size(); ++p) {
    CAnimTrack* clone = nullptr;
    if (const CAnimTrack* source = At(p).track) {
      const int32_t cloned = source->Clone(clone);
      if (cloned != kResultOK) {
        if (result == kResultOK) result = cloned;
        continue;  // the destination keeps what it had for this parameter
      }
    }
    // The old track goes only once its replacement exists, so a failed clone loses nothing.
    destination.DestroyTrack(p);
    destination.At(p).track = clone;
  }
  return result;
}

bool CTrackTable::HasKeyAt(double time) const { return HasKeyAtInRange(time, 0, Size()); }

// The end is exclusive here, while DeleteTracks and DeleteKeysAtInRange include their last
// parameter. Bounds are clipped to the table: -1 to 9 in a table of four checks 0 to 3.
bool CTrackTable::HasKeyAtInRange(double time, int32_t first, int32_t end) const {
  end = std::min(end, Size());
  for (int32_t p = std::max(first, 0); p < end; ++p)
    if (CAnimTrack* t = At(p).track; t && t->HasKeyAt(time)) return true;
  return false;
}

void CTrackTable::SelectAllKeys(bool on) {
  for (int32_t p = 0; p < Size(); ++p)
    if (CAnimTrack* t = At(p).track) t->SelectAllKeys(on);
}

void CTrackTable::DeleteAllTracks() {
  for (int32_t p = 0; p < Size(); ++p) {
    DestroyTrack(p);
    At(p).track = nullptr;  // the changed flags stay
  }
}

// Clears the changed flags as well, since DeleteTrack resets the whole entry.
void CTrackTable::DeleteTracks(int32_t first, int32_t last) {
  last = std::min(last, Size() - 1);
  for (int32_t p = std::max(first, 0); p <= last; ++p) DeleteTrack(p);
}

int32_t CTrackTable::DeleteKeysAt(double time) { return DeleteKeysAtIn(time, 0, Size() - 1); }

int32_t CTrackTable::DeleteKeysAtInRange(double time, int32_t first, int32_t last) {
  return DeleteKeysAtIn(time, first, last);
}

// Tracks without a key near the time are passed over. A failing deletion ends the walk, and the
// keys removed before it stay removed.
int32_t CTrackTable::DeleteKeysAtIn(double time, int32_t first, int32_t last) {
  last = std::min(last, Size() - 1);
  for (int32_t p = std::max(first, 0); p <= last; ++p) {
    CAnimTrack* t = At(p).track;
    if (!t || t->KeyCount() == 0) continue;
    const int32_t i = t->FindKey(time, false);
    // FindKey may return a key at some other time, so its distance is checked before anything is
    // deleted.
    if (std::fabs(t->Key(i)->time - time) > CAnimTrack::kKeyTolerance) continue;
    const int32_t result = t->DeleteKeyAt(i);
    if (result != kResultOK) return result;
    DeleteTrackIfEmpty(p);
  }
  return kResultOK;
}

// May delete the track along with its last key, so a caller must fetch the track pointer again
// afterwards.
int32_t CTrackTable::DeleteKey(int32_t parameter, int32_t index) {
  CAnimTrack* t = GetTrack(parameter);
  if (!t) return kResultNotHandled;
  const int32_t result = t->DeleteKeyAt(index);
  if (result != kResultOK) return result;
  DeleteTrackIfEmpty(parameter);
  return kResultOK;
}

void CTrackTable::DeleteTrackIfEmpty(int32_t parameter) {
  if (CAnimTrack* t = GetTrack(parameter); t && t->KeyCount() == 0) DeleteTrack(parameter);
}

// Deletes the track whatever ownsTracks_ says; that setting is not consulted here.
void CTrackTable::DeleteTrack(int32_t parameter) {
  if (!Inside(parameter)) return;
  DestroyTrack(parameter);
  At(parameter) = Entry{nullptr, 0};
}

// Expects a parameter inside the table. The pointer is set to null so that a later pass cannot
// delete the track twice, and the changed flag is left to the caller: DeleteTrack resets it,
// DeleteAllTracks and CopyTracksTo keep it.
void CTrackTable::DestroyTrack(int32_t parameter) {
  Entry& e = At(parameter);
  if (!e.track) return;
  e.track->DeleteAllKeys();
  delete e.track;
  e.track = nullptr;
}

// Builds a track, ties it to the value it drives and files it under its parameter. The parameter
// has to be set before SetTrack, which reads the slot from it. If the track is invalid or cannot
// be filed it is deleted again, and the caller gets kResultOutOfMemory even when the cause was a
// negative parameter.
template <class Track, class Value>
int32_t CTrackTable::NewTrack(int32_t parameter, Value* value, CInterpolator* interpolator) {
  auto* track = new Track;
  if (!track) return kResultOutOfMemory;
  track->SetParameter(parameter);
  track->BindLiveValue(value);
  track->SetInterpolator(interpolator, false);
  if (!track->IsValid() || SetTrack(track) != kResultOK) {
    delete track;
    return kResultOutOfMemory;
  }
  return kResultOK;
}

// The New methods differ only in the track class they pair with the value type. The template body
// is confined to this source file, so a further value type needs a method of its own here.
int32_t CTrackTable::NewFloatTrack(int32_t parameter, float* value, CInterpolator* interpolator) {
  return NewTrack<CFloatTrack>(parameter, value, interpolator);
}

int32_t CTrackTable::NewDoubleTrack(int32_t parameter, double* value, CInterpolator* interpolator) {
  return NewTrack<CDoubleTrack>(parameter, value, interpolator);
}

int32_t CTrackTable::NewColorTrack(int32_t parameter, CRGBColor* value, CInterpolator* interpolator) {
  return NewTrack<CColorTrack>(parameter, value, interpolator);
}

int32_t CTrackTable::NewVectorTrack(int32_t parameter, C3dVector* value, CInterpolator* interpolator) {
  return NewTrack<CVectorTrack>(parameter, value, interpolator);
}

int32_t CTrackTable::NewIntTrack(int32_t parameter, int32_t* value, CInterpolator* interpolator) {
  return NewTrack<CIntTrack>(parameter, value, interpolator);
}

int32_t CTrackTable::NewOrientTrack(int32_t parameter, C3dQuaternion* value, CInterpolator* interpolator) {
  return NewTrack<COrientTrack>(parameter, value, interpolator);
}
