// The sky's stored record: a version-2 round trip through a document with its cloud textures and
// keyed tracks, in both byte orders; a version-1 record built byte by byte; short and malformed
// records, which leave the sky as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "materials/C3dTexture.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/ElementIds.h"
#include "SkyTestSupport.h"

namespace {

struct SkyDocument {
  // The buffer is created on the environment's address, so env must stay declared before it:
  // members are built in order of declaration and destroyed in reverse.
  SkyDocument() : buffer(CSuCreation(&env, 0)) {}
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

// Little- or big-endian bytes of a record built field by field.
class Bytes {
 public:
  explicit Bytes(bool big) : big_(big) {}
  Bytes& U32(uint32_t v) { return Put(v, 4); }
  Bytes& F32(float f) {
    uint32_t v;
    // Copying the bits into an integer lets Put order the bytes of a float the same way as those
    // of a word.
    std::memcpy(&v, &f, 4);
    return Put(v, 4);
  }
  Bytes& F64(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    return Put(v, 8);
  }
  Bytes& Color(float r, float g, float b) { return F32(r).F32(g).F32(b); }
  Bytes& Fill(size_t n, uint8_t value) {
    data.insert(data.end(), n, value);
    return *this;
  }
  std::vector<uint8_t> data;

 private:
  Bytes& Put(uint64_t v, int n) {
    // The shift picks the byte from the value and not from memory, so the machine's own order does
    // not matter. For v = 1 and n = 4 the result is 01 00 00 00 when little and 00 00 00 01 when
    // big.
    for (int i = 0; i < n; ++i) data.push_back(uint8_t(v >> (8 * (big_ ? n - 1 - i : i))));
    return *this;
  }
  bool big_;
};

// The element record: byte-order word, version and the 256-byte name.
Bytes ElementRecord(bool big, const char* name) {
  Bytes b(big);
  // The first word is 1 in the record's own order. A reader using the other order sees 0x01000000,
  // which is how a swapped record can be told apart.
  b.U32(1).U32(1);
  std::vector<uint8_t> text(256, 0);
  // The name must be shorter than 256 bytes, so that it fits and keeps a closing zero. As plain
  // bytes it has no byte order.
  std::memcpy(text.data(), name, std::strlen(name));
  b.data.insert(b.data.end(), text.begin(), text.end());
  return b;
}

// The 244 bytes every version shares, with recognisable values.
void FirstFields(Bytes& b, uint32_t version) {
  // The order and widths here are the file layout itself: moving or resizing one field shifts
  // those after it and breaks the 244-byte total that the callers subtract when they fill up the
  // record.
  b.U32(version).U32(0x1 | 0x4 | 0x80);
  b.F64(50.0).Color(0.1f, 0.2f, 0.3f).Color(0.4f, 0.5f, 0.6f);
  b.F64(1.5).F64(2.5).F64(0.25).F64(0.75).F64(0.5);  // drift x, z, cover, contrast, scale
  b.F64(0.0).F64(0.0).F64(0.0);                      // reserved
  b.Color(0.0f, 0.0f, 1.0f).Color(1.0f, 0.5f, 0.0f).Color(0.1f, 0.1f, 0.1f).Color(0.3f, 0.3f, 0.9f);
  b.F64(0.2).Color(0.9f, 0.9f, 0.8f).F64(0.6).Color(0.7f, 0.7f, 0.7f).F64(0.3);
  b.Color(0.8f, 0.8f, 0.8f).F64(10.0).F64(0.5);
  b.U32(0).U32(0).U32(0).U32(0);  // no cloud textures
}

int32_t ReadFrom(SkyDocument& doc, C3dBaseSky& sky, const std::vector<uint8_t>& bytes, int32_t id) {
  // -1 marks a failure to store the test's own bytes, which keeps it apart from the codes the
  // tests expect of ReadElement.
  if (!doc.env.PutEntryBytes(CResRef("C3dBaseSky", id), bytes.data(), uint32_t(bytes.size()))) return -1;
  return sky.ReadElement(&doc.env, &doc.buffer, id);
}

TEST(SkyRecord, Version2RoundTripsWithTexturesAndTracks) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "other byte order" : "this byte order");
    SkyDocument doc;
    auto written = MakeSky();
    written->SetId(ElementIds::Allocate());
    written->SetName("Evening");
    written->SetFlags(0x1 | 0x8 | 0x10 | 0x60 | 0x8000);
    written->SetStarSeed(123456);
    written->SetStarCounts(2000, 5);
    CSkyParams& p = written->Params();
    p.skyLevel = 40.0;
    p.cumulus = CRGBColor(0.25f, 0.5f, 0.75f);
    p.fogThick = 12.0;
    p.fromMoon[Sky_eRBowCldPos - Sky_eMoonPhAng] = 33.0;
    p.windDir = 45.0;
    p.windTurb = 0.3;
    C3dTexture* high = C3dTexture::Create();
    high->TextureData().componentCount = 2;
    written->SetCloudTexture(0, high);
    written->SetCloudTexture(1, C3dTexture::Create());
    bool changed = false;
    // The first keys take the default fog and haze; the second pair, at 4 s, takes the values set
    // in between.
    ASSERT_EQ(written->SetKey(0.0, changed, Sky_eFogAmount), 0);
    ASSERT_EQ(written->SetKey(0.0, changed, Sky_eHazeC), 0);
    written->Params().fogAmount = 0.8;
    written->Params().haze = CRGBColor(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(written->SetKey(4.0, changed, Sky_eFogAmount), 0);
    ASSERT_EQ(written->SetKey(4.0, changed, Sky_eHazeC), 0);
    ASSERT_EQ(written->CreateTrack(Sky_eCover), 0);  // a track without keys is not stored
    ASSERT_EQ(written->WriteElement(&doc.env, &doc.buffer), 0);

    const CResRef key("C3dBaseSky", written->Id());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(doc.env.GetEntryBytes(key, bytes));
    ASSERT_EQ(bytes.size(), 264u + 1080u);
    CByteReader own(bytes.data() + 264, 1080, Endian::Little);
    EXPECT_EQ(own.U32(), 2u);
    EXPECT_EQ(own.U32(), written->Flags());
    // A table of 43 words, one for each parameter, starts at byte 244 and holds the track ids,
    // with 0 for none. It ends at 244 + 4 * 43 = 416, where the doubles begin.
    own.Seek(244 + 4 * Sky_eCover);
    EXPECT_EQ(own.U32(), 0u);
    // 23 doubles from 416 and three words from 600 end at 612; the remaining 468 bytes up to 1080
    // must be written as zeros.
    own.Seek(612);
    for (int i = 0; i < 468; ++i) ASSERT_EQ(own.U8(), 0) << "reserved " << i;
    if (swap) {
      // Every field reversed by its own width: the element's two words, then the sky's.
      auto flip = [&](size_t at, size_t width, size_t count) {
        for (size_t i = 0; i < count; ++i)
          std::reverse(bytes.begin() + long(at + i * width), bytes.begin() + long(at + (i + 1) * width));
      };
      flip(0, 4, 2);
      const size_t s = 264;
      flip(s, 4, 2);
      flip(s + 8, 8, 1);
      flip(s + 16, 4, 6);
      flip(s + 40, 8, 8);
      flip(s + 104, 4, 12);
      flip(s + 152, 8, 1);
      flip(s + 160, 4, 3);
      flip(s + 172, 8, 1);
      flip(s + 180, 4, 3);
      flip(s + 192, 8, 1);
      flip(s + 200, 4, 3);
      flip(s + 212, 8, 2);
      // The four words from 228 and the 43 track ids follow each other without a gap, so one run
      // of 47 words covers both.
      flip(s + 228, 4, 4 + 43);
      flip(s + 416, 8, 23);
      flip(s + 600, 4, 3);
      // Only the sky's record is replaced under its key. The texture and track entries keep their
      // order, so each entry must be able to state its own.
      ASSERT_TRUE(doc.env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())));
    }

    auto read = MakeSky();
    ASSERT_EQ(read->ReadElement(&doc.env, &doc.buffer, written->Id()), 0);
    EXPECT_EQ(read->RecordIsSwapped(), swap);
    EXPECT_STREQ(read->Name(), "Evening");
    EXPECT_EQ(read->Flags(), written->Flags());
    EXPECT_EQ(read->StarSeed(), 123456u);
    EXPECT_EQ(read->StarCount(), 2000);
    EXPECT_EQ(read->CometCount(), 5);
    const CSkyParams& r = read->Params();
    for (int32_t id = 0; id < kSkyParamCount; ++id) {
      // Double and Color return null for an id of another type, so the loop compares each
      // parameter through the accessor that fits it. This runs before Evaluate, which overwrites
      // the keyed values.
      if (const double* d = r.Double(id)) {
        EXPECT_EQ(*d, *written->Params().Double(id)) << id;
      }
      if (const CRGBColor* c = r.Color(id)) {
        EXPECT_TRUE(ColorNear(*c, *written->Params().Color(id), 0)) << id;
      }
    }
    ASSERT_NE(read->CloudTexture(0), nullptr);
    ASSERT_NE(read->CloudTexture(1), nullptr);
    EXPECT_EQ(read->CloudTexture(0)->TextureData().componentCount, 2);
    for (int32_t id = 0; id < kSkyParamCount; ++id) {
      const bool keyed = id == Sky_eFogAmount || id == Sky_eHazeC;
      EXPECT_EQ(read->HasTracks() && read->Tracks().GetTrack(id) != nullptr, keyed) << id;
    }
    // Time 2 is midway between the keys: fog from 0 to 0.8 gives 0.4, and haze from white to green
    // gives (0.5, 1, 0.5).
    ASSERT_EQ(read->Evaluate(2.0, changed, -1), 0);
    EXPECT_DOUBLE_EQ(read->Params().fogAmount, 0.4);
    EXPECT_TRUE(ColorNear(read->Params().haze, CRGBColor(0.5f, 1.0f, 0.5f), 1e-6));
  }
}

TEST(SkyRecord, Version1ReadsItsFieldsAndLeavesTheRest) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    Bytes b = ElementRecord(big, "Old sky");
    FirstFields(b, 1);
    // The bytes are not zero, so reading them as track ids would send the reader after entries
    // that do not exist, and the read would fail.
    b.Fill(1064 - 244, 0xAB);  // not read: not even as track ids
    ASSERT_EQ(b.data.size(), 264u + 1064u);

    SkyDocument doc;
    auto sky = MakeSky();
    // These values are set beforehand because version 1 does not carry them; they must come
    // through the read untouched.
    sky->SetStarSeed(42);
    sky->SetStarCounts(2000, 0);
    sky->Params().windDir = 77.0;
    sky->Params().fromMoon[0] = 123.0;
    ASSERT_EQ(ReadFrom(doc, *sky, b.data, 9), 0);
    EXPECT_EQ(sky->RecordIsSwapped(), big);
    EXPECT_STREQ(sky->Name(), "Old sky");
    EXPECT_EQ(sky->Flags(), 0x85u);
    const CSkyParams& p = sky->Params();
    EXPECT_EQ(p.skyLevel, 50.0);
    EXPECT_TRUE(ColorNear(p.cirrus, CRGBColor(0.4f, 0.5f, 0.6f), 0));
    EXPECT_EQ(p.cloudX, 1.5);
    EXPECT_EQ(p.frequency, 0.5);
    EXPECT_TRUE(ColorNear(p.horizon, CRGBColor(1.0f, 0.5f, 0.0f), 0));
    EXPECT_TRUE(ColorNear(p.flat, CRGBColor(0.3f, 0.3f, 0.9f), 0));
    EXPECT_EQ(p.ambientInt, 0.6);
    EXPECT_EQ(p.fogThick, 10.0);
    EXPECT_EQ(p.fogAmount, 0.5);
    // The moon, rings, rainbow, wind and star fields keep what they had.
    EXPECT_EQ(p.windDir, 77.0);
    EXPECT_EQ(p.fromMoon[0], 123.0);
    EXPECT_EQ(sky->StarSeed(), 42u);
    EXPECT_EQ(sky->StarCount(), 2000);
    EXPECT_FALSE(sky->HasTracks());
    EXPECT_EQ(sky->CloudTexture(0), nullptr);
  }
}

TEST(SkyRecord, ShortOrMalformedRecordsLeaveTheSkyAsItWas) {
  Bytes v2 = ElementRecord(false, "Damaged");
  FirstFields(v2, 2);
  // Both records are complete and valid at first, so each case below differs from a readable one
  // in a single respect.
  v2.Fill(1080 - 244, 0);
  Bytes v1 = ElementRecord(false, "Damaged");
  FirstFields(v1, 1);
  v1.Fill(1064 - 244, 0);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"version 2 one byte short", {v2.data.begin(), v2.data.end() - 1}},
      {"version 1 one byte short", {v1.data.begin(), v1.data.end() - 1}},
      {"only the element record", {v2.data.begin(), v2.data.begin() + 264}},
      {"no version word", {v2.data.begin(), v2.data.begin() + 266}},
      {"empty", {}},
      {"version 3",
       [&] {
         auto b = v2.data;
         // Byte 264 is the low byte of the little-endian version word, just after the element
         // part, so changing it alone turns version 2 into 3.
         b[264] = 3;
         return b;
       }()},
      {"version 0",
       [&] {
         auto b = v2.data;
         b[264] = 0;
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SkyDocument doc;
    auto sky = MakeSky();
    sky->SetName("Kept");
    sky->Params().skyLevel = 1.0;
    EXPECT_EQ(ReadFrom(doc, *sky, c.bytes, 3), 2) << c.what;
    // The element part of most cases is intact and names the sky "Damaged". Keeping "Kept"
    // therefore means that the length and version are checked before even the name is taken over:
    // the read applies everything or nothing.
    EXPECT_STREQ(sky->Name(), "Kept") << c.what;
    EXPECT_EQ(sky->Params().skyLevel, 1.0) << c.what;
    EXPECT_EQ(sky->Flags(), C3dBaseSky::kDefaultFlags) << c.what;
  }
  // A record longer than its version needs is read.
  SkyDocument doc;
  auto sky = MakeSky();
  std::vector<uint8_t> longer = v1.data;
  // 1064 + 16 = 1080 makes this exactly as long as a version 2 record, yet it still reads as
  // version 1: the version word decides the layout, and the length is only a minimum.
  longer.resize(longer.size() + 16, 0);
  EXPECT_EQ(ReadFrom(doc, *sky, longer, 4), 0);
  EXPECT_EQ(sky->Params().skyLevel, 50.0);
}

TEST(SkyRecord, MissingTextureOrTrackEntriesFailTheRead) {
  SkyDocument doc;
  auto written = MakeSky();
  written->SetId(ElementIds::Allocate());
  written->SetCloudTexture(1, C3dTexture::Create());
  bool changed = false;
  // The key makes the record refer to a track entry, as the texture above makes it refer to a
  // texture entry. Each is then removed to leave a reference that leads nowhere.
  ASSERT_EQ(written->SetKey(0.0, changed, Sky_eSkyLevel), 0);
  ASSERT_EQ(written->WriteElement(&doc.env, &doc.buffer), 0);
  ASSERT_TRUE(
      doc.env.RemoveResEntry(CResRef("Sky_eSkyLevel", written->Tracks().GetTrack(Sky_eSkyLevel)->EntryId())));
  auto read = MakeSky();
  EXPECT_NE(read->ReadElement(&doc.env, &doc.buffer, written->Id()), 0);
  // The read has failed after the record itself was accepted, so what it had gathered is dropped
  // before the sky goes away.
  read->DiscardReadState();
  ASSERT_TRUE(doc.env.RemoveResEntry(CResRef("C3dTexture", written->CloudTexture(1)->Id())));
  // A fresh sky is used so that nothing from the first failed read can influence the second. The
  // track entry is still missing as well.
  auto again = MakeSky();
  EXPECT_EQ(again->ReadElement(&doc.env, &doc.buffer, written->Id()), 6);
  again->DiscardReadState();
}

}  // namespace
