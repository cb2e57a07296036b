#pragma once
// The crossing lists through which a boolean group is traced as one solid. Each member's
// crossings are sorted into the list of its boolean mode (positive, negative, intersect) and
// merged there into the union of that mode's spans; then the intersect members keep only the
// parts of the positive solid inside them and the negative members cut theirs away, the faces
// of a cut becoming faces of the result. What is left is the positive list: entering and
// leaving crossings alternately, nearest first.
//
// Whether a crossing enters or leaves comes from the parity of its place in its member's own
// list, so every member reports its crossings sorted and starting with an entering one.
#include <cstdint>

#include "math/CDynArray.h"
#include "quorl/CMemPool.h"

class CHitRecord;

struct CCrossing {
  double distance;
  int32_t index;  // place in the member's crossing list: odd leaves the solid, even enters it
  uint8_t removeMark;
  CHitRecord* hit;   // the member's hit record of this crossing
  uint8_t transfer;  // a negative member's cut faces take the material of the solid they cut
  int32_t kind;      // CBooleanHits::Kind

  bool Leaves() const { return (index & 1) != 0; }
};

using CCrossingList = CDynArray<CCrossing>;

// Inserts a copy before the first crossing at the same or a greater distance (at the end when
// there is none), so that the list stays sorted and a new crossing goes before equal ones.
// 0, or 9 when the list cannot grow.
int32_t InsertCrossing(CCrossingList& list, const CCrossing& crossing);
// Removes every crossing whose remove mark is set.
void RemoveMarkedCrossings(CCrossingList& list);
// Turns the sorted crossings of one mode into the union of their spans: an entering crossing
// already inside and a leaving one that stays inside are removed.
void MergeCrossingSpans(CCrossingList& list);

class CBooleanHits : public CBaseObject {
 public:
  enum Kind : int32_t { kPositive = 0, kNegative = 1, kIntersect = 2, kKinds = 3 };
  static constexpr uint32_t kGrowth = 32;

  explicit CBooleanHits(uint32_t growth = kGrowth);
  CBooleanHits(const CBooleanHits&) = delete;
  CBooleanHits& operator=(const CBooleanHits&) = delete;

  bool IsValid() const;
  CCrossingList& List(int32_t kind) { return lists_[kind]; }
  // Empties the three lists and forgets which modes were present.
  void Reset();
  // A boolean member of this mode took part, whether or not the ray crossed it.
  void MarkPresent(int32_t kind) { present_[kind] = true; }
  bool IsPresent(int32_t kind) const { return present_[kind]; }

  // Merge one mode into the positive list; 0, or 9 when a crossing could not be moved there.
  int32_t ApplyIntersect();
  int32_t ApplyNegative();
  // Combines the modes into the positive list and forgets the present modes. The positive list
  // holds the result whatever the answer: 0, or 9 when a crossing was lost on the way.
  int32_t Resolve();

 private:
  // Moves the crossings of one mode into the positive list, keeping it sorted.
  int32_t MergeIntoPositive(int32_t kind);

  CCrossingList lists_[kKinds];
  bool present_[kKinds] = {false, false, false};
};
