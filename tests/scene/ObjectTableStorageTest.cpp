// The object table's bulk assignment and its stored header: what is written stops at the count,
// and a header is refused unless its items could be the stored references it announces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "objects/C3dCube.h"
#include "scene/CObjectTable.h"

namespace {

struct SetCase {
  uint32_t start, n;
  // The index one past the last entry written, or start itself when nothing is written.
  uint32_t answer;
  std::vector<int> written;  // indices that hold the new value afterwards
};

TEST(ObjectTableStorage, SetStopsAtTheCountAndNeverGrows) {
  std::unique_ptr<C3dObject> before(C3dCube::Create()), value(C3dCube::Create());
  // With four entries, start 2 and n 5 write indices 2 and 3 and answer 4. A start of 6 lies past
  // the end and is answered unchanged, and a huge n is cut at the count just like a small excess.
  const SetCase cases[] = {
      {2, 5, 4, {2, 3}}, {6, 5, 6, {}},     {4, 1, 4, {}},
      {0, 0, 0, {}},     {1, 2, 3, {1, 2}}, {0, 0xFFFFFFFFu, 4, {0, 1, 2, 3}},
  };
  for (const SetCase& c : cases) {
    CObjectTable table;
    ASSERT_TRUE(table.Append(before.get(), 4));
    // Set takes the address of one pointer and repeats that value n times; it is not given an
    // array of n pointers.
    C3dObject* v = value.get();
    EXPECT_EQ(table.Set(c.start, &v, c.n), c.answer) << "start " << c.start << " n " << c.n;
    EXPECT_EQ(table.Count(), 4u) << "the table does not grow";
    for (uint32_t i = 0; i < 4; ++i) {
      const bool expected = std::find(c.written.begin(), c.written.end(), int(i)) != c.written.end();
      EXPECT_EQ(table.At(i), expected ? value.get() : before.get()) << "start " << c.start << " item " << i;
    }
  }
  CObjectTable table;
  ASSERT_TRUE(table.Append(before.get(), 2));
  EXPECT_EQ(table.Set(0, nullptr, 2), 0u) << "no value, nothing written";
  EXPECT_EQ(table.At(0), before.get());
}

// Builds a stored header by hand, independently of StoreHeader, as four 32-bit words with the high
// byte first: 9 becomes 0, 0, 0, 9. The other 48 bytes stay zero and serve as the reserved part of
// the header and as space for items.
std::array<uint8_t, 64> Header(uint32_t itemSize, uint32_t capacity, uint32_t growth, uint32_t count) {
  std::array<uint8_t, 64> b{};
  const uint32_t words[4] = {itemSize, capacity, growth, count};
  for (int w = 0; w < 4; ++w)
    for (int k = 0; k < 4; ++k) b[size_t(w * 4 + k)] = uint8_t(words[w] >> (24 - 8 * k));
  return b;
}

TEST(ObjectTableStorage, StoredHeaderReadsBackAndBadOnesAreRefused) {
  std::unique_ptr<C3dObject> cube(C3dCube::Create());
  CObjectTable stored;
  ASSERT_TRUE(stored.Append(cube.get(), 3));
  std::array<uint8_t, CObjectTable::kHeaderSize + 8 * CObjectTable::kStoredItemSize> block;
  // The filler makes untouched bytes visible: the reserved bytes checked below are zero only if
  // StoreHeader writes them.
  block.fill(0xEE);
  ASSERT_TRUE(stored.StoreHeader(block.data(), block.size()));
  // Item size 4, capacity 32, growth step 32 and count 3: the first three entries already bring
  // the capacity to a full step.
  const uint8_t expected[16] = {0, 0, 0, 4, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0, 3};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block[size_t(i)], expected[i]) << "byte " << i;
  for (size_t i = 16; i < CObjectTable::kHeaderSize; ++i) EXPECT_EQ(block[i], 0) << "reserved byte " << i;
  EXPECT_FALSE(stored.StoreHeader(block.data(), CObjectTable::kHeaderSize - 1));

  // Capacity 32 needs 128 bytes of references after the header.
  std::array<uint8_t, CObjectTable::kHeaderSize + 32 * CObjectTable::kStoredItemSize> whole{};
  // Only the header is copied and the references stay zero. LoadHeader weighs the capacity against
  // the length it is given, so it needs the whole block and not just the header.
  std::copy(block.begin(), block.begin() + CObjectTable::kHeaderSize, whole.begin());
  CObjectTable restored;
  ASSERT_EQ(restored.LoadHeader(whole.data(), whole.size()), 0);
  EXPECT_EQ(restored.Capacity(), stored.Capacity());
  EXPECT_EQ(restored.GrowthStep(), stored.GrowthStep());
  EXPECT_EQ(restored.Count(), 3u);
  EXPECT_EQ(restored.At(2), nullptr) << "references are resolved by the reader";

  struct Bad {
    const char* why;
    std::array<uint8_t, 64> bytes;
    size_t length;
  };
  // Each entry breaks one rule. In 64 bytes, 32 remain after the header, room for eight references
  // of 4 bytes, so a capacity of 9 would need 36. The last entry is cut off inside the header
  // itself.
  const Bad bad[] = {
      {"item size 40", Header(40, 4, 32, 2), 64},
      {"capacity below count", Header(4, 2, 32, 3), 64},
      {"capacity beyond the stored items", Header(4, 9, 32, 1), 64},
      {"huge capacity", Header(4, 0xFFFFFFFFu, 32, 1), 64},
      {"short header", Header(4, 1, 32, 1), 20},
  };
  for (const Bad& b : bad) {
    CObjectTable table;
    // The table is filled beforehand so that a load which changed it before refusing would show up
    // in the count or the entries.
    ASSERT_TRUE(table.Append(cube.get(), 2));
    EXPECT_EQ(table.LoadHeader(b.bytes.data(), b.length), 16) << b.why;
    EXPECT_EQ(table.Count(), 2u) << b.why << ": a refused header leaves the table as it was";
    EXPECT_EQ(table.At(1), cube.get()) << b.why;
  }
  CObjectTable table;
  const auto fits = Header(4, 8, 5, 8);
  ASSERT_EQ(table.LoadHeader(fits.data(), fits.size()), 0) << "eight references fill the 32 bytes exactly";
  EXPECT_EQ(table.Count(), 8u);
  EXPECT_EQ(table.GrowthStep(), 5u);
}

}  // namespace
