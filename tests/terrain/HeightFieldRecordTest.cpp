// The height field in scene documents: its record raw and packed, in both byte orders, damaged
// records refused with the terrain unchanged, and the tracks of its own parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "quorl/ByteOrder.h"
#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/CTrackTable.h"
#include "scene/animation/ElementIds.h"
#include "support/ByteWriter.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainTestSupport.h"

namespace {

constexpr uint32_t kPart = 640;  // the element and object records come first

// Writes a double as two 32-bit halves, because the order of the halves depends on the byte order
// as well as the order inside them. The flag must match the order w was made with: 0.25 has the
// bits 3FD00000 00000000, so big-endian starts with 3F D0 and little-endian ends with D0 3F.
void F64(ByteWriter& w, double v, bool big) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  if (big) {
    w.U32(uint32_t(bits >> 32)).U32(uint32_t(bits));
  } else {
    w.U32(uint32_t(bits)).U32(uint32_t(bits >> 32));
  }
}

// Fixture for passing records between terrains through one resource environment. Written gives the
// bytes of a stored terrain, a test may cut or rebuild them, and ReadInto stores them under a
// chosen id and reads them into another terrain.
class HeightFieldRecord : public ::testing::Test {
 protected:
  std::unique_ptr<C3dHeightField> Make(int32_t n, const std::vector<uint16_t>& s, bool symmetric = false) {
    std::unique_ptr<C3dHeightField> field(static_cast<C3dHeightField*>(
        symmetric ? C3dHeightField::CreateSymmetric() : C3dHeightField::CreatePlain()));
    // Written finds the stored entry by this id, so it has to be set before the terrain is
    // written.
    field->SetId(ElementIds::Allocate());
    // SetBytes takes a length in bytes, two for each sample. The side is set separately, and
    // HeightMapChanged follows once both agree.
    EXPECT_EQ(field->HeightMap().SetBytes(s.data(), uint32_t(s.size() * 2)), 0);
    field->HeightMap().SetGridSize(n);
    EXPECT_EQ(field->HeightMapChanged(0), 0);
    return field;
  }
  // Copies the samples out, so a result taken earlier can be compared with the terrain after later
  // reads. A terrain without a map block gives an empty vector.
  static std::vector<uint16_t> Samples(const C3dHeightField& field) {
    CSpoolMem* block = field.HeightMap().Block();
    if (!block) return {};
    CHolder hold(block);
    std::vector<uint16_t> out(block->Length() / 2);
    std::memcpy(out.data(), block->Data(), out.size() * 2);
    return out;
  }
  std::vector<uint8_t> Written(C3dHeightField& field) {
    EXPECT_EQ(field.WriteElement(&env, &buffer), 0);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(env.GetEntryBytes(CResRef("C3dHeightField", field.Id()), bytes));
    return bytes;
  }
  // Stores the bytes as the entry of the id and reads them into the terrain.
  int32_t ReadInto(C3dHeightField& field, const std::vector<uint8_t>& bytes, int32_t id) {
    const CResRef key("C3dHeightField", id);
    env.AddResEntry(key);
    EXPECT_TRUE(env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())));
    CSubscriber reader(CSuCreation(&env, 0));
    const int32_t result = field.ReadElement(&env, &reader, id);
    // A refused read is followed by a discard, so that the next attempt on the same terrain starts
    // without leftovers. The truncation test depends on this, as it reads into one terrain many
    // hundreds of times.
    if (result != 0) field.DiscardReadState();
    return result;
  }
  static uint32_t Marker(const std::vector<uint8_t>& bytes) {
    uint32_t m = 0;
    // The marker lies 104 bytes into the part: 8 bytes of opening words, 88 for eleven doubles,
    // then 4 each for side and variant. It is read as little-endian, the order in which the tests
    // expect WriteElement to store it.
    byteorder::Get(bytes.data(), bytes.size(), kPart + 104, Endian::Little, m);
    return m;
  }

  // Members are built in this order and destroyed in reverse: the application outlives the
  // environment, and the environment outlives the subscriber made from it.
  CAppl appl;
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer{CSuCreation(&env, 0)};
};

TEST_F(HeightFieldRecord, RoundTripsRawAndPacked) {
  const struct {
    const char* what;
    // A 256 side has 65536 samples, one more than a 16-bit run count can hold, so a level map
    // needs two runs. With the closing run that makes three runs of 4 bytes, hence 12. The raw
    // sizes are n * n * 2, such as 12 * 12 * 2 = 288.
    int32_t n;
    bool flat, symmetric;
    uint32_t marker, sampleBytes;
  } cases[] = {
      {"rough map: raw", 12, false, false, 0, 288},
      {"one value: two runs of a 256 side", 256, true, false, MakeFourCC("rle_"), 12},
      {"symmetric, odd side, rough", 33, false, true, 0, 2178},
  };
  for (const auto& c : cases) {
    std::vector<uint16_t> s =
        c.flat ? std::vector<uint16_t>(size_t(c.n * c.n), 4242) : terraintest::MakeTerrain(c.n, 5);
    auto written = Make(c.n, s, c.symmetric);
    written->SetName("Hills");
    written->SetClip(0.125, 0.75);
    written->SetSolidSides(0x15);
    written->SetBooleanFaces(0x2A);
    written->SetSmoothNormals(false);
    written->SetSpareVector(C3dVector(1.5, -2.5, 3.5));
    const std::vector<uint8_t> bytes = Written(*written);
    // The part takes 260 bytes before its samples: 8 + 88 + 16 up to the packed length, 20 for
    // track ids, 12 for sides, faces and normals, and 116 of padding.
    ASSERT_EQ(bytes.size(), kPart + 260 + c.sampleBytes) << c.what;
    EXPECT_EQ(Marker(bytes), c.marker) << c.what;

    // The reader starts as a plain terrain even for the symmetric case, so IsSymmetric can only
    // match if the variant comes from the record.
    auto read = std::unique_ptr<C3dHeightField>(static_cast<C3dHeightField*>(C3dHeightField::CreatePlain()));
    ASSERT_EQ(ReadInto(*read, bytes, written->Id()), 0) << c.what;
    EXPECT_STREQ(read->Name(), "Hills");
    EXPECT_EQ(read->Side(), c.n);
    EXPECT_EQ(read->IsSymmetric(), c.symmetric);
    EXPECT_EQ(Samples(*read), s) << c.what;
    EXPECT_EQ(read->ClipMin(), 0.125);
    EXPECT_EQ(read->ClipMax(), 0.75);
    EXPECT_EQ(read->SolidSides(), 0x15u);
    EXPECT_EQ(read->BooleanFaces(), 0x2Au);
    EXPECT_FALSE(read->SmoothNormals());
    EXPECT_EQ(read->SpareVector().y, -2.5);
    // The side is halved as an integer before the margin is added, so side 33 gives 16.01 and not
    // 16.51.
    EXPECT_DOUBLE_EQ(read->GetLocalBounds().max.x, c.n / 2 + 0.01);
    EXPECT_EQ(read->Grid().Side(), c.n) << "the grid is built on reading";
  }
}

// The height-field part built byte by byte: the box, spare vector, clips, side, variant, marker,
// packed length, track ids, sides, faces and flat-normals word, then the samples.
std::vector<uint8_t> Part(bool big, int32_t n, uint32_t marker, const std::vector<uint8_t>& samples,
                          uint32_t packedLength, double storedBoxX = 999.0) {
  // The default box reaches to 999 in x and z, which fits none of the sides used here, so a reader
  // that trusted the stored box would be noticed.
  ByteWriter w(big);
  w.U32(1).Zeros(4);
  for (double v :
       {-storedBoxX, -32767.51, -storedBoxX, storedBoxX, 32767.51, storedBoxX, 7.0, 8.0, 9.0, 0.25, 0.5})
    F64(w, v, big);
  w.U32(uint32_t(n)).U32(0).U32(marker).U32(packedLength);
  w.Zeros(20);  // no tracks
  // The last word is 1 for flat normals, the inverse of SmoothNormals, so reading this part must
  // give false there.
  w.U32(0x3F).U32(0x01).U32(1);
  w.Zeros(116);
  w.Bytes(samples);
  return w.Take();
}

TEST_F(HeightFieldRecord, OtherByteOrderAndBothPackedFormsBuiltByteByByte) {
  auto base = Make(4, std::vector<uint16_t>(16, 1));
  std::vector<uint8_t> head = Written(*base);
  // Cutting at kPart keeps valid element and object records and drops the written height-field
  // part, so that a hand-built one can be appended. The head keeps its own byte order even when
  // the part is big-endian.
  head.resize(kPart);
  const std::vector<uint16_t> rough = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D0E, 0x0F10,
                                       0x1112, 0x1314, 0x1516, 0x1718, 0x191A, 0x1B1C, 0x1D1E, 0x1F20};
  std::vector<uint16_t> steps(16, 0xA0B0);
  std::fill(steps.begin(), steps.begin() + 5, 0x0102);
  ByteWriter bigRaw(true), runs(true);
  for (uint16_t v : rough) bigRaw.U16(v);
  // Each run is a count and a value, both 16-bit. 5 + 11 fills the 16 samples of the 4 x 4 map,
  // and a count of zero ends the list.
  runs.U16(5).U16(0x0102).U16(11).U16(0xA0B0);
  runs.U16(0).U16(0xBEEF);  // the closing run; its value is never read
  // Byte planes: plane p gives byte 3 - p of each 4-byte group of the sample bytes.
  std::vector<uint8_t> sampleBytes(32);
  std::memcpy(sampleBytes.data(), rough.data(), 32);
  ByteWriter planes;
  for (int p = 0; p < 4; ++p) {
    if (p == 0) {
      // A count below 0x80 repeats the next byte, while 0x80 + count introduces that many literal
      // bytes. The repeated plane also keeps the data short enough: 2 + 3 * 9 = 29 bytes, against
      // 32 raw. Four literal planes would take 36, and a packed length not below the raw one is
      // refused.
      planes.U8(8).U8(sampleBytes[3]);  // every group's byte 3 is the same: one repeated byte
      continue;
    }
    planes.U8(0x80 + 8);  // eight bytes as they are
    for (int g = 0; g < 8; ++g) planes.U8(sampleBytes[size_t(g * 4 + 3 - p)]);
  }
  std::vector<uint16_t> planed(16);
  // The expected map needs the same change as the packed plane: byte 3 of each group becomes that
  // of the first. On a little-endian machine this is the high byte of every second sample, so
  // 0x0708 becomes 0x0308.
  for (int g = 0; g < 8; ++g) sampleBytes[size_t(g * 4 + 3)] = sampleBytes[3];
  std::memcpy(planed.data(), sampleBytes.data(), 32);
  const struct {
    const char* what;
    bool big;
    uint32_t marker;
    std::vector<uint8_t> data;
    std::vector<uint16_t> expected;
  } cases[] = {
      {"big-endian, raw", true, 0, bigRaw.Data(), rough},
      {"big-endian, sample runs", true, MakeFourCC("rle_"), runs.Data(), steps},
      {"little-endian, sample runs (big-endian all the same)", false, MakeFourCC("rle_"), runs.Data(), steps},
      {"big-endian, byte planes", true, MakeFourCC("arle"), planes.Data(), planed},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = head;
    const std::vector<uint8_t> part =
        Part(c.big, 4, c.marker, c.data, c.marker ? uint32_t(c.data.size()) : 0);
    bytes.insert(bytes.end(), part.begin(), part.end());
    auto read = std::unique_ptr<C3dHeightField>(static_cast<C3dHeightField*>(C3dHeightField::CreatePlain()));
    ASSERT_EQ(ReadInto(*read, bytes, 77), 0) << c.what;
    EXPECT_EQ(Samples(*read), c.expected) << c.what;
    EXPECT_EQ(read->Side(), 4);
    EXPECT_EQ(read->ClipMin(), 0.25) << c.what;
    EXPECT_EQ(read->ClipMax(), 0.5) << c.what;
    EXPECT_EQ(read->SpareVector().z, 9.0) << c.what;
    EXPECT_EQ(read->SolidSides(), 0x3Fu);
    EXPECT_FALSE(read->SmoothNormals());
    EXPECT_DOUBLE_EQ(read->GetLocalBounds().max.x, 2.01) << "x and z come from the side, not the stored box";
    EXPECT_DOUBLE_EQ(read->GetLocalBounds().max.y, 32767.51);
  }
}

TEST_F(HeightFieldRecord, DamagedRecordsAreRefusedAndTheTerrainKept) {
  auto keep = Make(8, terraintest::MakeTerrain(8, 21));
  keep->SetName("Kept");
  keep->SetClip(0.1, 0.9);
  const std::vector<uint16_t> kept = Samples(*keep);
  // Looks at the side, samples, name and upper clip, so a read that fails late but has already
  // stored an early field is caught too.
  auto unchanged = [&](const char* what) {
    EXPECT_EQ(keep->Side(), 8) << what;
    EXPECT_EQ(Samples(*keep), kept) << what;
    EXPECT_STREQ(keep->Name(), "Kept") << what;
    EXPECT_EQ(keep->ClipMax(), 0.9) << what;
  };
  // Every truncation of a raw and of a packed record.
  for (const bool flat : {false, true}) {
    // The level map packs to 8 bytes, one run of 400 and the closing run, while the rough one
    // keeps its 800 raw bytes. The cuts therefore fall inside both kinds of sample data as well as
    // in the records before them.
    auto source = Make(20, flat ? std::vector<uint16_t>(400, 9) : terraintest::MakeTerrain(20, 4));
    const std::vector<uint8_t> full = Written(*source);
    for (size_t length = 0; length < full.size(); ++length) {
      const std::vector<uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(length));
      // A cut may fall in the element or object record as well as in the height-field part, so any
      // nonzero result will do here. The damaged parts further down must answer exactly 2.
      EXPECT_NE(ReadInto(*keep, cut, 500), 0) << length << " of " << full.size();
      // Comparing the whole terrain at each length would be slow, so it is sampled, with a last
      // check after the loop.
      if (length % 97 == 0) unchanged("truncated");
    }
    unchanged("after every truncation");
  }
  auto base = Make(4, std::vector<uint16_t>(16, 1));
  std::vector<uint8_t> head = Written(*base);
  head.resize(kPart);
  ByteWriter tooMany(true);
  tooMany.U16(17).U16(5).U16(0).U16(0);  // 17 samples into a 4 x 4 map
  ByteWriter unclosed(true);
  // The run fills all 16 samples exactly, so the only thing wrong is the absent zero count.
  unclosed.U16(16).U16(5);
  // Each entry breaks one rule on the head of a valid record. 10001 squared is 100020001, just
  // over the limit. The packed length of 32 equals the raw size of a 4 x 4 map, and the length of
  // 24 is below it but only 8 bytes follow.
  const struct {
    const char* what;
    int32_t n;
    uint32_t marker, packed;
    std::vector<uint8_t> data;
  } bad[] = {
      {"side 1", 1, 0, 0, std::vector<uint8_t>(2)},
      {"side 0", 0, 0, 0, {}},
      {"negative side", -4, 0, 0, std::vector<uint8_t>(32)},
      {"more than 1e8 samples", 10001, 0, 0, std::vector<uint8_t>(32)},
      {"unknown marker", 4, MakeFourCC("zip_"), 8, std::vector<uint8_t>(32)},
      {"packed no shorter than raw", 4, MakeFourCC("rle_"), 32, std::vector<uint8_t>(32)},
      {"runs past the samples", 4, MakeFourCC("rle_"), 8, tooMany.Data()},
      {"runs without their end", 4, MakeFourCC("rle_"), 4, unclosed.Data()},
      {"packed length past the entry", 4, MakeFourCC("rle_"), 24, tooMany.Data()},
  };
  for (const auto& c : bad) {
    std::vector<uint8_t> bytes = head;
    const std::vector<uint8_t> part = Part(false, c.n, c.marker, c.data, c.packed);
    bytes.insert(bytes.end(), part.begin(), part.end());
    EXPECT_EQ(ReadInto(*keep, bytes, 600), 2) << c.what;
    unchanged(c.what);
  }
}

TEST_F(HeightFieldRecord, TracksOfTheOwnParametersAreStoredAndRead) {
  const std::vector<uint16_t> low(64, 1000), high(64, 3000);
  auto written = Make(8, low);
  bool changed = false;
  ASSERT_EQ(written->CreateTrack(C3dHeightField::kParamHeightMap), 0);
  // A key takes the terrain's present value, so the map is replaced between the two calls: 1000 at
  // time 0 and 3000 at time 2.
  ASSERT_EQ(written->SetKey(0.0, changed, C3dHeightField::kParamHeightMap), 0);
  ASSERT_EQ(written->HeightMap().SetBytes(high.data(), 128), 0);
  written->HeightMap().SetGridSize(8);
  ASSERT_EQ(written->SetKey(2.0, changed, C3dHeightField::kParamHeightMap), 0);
  ASSERT_EQ(written->CreateTrack(C3dHeightField::kParamClipMax), 0);
  // SetClip sets both heights, so the present lower one is passed back to leave it as it was.
  written->SetClip(written->ClipMin(), 0.8);
  ASSERT_EQ(written->SetKey(1.0, changed, C3dHeightField::kParamClipMax), 0);
  ASSERT_EQ(written->CreateTrack(C3dHeightField::kParamGradient), 0);  // keyed, but no gradient
  ASSERT_EQ(written->SetKey(1.0, changed, C3dHeightField::kParamGradient), 0);
  const std::vector<uint8_t> bytes = Written(*written);
  // Starts at 1 so that a failed Get cannot pass for the expected 0. The five track ids begin at
  // 112 in the part, and the gradient's is the third.
  uint32_t gradientId = 1;
  byteorder::Get(bytes.data(), bytes.size(), kPart + 112 + 8, Endian::Little, gradientId);
  EXPECT_EQ(gradientId, 0u) << "a gradient track without a gradient is not stored";

  auto read = std::unique_ptr<C3dHeightField>(static_cast<C3dHeightField*>(C3dHeightField::CreatePlain()));
  CSubscriber reader(CSuCreation(&env, 0));
  ASSERT_EQ(read->ReadElement(&env, &reader, written->Id()), 0);
  // The tracks are looked up and evaluated after this call, which follows the read of the terrain
  // itself.
  read->BindTracks();
  CAnimTrack* maps = read->Tracks().GetTrack(C3dHeightField::kParamHeightMap);
  ASSERT_NE(maps, nullptr);
  EXPECT_EQ(maps->KeyCount(), 2);
  ASSERT_NE(read->Tracks().GetTrack(C3dHeightField::kParamClipMax), nullptr);
  EXPECT_EQ(read->Tracks().GetTrack(C3dHeightField::kParamGradient), nullptr);
  // Halfway between the keys the map is the blend of the two.
  ASSERT_EQ(read->Evaluate(1.0, changed, -1), 0);
  const std::vector<uint16_t> mid = Samples(*read);
  ASSERT_EQ(mid.size(), 64u);
  // (1000 + 3000) / 2 = 2000, with one step allowed either way for rounding.
  EXPECT_NEAR(mid[10], 2000, 1);
  EXPECT_EQ(read->ClipMax(), 0.8);
  EXPECT_EQ(read->Grid().Side(), 8);

  // The stored height-map keys hold their samples big-endian.
  std::vector<uint8_t> entry;
  ASSERT_TRUE(env.GetEntryBytes(CResRef("HF_eHFMem", maps->EntryId()), entry));
  ASSERT_GE(entry.size(), 148u + 60u + 2u);
  // The first sample of the first key is 1000, or 0x03E8, so the bytes at 208 and 209 must be 03
  // and E8.
  EXPECT_EQ(entry[148 + 60], 1000 >> 8);
  EXPECT_EQ(entry[148 + 61], 1000 & 0xFF);
  EXPECT_EQ(Samples(*written), high) << "the live map is in memory order after the write";
}

}  // namespace
