/*
 * Stores height-map tracks as resource entries and reads them back, checking both the values and
 * the exact bytes. A track goes through WriteBlockTrackEntry into the in-memory environment, where
 * Entry exposes the raw bytes and Read builds a second track from them; SwapSamples is handed to
 * both directions. Other tests skip the writer and Put hand-built bytes, to reach byte orders and
 * broken layouts. An entry is a 148-byte header, then for each key a 60-byte record followed by
 * its sample block.
 */
#include "scene/animation/BlockTrackEntries.h"

#include <gtest/gtest.h>

#include <vector>

#include "quorl/CAppl.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/CHeightMapKey.h"
#include "scene/animation/CTypedTrack.h"

namespace {

class GridTrack final : public CTypedTrack<CHeightMapKey, GridTrack> {
 public:
  static bool ValuesEqual(const CSharedSpool& a, const CSharedSpool& b) { return a.SameContents(b); }
  static void CopyValue(CSharedSpool& to, const CSharedSpool& from) { to.ShareFrom(from); }
};

// Height maps are stored with their 16-bit samples big-endian.
void SwapSamples(CSpoolMem* block) {
  uint8_t* bytes = block->Data();
  // Swapping twice restores the block, so one function serves reading and writing. It works in
  // place, and the bound leaves an odd last byte alone and does nothing for an empty block.
  for (uint32_t i = 0; i + 1 < block->Length(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

class BlockTrackEntryTest : public ::testing::Test {
 protected:
  // A key at the time with a side x side grid whose samples count up from `start`.
  void AddGrid(GridTrack& track, double time, int32_t side, uint16_t start) {
    CAnimKey* key = track.AddKeyAt(time);
    auto& grid = static_cast<CHeightMapKey*>(key)->value;
    std::vector<uint16_t> samples(size_t(side) * side);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(start + i);
    ASSERT_EQ(grid.SetBytes(samples.data(), uint32_t(samples.size() * 2)), kResultOK);
    grid.SetGridSize(side);
  }
  std::vector<uint16_t> Samples(const CHeightMapKey& key) {
    CSpoolMem* block = key.value.Block();
    CHolder hold(block);
    std::vector<uint16_t> out(block->Length() / 2);
    std::memcpy(out.data(), block->Data(), block->Length());
    return out;
  }
  int32_t Write(GridTrack& track, int32_t id) {
    CTrackWriteRecord record;
    record.track = &track;
    record.environment = &env;
    record.key = CResRef("HF_eHeightMap", id);
    return WriteBlockTrackEntry(record, track, &SwapSamples);
  }
  int32_t Read(GridTrack& track, int32_t id) {
    CTrackReadRecord record;
    record.track = &track;
    record.system = &env;
    record.key = CResRef("HF_eHeightMap", id);
    return ReadBlockTrackEntry(record, track, &SwapSamples);
  }
  std::vector<uint8_t> Entry(int32_t id) {
    std::vector<uint8_t> bytes;
    env.GetEntryBytes(CResRef("HF_eHeightMap", id), bytes);
    return bytes;
  }
  void Put(int32_t id, const std::vector<uint8_t>& bytes) {
    const CResRef key("HF_eHeightMap", id);
    env.AddResEntry(key);
    ASSERT_TRUE(env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())));
  }

  // Declared before `env`, so it is constructed first and outlives it.
  CAppl appl;
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
};

TEST_F(BlockTrackEntryTest, TwoGridsOfEightKilobytesRoundTrip) {
  GridTrack track;
  AddGrid(track, 0.0, 64, 100);
  AddGrid(track, 2.0, 64, 7000);
  track.TypedKey(1).SetKind(1);
  ASSERT_EQ(Write(track, 12), kResultOK);
  const std::vector<uint8_t> bytes = Entry(12);
  // Each block is 64 x 64 samples of 2 bytes, 8192 in all, so the entry takes 148 + 2 x 8252 =
  // 16652 bytes.
  ASSERT_EQ(bytes.size(), 148u + 2 * (60 + 8192));
  // Stored big-endian: sample 0 of the first grid is 100 = 0x0064.
  EXPECT_EQ(bytes[148 + 60], 0x00);
  EXPECT_EQ(bytes[148 + 61], 0x64);
  // The second key's record starts after the header and the whole first key, at byte 8400. Within
  // it the time is at 0, the kind at 8, the block length at 44 and the grid size at 56.
  CByteReader head(bytes.data() + 148 + 60 + 8192, 60);
  EXPECT_EQ(head.F64(), 2.0);
  EXPECT_EQ(head.I32(), 1);
  head.Skip(32);
  EXPECT_EQ(head.U32(), 8192u);
  head.Skip(8);
  EXPECT_EQ(head.I32(), 64);
  // Had the write left the block swapped, 101 (0x0065) would read as 25856 (0x6500).
  EXPECT_EQ(Samples(track.TypedKey(0))[1], 101) << "the written block is back in memory form";

  GridTrack read;
  ASSERT_EQ(Read(read, 12), kResultOK);
  ASSERT_EQ(read.KeyCount(), 2);
  EXPECT_EQ(read.TypedKey(1).time, 2.0);
  EXPECT_EQ(read.TypedKey(1).flags, uint32_t(CAnimKey::kLinear));
  EXPECT_EQ(read.TypedKey(1).value.GridSize(), 64);
  EXPECT_EQ(Samples(read.TypedKey(1)), Samples(track.TypedKey(1)));
  // The key must hold the only share of its block, with none left over from the read.
  EXPECT_EQ(read.TypedKey(0).value.ShareCount(), 1u);
}

// One key of a 2 x 2 grid, laid out by a writer of the given byte order.
std::vector<uint8_t> StoredGrid(Endian order, uint32_t blockLength, uint32_t trailing = 0) {
  // The key record below states a block of 8 bytes whatever `blockLength` is, so passing 4 makes
  // the block run past the end. Bytes not written stay zero, including the rest of the header.
  std::vector<uint8_t> bytes(148 + 60 + blockLength + trailing, 0);
  CByteWriter h(bytes.data(), 148, order);
  h.U32(1);
  h.U32(1);
  h.U32(1);
  h.U32(0);
  h.U32(0);
  h.I32(2);
  CByteWriter k(bytes.data() + 148, 60, order);
  k.F64(-1.0);
  k.I32(2);
  k.Zeros(32);
  k.U32(8);
  k.Zeros(8);
  k.I32(2);
  // The minimum keeps a short block from being written past its end.
  for (uint32_t i = 0; i < std::min(blockLength, 8u); i += 2) {
    bytes[208 + i] = 0x12;  // big-endian samples 0x1234 whatever the writer's order
    bytes[208 + i + 1] = 0x34;
  }
  return bytes;
}

TEST_F(BlockTrackEntryTest, EntryOfTheOtherByteOrderReadsTheSame) {
  for (Endian order : {Endian::Little, Endian::Big}) {
    Put(3, StoredGrid(order, 8));
    GridTrack track;
    ASSERT_EQ(Read(track, 3), kResultOK);
    EXPECT_EQ(track.RepeatMode(), 2);
    ASSERT_EQ(track.KeyCount(), 1);
    // The stored time is -1.0; a negative time is read as 0.
    EXPECT_EQ(track.TypedKey(0).time, 0.0);
    EXPECT_EQ(track.TypedKey(0).value.GridSize(), 2);
    EXPECT_EQ(Samples(track.TypedKey(0)), (std::vector<uint16_t>{0x1234, 0x1234, 0x1234, 0x1234}));
  }
}

TEST_F(BlockTrackEntryTest, LayoutsThatDoNotFitTheEntryAreRefused) {
  auto badVersion = StoredGrid(Endian::Little, 8);
  // In little-endian order byte 0 is the low byte of the version, so the field becomes 9.
  badVersion[0] = 9;
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"block past the end", StoredGrid(Endian::Little, 4)},
      {"a trailing byte", StoredGrid(Endian::Little, 8, 1)},
      {"version 9", badVersion},
      {"no room for the header", std::vector<uint8_t>(20, 0)},
  };
  for (const auto& [name, bytes] : cases) {
    Put(4, bytes);
    GridTrack track;
    EXPECT_EQ(Read(track, 4), kResultBadFormat) << name;
    // A refused entry must leave no keys behind, even where its header was well formed.
    EXPECT_EQ(track.KeyCount(), 0) << name;
  }
}

}  // namespace
