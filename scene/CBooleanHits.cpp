/*
 * Combines sorted ray crossings of three modes into one list of entering and leaving points.
 * Resolve applies the intersect crossings first and the negative ones second, so cuts act on the
 * solid already intersected. Each pass copies its mode into the positive list, walks it by
 * distance with two inside flags, and removes marked crossings only after the walk. The flags
 * count no nesting, so each list must have been through MergeCrossingSpans before Resolve.
 */
#include "scene/CBooleanHits.h"

#include "scene/CHitRecord.h"
#include "quorl/QuorlTypes.h"

int32_t InsertCrossing(CCrossingList& list, const CCrossing& crossing) {
  uint32_t at = 0;
  while (at < list.Count() && list[at].distance < crossing.distance) ++at;
  return list.Insert(at, &crossing, 1) ? kResultOK : kResultOutOfMemory;
}

void RemoveMarkedCrossings(CCrossingList& list) {
  // Going backwards, a removal shifts only entries already checked.
  for (uint32_t i = list.Count(); i-- > 0;)
    if (list[i].removeMark) list.Remove(i, 1);
}

// Spans 1-5 and 3-8 show the depth count: 3 enters at depth 1 and 5 leaves at depth 2, so both go
// and 1-8 remains.
void MergeCrossingSpans(CCrossingList& list) {
  int32_t depth = 0;
  for (uint32_t i = 0; i < list.Count(); ++i) {
    CCrossing& c = list[i];
    if (c.Leaves()) {
      if (depth > 1) c.removeMark = 1;
      --depth;
    } else {
      if (depth > 0) c.removeMark = 1;
      ++depth;
    }
  }
  RemoveMarkedCrossings(list);
}

CBooleanHits::CBooleanHits(uint32_t growth)
    : lists_{CCrossingList(CDynParms(0, growth)), CCrossingList(CDynParms(0, growth)),
             CCrossingList(CDynParms(0, growth))} {}

bool CBooleanHits::IsValid() const {
  return lists_[0].IsValid() && lists_[1].IsValid() && lists_[2].IsValid();
}

void CBooleanHits::Reset() {
  for (int32_t k = 0; k < kKinds; ++k) {
    lists_[k].Remove(0, lists_[k].Count());
    present_[k] = false;
  }
}

int32_t CBooleanHits::MergeIntoPositive(int32_t kind) {
  int32_t result = kResultOK;
  const CCrossingList& from = lists_[kind];
  for (uint32_t i = 0; i < from.Count(); ++i)
    if (InsertCrossing(lists_[kPositive], from[i]) != kResultOK) result = kResultOutOfMemory;
  return result;
}

// Positive 2-6 with intersect 4-9 gives 4-6: 2 lies outside the intersect solid and 9 outside the
// positive one.
int32_t CBooleanHits::ApplyIntersect() {
  const int32_t result = MergeIntoPositive(kIntersect);
  CCrossingList& list = lists_[kPositive];
  bool insidePositive = false, insideIntersect = false;
  C3dObject* remembered = nullptr;
  for (uint32_t i = 0; i < list.Count(); ++i) {
    CCrossing& c = list[i];
    if (c.kind == kIntersect) {
      // An intersect face bounds the result where it lies inside the positive solid.
      if (insidePositive) {
        c.kind = kPositive;
        c.hit->resolvedBy = remembered;
      } else {
        c.removeMark = 1;
      }
      insideIntersect = !c.Leaves();
    } else {
      if (!insideIntersect) c.removeMark = 1;
      insidePositive = !c.Leaves();
      if (insidePositive) remembered = c.hit->resolvedBy;
    }
  }
  RemoveMarkedCrossings(list);
  return result;
}

// Positive 2-9 with negative 4-6 leaves 2-4 and 6-9.
int32_t CBooleanHits::ApplyNegative() {
  const int32_t result = MergeIntoPositive(kNegative);
  CCrossingList& list = lists_[kPositive];
  bool insidePositive = false, insideNegative = false;
  C3dObject* remembered = nullptr;
  for (uint32_t i = 0; i < list.Count(); ++i) {
    CCrossing& c = list[i];
    if (c.kind == kNegative) {
      const bool leaves = c.Leaves();
      // Within the positive solid a negative face turns around: where the ray enters the cut it
      // leaves the result, and where it leaves the cut it enters the result again.
      if (insidePositive) {
        // Parity carries the direction: a leaving 3 becomes 2 and enters, an entering crossing
        // becomes 1 and leaves.
        c.index = leaves ? (c.index & ~1) : 1;
        c.kind = kPositive;
        c.hit->resolvedBy = remembered;
        if (c.transfer == 1) c.hit->source = remembered;
      } else {
        c.removeMark = 1;
      }
      insideNegative = !leaves;
    } else {
      if (insideNegative) c.removeMark = 1;
      insidePositive = !c.Leaves();
      if (insidePositive) remembered = c.hit->resolvedBy;
    }
  }
  RemoveMarkedCrossings(list);
  return result;
}

int32_t CBooleanHits::Resolve() {
  int32_t result = kResultOK;
  if (lists_[kPositive].Count() != 0) {
    // An intersect member that the ray misses still counts when marked present: the pass then
    // removes every positive crossing.
    if (lists_[kIntersect].Count() != 0 || present_[kIntersect]) result = ApplyIntersect();
    if (lists_[kNegative].Count() != 0 || present_[kNegative]) {
      const int32_t negative = ApplyNegative();
      if (result == kResultOK) result = negative;
    }
  }
  for (bool& present : present_) present = false;
  return result;
}
