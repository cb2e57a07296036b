#pragma once
// The animation track: the keys of one animatable parameter of one element, sorted by time, with
// how the parameter's value is found at any time (repeat mode, optional ease curve, key search,
// interpolator) and how the element's current value is recorded as a key. The concrete tracks
// keep the keys; this base holds the search, the time mapping and the neighbouring-key queries.
#include <cstdint>

#include "quorl/CMemPool.h"
#include "scene/animation/CAnimKey.h"

class CEaseCurve;
class CInterpolator;

class CAnimTrack : public CBaseObject {
 public:
  enum RepeatMode : int32_t {
    kRepeatNone = 0,
    kRepeatClosed = 1,    // repeat, with a closing key after the last key
    kRepeatPendulum = 2,  // forwards, then backwards
    kRepeatOpen = 3,      // repeat without a closing key
  };

  // The answers of the key-time queries when there is no earlier or later key.
  // Keys closer than this are one key when setting or testing.
  static constexpr double kKeyTolerance = 1e-4;
  static constexpr double kNoPrevKeyTime = 0.0;
  static constexpr double kNoNextKeyTime = 100000.0;
  // An eased track whose curve meets no later key answers a time further still.
  static constexpr double kNoEasedNextKeyTime = 1000000.0;

  CAnimTrack();
  ~CAnimTrack() override;
  CAnimTrack(const CAnimTrack&) = delete;
  CAnimTrack& operator=(const CAnimTrack&) = delete;

  virtual bool IsValid() const = 0;
  virtual int32_t SetRepeatMode(int32_t mode, double time, double gap) = 0;
  virtual double Duration() const;
  virtual double EndTime() const;
  virtual double StartTime() const;
  virtual bool KeysEqual(int32_t i, int32_t j) const = 0;
  virtual bool ShiftSelectedKeys(double delta) = 0;
  virtual int32_t DuplicateSelectedKeys() = 0;
  // Writes the value at the time into the live value; changed = 1 when the track has keys.
  virtual int32_t Evaluate(double time, int32_t& changed) = 0;
  // Stores the live value as a key at the time (through the repeat mode and the ease curve).
  virtual int32_t SetKey(double time, bool& created) = 0;
  // The same without the ease curve.
  virtual int32_t SetKeyRaw(double time, bool& created) = 0;
  virtual void AddKeyValueRefs() = 0;
  virtual void DropKeyValueRefs() = 0;
  // The key exactly at the time, or a new smooth key there whose value the caller fills.
  virtual CAnimKey* FindOrInsertKey(double time, bool& created) = 0;
  virtual CAnimKey* AddKeyAt(double time) = 0;
  // No range check: callers keep i inside 0 .. KeyCount() - 1.
  virtual CAnimKey* Key(int32_t i) = 0;
  virtual const CAnimKey* Key(int32_t i) const = 0;
  // The n-th selected key counting from 1; null when there is none.
  virtual CAnimKey* SelectedKey(int32_t n) = 0;
  virtual int32_t SortKeys() = 0;
  // Removes the keys at the key's time whose value equals the key's; 6 when none matched.
  virtual int32_t DeleteKey(const CAnimKey& key) = 0;
  virtual int32_t DeleteKeyAt(int32_t i) = 0;
  virtual int32_t DeleteAllKeys() = 0;
  // A separately allocated copy of key i, released with FreeKeyCopy; null when out of memory.
  virtual CAnimKey* CopyKey(int32_t i) const = 0;
  virtual void FreeKeyCopy(CAnimKey* copy) const = 0;
  virtual int32_t KeyCount() const = 0;
  virtual int32_t SelectAllKeys(bool on) = 0;
  virtual int32_t SelectKey(int32_t i, bool on) = 0;
  // The keys passed to these three are of this track's own key type.
  virtual int32_t SetKeyAt(int32_t i, const CAnimKey& key) = 0;
  virtual int32_t InsertKey(const CAnimKey& key) = 0;
  virtual int32_t PutKey(const CAnimKey& key, bool& created) = 0;
  virtual int32_t CreateEmpty(CAnimTrack*& out) const = 0;
  virtual int32_t Clone(CAnimTrack*& out) const = 0;
  // A key lies within 1e-4 of the time and holds the live value.
  virtual bool ValueIsKeyed(double time) = 0;

  // Key search from the cursor: without `after` the last key at or before the time (0 when the
  // time lies before the first key, -1 without keys); with `after` the first key after it (the
  // count when none); a key exactly at the time is itself the answer.
  int32_t FindKey(double time, bool after);
  bool BracketKeys(double time, int32_t& before, int32_t& after);
  bool HasKeyAt(double time);
  double MapRepeatTime(double time) const;
  double PrevKeyTime(double time);
  double NextKeyTime(double time);

  int32_t Parameter() const { return parameter_; }
  void SetParameter(int32_t parameter) { parameter_ = parameter; }
  int32_t Cursor() const { return cursor_; }
  int32_t SelectedCount() const { return selectedCount_; }
  int32_t RepeatMode() const { return repeatMode_; }
  void* LiveValue() const { return liveValue_; }
  void SetLiveValue(void* value) { liveValue_ = value; }

  CInterpolator* Interpolator() const { return interpolator_; }
  void SetInterpolator(CInterpolator* interpolator, bool owned);
  CEaseCurve* EaseCurve() const { return easeCurve_; }
  bool OwnsEaseCurve() const { return ownsEaseCurve_; }
  // Gives the track a curve (deleting an owned one it had before).
  void SetEaseCurve(CEaseCurve* curve, bool owned);
  // Deletes the curve when the track owns it; the track has no curve afterwards in every case.
  void DeleteEaseCurve();

  // The id of this track's entry in a document: drawn from the process-wide id allocator on
  // first use and kept until the track dies or is given the id of an entry it was read from.
  int32_t EntryId();
  void SetEntryId(int32_t id);
  // The repeat mode as a stored track gives it: no closing key is added or removed.
  void LoadRepeatMode(int32_t mode) { repeatMode_ = mode; }
  // Marks the track whose velocity curve the time room shows; never stored with the document.
  bool CurveMarked() const { return (roomFlags_ & kCurveMark) != 0; }
  void SetCurveMarked(bool on) { roomFlags_ = on ? (roomFlags_ | kCurveMark) : (roomFlags_ & ~kCurveMark); }

 protected:
  // The time of a key as seen through the track's ease curve (unchanged without a curve), with
  // the normalised time limited to 0 .. 1.
  double EaseMappedTime(double time) const;
  void ResetCursor() { cursor_ = 0; }
  void SetCursor(int32_t i) { cursor_ = i; }
  void SetSelectedCount(int32_t n) { selectedCount_ = n; }
  void StoreRepeatMode(int32_t mode) { repeatMode_ = mode; }

 private:
  struct EasedSearch;
  EasedSearch PrepareEasedSearch(double time, double& u);
  double PrevKeyTimeEased(double time);
  double NextKeyTimeEased(double time);

  int32_t parameter_ = 0;
  int32_t cursor_ = 0;
  int32_t selectedCount_ = 0;
  CInterpolator* interpolator_ = nullptr;
  CEaseCurve* easeCurve_ = nullptr;
  bool ownsEaseCurve_ = false;
  bool ownsInterpolator_ = false;
  int32_t repeatMode_ = kRepeatNone;
  void* liveValue_ = nullptr;
  int32_t entryId_ = 0;
  static constexpr uint32_t kCurveMark = 0x1;
  uint32_t roomFlags_ = 0;
};
