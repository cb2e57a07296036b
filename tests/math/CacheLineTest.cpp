/*
 * Checks an array whose first item lies on a cache line boundary. Making it again replaces the old
 * contents with new zeroed items, and a failed attempt leaves it empty. A counting item type with
 * a constructor that can throw shows that each constructed item is destroyed exactly once.
 */
#include "math/CacheLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace {

// Counts its live instances; the constructor throws while throwAt counts down to zero.
struct LineCounted {
  static int live;
  static int throwAt;
  LineCounted() {
    // With throwAt 3, three constructors pass and the fourth throws. The last decrement leaves -1,
    // which disarms it, and the throw precedes the count, so the failed item is never counted as
    // live.
    if (throwAt >= 0 && throwAt-- == 0) throw std::runtime_error("no room");
    ++live;
  }
  ~LineCounted() { --live; }
  uint8_t payload[24] = {};
};
int LineCounted::live = 0;
int LineCounted::throwAt = -1;

uintptr_t LineOffset(const void* p) { return reinterpret_cast<uintptr_t>(p) % kCacheLine; }

TEST(CacheLine, ArraysStartOnALineAndHoldTheirCountZeroed) {
  for (const size_t count : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(8), size_t(9), size_t(100)}) {
    SCOPED_TRACE(count);
    CLineArray<uint64_t> serials;
    ASSERT_TRUE(serials.Make(count));
    // Even a count of zero must yield a non-null, aligned pointer.
    ASSERT_NE(serials.Items(), nullptr);
    EXPECT_EQ(serials.Count(), count);
    EXPECT_EQ(LineOffset(serials.Items()), 0u);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(serials[i], 0u) << i;
    // Sets all bits so that memory reused without zeroing would be noticed below.
    for (size_t i = 0; i < count; ++i) serials[i] = ~uint64_t(0);
    // Made again (another render's object count): a new zeroed array in place of the old.
    ASSERT_TRUE(serials.Make(count + 3));
    EXPECT_EQ(serials.Count(), count + 3);
    EXPECT_EQ(LineOffset(serials.Items()), 0u);
    for (size_t i = 0; i < count + 3; ++i) EXPECT_EQ(serials[i], 0u) << i;
  }
}

TEST(CacheLine, ItemsAreConstructedAndDestroyedOnceEach) {
  const struct {
    const char* what;
    size_t count;
    int throwAt;  // -1: no constructor throws
    bool made;
  } cases[] = {
      {"three", 3, -1, true},
      {"the first constructor throws", 5, 0, false},
      {"a later constructor throws", 5, 3, false},
      {"none", 0, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LineCounted::live = 0;
    LineCounted::throwAt = c.throwAt;
    {
      CLineArray<LineCounted> items;
      EXPECT_EQ(items.Make(c.count), c.made);
      // With throwAt 3 the three finished items must be destroyed again, bringing the count back
      // to 0.
      EXPECT_EQ(LineCounted::live, c.made ? int(c.count) : 0) << "the made ones go when one throws";
      EXPECT_EQ(items.Count(), c.made ? c.count : 0u);
      EXPECT_EQ(items.Items() != nullptr, c.made);
      if (c.made) {
        EXPECT_EQ(LineOffset(items.Items()), 0u);
      }
    }
    EXPECT_EQ(LineCounted::live, 0) << "every item destroyed with the array";
  }
  LineCounted::throwAt = -1;
}

TEST(CacheLine, AnArrayTooLargeToAddressIsRefused) {
  CLineArray<uint64_t> serials;
  ASSERT_TRUE(serials.Make(4));
  // At 8 bytes each, the size in bytes would be about twice SIZE_MAX. The four items made before
  // are given up as well.
  EXPECT_FALSE(serials.Make(SIZE_MAX / 4));
  EXPECT_EQ(serials.Items(), nullptr);
  EXPECT_EQ(serials.Count(), 0u);
}

}  // namespace
