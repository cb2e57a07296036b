#pragma once
// One entry per parameter number of an animatable element: the parameter's track (null when it
// has none) and the flag that the track's last evaluation or key recording reported. The table
// owns its tracks unless told otherwise.
#include <cstdint>

#include "math/CDynArray.h"
#include "scene/animation/CAnimTrack.h"

class CInterpolator;
class C3dVector;
class C3dQuaternion;
class CRGBColor;

class CTrackTable {
 public:
  struct Entry {
    CAnimTrack* track;
    int32_t changed;
  };

  static constexpr uint32_t kGrowth = 4;

  CTrackTable();
  ~CTrackTable();
  CTrackTable(const CTrackTable&) = delete;
  CTrackTable& operator=(const CTrackTable&) = delete;

  bool IsValid() const { return entries_.IsValid(); }
  int32_t Size() const { return int32_t(entries_.Count()); }
  bool OwnsTracks() const { return ownsTracks_; }
  void SetOwnsTracks(bool owns) { ownsTracks_ = owns; }
  // Grows the table to `size` entries (new ones empty); never shrinks. 9 when it cannot grow.
  int32_t GrowTo(int32_t size);

  // Stores the track at its parameter number, growing the table as needed; a track already there
  // is overwritten, not deleted. 9 when the table cannot grow.
  int32_t SetTrack(CAnimTrack* track);
  // Empties the table; with deleteTracks every track loses its keys and is deleted first.
  int32_t Clear(bool deleteTracks);
  CAnimTrack* GetTrack(int32_t parameter) const;
  int32_t IndexOf(const CAnimTrack* track) const;

  // Lowers start to the earliest first key and raises end to the latest last key of all tracks.
  void WidenTimeRange(double& start, double& end) const;
  double FirstKeyTime() const;
  double LastKeyTime() const;
  double TrackStartTime(int32_t parameter) const;
  double TrackEndTime(int32_t parameter) const;

  // Evaluates every track in order; the first failure stops the walk and clears the flags from
  // there on. anyChanged is set (never cleared) when a track wrote its value.
  int32_t EvaluateAll(double time, bool& anyChanged);
  int32_t EvaluateOne(double time, int32_t parameter, bool& anyChanged);
  // Records a key in every track; a failing track makes the result 9 but the walk goes on.
  int32_t SetKeyAll(double time, bool& anyChanged);
  // 1 when the parameter has no track.
  int32_t SetKeyOne(double time, int32_t parameter, bool& changed);
  int32_t Changed(int32_t parameter) const;

  // Replaces every track of the destination by a clone of this table's; 22 when the sizes differ.
  int32_t CopyTracksTo(CTrackTable& destination) const;

  bool HasKeyAt(double time) const;
  bool HasKeyAtInRange(double time, int32_t first, int32_t end) const;
  void SelectAllKeys(bool on);

  void DeleteAllTracks();
  void DeleteTracks(int32_t first, int32_t last);
  // Deletes the keys within 1e-4 of the time; a track left without keys goes too.
  int32_t DeleteKeysAt(double time);
  int32_t DeleteKeysAtInRange(double time, int32_t first, int32_t last);
  int32_t DeleteKey(int32_t parameter, int32_t index);
  void DeleteTrackIfEmpty(int32_t parameter);
  void DeleteTrack(int32_t parameter);

  // The creators of the typed tracks: an empty track (no ease curve, repeat mode 0) for the
  // parameter, bound to its live value, with the interpolator (not owned). 9 on failure.
  int32_t NewFloatTrack(int32_t parameter, float* value, CInterpolator* interpolator);
  int32_t NewDoubleTrack(int32_t parameter, double* value, CInterpolator* interpolator);
  int32_t NewColorTrack(int32_t parameter, CRGBColor* value, CInterpolator* interpolator);
  int32_t NewVectorTrack(int32_t parameter, C3dVector* value, CInterpolator* interpolator);
  int32_t NewIntTrack(int32_t parameter, int32_t* value, CInterpolator* interpolator);
  int32_t NewOrientTrack(int32_t parameter, C3dQuaternion* value, CInterpolator* interpolator);

 private:
  template <class Track, class Value>
  int32_t NewTrack(int32_t parameter, Value* value, CInterpolator* interpolator);
  bool Inside(int32_t parameter) const { return parameter >= 0 && parameter < Size(); }
  Entry& At(int32_t parameter) { return entries_[uint32_t(parameter)]; }
  const Entry& At(int32_t parameter) const { return entries_[uint32_t(parameter)]; }
  void DestroyTrack(int32_t parameter);
  int32_t DeleteKeysAtIn(double time, int32_t first, int32_t last);

  CDynArray<Entry> entries_;
  bool ownsTracks_ = true;
};
