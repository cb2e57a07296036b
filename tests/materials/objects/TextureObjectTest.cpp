// The procedural texture object: mapping defaults and parameters, its stored entry and every
// track entry in both byte orders, whole numbers on storing, damaged entries, the mapping track's
// held values, comparison, cloning and evaluation through a texture query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "materials/C3dTexture.h"
#include "materials/CMappingTrack.h"
#include "materials/CTextureQuery.h"
#include "materials/CTxtDataTrack.h"
#include "materials/texture/TxtEvaluate.h"
#include "materials/texture/TxtKeyBlend.h"
#include "materials/texture/TxtPrepare.h"
#include "materials/texture/TxtRandom.h"
#include "math/CMath.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/COrientTrack.h"
#include "scene/animation/CVectorTrack.h"
#include "scene/animation/ElementIds.h"
#include "materials/texture/TxtTestRecords.h"

namespace {

struct TextureDocument {
  TextureDocument() : buffer(CSuCreation(&env, 0)) {}
  // Declared before buffer, whose constructor takes the address of env: members are built in
  // declaration order and destroyed in reverse, so env outlives buffer.
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

// A stored texture is 264 bytes of element record, 236 of mapping and 1088 of texture data, 1588
// in all. The byte offsets below are built from the first two sizes.
constexpr uint32_t kElementRecord = 264;
constexpr uint32_t kMappingPart = 236;

// A record with every kind of field set, the way an editor leaves it before preparation.
CTxtData SampleRecord(uint16_t seed) {
  // Fixes the generator state before the random fill, so a record can be made again from its seed.
  CMath::gs() = CRndSeed{seed, 1, 2};
  CTxtData data;
  RandomizeTxtData(data);
  data.componentCount = 3;
  data.outputFlags = kTxtColor | kTxtValue | kTxtBump;
  // The fractions are deliberate test input: storing must cut 12.75 to 12, -30.5 to -30 and 44.9
  // to 44, and the layout test looks for these numbers.
  SetNoise(data.components[0], NoiseCode(2, 3, 0, 3), 12.75f, -30.5f, 44.9f);
  SetPhase(data.components[1].phase, NoiseCode(3, 3), 7.5f, 2.25f, 0.5f, -0.99f);
  SetPhase(data.globalPhase, NoiseCode(2, 3), 400.7f, 1.5f, 89.9f, -179.5f);
  for (CTxtComponent& c : data.components) c.outputFlags |= kTxtBump;
  return data;
}

// Returns a texture the caller must delete, or null when creation fails. The mapping, scale,
// offset, rotation and spare values are the ones the layout test expects to find in the stored
// bytes.
C3dTexture* NewSeededTexture(uint16_t seed) {
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return nullptr;
  texture->SetId(ElementIds::Allocate());
  texture->SetName("Granite");
  texture->TextureData() = SampleRecord(seed);
  // Must follow the assignment of the record, which replaces the fields that preparation derives.
  texture->Prepare(true);
  texture->SetMapping(3, 0x2);
  texture->SetScale(C3dVector(1.5, 2.5, -3.5));
  texture->SetOffset(C3dVector(0.25, -0.125, 8.0));
  texture->SetRotation(C3dQuaternion(0.1, 0.2, 0.3, 0.9));
  texture->SetSpare(6.5f);
  return texture;
}

// Keys on every parameter; the mapping track also gets an ease curve.
void AnimateEverything(C3dTexture& t) {
  // ASSERT macros leave the function with a plain return, so this helper has to return void.
  for (int32_t p = 0; p < C3dTexture::kParamCount; ++p) ASSERT_EQ(t.CreateTrack(p), 0) << p;
  auto* mapping = static_cast<CMappingTrack*>(t.Tracks().GetTrack(0));
  bool created = false;
  // SetKey records the value the texture holds at that moment, so here and below the setter has to
  // come before the key it feeds.
  t.SetMapping(2, 1);
  ASSERT_EQ(mapping->SetKey(0.0, created), 0);
  t.SetMapping(5, 3);
  ASSERT_EQ(mapping->SetKey(2.0, created), 0);
  mapping->TypedKey(1).SetKind(1);
  auto* curve = new CEaseCurve;
  // Three points make the stored curve 44 + 3 * 28 = 128 bytes, which the round trip test adds to
  // the expected length of the mapping entry.
  const CEasePoint points[] = {{0.0f, 0.0f, 2}, {0.5f, 0.25f, 0}, {1.0f, 1.0f, 2}};
  for (const CEasePoint& point : points) ASSERT_TRUE(curve->Points().Append(&point, 1));
  curve->ForgetSegment();
  mapping->SetEaseCurve(curve, true);
  for (double time : {0.0, 1.0}) {
    t.SetScale(C3dVector(1.0 + time, 2.0, 3.0));
    ASSERT_EQ(t.Tracks().GetTrack(1)->SetKey(time, created), 0);
    t.SetOffset(C3dVector(time, -time, 0.5));
    ASSERT_EQ(t.Tracks().GetTrack(2)->SetKey(time, created), 0);
    // A turn of time radians about y, written with half angles: at time 1.0 the y part is
    // sin(0.5), the value the round trip test looks for. The fifth argument is the spins value.
    t.SetRotation(C3dQuaternion(0.0, std::sin(time / 2), 0.0, std::cos(time / 2), 1.0f));
    ASSERT_EQ(t.Tracks().GetTrack(3)->SetKey(time, created), 0);
  }
  for (double time : {0.0, 3.0}) {
    // Times 0.0 and 3.0 give seeds 11 and 14, so the two record keys hold different data.
    t.TextureData() = SampleRecord(uint16_t(11 + time));
    ASSERT_EQ(t.Tracks().GetTrack(4)->SetKey(time, created), 0);
  }
  // The loop leaves the texture holding the record of seed 14. Giving it a third record keeps the
  // element's own data distinct from both keys, and the assignment makes a new preparation
  // necessary.
  t.TextureData() = SampleRecord(5);
  t.Prepare(true);
}

// Reverses one field of `width` bytes at `at`, `count` times in a row.
void FlipBytes(std::vector<uint8_t>& b, size_t at, size_t width, size_t count = 1) {
  // With at 0, width 4 and count 2, bytes 0 to 3 and 4 to 7 are reversed separately. The range
  // must lie inside the vector, and a second identical call restores the bytes.
  for (size_t i = 0; i < count; ++i)
    std::reverse(b.begin() + at + i * width, b.begin() + at + (i + 1) * width);
}

// The stored record's fields by width, as a writer of the other byte order lays them out.
void FlipStoredRecord(std::vector<uint8_t>& b, size_t at) {
  // Twenty words fill bytes 0 to 79, so the first component starts at 80.
  FlipBytes(b, at, 4, 20);  // counts, flags, blend modes, global phase, filter, colour map
  for (size_t c = 0; c < 3; ++c) {
    // Components are 272 bytes long and start at 80, 352 and 624, ending at 896. Within one, the
    // calls below cover words up to 96, doubles up to 168, words from 176, doubles from 184 to 256
    // and words from 264. The two 8-byte gaps at 168 and 256 are stored as zeros, so reversing
    // them would change nothing.
    const size_t base = at + 80 + c * 272;
    FlipBytes(b, base, 4, 24);
    FlipBytes(b, base + 96, 8, 9);
    FlipBytes(b, base + 176, 4, 2);
    FlipBytes(b, base + 184, 8, 9);
    FlipBytes(b, base + 264, 4, 2);
  }
  // The tail runs from 896 to 1080: one word, four doubles to 932, nine more to 1004, a gap of 8
  // zero bytes, then 17 words from 1012. The doubles at 900 are not 8-byte aligned, which does not
  // matter to a byte reversal.
  FlipBytes(b, at + 896, 4);
  FlipBytes(b, at + 900, 8, 4);
  FlipBytes(b, at + 932, 8, 9);
  FlipBytes(b, at + 1012, 4, 17);
}

// In the 264-byte element record only the first two words are reversed. In the mapping part, 12
// bytes of words, 80 of doubles and 20 of words reach offset 112, and the rest is reserved zeros.
// The texture part is a leading word, the 1080-byte record and the record track's id at 1084.
void FlipElementEntry(std::vector<uint8_t>& b) {
  FlipBytes(b, 0, 4, 2);  // byte-order word, version
  const size_t m = kElementRecord;
  FlipBytes(b, m, 4, 3);
  FlipBytes(b, m + 12, 8, 10);
  FlipBytes(b, m + 92, 4, 5);
  const size_t t = m + kMappingPart;
  FlipBytes(b, t, 4);
  FlipStoredRecord(b, t + 4);
  FlipBytes(b, t + 1084, 4);
}

// A track entry: header words, then each key's time and mode and its value fields, then the
// ease curve's head words and points.
void FlipTrackEntry(std::vector<uint8_t>& b, size_t record, void (*value)(std::vector<uint8_t>&, size_t)) {
  // The key count and the ease word are copied out before the header is reversed, because the
  // loops below need them in this machine's order.
  uint32_t n = 0, ease = 0;
  std::memcpy(&n, &b[8], 4);
  std::memcpy(&ease, &b[16], 4);
  FlipBytes(b, 0, 4, 6);
  for (uint32_t i = 0; i < n; ++i) {
    // Keys follow a 148-byte header. Each has its time at 0, its mode at 8 and its value at 44, so
    // with 52-byte mapping records the second key starts at 200 and its value at 244.
    const size_t k = 148 + i * record;
    FlipBytes(b, k, 8);
    FlipBytes(b, k + 8, 4);
    value(b, k + 44);
  }
  if (ease != 0) {
    // The curve sits directly after the last key: for two mapping keys, at 148 + 2 * 52 = 252.
    const size_t e = 148 + n * record;
    uint32_t points = 0;
    // Read before the curve's head words are reversed, for the same reason as the key count.
    std::memcpy(&points, &b[e + 8], 4);
    FlipBytes(b, e, 4, 3);
    for (uint32_t i = 0; i < points; ++i) FlipBytes(b, e + 44 + i * 28, 4, 3);
  }
}

void FlipMappingValue(std::vector<uint8_t>& b, size_t at) { FlipBytes(b, at, 4, 2); }
void FlipVectorValue(std::vector<uint8_t>& b, size_t at) { FlipBytes(b, at, 8, 3); }
// Four doubles and the spins float make 36 bytes, which with the 44 bytes before the value gives
// the 80-byte key record.
void FlipOrientValue(std::vector<uint8_t>& b, size_t at) {
  FlipBytes(b, at, 8, 4);
  FlipBytes(b, at + 32, 4);
}
// The record begins 4 bytes into the value, just as it begins 4 bytes into the element's texture
// part.
void FlipTxtDataValue(std::vector<uint8_t>& b, size_t at) { FlipStoredRecord(b, at + 4); }

// Reads the word in this machine's byte order, so it gives the stored number only on entries that
// have not been reversed. The copy works at any alignment; at + 4 must not pass the end.
uint32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// What storing keeps of a record: every angle, frequency and amplitude as a whole number.
CTxtData Truncated(CTxtData d) {
  // The argument is a copy, so the caller's record keeps its fractions. The cut is toward zero:
  // -179.5 becomes -179, where rounding down would give -180. The loop covers the whole component
  // array, whatever componentCount says.
  for (auto& c : d.components) {
    for (float* v : {&c.noise.angle1, &c.noise.angle2, &c.noise.frequency[0], &c.noise.frequency[1],
                     &c.noise.frequency[2], &c.phase.amplitude, &c.phase.angle1, &c.phase.angle2,
                     &c.phase.frequency[0], &c.phase.frequency[1], &c.phase.frequency[2]})
      *v = std::trunc(*v) + 0.0f;  // a cast back from an integer has no negative zero
  }
  for (float* v : {&d.globalPhase.amplitude, &d.globalPhase.angle1, &d.globalPhase.angle2,
                   &d.globalPhase.frequency[0], &d.globalPhase.frequency[1], &d.globalPhase.frequency[2]})
    *v = std::trunc(*v) + 0.0f;
  return d;
}

TEST(TextureObject, DefaultsFamilyAndParameters) {
  C3dTexture* t = C3dTexture::Create();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetFamily(), MakeFourCC("txtr"));
  EXPECT_EQ(t->GetKind(), MakeFourCC("tntx"));
  EXPECT_STREQ(t->GetClassName(), "C3dTexture");
  EXPECT_TRUE(t->IsFamily(MakeFourCC("txtr")));
  EXPECT_FALSE(t->IsFamily(MakeFourCC("matr")));
  EXPECT_EQ(t->GetParamCount(), 5);
  EXPECT_EQ(t->MappingMode(), 1);
  EXPECT_EQ(t->MappingFlags(), 0u);
  EXPECT_EQ(t->Scale().x, 0.51);
  EXPECT_EQ(t->Scale().z, 0.51);
  EXPECT_EQ(t->Offset().y, 0.0);
  EXPECT_EQ(t->Rotation().w, 1.0);
  EXPECT_EQ(t->GetRecordSize(), 264u + 236u + 1088u);
  EXPECT_FALSE(t->HasTracks());
  bool changed = false;
  EXPECT_EQ(t->Evaluate(1.0, changed, -1), 0) << "no tracks: evaluating at a time does nothing";
  EXPECT_FALSE(t->HasTracks());
  // An unknown parameter is not reported as an error: the call returns 0, and only the missing
  // track shows that nothing was made.
  EXPECT_EQ(t->CreateTrack(7), 0);
  EXPECT_EQ(t->Tracks().GetTrack(7), nullptr) << "no parameter 7";
  for (int32_t p = 0; p < 5; ++p) {
    ASSERT_EQ(t->CreateTrack(p), 0);
    CAnimTrack* track = t->Tracks().GetTrack(p);
    ASSERT_NE(track, nullptr) << p;
    EXPECT_EQ(t->CreateTrack(p), 0);
    EXPECT_EQ(t->Tracks().GetTrack(p), track) << "a second creation keeps the track";
  }
  // Other tests reach these tracks with static_cast by parameter number, which is valid only while
  // the classes stay in this order.
  EXPECT_NE(dynamic_cast<CMappingTrack*>(t->Tracks().GetTrack(0)), nullptr);
  EXPECT_NE(dynamic_cast<CVectorTrack*>(t->Tracks().GetTrack(2)), nullptr);
  EXPECT_NE(dynamic_cast<COrientTrack*>(t->Tracks().GetTrack(3)), nullptr);
  auto* data = dynamic_cast<CTxtDataTrack*>(t->Tracks().GetTrack(4));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Interpolator(), CTxtDataLerp::Shared());
  delete t;
}

TEST(TextureObject, StoredPartsLayoutAndWholeNumbers) {
  TextureDocument doc;
  C3dTexture* t = NewSeededTexture(3);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->WriteElement(&doc.env, &doc.buffer), 0);
  std::vector<uint8_t> b;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("C3dTexture", t->Id()), b));
  ASSERT_EQ(b.size(), t->GetRecordSize());
  // The reader moves forward with each call, so the order of the checks below is the layout
  // itself: three words, ten doubles, four track ids and the spare float, ending at byte 112.
  CByteReader m(b.data() + kElementRecord, kMappingPart);
  EXPECT_EQ(m.U32(), 1u);
  EXPECT_EQ(m.I32(), 3);
  EXPECT_EQ(m.U32(), 2u);
  // Three scale values, three offset values and four rotation values, compared exactly because the
  // doubles are stored without rounding.
  for (double v : {1.5, 2.5, -3.5, 0.25, -0.125, 8.0, 0.1, 0.2, 0.3, 0.9}) EXPECT_EQ(m.F64(), v);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.U32(), 0u) << "no track: id " << i;
  EXPECT_EQ(m.F32(), 6.5f);
  for (size_t i = 112; i < kMappingPart; ++i) ASSERT_EQ(b[kElementRecord + i], 0) << "reserved " << i;

  // Angles, frequencies and amplitudes are stored truncated toward zero.
  const size_t rec = kElementRecord + kMappingPart + 4;
  // Offsets count from the start of the record. Component 0 begins at 80 and component 1 at 80 +
  // 272 = 352, so 352 + 36 lies in the second component's phase, while offsets below 80 belong to
  // the global phase.
  struct Case {
    size_t offset;
    int32_t stored;
    const char* what;
  } cases[] = {
      {80 + 12, -30, "noise angle1 -30.5"},   {80 + 16, 44, "noise angle2 44.9"},
      {80 + 20, 12, "noise frequency 12.75"}, {352 + 36, 7, "phase amplitude 7.5"},
      {352 + 48, 2, "phase frequency 2.25"},  {352 + 40, 0, "phase angle1 0.5"},
      {352 + 44, 0, "phase angle2 -0.99"},    {20, 400, "global amplitude 400.7"},
      {28, -179, "global angle2 -179.5"},
  };
  // The cast matters for the negative cases: the word is read unsigned, and -30 would otherwise
  // appear as a huge positive number.
  for (const Case& c : cases) EXPECT_EQ(int32_t(WordAt(b, rec + c.offset)), c.stored) << c.what;
  // The first three gaps are two words wide and the one at 1056 is a single word, so for that one
  // the conditional offset reads the same word twice.
  for (size_t gap : {size_t(80 + 168), size_t(80 + 256), size_t(1004), size_t(1056)})
    EXPECT_EQ(WordAt(b, rec + gap) | WordAt(b, rec + gap + (gap == 1056 ? 0 : 4)), 0u)
        << "routine slots are written as zeros at " << gap;
  EXPECT_EQ(WordAt(b, rec + 1080), 0u) << "no record track";

  C3dTexture read;
  ASSERT_EQ(read.ReadElement(&doc.env, &doc.buffer, t->Id()), 0);
  EXPECT_EQ(read.TextureData().components[0].noise.frequency[0], 12.0f);
  EXPECT_EQ(read.TextureData().components[0].noise.angle1, -30.0f);
  EXPECT_EQ(read.TextureData().globalPhase.amplitude, 400.0f);
  // The routine slots are zero in the entry, so a nonzero value here can only come from
  // preparation during the read.
  EXPECT_NE(read.TextureData().setupRoutine, 0u) << "a read texture is prepared";
  EXPECT_NE(read.TextureData().components[0].wantsGradient, 0u) << "prepared for bump use";
  EXPECT_FALSE(read.HasTracks()) << "four zero ids and no record id create no tracks";
  EXPECT_EQ(read.PendingTrackIds(), nullptr);
  EXPECT_EQ(read.Rotation().z, 0.3);
  EXPECT_EQ(read.Spare(), 6.5f);
  EXPECT_STREQ(read.Name(), "Granite");
  delete t;
}

// Writes a texture with every track, optionally turns every entry into the other byte order
// field by field, reads it back and compares everything.
class TextureRoundTrip : public ::testing::TestWithParam<bool> {};

// The texture is written once, its entries are optionally reversed in place under their own keys,
// and a second texture is read from them and compared with the first. Both orders must lead to the
// same values, with only RecordIsSwapped telling them apart.
TEST_P(TextureRoundTrip, EveryTrackInEitherByteOrder) {
  const bool otherOrder = GetParam();
  TextureDocument doc;
  C3dTexture* t = NewSeededTexture(4);
  ASSERT_NE(t, nullptr);
  AnimateEverything(*t);
  // Writing the element also stores its tracks, whose entries the loop below fetches by name and
  // entry id.
  ASSERT_EQ(t->WriteElement(&doc.env, &doc.buffer), 0);

  const char* names[] = {"Btx_eMapping", "Btx_eTrnScale", "Btx_eTrnOffset", "Btx_eTrnRot", "3dTxt_TxtData"};
  // Key record sizes in parameter order: 44 bytes before the value, then 8 for mapping, 24 for
  // each vector, 36 for rotation and 1088 for texture data.
  const size_t records[] = {52, 68, 68, 80, 1132};
  void (*values[])(std::vector<uint8_t>&, size_t) = {&FlipMappingValue, &FlipVectorValue, &FlipVectorValue,
                                                     &FlipOrientValue, &FlipTxtDataValue};
  std::vector<uint8_t> b;
  for (int32_t p = 0; p < 5; ++p) {
    const CResRef key(names[p], t->Tracks().GetTrack(p)->EntryId());
    ASSERT_TRUE(doc.env.GetEntryBytes(key, b)) << names[p];
    // For the mapping track this is 148 + 2 * 52 + 44 + 84 = 380 bytes, and for the record track
    // 148 + 2 * 1132 = 2412. Only the mapping track has a curve to add.
    ASSERT_EQ(b.size(),
              148 + records[p] * size_t(t->Tracks().GetTrack(p)->KeyCount()) + (p == 0 ? 44 + 3 * 28 : 0))
        << names[p];
    if (otherOrder) {
      FlipTrackEntry(b, records[p], values[p]);
      ASSERT_TRUE(doc.env.PutEntryBytes(key, b.data(), uint32_t(b.size())));
    }
  }
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("C3dTexture", t->Id()), b));
  // Checked before the element entry is reversed, since WordAt would otherwise return the id with
  // its bytes turned round.
  EXPECT_EQ(WordAt(b, kElementRecord + kMappingPart + 1084), uint32_t(t->Tracks().GetTrack(4)->EntryId()));
  if (otherOrder) {
    FlipElementEntry(b);
    ASSERT_TRUE(doc.env.PutEntryBytes(CResRef("C3dTexture", t->Id()), b.data(), uint32_t(b.size())));
  }

  C3dTexture read;
  ASSERT_EQ(read.ReadElement(&doc.env, &doc.buffer, t->Id()), 0);
  EXPECT_EQ(read.RecordIsSwapped(), otherOrder);
  EXPECT_EQ(read.MappingMode(), t->MappingMode());
  EXPECT_EQ(read.MappingFlags(), t->MappingFlags());
  EXPECT_EQ(read.Scale().y, t->Scale().y);
  EXPECT_EQ(read.Offset().x, t->Offset().x);
  EXPECT_EQ(read.Rotation().y, t->Rotation().y);
  EXPECT_EQ(read.Spare(), t->Spare());
  CTxtData expectedRecord = Truncated(t->TextureData());
  // Reading cuts the numbers first and prepares afterwards, so the expected record has to go
  // through the same two steps in that order for its derived fields to agree.
  PrepareTxtData(expectedRecord, true);
  EXPECT_TRUE(TxtDataEqual(read.TextureData(), expectedRecord)) << "the element's record";
  EXPECT_EQ(read.PendingTxtDataTrackId(), 0u) << "the read state ends with the read";
  for (int32_t p = 0; p < 5; ++p) {
    CAnimTrack* a = t->Tracks().GetTrack(p);
    CAnimTrack* r = read.Tracks().GetTrack(p);
    ASSERT_NE(r, nullptr) << names[p];
    ASSERT_EQ(r->KeyCount(), a->KeyCount()) << names[p];
    EXPECT_EQ(r->EntryId(), a->EntryId());
    for (int32_t k = 0; k < a->KeyCount(); ++k) {
      EXPECT_EQ(r->Key(k)->time, a->Key(k)->time) << names[p] << " key " << k;
      // The selected mark is not kept in the file, so it is masked out of the original; the other
      // flag bits must survive.
      EXPECT_EQ(r->Key(k)->flags, a->Key(k)->flags & ~uint32_t(CAnimKey::kSelected))
          << names[p] << " key " << k;
    }
  }
  auto* mr = static_cast<CMappingTrack*>(read.Tracks().GetTrack(0));
  // These are the values that AnimateEverything set just before the second key of each track.
  EXPECT_EQ(mr->TypedKey(1).value.mode, 5);
  EXPECT_EQ(mr->TypedKey(1).value.flags, 3u);
  ASSERT_NE(mr->EaseCurve(), nullptr);
  ASSERT_EQ(mr->EaseCurve()->Count(), 3);
  EXPECT_EQ(mr->EaseCurve()->Point(1).y, 0.25f);
  EXPECT_EQ(static_cast<CVectorTrack*>(read.Tracks().GetTrack(1))->TypedKey(1).value.x, 2.0);
  EXPECT_EQ(static_cast<CVectorTrack*>(read.Tracks().GetTrack(2))->TypedKey(1).value.y, -1.0);
  const auto& q = static_cast<COrientTrack*>(read.Tracks().GetTrack(3))->TypedKey(1).value;
  EXPECT_EQ(q.y, std::sin(0.5));
  EXPECT_EQ(q.spins, 1.0f);
  auto* dr = static_cast<CTxtDataTrack*>(read.Tracks().GetTrack(4));
  auto* da = static_cast<CTxtDataTrack*>(t->Tracks().GetTrack(4));
  for (int32_t k = 0; k < 2; ++k) {
    // Key records are not prepared on reading: they keep whole numbers and no routine indices.
    const CTxtData expected = Truncated(da->TypedKey(k).value);
    EXPECT_TRUE(TxtDataEqual(dr->TypedKey(k).value, expected)) << "record key " << k;
  }
  delete t;
}

// False reads the entries as written, true after they have been reversed.
INSTANTIATE_TEST_SUITE_P(ByteOrders, TextureRoundTrip, ::testing::Values(false, true));

TEST(TextureObject, DamagedTrackEntriesAreRefused) {
  TextureDocument doc;
  C3dTexture* t = NewSeededTexture(6);
  ASSERT_NE(t, nullptr);
  AnimateEverything(*t);
  ASSERT_EQ(t->WriteElement(&doc.env, &doc.buffer), 0);
  // The length cases add a byte, cut a byte, or add one whole key record (1132 or 52 bytes), which
  // still fits the record size but not the stored key count. The cases with delta 0 keep the
  // length and change only the version word.
  struct Case {
    int32_t parameter;
    const char* name;
    int32_t delta;  // bytes added to (or cut from) the entry
    uint32_t version;
  } cases[] = {
      {4, "3dTxt_TxtData", 1, 1}, {4, "3dTxt_TxtData", -1, 1}, {4, "3dTxt_TxtData", 1132, 1},
      {4, "3dTxt_TxtData", 0, 2}, {0, "Btx_eMapping", 1, 1},   {0, "Btx_eMapping", -1, 1},
      {0, "Btx_eMapping", 52, 1}, {0, "Btx_eMapping", 0, 0},
  };
  for (const Case& c : cases) {
    const CResRef key(c.name, t->Tracks().GetTrack(c.parameter)->EntryId());
    std::vector<uint8_t> good, bad;
    ASSERT_TRUE(doc.env.GetEntryBytes(key, good));
    bad = good;
    // The sum is signed because delta can be -1; when the entry grows, the new bytes are zeros.
    bad.resize(size_t(int64_t(good.size()) + c.delta), 0);
    std::memcpy(bad.data(), &c.version, 4);
    ASSERT_TRUE(doc.env.PutEntryBytes(key, bad.data(), uint32_t(bad.size())));
    C3dTexture read;
    // A new texture and buffer for each case keep anything left by a refused read out of the next
    // one.
    CSubscriber buffer(CSuCreation(&doc.env, 0));
    EXPECT_EQ(read.ReadElement(&doc.env, &buffer, t->Id()), 2)
        << c.name << " " << c.delta << " v" << c.version;
    CAnimTrack* track = read.Tracks().GetTrack(c.parameter);
    EXPECT_TRUE(track == nullptr || track->KeyCount() == 0) << "the refused track gets no keys";
    // A successful read clears the pending ids itself. After a refused one they must be gone once
    // this call returns.
    read.DiscardReadState();
    EXPECT_EQ(read.PendingTrackIds(), nullptr);
    EXPECT_EQ(read.PendingTxtDataTrackId(), 0u);
    // The intact entry goes back so that the next case has exactly one damaged track; otherwise an
    // earlier fault could be the reason for the refusal.
    ASSERT_TRUE(doc.env.PutEntryBytes(key, good.data(), uint32_t(good.size())));
  }
  // Cut element entries: every part's length is checked.
  std::vector<uint8_t> entry;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("C3dTexture", t->Id()), entry));
  // Of 1588 bytes these cuts leave 1587 (texture part one byte short), 500 (no texture part), 499
  // (mapping part one byte short) and 264 (the element record alone).
  for (size_t cut : {size_t(1), size_t(1088), size_t(1089), size_t(1088 + 236)}) {
    ASSERT_TRUE(
        doc.env.PutEntryBytes(CResRef("C3dTexture", t->Id()), entry.data(), uint32_t(entry.size() - cut)));
    C3dTexture read;
    CSubscriber buffer(CSuCreation(&doc.env, 0));
    EXPECT_EQ(read.ReadElement(&doc.env, &buffer, t->Id()), 2) << cut << " bytes short";
    read.DiscardReadState();
  }
  delete t;
}

// Both tracks have their first key at 0.0 and their second at 2.0 or 3.0. Finding 0.0 at index 0
// therefore shows that the negative key was kept and raised to zero, not dropped.
TEST(TextureObject, NegativeKeyTimesReadAsZero) {
  TextureDocument doc;
  C3dTexture* t = NewSeededTexture(7);
  ASSERT_NE(t, nullptr);
  AnimateEverything(*t);
  ASSERT_EQ(t->WriteElement(&doc.env, &doc.buffer), 0);
  for (const char* name : {"Btx_eMapping", "3dTxt_TxtData"}) {
    // The first letter of the entry name picks the parameter: B for the mapping track, otherwise
    // the record track.
    const int32_t p = name[0] == 'B' ? 0 : 4;
    const CResRef key(name, t->Tracks().GetTrack(p)->EntryId());
    std::vector<uint8_t> b;
    ASSERT_TRUE(doc.env.GetEntryBytes(key, b));
    const double negative = -0.5;
    // Offset 148 is the end of the header and so the time of the first key.
    std::memcpy(&b[148], &negative, 8);
    ASSERT_TRUE(doc.env.PutEntryBytes(key, b.data(), uint32_t(b.size())));
  }
  C3dTexture read;
  ASSERT_EQ(read.ReadElement(&doc.env, &doc.buffer, t->Id()), 0);
  EXPECT_EQ(read.Tracks().GetTrack(0)->Key(0)->time, 0.0);
  EXPECT_EQ(read.Tracks().GetTrack(4)->Key(0)->time, 0.0);
  delete t;
}

TEST(TextureObject, MappingTrackHoldsTheEarlierKey) {
  C3dTexture* t = C3dTexture::Create();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->CreateTrack(0), 0);
  auto* track = static_cast<CMappingTrack*>(t->Tracks().GetTrack(0));
  bool created = false;
  t->SetMapping(2, 1);
  ASSERT_EQ(track->SetKey(1.0, created), 0);
  t->SetMapping(7, 2);
  ASSERT_EQ(track->SetKey(3.0, created), 0);
  // Mapping values are not blended. A time before the first key takes that key's value, 2.9 still
  // holds the key at 1.0, the change comes exactly at 3.0, and the last key holds from there on.
  struct Case {
    double time;
    int32_t mode;
    uint32_t flags;
  } cases[] = {{0.0, 2, 1}, {1.0, 2, 1}, {2.9, 2, 1}, {3.0, 7, 2}, {9.0, 7, 2}};
  for (const Case& c : cases) {
    // Neither key has these values, so the checks pass only if Evaluate really writes the mode and
    // flags.
    t->SetMapping(-1, 99);
    bool changed = false;
    ASSERT_EQ(t->Evaluate(c.time, changed, -1), 0);
    EXPECT_EQ(t->MappingMode(), c.mode) << c.time;
    EXPECT_EQ(t->MappingFlags(), c.flags) << c.time;
  }
  delete t;
}

TEST(TextureObject, RecordKeysBlendIntoTheTexture) {
  C3dTexture* t = C3dTexture::Create();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->CreateTrack(4), 0);
  bool created = false;
  CTxtData a = SampleRecord(21), b = a;
  // The two keys differ in this one field, so a change in it must come from the blend.
  b.components[0].noise.frequency[0] = a.components[0].noise.frequency[0] + 10.0f;
  t->TextureData() = a;
  ASSERT_EQ(t->Tracks().GetTrack(4)->SetKey(0.0, created), 0);
  t->TextureData() = b;
  ASSERT_EQ(t->Tracks().GetTrack(4)->SetKey(2.0, created), 0);
  bool changed = false;
  // Time 1.0 is halfway between the keys at 0.0 and 2.0, and the last argument names the record
  // track as the one to evaluate.
  ASSERT_EQ(t->Evaluate(1.0, changed, 4), 0);
  EXPECT_TRUE(changed);
  CTxtData expected;
  BlendTxtDataKeys(expected, 0.0, a, 2.0, &b, 1.0);
  EXPECT_FLOAT_EQ(t->TextureData().components[0].noise.frequency[0],
                  expected.components[0].noise.frequency[0]);
  EXPECT_NE(t->TextureData().components[0].noise.frequency[0], a.components[0].noise.frequency[0]);
  // A key whose record differs in one byte is not deleted.
  CTxtDataKey probe;
  probe.time = 2.0;
  probe.value = b;
  // Time and record both have to match for a key to be deleted. One changed bit in the reserved
  // bytes is enough for the refusal with 6, and the key stays.
  probe.value.reserved[4] ^= 1;
  EXPECT_EQ(t->Tracks().GetTrack(4)->DeleteKey(probe), 6);
  probe.value = b;
  EXPECT_EQ(t->Tracks().GetTrack(4)->DeleteKey(probe), 0);
  EXPECT_EQ(t->Tracks().GetTrack(4)->KeyCount(), 1);
  delete t;
}

TEST(TextureObject, SamenessAndClones) {
  C3dTexture* a = NewSeededTexture(8);
  ASSERT_NE(a, nullptr);
  AnimateEverything(*a);
  C3dBaseTexture* copy = nullptr;
  ASSERT_EQ(a->Clone(copy), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->HasTracks() && copy->Tracks().GetTrack(0)) << "tracks are not cloned";
  EXPECT_STREQ(copy->Name(), a->Name());
  // The clone prepares for plain use; prepared the same way, the records are the same.
  a->Prepare(false);
  // The original has its tracks and the clone lacks the mapping track, so sameness does not depend
  // on tracks. Both directions are checked because the comparison must not depend on which side
  // asks.
  EXPECT_TRUE(a->IsSameAs(*copy));
  EXPECT_TRUE(copy->IsSameAs(*a));
  EXPECT_TRUE(a->IsSameAs(*a));

  // AnimateEverything left the scale at (2, 2, 3), the offset at (1, -1, 0.5) and the mapping at
  // mode 5 with flags 3. New values here must differ from those, not from what NewSeededTexture
  // set. The spare value is the one change that sameness ignores.
  struct Case {
    const char* what;
    void (*change)(C3dTexture&);
    bool same;
  } cases[] = {
      {"spare", [](C3dTexture& t) { t.SetSpare(1.0f); }, true},
      {"rotation", [](C3dTexture& t) { t.SetRotation(C3dQuaternion(0.1, 0.2, 0.3, 0.91)); }, false},
      {"rotation x", [](C3dTexture& t) { t.SetRotation(C3dQuaternion(0.0, 0.2, 0.3, 0.9)); }, false},
      {"scale", [](C3dTexture& t) { t.SetScale(C3dVector(1.5, 2.5, -3.0)); }, false},
      {"offset", [](C3dTexture& t) { t.SetOffset(C3dVector(0.25, -0.125, 8.5)); }, false},
      {"mapping flags", [](C3dTexture& t) { t.SetMapping(t.MappingMode(), 0); }, false},
      {"mapping mode", [](C3dTexture& t) { t.SetMapping(4, t.MappingFlags()); }, false},
      {"a derived field", [](C3dTexture& t) { t.TextureData().result.value += 0.5; }, false},
      {"an authored field", [](C3dTexture& t) { t.TextureData().colorMap.colorB ^= 0x10; }, false},
  };
  for (const Case& c : cases) {
    C3dBaseTexture* other = nullptr;
    // Every case alters a fresh clone, so changes do not add up. The original must already be
    // prepared for plain use, or its record would differ from the clone's before any change.
    ASSERT_EQ(a->Clone(other), 0);
    c.change(*static_cast<C3dTexture*>(other));
    EXPECT_EQ(a->IsSameAs(*other), c.same) << c.what;
    delete other;
  }
  delete copy;
  delete a;
}

TEST(TextureObject, EvaluateFillsTheQuery) {
  C3dTexture* t = C3dTexture::Create();
  ASSERT_NE(t, nullptr);
  t->TextureData() = SampleRecord(9);
  t->TextureData().globalPhase = CTxtPhaseParams();
  t->Prepare(true);
  const double normal[3] = {0.3, 0.8, 0.1};
  // With mirror set, the texture is sampled at the absolute coordinates: (-0.3, 0.7, -0.2) is
  // looked up at (0.3, 0.7, 0.2). The negative points check that the gradient gets its signs back.
  struct Case {
    int32_t mapping;
    uint8_t mirror;
    double point[3];
  } cases[] = {
      {1, 0, {0.3, 0.7, 0.2}},  {1, 1, {-0.3, 0.7, 0.2}}, {1, 1, {-0.3, -0.7, -0.2}},
      {0, 0, {1.3, -0.7, 2.2}}, {2, 0, {0.3, 0.7, 0.2}},  {5, 1, {-0.3, 0.7, -0.2}},
  };
  for (const Case& c : cases) {
    t->SetMapping(c.mapping, c.mirror);
    CTextureQuery q;
    q.mode = CTextureQuery::kBumpQuery;
    q.mirror = c.mirror;
    std::copy(c.point, c.point + 3, q.point);
    const double tu[3] = {1.0, 0.0, 0.5}, tv[3] = {0.0, 2.0, -1.0};
    std::copy(tu, tu + 3, q.tangentU);
    std::copy(tv, tv + 3, q.tangentV);
    // The same record evaluated directly at the mirrored point (the height is the query's own y).
    CTxtData direct = t->TextureData();
    // The texture gets this context, while the direct evaluation uses one filled by hand, so the
    // expected surface values do not come from the code under test.
    CTxtContext own;
    ASSERT_EQ(t->Evaluate(q, normal, own), 0);
    CTxtContext context;
    // One minus the normal's y of 0.8. The height below keeps the sign of the unmirrored point, so
    // -0.7 stays -0.7 even where the sample uses 0.7.
    context.slope = 1.0 - 0.8;
    context.height = c.point[1];
    context.lateral = 0.6;
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = c.mirror ? std::fabs(c.point[i]) : c.point[i];
    EvaluateTxtData(p[0], p[1], p[2], direct, context);
    EXPECT_EQ(q.value, context.result.value);
    // The colour is packed with red in bits 16 to 23 and blue in the lowest byte. The factor is
    // about 1/255, so a channel of 255 becomes roughly 1.0.
    EXPECT_EQ(q.color[0], float((context.result.color >> 16) & 0xff) * 0.003921569f);
    EXPECT_EQ(q.color[2], float(context.result.color & 0xff) * 0.003921569f);
    double g[3];
    // On an axis where the point was folded over, the slope runs the other way, so that component
    // of the gradient is negated.
    for (int i = 0; i < 3; ++i)
      g[i] = (c.mirror && c.point[i] < 0) ? -context.result.gradient[i] : context.result.gradient[i];
    for (int i = 0; i < 3; ++i) {
      // Modes 0 and 1 hand the gradient over directly. Higher ones carry its first two parts along
      // the tangents: with the vectors above, axis 1 becomes 2 * g[1] and axis 2 becomes 0.5 *
      // g[0] - g[1].
      const double expected = c.mapping <= 1 ? g[i] : tu[i] * g[0] + tv[i] * g[1];
      EXPECT_DOUBLE_EQ(q.gradient[i], expected) << "mapping " << c.mapping << " axis " << i;
    }
  }
  EXPECT_NE(t->TextureData().components[0].wantsGradient, 0u);
  delete t;
}

}  // namespace
