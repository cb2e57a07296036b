// The animatable element and its track table: creating tracks, recording and evaluating keys,
// neighbouring key times over sub-elements, spans, copies and deletion.
#include <gtest/gtest.h>

#include <vector>

#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"
#include "math/CRGBColor.h"
#include "quorl/CMemBlock.h"
#include "quorl/CMemPool.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/CQuatSlerp.h"
#include "scene/animation/CScalarTracks.h"

namespace {

// Four parameters of four kinds, bound to the element's own fields, and a list of sub-elements.
class TestAnimElement : public C3dAnimElement {
 public:
  // The numbers double as slot indexes in the track table, so their order decides the order in
  // which a walk over the whole table meets the fields. kParams has to stay last, since it serves
  // as the parameter count (4) and as the loop limit in the tests.
  enum { kSize, kHeight, kPlace, kCount, kParams };
  FourCC GetFamily() const override { return MakeFourCC("3dob"); }
  FourCC GetKind() const override { return MakeFourCC("tsta"); }
  const char* GetClassName() const override { return "TestAnimElement"; }
  int32_t GetParamCount() const override { return kParams; }
  // The base class goes first and its refusal is passed on unchanged. After that each parameter
  // gets a track of the field's own type, bound to the field of this object. The vector track is
  // made with no interpolator, while the other three use the shared linear one of their type.
  int32_t CreateTrack(int32_t p) override {
    int32_t result = C3dAnimElement::CreateTrack(p);
    if (result != kResultOK) return result;
    switch (p) {
      case kSize:
        return Tracks().NewFloatTrack(p, &size, CFloatLerp::Shared());
      case kHeight:
        return Tracks().NewDoubleTrack(p, &height, CDoubleLerp::Shared());
      case kPlace:
        return Tracks().NewVectorTrack(p, &place, nullptr);
      case kCount:
        return Tracks().NewIntTrack(p, &count, CIntLerp::Shared());
    }
    // Reached by a number that the base accepted but that names none of the four fields, so no
    // track is made for it.
    return kResultNotHandled;
  }
  // Points the tracks that exist at this object's own fields and skips empty slots. The casts rely
  // on CreateTrack having put a float track in slot kSize and a double track in slot kHeight;
  // changing a kind there means changing the cast here. Without this step a copied track could not
  // drive the fields of the element that received it.
  void BindTracks() override {
    if (auto* t = static_cast<CFloatTrack*>(Tracks().GetTrack(kSize))) t->BindLiveValue(&size);
    if (auto* t = static_cast<CDoubleTrack*>(Tracks().GetTrack(kHeight))) t->BindLiveValue(&height);
    if (CAnimTrack* t = Tracks().GetTrack(kPlace)) t->SetLiveValue(&place);
    if (CAnimTrack* t = Tracks().GetTrack(kCount)) t->SetLiveValue(&count);
  }
  // There is one list when subs has entries and none otherwise. The two methods below ignore the
  // list number, and GetSubElement does no range check, so callers must stay below the count given
  // here.
  int32_t GetSubElementListCount() const override { return subs.empty() ? 0 : 1; }
  int32_t GetSubElementCount(int32_t) const override { return int32_t(subs.size()); }
  C3dAnimElement* GetSubElement(int32_t, int32_t i) const override { return subs[size_t(i)]; }

  // Records a key of one parameter with the given field value.
  void KeyHeight(double time, double value) {
    // SetKey takes no value: it records what the bound field holds at that moment, so the field
    // must be written first. The field keeps the last keyed value afterwards, which the copy test
    // uses to see that the source was not evaluated.
    height = value;
    bool changed = false;
    EXPECT_EQ(SetKey(time, changed, kHeight), 0);
  }

  float size = 0;
  double height = 0;
  C3dVector place{0, 0, 0};
  int32_t count = 0;
  // Plain pointers that this class never deletes. The tests point them at elements on their own
  // stack, which must live as long as the parent is used.
  std::vector<C3dAnimElement*> subs;
};

// Both starting values are tried because one alone would hide a write: with false only, an
// evaluation that stored false would pass unnoticed. This holds for all parameters (-1) as well as
// for a single one.
TEST(AnimElement, EvaluateWithoutTracksLeavesChangedAlone) {
  for (bool before : {false, true}) {
    TestAnimElement e;
    bool changed = before;
    EXPECT_EQ(e.Evaluate(1.0, changed, -1), 0);
    EXPECT_EQ(changed, before);
    EXPECT_EQ(e.Evaluate(1.0, changed, TestAnimElement::kHeight), 0);
    EXPECT_EQ(changed, before);
  }
}

// The parameter -1 stands for all of them. SetKey creates the missing tracks itself through
// CreateTrack, so after one call on a new element the table has four slots, each with one key and
// its changed flag set.
TEST(AnimElement, SetKeyForAllParametersCreatesEveryTrackWithAKey) {
  TestAnimElement e;
  e.size = 2.5f;
  e.count = 7;
  bool changed = false;
  ASSERT_EQ(e.SetKey(1.0, changed, -1), 0);
  EXPECT_TRUE(changed);
  ASSERT_EQ(e.Tracks().Size(), TestAnimElement::kParams);
  for (int32_t p = 0; p < TestAnimElement::kParams; ++p) {
    ASSERT_NE(e.Tracks().GetTrack(p), nullptr) << p;
    EXPECT_EQ(e.Tracks().GetTrack(p)->KeyCount(), 1) << p;
    EXPECT_EQ(e.Tracks().GetTrack(p)->Parameter(), p);
    EXPECT_EQ(e.Tracks().Changed(p), 1) << p;
  }
  // Keying the same values again creates nothing.
  changed = false;
  // Same time and same field values as before, so the call succeeds but reports no change. The
  // flag is cleared by hand first, since it is still true from the first call.
  ASSERT_EQ(e.SetKey(1.0, changed, -1), 0);
  EXPECT_FALSE(changed);
}

TEST(AnimElement, EvaluateWritesEveryKeyedFieldAndReportsChange) {
  TestAnimElement e;
  // Time 1 lies halfway between the keys at 0 and 2, so the height becomes 10 + (30 - 10) * 0.5 =
  // 20. The count runs from 0 to 3 and reaches 1.5, which is stored as 1.
  e.KeyHeight(0.0, 10.0);
  e.KeyHeight(2.0, 30.0);
  e.count = 0;
  bool changed = false;
  ASSERT_EQ(e.SetKey(0.0, changed, TestAnimElement::kCount), 0);
  e.count = 3;
  ASSERT_EQ(e.SetKey(2.0, changed, TestAnimElement::kCount), 0);
  e.size = 99;  // never keyed: evaluation leaves it alone
  // The SetKey calls above also report through this flag, so it is cleared to make sure that a
  // true value comes from Evaluate.
  changed = false;
  ASSERT_EQ(e.Evaluate(1.0, changed, -1), 0);
  EXPECT_TRUE(changed);
  EXPECT_DOUBLE_EQ(e.height, 20.0);
  EXPECT_EQ(e.count, 1) << "the integer blend truncates 1.5";
  EXPECT_EQ(e.size, 99);
  EXPECT_EQ(e.Tracks().Changed(TestAnimElement::kSize), 0);
  EXPECT_EQ(e.Tracks().Changed(TestAnimElement::kHeight), 1);
}

// Tracks are walked in parameter order. Size (0) is evaluated before height (1) fails; place (2)
// and count (3) are not reached. Their flags are still set from the successful evaluation before,
// so finding 0 there shows that the failure cleared them and that no stale change is left for a
// reader.
TEST(AnimElement, AFailingTrackStopsTheWalkAndClearsLaterFlags) {
  TestAnimElement e;
  e.size = 1;
  bool changed = false;
  ASSERT_EQ(e.SetKey(1.0, changed, -1), 0);
  ASSERT_EQ(e.Evaluate(1.0, changed, -1), 0);
  e.Tracks().GetTrack(TestAnimElement::kHeight)->SetLiveValue(nullptr);  // unbound: it fails
  changed = false;
  EXPECT_NE(e.Evaluate(1.0, changed, -1), 0);
  EXPECT_EQ(e.Tracks().Changed(TestAnimElement::kSize), 1);
  for (int32_t p = TestAnimElement::kHeight; p < TestAnimElement::kParams; ++p)
    EXPECT_EQ(e.Tracks().Changed(p), 0) << p;
}

TEST(AnimElement, TrackTableKeyOperations) {
  CTrackTable table;
  float value = 0;
  // Starts as true so that the failing call has to write false for the next check to pass; the
  // flag is an output even when no key is set.
  bool changed = true;
  EXPECT_EQ(table.SetKeyOne(0.0, 2, changed), 1) << "no track at that parameter";
  EXPECT_FALSE(changed);
  // Slots are indexed by parameter, so a first track at 2 makes the table three slots long, with 0
  // and 1 empty. GetTrack answers null alike for an empty slot, a number past the end and a
  // negative one.
  ASSERT_EQ(table.NewFloatTrack(2, &value, nullptr), 0);
  EXPECT_EQ(table.Size(), 3);
  EXPECT_EQ(table.GetTrack(0), nullptr);
  EXPECT_EQ(table.GetTrack(7), nullptr);
  EXPECT_EQ(table.GetTrack(-1), nullptr);
  EXPECT_EQ(table.IndexOf(table.GetTrack(2)), 2);
  // Slot 1 exists now but is empty, which gives the same result 1 as the slot past the end did
  // earlier.
  EXPECT_EQ(table.SetKeyOne(0.0, 1, changed), 1);
  value = 1;
  ASSERT_EQ(table.SetKeyOne(1.0, 2, changed), 0);
  EXPECT_TRUE(changed);
  value = 2;
  ASSERT_EQ(table.SetKeyOne(3.0, 2, changed), 0);
  // Key times match within a small tolerance: 3.00005 still finds the key at 3, being 0.00005 away
  // from it.
  EXPECT_TRUE(table.HasKeyAt(3.00005));
  EXPECT_FALSE(table.HasKeyAtInRange(3.0, 0, 2)) << "the range ends before parameter 2";
  // The range 2 to 2.5 lies inside the span of the keys at 1 and 3, so both ends are moved
  // outwards to 1 and 3.
  double start = 2.0, end = 2.5;
  table.WidenTimeRange(start, end);
  EXPECT_EQ(start, 1.0);
  EXPECT_EQ(end, 3.0);
  // Index 0 is deleted twice on purpose. Once the key at 1 is gone, the key at 3 moves down to
  // index 0, and the second call removes the last one.
  EXPECT_EQ(table.DeleteKey(2, 0), 0);
  EXPECT_NE(table.GetTrack(2), nullptr);
  EXPECT_EQ(table.DeleteKey(2, 0), 0);
  EXPECT_EQ(table.GetTrack(2), nullptr) << "the last key takes its track along";
  EXPECT_EQ(table.IndexOf(nullptr), -1);
}

TEST(AnimElement, DeletingTheOnlyKeyAtATimeRemovesThatTrack) {
  TestAnimElement e;
  e.KeyHeight(1.0, 5.0);
  e.KeyHeight(2.0, 6.0);
  bool changed = false;
  e.size = 3;
  ASSERT_EQ(e.SetKey(2.0, changed, TestAnimElement::kSize), 0);
  // The time is 0.00005 off and still matches the keys at 2. Size loses its only key and with it
  // the track; height had keys at 1 and 2 and keeps the one at 1. Pointers to tracks obtained
  // before such a call may therefore no longer be valid.
  ASSERT_EQ(e.DeleteKeysAt(2.00005), 0);
  EXPECT_EQ(e.Tracks().GetTrack(TestAnimElement::kSize), nullptr);
  ASSERT_NE(e.Tracks().GetTrack(TestAnimElement::kHeight), nullptr);
  EXPECT_EQ(e.Tracks().GetTrack(TestAnimElement::kHeight)->KeyCount(), 1);
}

TEST(AnimElement, NeighbouringKeyTimesRecurseAsEachOperationSays) {
  // root -> child -> grandchild; the grandchild alone has a key at 5.
  TestAnimElement root, child, grandchild;
  // A chain of three levels separates "direct sub-elements" from "every depth". With two levels
  // both kinds of search would give the same answer.
  root.subs = {&child};
  child.subs = {&grandchild};
  root.KeyHeight(0.0, 1.0);
  child.KeyHeight(0.0, 1.0);
  grandchild.KeyHeight(5.0, 1.0);

  // The large start value stays in place when no later key is found. From the root, its own key
  // and the child's are both at 0, not after 1, and the grandchild is out of reach. Asked from the
  // child, the grandchild is a direct sub-element and its key at 5 is found.
  double next = 100000.0;
  root.GetNextKeyTime(next, 1.0, 0, true);
  EXPECT_EQ(next, 100000.0) << "sub-elements are asked without recursion";
  next = 100000.0;
  child.GetNextKeyTime(next, 1.0, 0, true);
  EXPECT_EQ(next, 5.0);

  // The search for an earlier key does descend through all levels when the last argument is true,
  // so the root finds 5. With false the grandchild is left out and the result is 0.
  double prev = 0.0;
  root.GetPrevKeyTime(prev, 10.0, true);
  EXPECT_EQ(prev, 5.0) << "recursion reaches every depth";
  prev = 0.0;
  root.GetPrevKeyTime(prev, 10.0, false);
  EXPECT_EQ(prev, 0.0);

  // Starts at -1 so that a key found at 0 can be told from a variable that was not written. The
  // ranges name their first and last parameter, and height alone is a valid range.
  double ranged = -1;
  root.GetNextKeyTimeRange(ranged, -1.0, 50.0, TestAnimElement::kHeight, TestAnimElement::kHeight);
  EXPECT_EQ(ranged, 0.0);
  root.GetPrevKeyTimeRange(ranged, 3.0, 0, TestAnimElement::kParams - 1);
  EXPECT_EQ(ranged, 0.0);
}

// The parent's keys span 2 to 8 and the sub-element's 1 to 3, so the incoming range 5 to 6 grows
// to 1 to 8. The call also stores the result in the element, where SpanStart and SpanEnd read it.
TEST(AnimElement, AnimationSpanCoversSubElements) {
  TestAnimElement parent, sub;
  parent.subs = {&sub};
  parent.KeyHeight(2.0, 0.0);
  parent.KeyHeight(8.0, 0.0);
  sub.KeyHeight(1.0, 0.0);
  sub.KeyHeight(3.0, 0.0);
  double start = 5.0, end = 6.0;
  parent.GetAnimationSpan(start, end);
  EXPECT_EQ(start, 1.0);
  EXPECT_EQ(end, 8.0);
  EXPECT_EQ(parent.SpanStart(), 1.0);
  EXPECT_EQ(parent.SpanEnd(), 8.0);

  // With no tracks the range passed in comes back as it was. Keyless tracks count as lying at time
  // 0, which pulls the start from 5 down to 0 but cannot move the end, as 0 is below 6.
  TestAnimElement keyless;
  start = 5.0, end = 6.0;
  keyless.GetAnimationSpan(start, end);
  EXPECT_EQ(start, 5.0);
  EXPECT_EQ(end, 6.0);
  ASSERT_EQ(keyless.CreateAllTracks(), 0);  // keyless tracks report start and end 0
  keyless.GetAnimationSpan(start, end);
  EXPECT_EQ(start, 0.0);
  EXPECT_EQ(end, 6.0);
}

TEST(AnimElement, CopiedTracksDriveTheDestinationsOwnFields) {
  TestAnimElement source, copy;
  source.KeyHeight(0.0, 0.0);
  source.KeyHeight(4.0, 40.0);
  source.size = 2;
  bool changed = false;
  ASSERT_EQ(source.SetKey(0.0, changed, TestAnimElement::kSize), 0);
  ASSERT_EQ(source.CopyTracksTo(&copy), 0);
  ASSERT_EQ(copy.Tracks().Size(), TestAnimElement::kParams);
  EXPECT_NE(copy.Tracks().GetTrack(TestAnimElement::kHeight),
            source.Tracks().GetTrack(TestAnimElement::kHeight));
  // Time 1 is a quarter of the way from 0 to 4, hence a height of 10. The source still holds 40
  // from its last key; had the copied track stayed bound to the source, the 10 would have landed
  // there.
  ASSERT_EQ(copy.Evaluate(1.0, changed, -1), 0);
  EXPECT_DOUBLE_EQ(copy.height, 10.0);
  EXPECT_DOUBLE_EQ(source.height, 40.0) << "the source's field is not touched";

  // The copy replaces the whole table rather than merging into it: the four slots the destination
  // had are gone and its size is 0.
  TestAnimElement empty;
  ASSERT_EQ(empty.CopyTracksTo(&copy), 0);
  EXPECT_EQ(copy.Tracks().Size(), 0) << "copying from an element without tracks clears them";

  TestAnimElement mismatched;
  // Six slots do not fit an element kind with four parameters. The full copy and the range copy
  // both refuse such a destination with 22.
  ASSERT_EQ(mismatched.Tracks().GrowTo(6), 0);
  EXPECT_EQ(source.CopyTracksTo(&mismatched), 22);
  EXPECT_EQ(source.CopyTrackRangeTo(&mismatched, 0, 1), 22);
}

TEST(AnimElement, CopyTrackRangeReplacesOnlyThatRange) {
  TestAnimElement source, destination;
  source.KeyHeight(0.0, 1.0);
  bool changed = false;
  destination.size = 4;
  ASSERT_EQ(destination.SetKey(0.0, changed, TestAnimElement::kSize), 0);
  destination.count = 2;
  ASSERT_EQ(destination.SetKey(0.0, changed, TestAnimElement::kCount), 0);
  // The pointer is kept to compare identity later: a track outside the range must be the very same
  // object, not an equal one made anew.
  CAnimTrack* keptCount = destination.Tracks().GetTrack(TestAnimElement::kCount);
  // Both ends belong to the range, so slots 0 and 1 are replaced. The source has no size track, so
  // the destination loses its own; the height track arrives bound to the destination's field.
  ASSERT_EQ(source.CopyTrackRangeTo(&destination, TestAnimElement::kSize, TestAnimElement::kHeight), 0);
  EXPECT_EQ(destination.Tracks().GetTrack(TestAnimElement::kSize), nullptr) << "absent in the source";
  ASSERT_NE(destination.Tracks().GetTrack(TestAnimElement::kHeight), nullptr);
  EXPECT_EQ(destination.Tracks().GetTrack(TestAnimElement::kHeight)->LiveValue(), &destination.height);
  EXPECT_EQ(destination.Tracks().GetTrack(TestAnimElement::kCount), keptCount);
}

TEST(AnimElement, TimelineFlagsAndDeselection) {
  TestAnimElement e;
  e.KeyHeight(1.0, 1.0);
  e.KeyHeight(2.0, 2.0);
  CAnimTrack* t = e.Tracks().GetTrack(TestAnimElement::kHeight);
  EXPECT_EQ(e.SetTimelineFlags(0x2 | 0x10, true), 0x12u);
  // The requested bits decide, not the bits that were set. Flags start at 0x12: clearing 0x10
  // leaves 0x2, which is returned, and the keys stay selected. Clearing 0x2 drops the selection
  // and returns 0. Clearing 0x8 does the same although that bit was not set by then.
  const struct {
    uint32_t bits;
    bool deselects;
  } cases[] = {{0x10, false}, {0x20, false}, {0x2, true}, {0x8, true}, {0xA, true}};
  for (const auto& c : cases) {
    // Each case needs both keys selected again, because an earlier one may have dropped the
    // selection.
    t->SelectAllKeys(true);
    const uint32_t result = e.SetTimelineFlags(c.bits, false);
    EXPECT_EQ(t->SelectedCount(), c.deselects ? 0 : 2) << c.bits;
    EXPECT_EQ(result, c.deselects ? 0u : e.TimelineFlags()) << c.bits;
    EXPECT_EQ(e.TimelineFlags() & c.bits, 0u);
  }
}

TEST(AnimElement, DefaultsDeleteTracksAndNamesAreMissingAtThisLevel) {
  TestAnimElement e;
  e.KeyHeight(1.0, 1.0);
  e.SetDefaults();
  EXPECT_EQ(e.Tracks().Size(), 0);
  EXPECT_TRUE(e.IsValid());
  CMemBlock text(8);
  // The test class does not override GetParamName, so the base answers: result 6, and the text
  // block is left with length 0.
  EXPECT_EQ(e.GetParamName(TestAnimElement::kHeight, text), 6);
  EXPECT_EQ(text.Length(), 0u);
}

TEST(AnimElement, TrackCreatorsMakeEmptyBoundTracksOfTheirKind) {
  CTrackTable table;
  float f = 0;
  double d = 0;
  int32_t i = 0;
  CRGBColor colour(0, 0, 0);
  C3dVector vector(0, 0, 0);
  C3dQuaternion orientation(0, 0, 0, 1);
  ASSERT_EQ(table.NewFloatTrack(0, &f, CFloatLerp::Shared()), 0);
  ASSERT_EQ(table.NewDoubleTrack(1, &d, CDoubleLerp::Shared()), 0);
  ASSERT_EQ(table.NewColorTrack(2, &colour, CFloat3Lerp::Shared()), 0);
  ASSERT_EQ(table.NewVectorTrack(3, &vector, CDouble3Lerp::Shared()), 0);
  ASSERT_EQ(table.NewIntTrack(4, &i, CIntLerp::Shared()), 0);
  // Parameter 5 is skipped on purpose. Going from 4 to 6 leaves an empty slot in between, and the
  // table then counts seven slots for six tracks.
  ASSERT_EQ(table.NewOrientTrack(6, &orientation, CQuatSlerp::Shared()), 0);
  EXPECT_EQ(table.Size(), 7);
  EXPECT_EQ(table.GetTrack(5), nullptr);
  // Both arrays are indexed by parameter number, so the null entries at 5 only keep the later ones
  // in step.
  const void* live[] = {&f, &d, &colour, &vector, &i, nullptr, &orientation};
  const CInterpolator* blends[] = {CFloatLerp::Shared(),   CDoubleLerp::Shared(), CFloat3Lerp::Shared(),
                                   CDouble3Lerp::Shared(), CIntLerp::Shared(),    nullptr,
                                   CQuatSlerp::Shared()};
  for (int32_t p = 0; p < 7; ++p) {
    if (p == 5) continue;
    CAnimTrack* t = table.GetTrack(p);
    ASSERT_NE(t, nullptr) << p;
    EXPECT_EQ(t->Parameter(), p);
    EXPECT_EQ(t->LiveValue(), live[p]);
    EXPECT_EQ(t->Interpolator(), blends[p]);
    EXPECT_EQ(t->KeyCount(), 0);
    EXPECT_EQ(t->EaseCurve(), nullptr);
    EXPECT_EQ(t->RepeatMode(), 0);
  }
  // A colour key set and evaluated through the table's track.
  colour = CRGBColor(1, 0, 0);
  // Red is keyed at 0 and blue at 2. Time 1 is halfway, so the red and blue channels both come out
  // as 0.5, written straight into the bound local variable.
  bool changed;
  ASSERT_EQ(table.SetKeyOne(0.0, 2, changed), 0);
  colour = CRGBColor(0, 0, 1);
  ASSERT_EQ(table.SetKeyOne(2.0, 2, changed), 0);
  bool any = false;
  ASSERT_EQ(table.EvaluateOne(1.0, 2, any), 0);
  EXPECT_TRUE(any);
  EXPECT_FLOAT_EQ(colour.r, 0.5f);
  EXPECT_FLOAT_EQ(colour.b, 0.5f);
}

TEST(AnimElement, TrackCreatorsFailCleanlyWithoutMemory) {
  CTrackTable table;
  double value = 0;
  // With 0 the very next allocation from the pool fails. The switch is static and outlives the
  // test, so it has to be turned off again right after the call, before anything else needs
  // memory.
  CMemPool::FailAllocationsAfter(0);
  const int32_t result = table.NewDoubleTrack(5, &value, nullptr);
  CMemPool::StopFailing();
  EXPECT_EQ(result, 9);
  EXPECT_EQ(table.GetTrack(5), nullptr);
  // How many allocations a new track takes is not fixed here, so both outcomes are accepted. What
  // must hold is that they agree: result 0 comes with a track in the slot, result 9 with an empty
  // slot and no half-made track.
  for (int32_t after = 1; after < 4; ++after) {  // fail at later allocations too
    CTrackTable t;
    CMemPool::FailAllocationsAfter(after);
    const int32_t r = t.NewDoubleTrack(5, &value, nullptr);
    CMemPool::StopFailing();
    if (r == 0) {
      EXPECT_NE(t.GetTrack(5), nullptr);
    } else {
      EXPECT_EQ(r, 9);
      EXPECT_EQ(t.GetTrack(5), nullptr);
    }
  }
}

}  // namespace
