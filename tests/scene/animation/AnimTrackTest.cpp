// The track protocol, exercised on the scalar tracks: key search, repeat modes, evaluation,
// recording keys, selection, editing and copying.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "quorl/CMemPool.h"
#include "quorl/QuorlCheck.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/CScalarTracks.h"

namespace {

// A float track with keys (time, value) and an optional linear blend, bound to `live`.
struct FloatTrackFixture {
  explicit FloatTrackFixture(std::initializer_list<std::pair<double, float>> keys, bool lerp = true) {
    track.BindLiveValue(&live);
    if (lerp) track.SetInterpolator(CFloatLerp::Shared(), false);
    for (auto [time, value] : keys) {  // InsertKey keeps keys that share a time
      CFloatKey key;
      key.time = time;
      key.value = value;
      EXPECT_EQ(track.InsertKey(key), 0);
    }
  }
  float At(double time) {
    int32_t changed = 0;
    EXPECT_EQ(track.Evaluate(time, changed), 0);
    EXPECT_EQ(changed, 1);
    return live;
  }
  std::vector<double> Times() const {
    std::vector<double> times;
    for (int32_t i = 0; i < track.KeyCount(); ++i) times.push_back(track.Key(i)->time);
    return times;
  }
  CFloatTrack track;
  float live = 0.0f;
};

TEST(AnimTrack, FindKeyFromEveryCursorPosition) {
  struct Case {
    double time;
    std::vector<int32_t> before;  // acceptable answers without `after`
    std::vector<int32_t> after;   // acceptable answers with `after`
  };
  const Case cases[] = {
      {2.0, {1, 2}, {1, 2}},  // a key exactly at the time is the answer
      {0.5, {0}, {0}},        // before the first key: 0 both ways
      {4.0, {3}, {4}},        // past the last key
      {1.0, {0}, {0}},
      {1.5, {0}, {1}},
      {2.5, {2}, {3}},
      {3.0, {3}, {3}},
      {2.0 + 5e-11, {1, 2}, {1, 2, 3}},  // within 1e-10 of the cursor key counts as on it
  };
  const double cursorTimes[] = {1.0, 2.0, 3.0, 0.0, 10.0};
  for (const Case& c : cases) {
    for (double cursorAt : cursorTimes) {
      for (bool after : {false, true}) {
        FloatTrackFixture f({{1, 0}, {2, 0}, {2, 0}, {3, 0}});
        ASSERT_EQ(f.track.KeyCount(), 4);
        f.track.FindKey(cursorAt, false);  // leaves the cursor somewhere else
        const int32_t got = f.track.FindKey(c.time, after);
        const auto& ok = after ? c.after : c.before;
        EXPECT_NE(std::find(ok.begin(), ok.end(), got), ok.end())
            << "t=" << c.time << " after=" << after << " cursor from " << cursorAt << " gave " << got;
        EXPECT_GE(f.track.Cursor(), 0);
        EXPECT_LE(f.track.Cursor(), 3) << "cursor left beyond the last key";
      }
    }
  }
  CFloatTrack empty;
  EXPECT_EQ(empty.FindKey(1.0, false), -1);
  EXPECT_EQ(empty.FindKey(1.0, true), 0);
}

TEST(AnimTrack, BracketAndHasKeyAt) {
  FloatTrackFixture f({{1, 0}, {2, 0}});
  int32_t before = -5, after = -5;
  EXPECT_TRUE(f.track.BracketKeys(1.5, before, after));
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(f.track.BracketKeys(2.5, before, after));
  EXPECT_TRUE(f.track.HasKeyAt(2.0 + 5e-5));
  EXPECT_FALSE(f.track.HasKeyAt(2.0 + 2e-4));
  CFloatTrack empty;
  EXPECT_FALSE(empty.BracketKeys(1.0, before, after));
  EXPECT_EQ(before, -1);
  EXPECT_FALSE(empty.HasKeyAt(0.0));
}

TEST(AnimTrack, EvaluateHoldsTheEndValuesAndBlendsBetween) {
  FloatTrackFixture f({{1, 10}, {3, 30}});
  const struct {
    double time;
    float value;
  } cases[] = {{0.0, 10}, {1.0, 10}, {2.0, 20}, {2.5, 25}, {3.0, 30}, {7.0, 30}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(f.At(c.time), c.value) << "t=" << c.time;

  CFloatTrack empty;
  float live = 7;
  empty.BindLiveValue(&live);
  int32_t changed = 5;
  EXPECT_EQ(empty.Evaluate(1.0, changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(live, 7);
}

TEST(AnimTrack, RepeatModesMapLaterTimesBackIntoTheTrack) {
  // Each case: the value at `time` must equal the value at `same` (evaluated in mode 0, where no
  // mapping happens) or, when `expected` is set, that value.
  struct Case {
    int32_t mode;
    std::vector<std::pair<double, float>> keys;
    double time;
    double same;
  };
  const Case cases[] = {
      // Closed loop over keys 0, 1, 2 with its closing key at 3.
      {1, {{0, 4}, {1, 8}, {2, 20}}, 3.5, 0.5},
      {1, {{0, 4}, {1, 8}, {2, 20}}, 3.0, 0.0},
      {1, {{0, 4}, {1, 8}, {2, 20}}, 7.25, 1.25},
      // Pendulum over keys 0 and 2: back at 3, forwards again at 5.
      {2, {{0, 0}, {2, 10}}, 3.0, 1.0},
      {2, {{0, 0}, {2, 10}}, 5.0, 1.0},
      {2, {{0, 0}, {2, 10}}, 2.0, 2.0},
      {2, {{0, 0}, {2, 10}}, 2.5, 1.5},  // on the way back
      {2, {{0, 0}, {2, 10}}, 4.5, 0.5},  // forwards again
      // Open repeat: no closing key, the span is first to last key.
      {3, {{0, 0}, {1, 6}, {2, 10}}, 2.5, 0.5},
      {3, {{0, 0}, {1, 6}, {2, 10}}, 2.0, 2.0},
  };
  for (const Case& c : cases) {
    FloatTrackFixture plain({});
    FloatTrackFixture looped({});
    for (auto [t, v] : c.keys) {
      bool created;
      static_cast<CFloatKey*>(plain.track.FindOrInsertKey(t, created))->value = v;
      static_cast<CFloatKey*>(looped.track.FindOrInsertKey(t, created))->value = v;
    }
    ASSERT_EQ(looped.track.SetRepeatMode(c.mode, 0.0, 1.0), 0);
    ASSERT_EQ(looped.track.RepeatMode(), c.mode);
    EXPECT_FLOAT_EQ(looped.At(c.time), plain.At(c.same)) << "mode " << c.mode << " t=" << c.time;
  }
}

TEST(AnimTrack, ClosedLoopBlendsTheLastSegmentTowardsTheFirstValue) {
  FloatTrackFixture f({{0, 4}, {1, 8}, {2, 20}});
  ASSERT_EQ(f.track.SetRepeatMode(CAnimTrack::kRepeatClosed, 0.0, 1.0), 0);
  ASSERT_EQ(f.track.KeyCount(), 4);
  EXPECT_DOUBLE_EQ(f.track.EndTime(), 3.0);
  f.track.TypedKey(3).value = 1000;  // the closing key's own value is never blended
  EXPECT_FLOAT_EQ(f.At(2.5), (20.0f + 4.0f) / 2);
}

TEST(AnimTrack, SetRepeatModeAddsAndRemovesTheClosingKey) {
  {
    FloatTrackFixture two({{0, 1}, {1, 2}});
    EXPECT_EQ(two.track.SetRepeatMode(1, 5.0, 1.0), 0);
    EXPECT_EQ(two.track.RepeatMode(), 0) << "a closed loop needs three keys";
    EXPECT_EQ(two.track.KeyCount(), 2);
  }
  {
    FloatTrackFixture f({{0, 1}, {1, 2}, {2, 3}});
    EXPECT_EQ(f.track.SetRepeatMode(1, 5.0, 1.0), 0);  // the given time lies after the end
    EXPECT_EQ(f.Times(), (std::vector<double>{0, 1, 2, 5}));
    EXPECT_EQ(f.track.SetRepeatMode(2, 0.0, 0.0), 0);  // leaving drops the closing key
    EXPECT_EQ(f.Times(), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(f.track.RepeatMode(), 2);
    EXPECT_EQ(f.track.SetRepeatMode(1, 1.0, 0.5), 0);  // end not below the time: end + gap
    EXPECT_EQ(f.Times(), (std::vector<double>{0, 1, 2, 2.5}));
  }
}

TEST(AnimTrack, SetKeyRecordsTheLiveValueOnlyWhenNeeded) {
  struct Case {
    const char* what;
    double time;
    float live;
    std::vector<double> times;  // key times afterwards
    bool created;
    float valueAtTime;  // the key at `time` afterwards
  };
  const Case cases[] = {
      {"same value on a key", 1.0, 5.0f, {1, 2}, false, 5.0f},
      {"new value on a key", 1.0, 6.0f, {1, 2}, false, 6.0f},
      {"same value near a key", 1.00005, 5.0f, {1, 2}, false, 5.0f},
      {"new value near a key", 1.00005, 6.0f, {1, 1.00005, 2}, true, 6.0f},
      {"between keys", 1.5, 6.0f, {1, 1.5, 2}, true, 6.0f},
      {"after the last key", 3.0, 1.0f, {1, 2, 3}, true, 1.0f},
  };
  for (const Case& c : cases) {
    FloatTrackFixture f({{1, 5}, {2, 9}});
    f.live = c.live;
    bool created = !c.created;
    EXPECT_EQ(f.track.SetKey(c.time, created), 0) << c.what;
    EXPECT_EQ(created, c.created) << c.what;
    EXPECT_EQ(f.Times(), c.times) << c.what;
    const int32_t i = f.track.FindKey(c.time, false);
    EXPECT_FLOAT_EQ(static_cast<CFloatKey*>(f.track.Key(i))->value, c.valueAtTime) << c.what;
  }
}

TEST(AnimTrack, IntTrackWithoutInterpolatorTakesTheKeyAtOrBefore) {
  CIntTrack track;
  int32_t live = 0;
  track.BindLiveValue(&live);
  for (auto [t, v] : {std::pair{0.0, 3}, {1.0, 7}, {2.0, -4}}) {
    live = v;
    bool created;
    ASSERT_EQ(track.SetKey(t, created), 0);
    ASSERT_TRUE(created);
  }
  const struct {
    double time;
    int32_t value;
  } cases[] = {{-1, 3}, {0.5, 3}, {1.0, 7}, {1.99, 7}, {2.0, -4}, {9, -4}};
  for (const auto& c : cases) {
    int32_t changed;
    track.Evaluate(c.time, changed);
    EXPECT_EQ(live, c.value) << "t=" << c.time;
  }
}

TEST(AnimTrack, SelectionKeepsAnExactCount) {
  FloatTrackFixture f({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  EXPECT_EQ(f.track.SelectedKey(1), nullptr);
  EXPECT_EQ(f.track.SelectKey(2, true), 1);
  EXPECT_EQ(f.track.SelectKey(2, true), 1) << "selecting twice counts once";
  EXPECT_EQ(f.track.SelectKey(0, true), 2);
  EXPECT_EQ(f.track.SelectedKey(0), nullptr);
  EXPECT_EQ(f.track.SelectedKey(1), f.track.Key(0));
  EXPECT_EQ(f.track.SelectedKey(2), f.track.Key(2));
  EXPECT_EQ(f.track.SelectedKey(3), nullptr);
  EXPECT_EQ(f.track.SelectAllKeys(true), 4);
  EXPECT_EQ(f.track.SelectKey(1, false), 3);
  // Writing a selected key over a selected one, then an unselected over it.
  CFloatKey k;
  k.time = 0.0;
  k.SetFlags(CAnimKey::kSelected, true);
  EXPECT_EQ(f.track.SetKeyAt(0, k), 0);
  EXPECT_EQ(f.track.SelectedCount(), 3);
  k.SetFlags(CAnimKey::kSelected, false);
  f.track.SetKeyAt(0, k);
  EXPECT_EQ(f.track.SelectedCount(), 2);
  EXPECT_EQ(f.track.DeleteKeyAt(2), 0);  // a selected key
  EXPECT_EQ(f.track.SelectedCount(), 1);
  EXPECT_EQ(f.track.DeleteAllKeys(), 0);
  EXPECT_EQ(f.track.SelectedCount(), 0);
}

TEST(AnimTrack, ShiftSelectedKeysStopsAtZeroAndReportsAWiderSpan) {
  struct Case {
    std::vector<int32_t> selected;
    double delta;
    std::vector<double> times;
    bool grew;
  };
  const Case cases[] = {
      {{0}, -5.0, {0, 2, 3}, true}, {{2}, 1.0, {1, 2, 4}, true}, {{1}, 0.5, {1, 2.5, 3}, false},
      {{1}, 2.0, {1, 3, 4}, true},  // a middle key passes the last one and re-sorts
      {{}, 1.0, {1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    FloatTrackFixture f({{1, 0}, {2, 0}, {3, 0}});
    for (int32_t i : c.selected) f.track.SelectKey(i, true);
    EXPECT_EQ(f.track.ShiftSelectedKeys(c.delta), c.grew);
    EXPECT_EQ(f.Times(), c.times);
  }
  CFloatTrack empty;
  EXPECT_FALSE(empty.ShiftSelectedKeys(1.0));
}

TEST(AnimTrack, DuplicateSelectedKeysPutsSelectedCopiesBesideTheOriginals) {
  FloatTrackFixture f({{1, 10}, {2, 20}, {3, 30}});
  f.track.SelectKey(0, true);
  f.track.SelectKey(2, true);
  EXPECT_EQ(f.track.DuplicateSelectedKeys(), 0);
  ASSERT_EQ(f.Times(), (std::vector<double>{1, 1, 2, 3, 3}));
  const bool selected[] = {false, true, false, false, true};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(f.track.Key(i)->IsSelected(), selected[i]) << i;
  EXPECT_EQ(f.track.SelectedCount(), 2);
  EXPECT_FLOAT_EQ(static_cast<CFloatKey*>(f.track.Key(4))->value, 30);
}

TEST(AnimTrack, DeleteKeyRemovesOnlyMatchingValuesAtThatTime) {
  FloatTrackFixture f({{1, 10}, {2, 20}});
  f.track.SelectKey(1, true);
  ASSERT_EQ(f.track.DuplicateSelectedKeys(), 0);  // two keys at 2 with value 20
  static_cast<CFloatKey*>(f.track.Key(2))->value = 25;
  CFloatKey probe;
  probe.time = 2.0;
  probe.value = 21;
  EXPECT_EQ(f.track.DeleteKey(probe), 6);
  probe.value = 20;
  f.track.FindKey(3.0, false);  // the search ends after the matching key
  EXPECT_EQ(f.track.DeleteKey(probe), 0);
  EXPECT_EQ(f.Times(), (std::vector<double>{1, 2}));
  EXPECT_FLOAT_EQ(static_cast<CFloatKey*>(f.track.Key(1))->value, 25);
  EXPECT_EQ(f.track.SelectedCount(), 1);
  EXPECT_EQ(f.track.DeleteKeyAt(2), 9);
  EXPECT_EQ(f.track.DeleteKeyAt(-1), 9);
}

TEST(AnimTrack, InsertPutAndSortKeepTimeOrder) {
  FloatTrackFixture f({{1, 10}, {3, 30}});
  CFloatKey k;
  k.time = 2;
  k.value = 20;
  k.SetFlags(CAnimKey::kSelected, true);
  EXPECT_EQ(f.track.InsertKey(k), 0);
  EXPECT_EQ(f.track.SelectedCount(), 1);
  k.time = 5;
  k.SetFlags(CAnimKey::kSelected, false);
  EXPECT_EQ(f.track.InsertKey(k), 0);
  EXPECT_EQ(f.Times(), (std::vector<double>{1, 2, 3, 5}));
  bool created = true;
  k.time = 3;
  k.value = 33;
  EXPECT_EQ(f.track.PutKey(k, created), 0);
  EXPECT_FALSE(created);
  EXPECT_FLOAT_EQ(static_cast<CFloatKey*>(f.track.Key(2))->value, 33);
  k.time = 0.5;
  EXPECT_EQ(f.track.PutKey(k, created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(f.Times(), (std::vector<double>{0.5, 1, 2, 3, 5}));

  f.track.Key(0)->time = 4;  // an edit out of order, then a sort
  EXPECT_EQ(f.track.SortKeys(), 0);
  EXPECT_EQ(f.Times(), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(f.track.Cursor(), 0);
}

TEST(AnimTrack, PrevAndNextKeyTimes) {
  struct Case {
    double time;
    double prev;
    double next;
  };
  const Case cases[] = {
      {1.5, 1.0, 2.0},       // between two keys
      {2.0, 1.0, 3.0},       // on a key: the ones either side
      {2.00005, 1.0, 3.0},   // within 1e-4 of a key counts as on it
      {0.5, 0.0, 1.0},       // before the track
      {1.0, 0.0, 2.0},       // on the first key
      {3.0, 2.0, 100000.0},  // on the last key
      {4.0, 3.0, 100000.0},  // after the track
  };
  for (const Case& c : cases) {
    FloatTrackFixture f({{1, 0}, {2, 0}, {3, 0}});
    EXPECT_DOUBLE_EQ(f.track.PrevKeyTime(c.time), c.prev) << "t=" << c.time;
    EXPECT_DOUBLE_EQ(f.track.NextKeyTime(c.time), c.next) << "t=" << c.time;
  }
  CFloatTrack empty;
  EXPECT_DOUBLE_EQ(empty.PrevKeyTime(1.0), 0.0);
  EXPECT_DOUBLE_EQ(empty.NextKeyTime(1.0), 100000.0);
}

TEST(AnimTrack, CloneCopiesKeysModeSelectionAndSharesTheInterpolator) {
  FloatTrackFixture f({{0, 1}, {1, 2}, {2, 3}});
  f.track.SetParameter(4);
  f.track.SelectKey(1, true);
  f.track.SetRepeatMode(CAnimTrack::kRepeatPendulum, 0, 0);
  CAnimTrack* out = nullptr;
  ASSERT_EQ(f.track.Clone(out), 0);
  ASSERT_NE(out, nullptr);
  auto* clone = static_cast<CFloatTrack*>(out);
  EXPECT_EQ(clone->Parameter(), 4);
  EXPECT_EQ(clone->RepeatMode(), CAnimTrack::kRepeatPendulum);
  EXPECT_EQ(clone->Interpolator(), f.track.Interpolator());
  EXPECT_EQ(clone->LiveValue(), nullptr) << "the owning element binds the live value";
  EXPECT_EQ(clone->SelectedCount(), 1);
  ASSERT_EQ(clone->KeyCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(clone->Key(i)->time, f.track.Key(i)->time);
    EXPECT_EQ(clone->TypedKey(i).value, f.track.TypedKey(i).value);
    EXPECT_EQ(clone->Key(i)->flags, f.track.Key(i)->flags);
  }
  // Cloning into an existing track replaces its keys.
  FloatTrackFixture other({{5, 50}, {6, 60}, {7, 70}, {8, 80}});
  CAnimTrack* into = &other.track;
  ASSERT_EQ(f.track.Clone(into), 0);
  EXPECT_EQ(into, &other.track);
  EXPECT_EQ(other.Times(), f.Times());
  delete out;
}

TEST(AnimTrack, CopyKeyMakesAnIndependentKey) {
  FloatTrackFixture f({{1, 10}});
  CAnimKey* copy = f.track.CopyKey(0);
  ASSERT_NE(copy, nullptr);
  static_cast<CFloatKey*>(copy)->value = 99;
  EXPECT_EQ(copy->time, 1.0);
  EXPECT_FLOAT_EQ(f.track.TypedKey(0).value, 10);
  f.track.FreeKeyCopy(copy);
}

TEST(AnimTrack, OutOfMemoryLeavesTheKeysAsTheyWere) {
  FloatTrackFixture f({{1, 10}, {2, 20}, {3, 30}, {4, 40}});  // capacity 4: the next key grows
  CMemPool::FailAllocationsAfter(0);
  bool created = true;
  EXPECT_EQ(f.track.FindOrInsertKey(2.5, created), nullptr);
  f.live = 5;
  const int32_t setKey = f.track.SetKey(2.5, created);
  CAnimTrack* clone = nullptr;
  const int32_t cloned = f.track.Clone(clone);
  CMemPool::StopFailing();
  EXPECT_EQ(setKey, 9);
  EXPECT_EQ(cloned, 9);
  EXPECT_EQ(clone, nullptr);
  EXPECT_EQ(f.Times(), (std::vector<double>{1, 2, 3, 4}));
}

// A key index outside the track is a caller's fault: a build with checks stops at the track and
// names the broken condition, instead of reading past the keys.
TEST(AnimTrackDeathTest, KeyIndexOutsideTheTrackStopsACheckedBuild) {
  if (!kTnChecksOn) GTEST_SKIP() << "built without TARNVALE_CHECKS";
  FloatTrackFixture f({{1, 1.0f}, {2, 2.0f}});
  for (int32_t index : {-1, 2}) {
    EXPECT_DEATH(f.track.Key(index), "check failed: .*keys_\\.Count\\(\\)") << "index " << index;
  }
  EXPECT_EQ(f.track.Key(1)->time, 2.0);
}

}  // namespace
