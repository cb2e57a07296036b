#pragma once
// The key storage and the track protocol shared by every track whose keys are a head followed by
// a value. A concrete track names its key type and its rule of value equality:
//   class CFloatTrack final : public CTypedTrack<CFloatKey, CFloatTrack> {
//    public: static bool ValuesEqual(const float& a, const float& b) { return a == b; } };
// Keys lie in one contiguous block and are inserted and removed with block moves. A track whose
// values are shared handles (height maps) also names how a value is copied:
//   static void CopyValue(CSharedSpool& to, const CSharedSpool& from) { to.ShareFrom(from); }
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "math/CDynArray.h"
#include "quorl/CMemPool.h"
#include "quorl/QuorlCheck.h"
#include "quorl/QuorlTypes.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/CInterpolator.h"

template <class KeyT, class Derived>
class CTypedTrack : public CAnimTrack {
 public:
  using Value = typename KeyT::Value;

  static constexpr uint32_t kKeyGrowth = 4;

  CTypedTrack() : keys_(CDynParms(0, kKeyGrowth)) {}
  ~CTypedTrack() override {
    ResetCursor();
    SelectAllKeys(false);
    keys_.Remove(0, keys_.Count());
  }

  Value* Live() const { return static_cast<Value*>(LiveValue()); }
  void BindLiveValue(Value* value) { SetLiveValue(value); }
  KeyT& TypedKey(int32_t i) {
    TN_CHECK(i >= 0 && uint32_t(i) < keys_.Count());
    return keys_[uint32_t(i)];
  }
  // n keys at the end for a reader of stored tracks to fill in full; false, unchanged, when the
  // array cannot grow.
  bool AppendKeysToFill(uint32_t n) { return keys_.Append(nullptr, n); }
  const KeyT& TypedKey(int32_t i) const {
    TN_CHECK(i >= 0 && uint32_t(i) < keys_.Count());
    return keys_[uint32_t(i)];
  }

  bool IsValid() const override { return keys_.IsValid(); }

  // How a value is copied; a track of shared values hides this with its own.
  static void CopyValue(Value& to, const Value& from) { to = from; }
  // Time, flags and value of one key into another.
  static void CopyKeyContents(KeyT& to, const KeyT& from) {
    to.time = from.time;
    to.flags = from.flags;
    Derived::CopyValue(to.value, from.value);
  }

  int32_t SetRepeatMode(int32_t mode, double time, double gap) override {
    if (mode == RepeatMode() || KeyCount() < 2) return kResultOK;
    if (RepeatMode() == kRepeatClosed) {
      const int32_t result = DeleteKeyAt(KeyCount() - 1);  // the closing key
      if (result != kResultOK) return result;
    }
    if (mode == kRepeatClosed) {
      if (KeyCount() < 3) return kResultOK;
      const double at = EndTime() >= time ? EndTime() + gap : time;
      CAnimKey* closing = AddKeyAt(at);
      if (!closing) return kResultOutOfMemory;
      // Never blended (the first key stands in for it), but it shows the loop's value.
      Derived::CopyValue(static_cast<KeyT*>(closing)->value, TypedKey(0).value);
    }
    StoreRepeatMode(mode);
    return kResultOK;
  }

  bool KeysEqual(int32_t i, int32_t j) const override {
    return Derived::ValuesEqual(TypedKey(i).value, TypedKey(j).value);
  }

  bool ShiftSelectedKeys(double delta) override {
    const int32_t n = KeyCount();
    if (n == 0) return false;
    const double first = StartTime();
    const double last = EndTime();
    for (int32_t i = 0; i < n; ++i) {
      KeyT& k = TypedKey(i);
      if (k.IsSelected()) k.time = std::max(0.0, k.time + delta);
    }
    SortKeys();
    return StartTime() < first || EndTime() > last;
  }

  int32_t DuplicateSelectedKeys() override {
    if (SelectedCount() == 0) return kResultOK;
    ResetCursor();
    for (int32_t i = KeyCount() - 1; i >= 0; --i) {
      if (!TypedKey(i).IsSelected()) continue;
      if (!keys_.Insert(uint32_t(i) + 1, nullptr, 1)) return kResultOutOfMemory;
      CopyKeyContents(TypedKey(i + 1), TypedKey(i));
      TypedKey(i).SetFlags(CAnimKey::kSelected, false);  // the copy stays selected
    }
    return kResultOK;
  }

  int32_t Evaluate(double time, int32_t& changed) override {
    changed = 0;
    const int32_t n = KeyCount();
    if (n == 0) return kResultOK;
    changed = 1;
    double q = std::max(time, StartTime());
    q = MapRepeatTime(q);
    q = std::min(q, EndTime());
    q = EaseMappedTime(q);
    const int32_t i = FindKey(q, false);
    if (i < 0 || i >= n) return kResultOutOfMemory;
    Value* live = Live();
    if (!live) return kResultNotHandled;  // not bound to its element's field
    const KeyT& k0 = TypedKey(i);
    CInterpolator* interpolator = Interpolator();
    if (!interpolator) {
      Derived::CopyValue(*live, k0.value);
      return kResultOK;
    }
    CInterpArgs args;
    args.k0 = &k0;
    args.time = q;
    args.track = this;
    args.i0 = i;
    KeyT closing;  // in a closed loop the first key's value stands in for the closing key
    if (RepeatMode() == kRepeatClosed && i == n - 2) {
      CopyKeyContents(closing, TypedKey(0));
      closing.time = TypedKey(n - 1).time;
      args.k1 = &closing;
      args.i1 = 0;
    } else if (i + 1 < n) {
      args.k1 = &TypedKey(i + 1);
      args.i1 = i + 1;
    }
    return interpolator->Interpolate(live, args);
  }

  int32_t SetKey(double time, bool& created) override { return StoreKey(time, created, true); }
  int32_t SetKeyRaw(double time, bool& created) override { return StoreKey(time, created, false); }

  void AddKeyValueRefs() override {}
  void DropKeyValueRefs() override {}

  CAnimKey* FindOrInsertKey(double time, bool& created) override {
    created = false;
    const int32_t i = FindKey(time, false);
    int32_t at = 0;
    if (i >= 0) {
      if (TypedKey(i).time == time) return &TypedKey(i);
      at = (i == 0 && TypedKey(0).time > time) ? 0 : i + 1;
    }
    KeyT fresh;
    fresh.time = time;
    fresh.flags = CAnimKey::kSmooth;
    if (!keys_.Insert(uint32_t(at), &fresh, 1)) return nullptr;
    SetCursor(at);
    created = true;
    return &TypedKey(at);
  }

  CAnimKey* AddKeyAt(double time) override {
    bool created = false;
    return FindOrInsertKey(time, created);
  }

  CAnimKey* Key(int32_t i) override { return &TypedKey(i); }
  const CAnimKey* Key(int32_t i) const override { return &TypedKey(i); }

  CAnimKey* SelectedKey(int32_t n) override {
    if (n <= 0) return nullptr;
    for (int32_t i = 0; i < KeyCount(); ++i)
      if (TypedKey(i).IsSelected() && --n == 0) return &TypedKey(i);
    return nullptr;
  }

  int32_t SortKeys() override {
    if (keys_.Count() > 1) {
      if constexpr (std::is_trivially_copyable_v<KeyT>) {
        std::qsort(keys_.Items(), keys_.Count(), sizeof(KeyT), &CompareKeyTimes);
      } else {  // keys that hold handles are moved, not copied as bytes
        std::sort(keys_.Items(), keys_.Items() + keys_.Count(),
                  [](const KeyT& a, const KeyT& b) { return a.time < b.time; });
      }
    }
    ResetCursor();
    return kResultOK;
  }

  int32_t DeleteKey(const CAnimKey& key) override {
    const Value& value = static_cast<const KeyT&>(key).value;
    int32_t i = FindKey(key.time, false);
    if (i < 0) return kResultNotFound;
    // Keys of one time may sit either side of where the search stopped: start at the first.
    while (i > 0 && std::fabs(TypedKey(i - 1).time - key.time) <= 1e-10) --i;
    bool removed = false;
    while (i < KeyCount() && TypedKey(i).time <= key.time + 1e-10) {
      if (std::fabs(TypedKey(i).time - key.time) <= 1e-10 && Derived::ValuesEqual(TypedKey(i).value, value)) {
        if (DeleteKeyAt(i) != kResultOK) return kResultOutOfMemory;
        removed = true;
      } else {
        ++i;
      }
    }
    return removed ? kResultOK : kResultNotFound;
  }

  int32_t DeleteKeyAt(int32_t i) override {
    if (i < 0 || i >= KeyCount()) return kResultOutOfMemory;
    SelectKey(i, false);
    ResetCursor();
    return keys_.Remove(uint32_t(i), 1) ? kResultOK : kResultOutOfMemory;
  }

  int32_t DeleteAllKeys() override {
    ResetCursor();
    SelectAllKeys(false);
    keys_.Remove(0, keys_.Count());
    return kResultOK;
  }

  CAnimKey* CopyKey(int32_t i) const override {
    void* p = CMemPool::Objects()->Allocate(sizeof(KeyT));
    if (!p) return nullptr;
    KeyT* copy = ::new (p) KeyT();
    copy->time = 0.0;
    copy->flags = CAnimKey::kSmooth;
    CopyKeyContents(*copy, TypedKey(i));
    return copy;
  }

  void FreeKeyCopy(CAnimKey* copy) const override {
    if (!copy) return;
    static_cast<KeyT*>(copy)->~KeyT();
    CMemPool::Objects()->Dispose(copy);
  }

  int32_t KeyCount() const override { return int32_t(keys_.Count()); }

  int32_t SelectAllKeys(bool on) override {
    for (int32_t i = 0; i < KeyCount(); ++i) TypedKey(i).SetFlags(CAnimKey::kSelected, on);
    SetSelectedCount(on ? KeyCount() : 0);
    return SelectedCount();
  }

  int32_t SelectKey(int32_t i, bool on) override {
    KeyT& k = TypedKey(i);
    if (k.IsSelected() != on) {
      k.SetFlags(CAnimKey::kSelected, on);
      SetSelectedCount(SelectedCount() + (on ? 1 : -1));
    }
    return SelectedCount();
  }

  int32_t SetKeyAt(int32_t i, const CAnimKey& key) override {
    // The selected count follows the key's flag either way, so it stays exact.
    const bool was = TypedKey(i).IsSelected();
    CopyKeyContents(TypedKey(i), static_cast<const KeyT&>(key));
    const bool is = TypedKey(i).IsSelected();
    if (was != is) SetSelectedCount(SelectedCount() + (is ? 1 : -1));
    return kResultOK;
  }

  int32_t InsertKey(const CAnimKey& key) override {
    KeyT source;  // the key may lie in this track, which growing moves
    CopyKeyContents(source, static_cast<const KeyT&>(key));
    const int32_t at = FindKey(source.time, true);
    if (!keys_.Insert(uint32_t(at), nullptr, 1)) return kResultOutOfMemory;
    CopyKeyContents(TypedKey(at), source);
    ResetCursor();
    if (source.IsSelected()) SetSelectedCount(SelectedCount() + 1);
    return kResultOK;
  }

  int32_t PutKey(const CAnimKey& key, bool& created) override {
    KeyT source;  // the key may lie in this track, which growing moves
    CopyKeyContents(source, static_cast<const KeyT&>(key));
    CAnimKey* target = FindOrInsertKey(source.time, created);
    if (!target) return kResultOutOfMemory;
    return SetKeyAt(int32_t(static_cast<KeyT*>(target) - keys_.Items()), source);
  }

  int32_t CreateEmpty(CAnimTrack*& out) const override {
    out = nullptr;
    Derived* track = new Derived;
    if (!track) return kResultOutOfMemory;
    if (!track->IsValid()) {
      delete track;
      return kResultOutOfMemory;
    }
    out = track;
    return kResultOK;
  }

  // Copies this track into `out`, first making it when it is null. A clone made here is deleted
  // again when a step fails; a track the caller passed in stays the caller's.
  int32_t Clone(CAnimTrack*& out) const override {
    const bool made = out == nullptr;
    if (made) {
      const int32_t result = CreateEmpty(out);
      if (result != kResultOK) return result;
      out->SetParameter(Parameter());
    }
    auto* clone = static_cast<Derived*>(out);
    const int32_t result = CopyInto(*clone);
    if (result != kResultOK && made) {
      delete clone;
      out = nullptr;
    }
    return result;
  }

  bool ValueIsKeyed(double time) override {
    const int32_t i = FindKey(time, false);
    if (i < 0) return false;
    const Value* live = Live();
    return live && std::fabs(TypedKey(i).time - time) <= 1e-4 &&
           Derived::ValuesEqual(TypedKey(i).value, *live);
  }

 private:
  static int CompareKeyTimes(const void* a, const void* b) {
    const double ta = static_cast<const KeyT*>(a)->time;
    const double tb = static_cast<const KeyT*>(b)->time;
    return ta == tb ? 0 : (ta < tb ? -1 : 1);
  }

  int32_t StoreKey(double time, bool& created, bool throughEaseCurve) {
    created = false;
    double q = MapRepeatTime(time);
    if (throughEaseCurve && EaseCurve() && q >= StartTime() && q <= EndTime()) q = EaseMappedTime(q);
    if (ValueIsKeyed(q)) return kResultOK;
    CAnimKey* key = FindOrInsertKey(q, created);
    if (!key) return kResultOutOfMemory;
    if (const Value* live = Live()) Derived::CopyValue(static_cast<KeyT*>(key)->value, *live);
    return kResultOK;
  }

  int32_t CopyInto(Derived& clone) const {
    clone.StoreRepeatMode(RepeatMode());
    CInterpolator* interpolator = nullptr;
    if (CInterpolator* own = Interpolator()) {
      const int32_t result = own->Clone(interpolator);
      if (result != kResultOK) return result;
    }
    // A shared interpolator answers itself; one made for the copy belongs to the copy.
    clone.SetInterpolator(interpolator, interpolator && interpolator != Interpolator());
    clone.DeleteEaseCurve();
    if (CEaseCurve* curve = EaseCurve()) {
      CEaseCurve* copy = nullptr;
      const int32_t result = curve->CopyInto(&copy);
      if (result != kResultOK) return result;
      clone.SetEaseCurve(copy, true);
    }
    clone.DeleteAllKeys();
    if (!clone.keys_.Append(nullptr, keys_.Count())) return kResultOutOfMemory;
    int32_t selected = 0;
    for (int32_t i = 0; i < KeyCount(); ++i) {
      CopyKeyContents(clone.TypedKey(i), TypedKey(i));
      if (TypedKey(i).IsSelected()) ++selected;
    }
    clone.SetSelectedCount(selected);
    return kResultOK;
  }

  CDynArray<KeyT> keys_;
};
