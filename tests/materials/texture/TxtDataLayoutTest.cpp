#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "materials/texture/CTxtData.h"

namespace {

TEST(TxtDataLayout, NewRecordIsAllZeroBytes) {
  const CTxtData fresh;
  const std::vector<uint8_t> zeros(sizeof(CTxtData), 0);
  EXPECT_EQ(std::memcmp(&fresh, zeros.data(), sizeof(CTxtData)), 0);
  // Records inside growing containers start zeroed as well.
  std::vector<CTxtData> grown(3);
  for (const CTxtData& d : grown) EXPECT_TRUE(TxtDataEqual(d, fresh));
}

TEST(TxtDataLayout, EqualityCoversEveryByte) {
  // Flipping any single byte, including the alignment word after the result colour, the
  // derived fields, the reserved words and the trailing word, makes the records differ.
  const CTxtData base;
  for (size_t offset = 0; offset < sizeof(CTxtData); ++offset) {
    CTxtData changed = base;
    reinterpret_cast<uint8_t*>(&changed)[offset] ^= 0x10;
    ASSERT_FALSE(TxtDataEqual(base, changed)) << "byte " << offset;
  }
  CTxtData copy = base;
  EXPECT_TRUE(TxtDataEqual(base, copy));
}

TEST(TxtDataLayout, ComponentsInUseFollowTheEvaluationSteps) {
  const struct {
    int32_t count;
    int used;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {-4, 1}, {4, 2}, {100, 2}};
  for (const auto& c : cases) EXPECT_EQ(TxtComponentsInUse(c.count), c.used) << c.count;
}

}  // namespace
