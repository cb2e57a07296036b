/*
 * Checks how a packed texture record becomes a CTxtData. OldSample fills a byte image with
 * distinct values, and the tests pass it to ImportOldData and compare the unpacked fields, the
 * fields worked out by PrepareTxtData and the refusal of records that are too short. The last test
 * runs the expanders for a filter, a phase and a colour map directly on literal bytes. The
 * expected numbers rely on little-endian byte order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "materials/texture/TxtOldImport.h"
#include "materials/texture/TxtPrepare.h"
#include "TxtTestRecords.h"

namespace {

// The packed record as the older file reader hands it over: fields in machine order, followed
// by 34 bytes of the caller's own (the name).
class OldRecord {
 public:
  // 232 bytes are 198 of packed record plus the 34 of the name. The packed part is a 42-byte head
  // and three components of 52 bytes: 42 + 3 * 52 = 198.
  OldRecord() : bytes_(232, 0) {}
  // Going through int8_t keeps the two's complement pattern of a negative value, so -1 is stored
  // as 0xFF.
  void I8(size_t at, int v) { bytes_[at] = uint8_t(int8_t(v)); }
  void I16(size_t at, int v) {
    const int16_t s = int16_t(v);
    std::memcpy(&bytes_[at], &s, 2);
  }
  // Offsets such as 30 are not multiples of four, so the value is copied bytewise rather than
  // written through a uint32_t pointer.
  void U32(size_t at, uint32_t v) { std::memcpy(&bytes_[at], &v, 4); }
  void F32(size_t at, float v) { std::memcpy(&bytes_[at], &v, 4); }
  // Seven 16-bit values take 14 bytes, so the phase at 4 ends just before the filter at 18.
  void Phase(size_t at, std::initializer_list<int> seven) {
    for (int v : seven) I16(at, v), at += 2;
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

OldRecord OldSample() {
  OldRecord r;
  r.I8(0, 2);  // two components in use; the third is still read
  r.I8(1, 3);
  r.I8(2, 6);
  r.I8(3, -1);
  r.Phase(4, {NoiseCode(5, 2), 120, -45, 30, 7, 8, 9});
  r.I8(18, 7);
  r.I8(19, -3);
  r.F32(20, 0.75f);
  r.F32(24, -0.125f);
  r.I8(28, 6);
  r.I8(29, 64);
  r.U32(30, 0xFF102030u);
  r.U32(34, 0x00405060u);
  r.U32(38, 0x80708090u);
  for (int i = 0; i < 3; ++i) {
    // Offsets from c: noise at 2, phase at 14, filter at 28, colour map at 38, each starting where
    // the one before ends.
    const size_t c = 42 + 52 * size_t(i);
    r.I8(c, 1 + i);
    r.I8(c + 1, 4);
    r.I16(c + 2, NoiseCode(3 + i, i, 1, i));
    r.I16(c + 4, -170 + i);
    r.I16(c + 6, 25);
    r.I16(c + 8, 300 + i);
    r.I16(c + 10, -2);
    r.I16(c + 12, 32767);
    r.Phase(c + 14, {NoiseCode(10, 1), 50 + i, 1, 2, 3, 4, 5});
    r.I8(c + 28, 12);
    r.I8(c + 29, 4 + i);
    r.F32(c + 30, 1.5f);
    r.F32(c + 34, -0.5f);
    r.I8(c + 38, 10 + i);
    r.I8(c + 39, 0);
    r.U32(c + 40, 0x11u * uint32_t(i + 1));
    r.U32(c + 44, 0x2200u);
    r.U32(c + 48, 0x330000u + uint32_t(i));
  }
  for (size_t b = 198; b < 232; ++b) r.Bytes()[b] = 'n';
  return r;
}

TEST(TxtOldImport, FieldsLandInTheRecord) {
  OldRecord r = OldSample();
  CTxtData d;
  // Marks set before the import show that it fills the caller's record in place and does not reset
  // it as a whole.
  d.reserved[1] = 0xABCD;
  d.result.value = 0.25;
  ASSERT_EQ(ImportOldData(d, r.Bytes().data(), r.Bytes().size()), 0);
  EXPECT_EQ(d.componentCount, 2);
  EXPECT_EQ(d.outputFlags, 3u);
  EXPECT_EQ(d.blendMode[0], 6);
  EXPECT_EQ(d.blendMode[1], -1);  // sign-extended
  EXPECT_EQ(d.globalPhase.code, NoiseCode(5, 2));
  EXPECT_EQ(d.globalPhase.amplitude, 120.0f);
  EXPECT_EQ(d.globalPhase.angle1, -45.0f);
  EXPECT_EQ(d.globalPhase.frequency[2], 9.0f);
  EXPECT_EQ(d.filter.type, 7);
  EXPECT_EQ(d.filter.count, -3);
  EXPECT_EQ(d.filter.a, 0.75f);
  EXPECT_EQ(d.filter.b, -0.125f);
  EXPECT_EQ(d.colorMap.kind, 6);
  EXPECT_EQ(d.colorMap.mode, 64);
  EXPECT_EQ(d.colorMap.colorA, 0xFF102030u);
  EXPECT_EQ(d.colorMap.colorC, 0x80708090u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CTxtComponent& c = d.components[i];
    EXPECT_EQ(c.outputFlags, uint32_t(1 + i));
    EXPECT_EQ(c.noise.code, NoiseCode(3 + i, i, 1, i));
    EXPECT_EQ(c.noise.angle1, float(-170 + i));
    EXPECT_EQ(c.noise.angle2, 25.0f);
    EXPECT_EQ(c.noise.frequency[0], float(300 + i));
    EXPECT_EQ(c.noise.frequency[1], -2.0f);
    EXPECT_EQ(c.noise.frequency[2], 32767.0f);
    EXPECT_EQ(c.phase.code, NoiseCode(10, 1));
    EXPECT_EQ(c.phase.amplitude, float(50 + i));
    EXPECT_EQ(c.phase.frequency[2], 5.0f);
    EXPECT_EQ(c.filter.type, 12);
    EXPECT_EQ(c.filter.count, 4 + i);
    EXPECT_EQ(c.filter.a, 1.5f);
    EXPECT_EQ(c.filter.b, -0.5f);
    EXPECT_EQ(c.colorMap.kind, 10 + i);
    EXPECT_EQ(c.colorMap.colorA, 0x11u * uint32_t(i + 1));
    EXPECT_EQ(c.colorMap.colorC, 0x330000u + uint32_t(i));
    EXPECT_EQ(c.wantsGradient, 0u);  // prepared for plain use
  }
  // Fields no packed byte covers keep their contents.
  EXPECT_EQ(d.reserved[1], 0xABCDu);
  EXPECT_EQ(d.result.value, 0.25);
}

TEST(TxtOldImport, DerivedFieldsAreThoseOfPreparation) {
  OldRecord r = OldSample();
  CTxtData imported;
  ASSERT_EQ(ImportOldData(imported, r.Bytes().data(), 198), 0);  // exactly the packed part
  CTxtData expected = imported;
  // Wiping the states and the routine makes PrepareTxtData work them out afresh from the imported
  // parameters instead of leaving the copied results in place.
  for (CTxtComponent& c : expected.components) c.noiseState = c.phaseState = CTxtNoiseState();
  expected.globalPhaseState = CTxtNoiseState();
  expected.setupRoutine = 0;
  PrepareTxtData(expected, false);
  EXPECT_TRUE(TxtDataEqual(imported, expected));
  EXPECT_EQ(imported.setupRoutine, kTxtSetupWithPhase);
  // Component 2 lies beyond the count of 2, yet its state is prepared too: its noise kind is 3 + 2
  // = 5.
  EXPECT_EQ(imported.components[2].noiseState.pattern, 5u);
  // The caller's bytes after the record change nothing.
  for (size_t b = 198; b < 232; ++b) r.Bytes()[b] = uint8_t(b);
  CTxtData again;
  ImportOldData(again, r.Bytes().data(), r.Bytes().size());
  EXPECT_TRUE(TxtDataEqual(imported, again));
}

TEST(TxtOldImport, ShortRecordsAreRefused) {
  OldRecord r = OldSample();
  CTxtData d;
  d.componentCount = 3;
  const CTxtData before = d;
  // 42 bytes cover the head but no component, and 197 is one byte short of the packed size.
  for (size_t length : {size_t(0), size_t(42), size_t(197)}) {
    EXPECT_EQ(ImportOldData(d, r.Bytes().data(), length), 2) << length;
    EXPECT_TRUE(TxtDataEqual(d, before));
  }
  EXPECT_EQ(ImportOldData(d, nullptr, 232), 2);
}

TEST(TxtOldImport, PackedSubRecords) {
  // 0xFE is -2 as a signed byte. The bytes 00 00 80 3F form 0x3F800000, the float 1.0, and 00 00
  // 00 C0 form -2.0.
  const uint8_t filter[10] = {0xFE, 0x05, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0};
  const CTxtFilter f = ExpandOldTxtFilter(filter);
  EXPECT_EQ(f.type, -2);
  EXPECT_EQ(f.count, 5);
  EXPECT_EQ(f.a, 1.0f);
  EXPECT_EQ(f.b, -2.0f);
  const uint8_t phase[14] = {0x04, 0x0A, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x80, 1, 0, 2, 0, 3, 0};
  const CTxtPhaseParams p = ExpandOldTxtPhase(phase);
  EXPECT_EQ(p.code, 0x0A04);
  EXPECT_EQ(p.amplitude, -1.0f);
  EXPECT_EQ(p.angle1, 16.0f);
  EXPECT_EQ(p.angle2, -32768.0f);
  EXPECT_EQ(p.frequency[2], 3.0f);
  const uint8_t map[14] = {0x81, 0x40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const CTxtColorMap m = ExpandOldTxtColorMap(map);
  EXPECT_EQ(m.kind, -127);
  EXPECT_EQ(m.mode, 64);
  EXPECT_EQ(m.colorA, 0x04030201u);
  EXPECT_EQ(m.colorC, 0x0C0B0A09u);
}

}  // namespace
