// The guard that deletes an object being made when a failure path leaves it: armed or disarmed,
// discarded by hand or by leaving the scope, moved, and over an empty pointer.
#include <gtest/gtest.h>

#include <utility>

#include "app/CObjectGuard.h"

namespace {

// Counts its deletions, so that a double delete or a leak shows.
struct GuardedThing {
  explicit GuardedThing(int* deleted) : deleted_(deleted) {}
  ~GuardedThing() { ++*deleted_; }
  int* deleted_;
};

struct GuardCase {
  const char* what;
  bool disarm;
  bool discardByHand;
  int deletions;
  bool pointerCleared;
};

TEST(ObjectGuard, DeletesTheObjectOnlyWhileArmedAndClearsThePointer) {
  const GuardCase cases[] = {
      {"armed, out of scope", false, false, 1, true},
      {"armed, discarded", false, true, 1, true},
      {"disarmed, out of scope", true, false, 0, false},
      {"disarmed, discarded", true, true, 0, false},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.what);
    int deleted = 0;
    GuardedThing* thing = new GuardedThing(&deleted);
    GuardedThing* const made = thing;
    {
      CObjectGuard<GuardedThing> guard(&thing);
      if (c.disarm) guard.Disarm();
      if (c.discardByHand) {
        guard.Discard();
        guard.Discard();  // a second discard finds nothing to do
      }
    }
    EXPECT_EQ(deleted, c.deletions);
    EXPECT_EQ(thing == nullptr, c.pointerCleared);
    if (thing) {
      EXPECT_EQ(thing, made);
      delete thing;
    }
  }
}

TEST(ObjectGuard, AMovedGuardKeepsOneDutyAndAnEmptyPointerIsLeftAlone) {
  int deleted = 0;
  GuardedThing* thing = new GuardedThing(&deleted);
  {
    CObjectGuard<GuardedThing> first(&thing);
    CObjectGuard<GuardedThing> second(std::move(first));
    EXPECT_FALSE(first.Armed());
    EXPECT_TRUE(second.Armed());
    first.Discard();
    EXPECT_EQ(deleted, 0) << "the moved-from guard has no object";
  }
  EXPECT_EQ(deleted, 1) << "deleted once, by the guard it moved to";
  EXPECT_EQ(thing, nullptr);

  GuardedThing* none = nullptr;
  int calls = 0;
  {
    CObjectGuard<GuardedThing, void (*)(GuardedThing*)> guard(&none, [](GuardedThing*) { ADD_FAILURE(); });
    guard.Discard();
    ++calls;
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
