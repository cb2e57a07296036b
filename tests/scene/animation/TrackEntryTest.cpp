/*
 * Checks how animation tracks are stored as resource entries and read back, from exact sizes and
 * byte positions to damaged input. An entry is a 148-byte header, then one fixed-size record per
 * key, then an optional ease curve block of 44 bytes plus 28 per point. Tests either write a track
 * through EntryDocument and inspect or reread the bytes, or place handmade bytes in the
 * environment and run a reader on them. The writer and reader functions are passed as pointers, so
 * the same helpers serve each kind of track.
 */
#include "scene/animation/TrackEntries.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quorl/ByteOrder.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/CColorTrack.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/COrientTrack.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/CScalarTracks.h"
#include "scene/animation/CVectorTrack.h"
#include "scene/animation/ElementIds.h"

namespace {

// Holds a resource environment in memory with the buffer that readers and writers work through.
// Each test creates its own, so ids cannot collide between tests.
struct EntryDocument {
  EntryDocument() : buffer(CSuCreation(&env, 0)) {}

  std::vector<uint8_t> Entry(const char* type, int32_t id) {
    std::vector<uint8_t> bytes;
    env.GetEntryBytes(CResRef(type, id), bytes);
    return bytes;
  }
  // Stores bytes made elsewhere (another writer, another byte order) as an entry.
  void Put(const char* type, int32_t id, const std::vector<uint8_t>& bytes) {
    const CResRef key(type, id);
    env.AddResEntry(key);
    ASSERT_TRUE(env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())));
  }
  // The record is local, so an id that the writer changes in record.key is lost on return. A test
  // that needs the final id must build its own record.
  int32_t Write(CAnimTrack& track, const char* type, int32_t id, int32_t (*writer)(CTrackWriteRecord&)) {
    CTrackWriteRecord record;
    record.track = &track;
    record.environment = &env;
    record.buffer = &buffer;
    record.key = CResRef(type, id);
    return writer(record);
  }
  int32_t Read(CAnimTrack& track, const char* type, int32_t id, int32_t (*reader)(CTrackReadRecord&)) {
    CTrackReadRecord record;
    record.track = &track;
    record.system = &env;
    record.buffer = &buffer;
    record.key = CResRef(type, id);
    return reader(record);
  }

  // Must stay declared before buffer: members are initialised in declaration order, and the
  // constructor hands the address of env to the creation of buffer.
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

template <class Track>
typename Track::Value& AddKey(Track& track, double time, int32_t kind) {
  // AddKeyAt returns the base class, so the cast restores the key type that belongs to this track.
  // The call to TypedKey inside decltype is never run and needs no key to exist. Callers finish
  // with the returned reference before they add another key.
  CAnimKey* key = track.AddKeyAt(time);
  key->SetKind(kind);
  return static_cast<typename std::remove_reference_t<decltype(track.TypedKey(0))>*>(key)->value;
}

void AddEaseCurve(CAnimTrack& track, std::initializer_list<CEasePoint> points) {
  // Passing true to SetEaseCurve gives the curve to the track, which is why nothing is deleted
  // here.
  auto* curve = new CEaseCurve;
  for (const CEasePoint& p : points) ASSERT_TRUE(curve->Points().Append(&p, 1));
  track.SetEaseCurve(curve, true);
}

// A float key takes 48 bytes: 8 for the time, 4 for the kind, 32 that the test skips and 4 for the
// value. Three keys give 148 + 3 x 48 = 292, and a curve with two points adds 44 + 2 x 28 = 100,
// for 392.
TEST(TrackEntry, FloatTrackSizesWithAndWithoutEaseCurve) {
  EntryDocument doc;
  CFloatTrack track;
  AddKey(track, 0.0, 1) = 1.5f;
  AddKey(track, 1.0, 2) = -2.0f;
  AddKey(track, 2.5, 0) = 7.25f;
  ASSERT_EQ(doc.Write(track, "Obj_ePathT", 41, &WriteTrackEntry32), kResultOK);
  EXPECT_EQ(doc.Entry("Obj_ePathT", 41).size(), 292u);
  AddEaseCurve(track, {{0.0f, 0.0f, 2}, {1.0f, 1.0f, 2}});
  ASSERT_EQ(doc.Write(track, "Obj_ePathT", 42, &WriteTrackEntry32), kResultOK);
  const std::vector<uint8_t> bytes = doc.Entry("Obj_ePathT", 42);
  ASSERT_EQ(bytes.size(), 392u);
  // Field by field: the header, the second key and the curve block.
  CByteReader in(bytes.data(), bytes.size());
  EXPECT_EQ(in.U32(), 1u);
  EXPECT_EQ(in.U32(), 1u);
  EXPECT_EQ(in.U32(), 3u);
  EXPECT_EQ(in.U32(), 0u);
  // The size of the curve block, 44 + 2 x 28. The handmade entry with one curve point has 72 in
  // this place.
  EXPECT_EQ(in.U32(), 100u);
  EXPECT_EQ(in.I32(), 0);
  // The six header fields end at byte 24; the rest of the header up to the first key must be zero.
  for (size_t i = 24; i < 148; ++i) ASSERT_EQ(bytes[i], 0) << i;
  // Second key: the header and one record of 48 bytes come before it.
  in.Seek(148 + 48);
  EXPECT_EQ(in.F64(), 1.0);
  EXPECT_EQ(in.I32(), 2);
  in.Skip(32);
  EXPECT_EQ(in.F32(), -2.0f);
  // Third key, 8 bytes in, just past its time.
  in.Seek(148 + 2 * 48 + 8);
  EXPECT_EQ(in.I32(), 0);  // a key neither linear nor smooth
  // The curve block follows the last key directly, at 148 + 3 x 48.
  in.Seek(292);
  EXPECT_EQ(in.U32(), 1u);
  EXPECT_EQ(in.U32(), 1u);
  EXPECT_EQ(in.U32(), 2u);
  // Second curve point: past the 44 bytes that open the block and the 28 of the first point.
  in.Seek(292 + 44 + 28);
  EXPECT_EQ(in.F32(), 1.0f);
  EXPECT_EQ(in.F32(), 1.0f);
  EXPECT_EQ(in.I32(), 2);
}

// One kind of track: how to make it with two keys, write it, read it back and compare.
struct KindCase {
  std::string name;
  // Bytes per key in the entry: 44 before the value, then the value itself.
  uint32_t record;
  std::function<CAnimTrack*()> make;
  int32_t (*writer)(CTrackWriteRecord&);
  int32_t (*reader)(CTrackReadRecord&);
  std::function<void(CAnimTrack&, CAnimTrack&)> compare;
};

template <class Track>
void CompareKeys(CAnimTrack& a, CAnimTrack& b,
                 bool (*same)(const typename Track::Value&, const typename Track::Value&)) {
  // A cast to a reference throws when the track has another type, so a row that pairs the wrong
  // types fails loudly. A base class of the real type is accepted, which the point row uses.
  auto& x = dynamic_cast<Track&>(a);
  auto& y = dynamic_cast<Track&>(b);
  // Must stop the function on a mismatch, because the loop below indexes both tracks with the
  // count of the first.
  ASSERT_EQ(x.KeyCount(), y.KeyCount());
  EXPECT_EQ(x.RepeatMode(), y.RepeatMode());
  for (int32_t i = 0; i < x.KeyCount(); ++i) {
    EXPECT_EQ(x.TypedKey(i).time, y.TypedKey(i).time);
    EXPECT_EQ(x.TypedKey(i).flags, y.TypedKey(i).flags);
    EXPECT_TRUE(same(x.TypedKey(i).value, y.TypedKey(i).value)) << i;
  }
}

// Record sizes follow from the 44 common bytes plus the value: 4 for an int, 8 for a double, 12
// for a colour of three floats, 24 for a vector, 36 for an orientation of four doubles and a
// float, and 48 for a point of three doubles and six floats. Values such as 1e300 would not
// survive storage as a float.
std::vector<KindCase> Kinds() {
  return {
      // clang-format off
      {"int", 48, [] { auto* t = new CIntTrack; AddKey(*t, 0.5, 1) = -7; AddKey(*t, 2.0, 2) = 1 << 30; return t; },
       // clang-format on
       &WriteTrackEntry32, &ReadIntTrackEntry,
       [](CAnimTrack& a, CAnimTrack& b) {
         CompareKeys<CIntTrack>(a, b, [](const int32_t& x, const int32_t& y) { return x == y; });
       }},
      // clang-format off
      {"double", 52, [] { auto* t = new CDoubleTrack; AddKey(*t, 0.0, 2) = 1e300; AddKey(*t, 3.0, 1) = -0.125; return t; },
       // clang-format on
       &WriteScalarTrackEntry, &ReadScalarTrackEntry,
       [](CAnimTrack& a, CAnimTrack& b) {
         CompareKeys<CDoubleTrack>(a, b, [](const double& x, const double& y) { return x == y; });
       }},
      // clang-format off
      {"colour", 56, [] { auto* t = new CColorTrack; AddKey(*t, 0.0, 2) = CRGBColor(0.1f, 0.2f, 0.3f); AddKey(*t, 1.0, 2) = CRGBColor(1, 0, 0.5f); return t; },
       // clang-format on
       &WriteColorTrackEntry, &ReadColorTrackEntry,
       [](CAnimTrack& a, CAnimTrack& b) {
         CompareKeys<CColorTrack>(a, b, [](const CRGBColor& x, const CRGBColor& y) {
           return x.r == y.r && x.g == y.g && x.b == y.b;
         });
       }},
      // clang-format off
      {"vector", 68, [] { auto* t = new CVectorTrack; AddKey(*t, 0.0, 2) = C3dVector(1, 2, 3); AddKey(*t, 1.0, 1) = C3dVector(-4, 5.5, 1e-9); return t; },
       // clang-format on
       &WriteVectorTrackEntry, &ReadVectorTrackEntry,
       [](CAnimTrack& a, CAnimTrack& b) {
         CompareKeys<CVectorTrack>(a, b, [](const C3dVector& x, const C3dVector& y) {
           return x.x == y.x && x.y == y.y && x.z == y.z;
         });
       }},
      // clang-format off
      {"orientation", 80, [] { auto* t = new COrientTrack; AddKey(*t, 0.0, 2) = C3dQuaternion(0, 0, 0, 1, 0.0f); AddKey(*t, 1.0, 2) = C3dQuaternion(0.5, 0.5, 0.5, 0.5, 2.0f); return t; },
       // clang-format on
       &WriteOrientTrackEntry, &ReadOrientTrackEntry,
       [](CAnimTrack& a, CAnimTrack& b) {
         CompareKeys<COrientTrack>(a, b, [](const C3dQuaternion& x, const C3dQuaternion& y) {
           return x.x == y.x && x.w == y.w && x.spins == y.spins;
         });
       }},
      {"point", 92,
       [] {
         auto* t = new CSplineTrack;
         // Each of the six floats gets a different value, so two fields swapped between writer and
         // reader would show up in the comparison.
         CSplinePoint& p = AddKey(*t, 0.0, 2);
         p.SetPosition(C3dVector(1, 2, 3));
         p.tension = 0.25f;
         p.continuity = -0.5f;
         p.bias = 0.75f;
         p.fourth = -1.0f;
         p.twist = 30.0f;
         p.rollCarry = 1.5f;
         AddKey(*t, 4.0, 1).SetPosition(C3dVector(9, 8, 7));
         return t;
       },
       &WritePositionTrackEntry, &ReadPositionTrackEntry,
       [](CAnimTrack& a, CAnimTrack& b) {
         CompareKeys<CPointTrack>(a, b, [](const CSplinePoint& x, const CSplinePoint& y) {
           // Comparing bytes covers the floats after the position as well, without naming each
           // one.
           return std::memcmp(&x, &y, sizeof x) == 0;
         });
       }},
  };
}

TEST(TrackEntry, EveryKindRoundTripsWithItsRecordSize) {
  for (const KindCase& k : Kinds()) {
    SCOPED_TRACE(k.name);
    EntryDocument doc;
    std::unique_ptr<CAnimTrack> original(k.make());
    // The repeat mode is set by hand so that CompareKeys also checks a value that had to travel
    // through the entry.
    original->LoadRepeatMode(CAnimTrack::kRepeatPendulum);
    ASSERT_EQ(doc.Write(*original, "Param", 7, k.writer), kResultOK);
    EXPECT_EQ(doc.Entry("Param", 7).size(), 148u + 2 * k.record);
    std::unique_ptr<CAnimTrack> copy(k.make());
    // The factory supplies the right type of track but also fills it with the expected keys. They
    // are removed so that the keys compared later can come only from the entry.
    copy->DeleteAllKeys();
    ASSERT_EQ(doc.Read(*copy, "Param", 7, k.reader), kResultOK);
    k.compare(*original, *copy);
    EXPECT_EQ(copy->EaseCurve(), nullptr);
  }
}

// The middle point has kind 0, unlike its neighbours, so the kinds must be restored point by
// point. A curve that was read belongs to the track, and its current segment starts at -1.
TEST(TrackEntry, EaseCurveRoundTrips) {
  EntryDocument doc;
  CFloatTrack track, copy;
  AddKey(track, 0.0, 2) = 1.0f;
  AddKey(track, 1.0, 2) = 2.0f;
  AddEaseCurve(track, {{0.0f, 0.0f, 2}, {0.4f, 0.7f, 0}, {1.0f, 1.0f, 2}});
  ASSERT_EQ(doc.Write(track, "T", 3, &WriteTrackEntry32), kResultOK);
  ASSERT_EQ(doc.Read(copy, "T", 3, &ReadTrackEntry32), kResultOK);
  ASSERT_NE(copy.EaseCurve(), nullptr);
  EXPECT_TRUE(copy.OwnsEaseCurve());
  ASSERT_EQ(copy.EaseCurve()->Count(), 3);
  EXPECT_EQ(copy.EaseCurve()->Point(1).x, 0.4f);
  EXPECT_EQ(copy.EaseCurve()->Point(1).y, 0.7f);
  EXPECT_EQ(copy.EaseCurve()->Point(1).flags, 0);
  EXPECT_EQ(copy.EaseCurve()->CurrentSegment(), -1);
}

// An entry as a writer of the given byte order lays it out: two spline-point keys and a curve.
std::vector<uint8_t> PointEntry(Endian order, double firstTime, int32_t mode, uint32_t extra = 0) {
  // Without extra bytes the size is 148 + 2 x 92 + 72 = 404. A nonzero extra makes the entry
  // longer than its counts account for, which the malformed cases use.
  std::vector<uint8_t> bytes(148 + 2 * 92 + 44 + 28 + extra, 0);
  CByteWriter out(bytes.data(), bytes.size(), order);
  out.U32(1);
  out.U32(1);
  out.U32(2);
  out.U32(0);
  // Size of the curve block: 44 + 28 for its single point.
  out.U32(72);
  out.I32(3);
  const double times[2] = {firstTime, 2.0};
  for (int k = 0; k < 2; ++k) {
    CByteWriter key(bytes.data() + 148 + 92 * k, 92, order);
    key.F64(times[k]);
    // The kind under test goes into the first key; the second stays linear.
    key.I32(k == 0 ? mode : 1);
    key.Zeros(32);
    // x is 10 for the first key and 20 for the second, which shows that the reader advances by a
    // whole record.
    key.F64(10.0 * (k + 1));
    key.F64(-1.0);
    key.F64(0.5);
    key.F32(0.1f);
    key.F32(0.2f);
    key.F32(0.3f);
    key.F32(-1.0f);
    key.F32(45.0f);
    key.F32(0.0f);
  }
  // The curve block starts behind the header and both keys, at 148 + 184 = 332.
  CByteWriter ease(bytes.data() + 148 + 184, 72, order);
  ease.U32(1);
  ease.U32(1);
  ease.U32(1);
  ease.Zeros(32);
  ease.F32(0.25f);
  ease.F32(0.75f);
  ease.I32(2);
  return bytes;
}

// Both orders are tried, so one of them is foreign on any machine. Put passes nothing but the
// bytes, so the reader has to find the order from the entry itself.
TEST(TrackEntry, EntryOfTheOtherByteOrderReadsTheSame) {
  for (Endian order : {Endian::Little, Endian::Big}) {
    EntryDocument doc;
    doc.Put("Obj_ePosition", 5, PointEntry(order, 1.0, 2));
    CSplineTrack track;
    ASSERT_EQ(doc.Read(track, "Obj_ePosition", 5, &ReadPositionTrackEntry), kResultOK);
    EXPECT_EQ(track.RepeatMode(), 3);
    ASSERT_EQ(track.KeyCount(), 2);
    EXPECT_EQ(track.TypedKey(0).time, 1.0);
    EXPECT_EQ(track.TypedKey(0).flags, uint32_t(CAnimKey::kSmooth));
    EXPECT_EQ(track.TypedKey(1).flags, uint32_t(CAnimKey::kLinear));
    const CSplinePoint& p = track.TypedKey(1).value;
    EXPECT_EQ(p.x, 20.0);
    EXPECT_EQ(p.y, -1.0);
    EXPECT_EQ(p.z, 0.5);
    EXPECT_EQ(p.tension, 0.1f);
    EXPECT_EQ(p.bias, 0.3f);
    EXPECT_EQ(p.twist, 45.0f);
    ASSERT_NE(track.EaseCurve(), nullptr);
    EXPECT_EQ(track.EaseCurve()->Point(0).y, 0.75f);
  }
}

// A negative time is raised to 0. Stored kind 1 becomes the linear flag and 2 the smooth flag;
// other numbers, such as 0 and 7, set no flag and do not make the entry invalid.
TEST(TrackEntry, StoredTimesAndModesAreReadDefensively) {
  struct Case {
    double time;
    int32_t mode;
    double expectedTime;
    uint32_t expectedFlags;
  };
  const Case cases[] = {
      {-0.5, 2, 0.0, CAnimKey::kSmooth},
      {0.25, 0, 0.25, 0},
      {0.25, 1, 0.25, CAnimKey::kLinear},
      {0.25, 7, 0.25, 0},
  };
  for (const Case& c : cases) {
    EntryDocument doc;
    doc.Put("P", 1, PointEntry(Endian::Big, c.time, c.mode));
    CSplineTrack track;
    ASSERT_EQ(doc.Read(track, "P", 1, &ReadPositionTrackEntry), kResultOK);
    EXPECT_EQ(track.TypedKey(0).time, c.expectedTime);
    EXPECT_EQ(track.TypedKey(0).flags, c.expectedFlags);
  }
}

TEST(TrackEntry, MalformedEntriesAreRefusedAndLeaveTheTrackAlone) {
  auto badVersion = PointEntry(Endian::Little, 0.0, 2);
  // The entry is little endian, so its first byte is the low byte of the version field.
  badVersion[0] = 2;
  auto shortEase = PointEntry(Endian::Little, 0.0, 2);
  shortEase[148 + 184 + 8] = 2;  // two curve points claimed, room for one
  auto hugeCount = PointEntry(Endian::Little, 0.0, 2);
  // With a count of 0xffffffff, multiplying by the 92-byte record in 32 bits would wrap around to
  // 2^32 - 92, so a size check has to use wider arithmetic or a division.
  hugeCount[8] = 0xff;
  hugeCount[9] = 0xff;
  hugeCount[10] = 0xff;
  hugeCount[11] = 0xff;
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"one byte too long", PointEntry(Endian::Little, 0.0, 2, 1)},
      {"version 2", badVersion},
      {"curve points past the end", shortEase},
      {"key count past the end", hugeCount},
      {"shorter than the header", std::vector<uint8_t>(100, 0)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EntryDocument doc;
    doc.Put("P", 1, bytes);
    CSplineTrack track;
    // The entry holds repeat mode 3, so finding 1 afterwards shows that a refused entry changed
    // nothing, not even the header values.
    track.LoadRepeatMode(1);
    EXPECT_EQ(doc.Read(track, "P", 1, &ReadPositionTrackEntry), kResultBadFormat);
    EXPECT_EQ(track.KeyCount(), 0);
    EXPECT_EQ(track.RepeatMode(), 1);
    EXPECT_EQ(track.EaseCurve(), nullptr);
  }
  EntryDocument doc;
  CSplineTrack track;
  EXPECT_NE(doc.Read(track, "P", 99, &ReadPositionTrackEntry), kResultOK);  // no such entry
  // The entry is well formed this time; the float track is what does not suit the position reader,
  // hence a result other than bad format.
  CFloatTrack wrongKind;
  doc.Put("P", 1, PointEntry(Endian::Little, 0.0, 2));
  EXPECT_EQ(doc.Read(wrongKind, "P", 1, &ReadPositionTrackEntry), kResultNotHandled);
}

TEST(TrackEntry, OlderOrientationLayoutReadsWithSpinCountsZero) {
  // The older record ends after the four doubles, 8 + 4 + 32 + 32 = 76 bytes; the newer one adds a
  // float for the spins. The headers built here are identical, so the entry's length is what
  // separates the layouts: 148 + 3 x 76 = 376 against 388.
  for (uint32_t record : {76u, 80u}) {
    SCOPED_TRACE(record);
    std::vector<uint8_t> bytes(148 + 3 * record, 0);
    CByteWriter out(bytes.data(), bytes.size(), Endian::Big);
    out.U32(1);
    out.U32(1);
    out.U32(3);
    for (uint32_t k = 0; k < 3; ++k) {
      CByteWriter key(bytes.data() + 148 + record * k, record, Endian::Big);
      key.F64(double(k));
      key.I32(2);
      key.Zeros(32);
      key.F64(0.0);
      key.F64(0.6);
      key.F64(0.0);
      key.F64(0.8);
      if (record == 80) key.F32(3.0f);
    }
    EntryDocument doc;
    doc.Put("Obj_eOrient", 2, bytes);
    COrientTrack track;
    ASSERT_EQ(doc.Read(track, "Obj_eOrient", 2, &ReadOrientTrackEntry), kResultOK);
    ASSERT_EQ(track.KeyCount(), 3);
    EXPECT_EQ(track.TypedKey(2).value.y, 0.6);
    EXPECT_EQ(track.TypedKey(2).value.w, 0.8);
    EXPECT_EQ(track.TypedKey(2).value.spins, record == 76 ? 0.0f : 3.0f);
  }
}

TEST(TrackEntry, TakenIdsDrawFreeOnesOnlyWithUniqueIds) {
  EntryDocument doc;
  doc.Put("T", 500, std::vector<uint8_t>(148, 0));
  CFloatTrack track;
  AddKey(track, 0.0, 2) = 4.0f;
  // This switch is shared by the whole process.
  ElementIds::SetUniqueEntryIds(true);
  // Built by hand instead of through Write, because the test needs the id that the writer puts
  // into record.key.
  CTrackWriteRecord record;
  record.track = &track;
  record.environment = &doc.env;
  record.buffer = &doc.buffer;
  record.key = CResRef("T", 500);
  const int32_t result = WriteTrackEntry32(record);
  // Switched off before the result is checked: a failed ASSERT leaves the test at once and would
  // otherwise leave unique ids on for the tests that follow.
  ElementIds::SetUniqueEntryIds(false);
  ASSERT_EQ(result, kResultOK);
  EXPECT_NE(record.key.id, 500);
  EXPECT_NE(record.key.id, 0);
  EXPECT_EQ(track.EntryId(), record.key.id);
  EXPECT_EQ(doc.Entry("T", 500).size(), 148u);  // the other entry is untouched
  // One float key: 148 + 48 = 196 bytes, which tells the new entry from the 148-byte one stored
  // first.
  EXPECT_EQ(doc.Entry("T", record.key.id).size(), 196u);
  // With the switch off the entry under the id is written over.
  ASSERT_EQ(doc.Write(track, "T", 500, &WriteTrackEntry32), kResultOK);
  EXPECT_EQ(doc.Entry("T", 500).size(), 196u);
}

}  // namespace
