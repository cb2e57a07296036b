#pragma once
// An element whose numeric properties change over time: one animation track per animatable
// parameter, kept in a track table indexed by parameter number. A track writes its evaluated
// value into the element's own field for that parameter. Derived classes say how many parameters
// they have, create each parameter's track with the right kind and interpolator, and bind the
// tracks to their fields.
#include <cstdint>

#include "scene/C3dElement.h"
#include "scene/animation/CTrackTable.h"

class CMemBlock;
class CResourceEnv;
class CSpoolSys;
class CSubscriber;
struct CTrackReadRecord;
struct CTrackWriteRecord;

class C3dAnimElement : public C3dElement {
 public:
  // The time-line flags whose clearing deselects every key of the element.
  static constexpr uint32_t kTimelineDeselectingBits = 0x2 | 0x8;

  C3dAnimElement() = default;
  ~C3dAnimElement() override;

  bool IsValid() const override;
  // Deletes every track.
  void SetDefaults() override;

  virtual int32_t CreateAllTracks();
  // Makes sure the table has one entry per parameter; derived classes then create the track.
  virtual int32_t CreateTrack(int32_t parameter);
  virtual void BindTracks();
  virtual int32_t GetParamCount() const;
  virtual int32_t CopyTracksTo(C3dAnimElement* destination) const;
  virtual int32_t CopyTrackRangeTo(C3dAnimElement* destination, int32_t first, int32_t last) const;
  // Sub-elements are animated along with this one (an object's material, a material's textures).
  virtual int32_t GetSubElementListCount() const;
  virtual int32_t GetSubElementCount(int32_t list) const;
  virtual C3dAnimElement* GetSubElement(int32_t list, int32_t index) const;
  // The display name of a parameter, as a terminated text in the block; 6 when it has none.
  virtual int32_t GetParamName(int32_t parameter, CMemBlock& text) const;
  // Records keys at the time: parameter -1 means every parameter.
  virtual int32_t SetKey(double time, bool& changed, int32_t parameter);
  virtual int32_t SetKeyRange(double time, bool& changed, int32_t first, int32_t last);
  // Writes the values at the time into the fields: parameter -1 means every parameter.
  virtual int32_t Evaluate(double time, bool& changed, int32_t parameter);
  virtual int32_t EvaluateRange(double time, bool& changed, int32_t first, int32_t last);
  virtual void GetNextKeyTime(double& result, double time, int32_t reserved, bool recurse);
  virtual void GetNextKeyTimeRange(double& result, double time, double startValue, int32_t first,
                                   int32_t last);
  virtual void GetPrevKeyTime(double& result, double time, bool recurse);
  virtual void GetPrevKeyTimeRange(double& result, double time, int32_t first, int32_t last);
  virtual int32_t DeleteKeysAt(double time);
  virtual int32_t DeleteAllTracks(bool recurse);

  CTrackTable& Tracks() { return tracks_; }
  const CTrackTable& Tracks() const { return tracks_; }
  bool HasTracks() const { return tracks_.Size() > 0; }

  double GetTrackStart(int32_t parameter) const;
  double GetTrackEnd(int32_t parameter) const;
  // Widens [start, end] by the keys of this element and its sub-elements.
  void GetAnimationSpan(double& start, double& end);
  double SpanStart() const { return spanStart_; }
  double SpanEnd() const { return spanEnd_; }

  uint32_t TimelineFlags() const { return timelineFlags_; }
  // Sets or clears bits; the new flags, or 0 after a clearing that deselected every key.
  uint32_t SetTimelineFlags(uint32_t bits, bool on);

 protected:
  // The entry id that the track of a parameter is stored under: 0 when it has no keys.
  uint32_t StoredTrackId(int32_t parameter);
  using TrackReader = int32_t (*)(CTrackReadRecord&);
  using TrackWriter = int32_t (*)(CTrackWriteRecord&);
  // Creates a parameter's track and fills it from its entry (the parameter's name, the stored id).
  int32_t ReadParamTrack(CSpoolSys* system, CSubscriber* buffer, int32_t parameter, const char* name,
                         uint32_t id, TrackReader reader);
  // Writes the entry of a parameter's track when it holds keys.
  int32_t WriteParamTrack(CResourceEnv* environment, CSubscriber* buffer, int32_t parameter, const char* name,
                          TrackWriter writer);

 private:
  CTrackTable tracks_;
  uint32_t timelineFlags_ = 0;
  double spanEnd_ = 0.0;
  double spanStart_ = 0.0;
};
