// The material's stored record: the entries a write makes, shared textures stored once, both
// byte orders, the older record forms, missing textures, channel tracks with textured keys,
// damaged entries and removal from a file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "materials/C3dTexture.h"
#include "materials/CChannelTracks.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResRef.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/animation/ElementIds.h"
#include "MaterialTestSupport.h"

namespace {

using RecordMaterial = std::unique_ptr<C3dBaseMaterial>;
using Bytes = std::vector<uint8_t>;

// Sizes in bytes: a material entry is the 264 of the element followed by the material's own 712,
// 976 in all. A channel track entry is a 148 byte header followed by its keys, 100 each for a
// colour channel. They are written out as numbers so that a change to the stored layout fails
// here.
constexpr uint32_t kElement = 264;
constexpr uint32_t kPart = 712;
constexpr uint32_t kHeader = 148;
constexpr uint32_t kColorKey = 100;

// The scale is the texture's mark: after a read the pointers are new, and 2, 3 or 4 tells which
// texture came back.
C3dTexture* NewTexture(float scale) {
  C3dTexture* texture = C3dTexture::Create();
  texture->SetScale(C3dVector(scale, scale, scale));
  return texture;
}

// Copies the bytes rather than casting, so the offset need not be aligned. The value is in the
// machine's own byte order, and the caller must leave four bytes from the offset on.
uint32_t Word(const Bytes& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Reverses each four byte word in place, 01 02 03 04 becoming 04 03 02 01; count is in words, from
// is in bytes.
void SwapWords(Bytes& b, size_t from, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = b.data() + from + 4 * i;
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

// A double is reversed over all eight bytes; swapping it as two words would leave its halves in
// the wrong order.
void SwapDouble(Bytes& b, size_t at) { std::reverse(b.data() + at, b.data() + at + 8); }

// The material of the round trips: values everywhere, one texture in two channels, another in a
// third, keys on the diffuse colour (the later holding a third texture) and on the refraction.
RecordMaterial Sample() {
  RecordMaterial m(C3dBaseMaterial::Create());
  m->SetName("Weathered copper");
  m->SetFlags(C3dBaseMaterial::kGradientVolume | C3dBaseMaterial::kBumpFades, true);
  C3dTexture* shared = NewTexture(2.0f);
  m->SetChannelTexture(shared, C3dBaseMaterial::kDiffuseColor, 0);
  m->SetChannelTexture(shared, C3dBaseMaterial::kReflect, 1);
  m->SetChannelTexture(NewTexture(3.0f), C3dBaseMaterial::kBump, 0);
  // The three channels get different kinds of driver: two tray bits and the low value 4, which
  // goes with the reflection's texture in slot 1.
  m->ColorChannel(0).driver = 0x10000000;
  m->ValueChannel(C3dBaseMaterial::kReflect - 5).driver = 4;
  m->ValueChannel(C3dBaseMaterial::kBump - 5).driver = 0x20000000;
  for (int32_t c = 0; c < 5; ++c)
    for (int32_t i = 0; i < 3; ++i) {
      // Nearly every component differs, so a swapped channel or index shows: channel 2, component
      // 1 gets about 0.31 here and 0.15 as second value.
      m->ColorChannel(c).value[i] = 0.1f * float(c + 1) + 0.01f * float(i);
      m->ColorChannel(c).secondValue[i] = 0.05f * float(i + c);
    }
  m->ColorChannel(2).blend = 1.5f;
  for (int32_t v = 0; v < 8; ++v) {
    m->ValueChannel(v).value = 0.125f * float(v);
    m->ValueChannel(v).secondValue = 0.3f;
    m->ValueChannel(v).blend = 0.7f;
  }
  m->VolumeColor()[2] = 0.25f;
  m->SetRefract(1.33f);
  m->SetHtEdge(0.5f);
  m->SetHtSharp(2.0f);
  m->SetHtQuality(0.9f);
  bool changed = false;
  // The first key records the channel as it stands, with the shared texture and red at 0.1.
  EXPECT_EQ(m->SetKey(0.0, changed, C3dBaseMaterial::kDiffuseColor), 0);
  EXPECT_EQ(m->SetKey(0.0, changed, C3dBaseMaterial::kParamRefract), 0);
  C3dTexture* later = NewTexture(4.0f);
  // The uses of this texture run 1 here, 2 in the channel, 3 with the key at time 3, 2 when the
  // channel takes the shared one back and 1 after DropUse, leaving the key as its only holder.
  later->AddUse();
  // The shared texture survives leaving this slot because the reflection channel and the first key
  // still hold it; otherwise putting it back below would store a deleted object.
  m->ColorChannel(0).SetTexture(later, 0);
  m->ColorChannel(0).value[0] = 0.9f;
  m->SetRefract(1.5f);
  EXPECT_EQ(m->SetKey(3.0, changed, C3dBaseMaterial::kDiffuseColor), 0);
  EXPECT_EQ(m->SetKey(3.0, changed, C3dBaseMaterial::kParamRefract), 0);
  m->ColorChannel(0).SetTexture(shared, 0);
  // Back to what the loop above gave channel 0, 0.1 * 1 + 0.01 * 0, so the channel again agrees
  // with the key at time 0.
  m->ColorChannel(0).value[0] = 0.1f;
  m->SetRefract(1.33f);
  later->DropUse();
  // Drivers and slots were changed directly on the channels, so the textured flag has to be
  // brought up to date by hand.
  m->UpdateTexturedFlag();
  return m;
}

// Reads into a new material and checks the result code. The material is returned after a failure
// too, so destroying a half-read one is exercised as well.
RecordMaterial Read(MemoryDocument& doc, int32_t id, int32_t expected = 0) {
  RecordMaterial m(C3dBaseMaterial::Create());
  EXPECT_EQ(m->ReadElement(&doc.env, &doc.buffer, id), expected);
  return m;
}

// Checks bit for bit, 12 bytes being three floats. Textures and tracks are not compared here;
// ExpectSampleTextures does that for the sample.
void ExpectSameValues(const C3dBaseMaterial& a, const C3dBaseMaterial& b) {
  EXPECT_EQ(a.Flags(), b.Flags());
  EXPECT_STREQ(a.Name(), b.Name());
  for (int32_t c = 0; c < 5; ++c) {
    EXPECT_EQ(a.ColorChannel(c).driver, b.ColorChannel(c).driver) << c;
    EXPECT_EQ(0, std::memcmp(a.ColorChannel(c).value, b.ColorChannel(c).value, 12)) << c;
    EXPECT_EQ(0, std::memcmp(a.ColorChannel(c).secondValue, b.ColorChannel(c).secondValue, 12)) << c;
    EXPECT_EQ(a.ColorChannel(c).blend, b.ColorChannel(c).blend) << c;
  }
  for (int32_t v = 0; v < 8; ++v) {
    EXPECT_EQ(a.ValueChannel(v).driver, b.ValueChannel(v).driver) << v;
    EXPECT_EQ(a.ValueChannel(v).value, b.ValueChannel(v).value) << v;
    EXPECT_EQ(a.ValueChannel(v).secondValue, b.ValueChannel(v).secondValue) << v;
    EXPECT_EQ(a.ValueChannel(v).blend, b.ValueChannel(v).blend) << v;
  }
  EXPECT_EQ(0, std::memcmp(a.VolumeColor(), b.VolumeColor(), 12));
  EXPECT_EQ(a.Refract(), b.Refract());
  EXPECT_EQ(a.HtEdge(), b.HtEdge());
  EXPECT_EQ(a.HtSharp(), b.HtSharp());
  EXPECT_EQ(a.HtQuality(), b.HtQuality());
}

// The read material's textures: the shared one in two channels with two uses, the bump texture,
// and the keys' textures (the earlier key holds the shared one too).
void ExpectSampleTextures(const C3dBaseMaterial& m) {
  C3dBaseTexture* shared = m.GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0);
  // An ASSERT in a helper returns from the helper alone; the calling test goes on.
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(m.GetChannelTexture(C3dBaseMaterial::kReflect, 1), shared);
  EXPECT_EQ(shared->Scale().x, 2.0);
  C3dBaseTexture* bump = m.GetChannelTexture(C3dBaseMaterial::kBump, 0);
  ASSERT_NE(bump, nullptr);
  EXPECT_EQ(bump->Scale().x, 3.0);
  const CAnimTrack* track = m.Tracks().GetTrack(C3dBaseMaterial::kDiffuseColor);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->KeyCount(), 2);
  const CMatChannel& first = ChannelOfKey(*track->Key(0), 0);
  const CMatChannel& second = ChannelOfKey(*track->Key(1), 0);
  EXPECT_EQ(first.slot[0], shared);
  ASSERT_NE(second.slot[0], nullptr);
  EXPECT_EQ(second.slot[0]->Scale().x, 4.0);
  // The downcast holds because this is the track of a colour channel; keys of a value channel have
  // another type.
  EXPECT_EQ(static_cast<const CColorChannelKey*>(track->Key(1))->value.value[0], 0.9f);
  EXPECT_EQ(track->Key(1)->time, 3.0);
  EXPECT_EQ(shared->UseCount(), 3);  // two channels and the earlier key
  EXPECT_EQ(second.slot[0]->UseCount(), 1);
  const CAnimTrack* refract = m.Tracks().GetTrack(C3dBaseMaterial::kParamRefract);
  ASSERT_NE(refract, nullptr);
  EXPECT_EQ(refract->KeyCount(), 2);
  EXPECT_NE(m.Flags() & C3dBaseMaterial::kTextured, 0u);
  EXPECT_NE(m.TextureCache(), nullptr);
}

TEST(MaterialRecord, APlainMaterialWritesOneEntryWithoutTrackIds) {
  MemoryDocument doc;
  RecordMaterial m(C3dBaseMaterial::Create());
  ASSERT_EQ(m->WriteElement(&doc.env, &doc.buffer), 0);
  EXPECT_NE(m->Id(), 0) << "an id from the allocator";
  EXPECT_EQ(doc.env.EntryCount(), 1u);
  Bytes bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("C3dBaseMaterial", m->Id()), bytes));
  // Exactly 976 bytes, with nothing after the material part.
  ASSERT_EQ(bytes.size(), size_t(kElement + kPart));
  EXPECT_EQ(Word(bytes, kElement), 1u);            // version
  EXPECT_EQ(Word(bytes, kElement + 4), 0x10000u);  // flags
  // The part ends with one track id per parameter: from 636 to 712 there are 76 bytes, 19 words,
  // matching GetParamCount. Zero means the parameter has no track.
  for (uint32_t at = kElement + 636; at < kElement + kPart; at += 4) EXPECT_EQ(Word(bytes, at), 0u) << at;
  RecordMaterial back = Read(doc, m->Id());
  ExpectSameValues(*m, *back);
  EXPECT_FALSE(back->HasTracks());
}

TEST(MaterialRecord, RoundTripStoresASharedTextureOnce) {
  MemoryDocument doc;
  RecordMaterial m = Sample();
  ASSERT_EQ(m->WriteElement(&doc.env, &doc.buffer), 0);
  // Three textures (the shared one once), the material, two track entries.
  EXPECT_EQ(doc.env.ResTypeIds("C3dTexture").size(), 3u);
  EXPECT_EQ(doc.env.EntryCount(), 6u);
  Bytes bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("C3dBaseMaterial", m->Id()), bytes));
  // A stored slot is eight bytes, a type code and then the texture's id. The first colour channel
  // begins at 8, after version and flags.
  const uint32_t diffuseRef = kElement + 8;
  // The five colour channels take 56 bytes each, from 8 to 288, then the value channels 40 each.
  // Channel 9 is value channel 4, and the last 8 steps over its first slot.
  const uint32_t reflectRef = kElement + 288 + 4 * 40 + 8;  // slot B of channel 9
  EXPECT_EQ(Word(bytes, diffuseRef), MakeFourCC("tntx"));
  // Equal ids, not just equal types, show that both slots refer to a single stored texture.
  EXPECT_EQ(Word(bytes, diffuseRef + 4), Word(bytes, reflectRef + 4));
  EXPECT_EQ(Word(bytes, reflectRef), MakeFourCC("tntx"));
  // The channel track's entry: its header's and its keys' reserved bytes are zeros.
  Bytes track;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("Mat_eDiffuseC", int32_t(Word(bytes, kElement + 636))), track));
  // Two keys make 148 + 2 * 100 = 348 bytes.
  ASSERT_EQ(track.size(), size_t(kHeader + 2 * kColorKey));
  for (size_t at = 24; at < kHeader; ++at) EXPECT_EQ(track[at], 0) << at;
  for (size_t key = kHeader; key < track.size(); key += kColorKey)
    for (size_t at = key + 12; at < key + 44; ++at) EXPECT_EQ(track[at], 0) << at;
  RecordMaterial back = Read(doc, m->Id());
  ExpectSameValues(*m, *back);
  ExpectSampleTextures(*back);
  // The read material evaluates like the one written.
  bool changed = false;
  // 1.5 lies midway between the keys at 0 and 3, so both materials have to blend. The results may
  // be compared exactly because the same calculation runs on the same stored numbers.
  ASSERT_EQ(back->Evaluate(1.5, changed, -1), 0);
  ASSERT_EQ(m->Evaluate(1.5, changed, -1), 0);
  EXPECT_EQ(back->ColorChannel(0).value[0], m->ColorChannel(0).value[0]);
  EXPECT_EQ(back->Refract(), m->Refract());
  EXPECT_NE(back->KeyBlend(), nullptr);
}

TEST(MaterialRecord, TheOtherByteOrderReadsToTheSameMaterial) {
  MemoryDocument doc;
  RecordMaterial m = Sample();
  ASSERT_EQ(m->WriteElement(&doc.env, &doc.buffer), 0);
  const int32_t id = m->Id();
  Bytes bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("C3dBaseMaterial", id), bytes));
  // Taken before the swap below, after which Word would return the id with its bytes reversed.
  const uint32_t trackId = Word(bytes, kElement + 636);
  ASSERT_NE(trackId, 0u);
  // Of the element part just the first two words are turned round; the material part is swapped
  // throughout, 712 / 4 = 178 words.
  SwapWords(bytes, 0, 2);
  SwapWords(bytes, kElement, kPart / 4);
  ASSERT_TRUE(doc.env.PutEntryBytes(CResRef("C3dBaseMaterial", id), bytes.data(), uint32_t(bytes.size())));
  // The diffuse colour's channel track in the other order too.
  Bytes track;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("Mat_eDiffuseC", int32_t(trackId)), track));
  ASSERT_EQ(track.size(), size_t(kHeader + 2 * kColorKey));
  // The six words are the 24 header bytes in use; the reserved rest is zero and reads the same
  // either way.
  SwapWords(track, 0, 6);
  for (uint32_t k = 0; k < 2; ++k) {
    const size_t key = kHeader + k * kColorKey;
    // A key is an eight byte time, one word, 32 reserved bytes and, from 44, the 14 words of the
    // channel: 8 + 4 + 32 + 56 = 100.
    SwapDouble(track, key);
    SwapWords(track, key + 8, 1);
    SwapWords(track, key + 44, 14);
  }
  ASSERT_TRUE(doc.env.PutEntryBytes(CResRef("Mat_eDiffuseC", int32_t(trackId)), track.data(),
                                    uint32_t(track.size())));
  // The textures and the refraction track keep the machine's order, so the reader has to settle
  // the byte order for each entry separately.
  RecordMaterial back = Read(doc, id);
  ExpectSameValues(*m, *back);
  ExpectSampleTextures(*back);
}

TEST(MaterialRecord, OlderFormsAreBroughtUpToDate) {
  MemoryDocument doc;
  RecordMaterial m = Sample();
  ASSERT_EQ(m->WriteElement(&doc.env, &doc.buffer), 0);
  Bytes bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("C3dBaseMaterial", m->Id()), bytes));
  struct Case {
    uint32_t flags;
    bool current;
  };
  // 0x200 lacks the current format's mark, and the reader must add it; 0x10000 is already current
  // but has no volume flags.
  for (const Case& c : {Case{0x200, false}, Case{0x10000, true}}) {
    Bytes older = bytes;
    std::memcpy(older.data() + kElement + 4, &c.flags, 4);
    // Stored under a new id with the rest unchanged, so the copy still points to the original's
    // textures and tracks.
    ASSERT_TRUE(doc.env.PutEntryBytes(CResRef("C3dBaseMaterial", 77), older.data(), uint32_t(older.size())));
    RecordMaterial back = Read(doc, 77);
    EXPECT_NE(back->Flags() & C3dBaseMaterial::kCurrentFormat, 0u);
    if (!c.current) {
      // Value channels 5-11 get second value and blend 1; the density keeps what it stored.
      for (int32_t v = 0; v < 7; ++v) {
        EXPECT_EQ(back->ValueChannel(v).secondValue, 1.0f) << v;
        EXPECT_EQ(back->ValueChannel(v).blend, 1.0f) << v;
      }
      // The stored 0.3 and 0.7 come through here, while the seven channels before it had the same
      // numbers replaced by 1.
      EXPECT_EQ(back->ValueChannel(7).secondValue, 0.3f);
      EXPECT_EQ(back->ValueChannel(7).blend, 0.7f);
      EXPECT_EQ(back->HtSharp(), 2.0f);
    } else {
      // None of the volume bits: the height-texture values are reset whatever was stored.
      EXPECT_EQ(back->ValueChannel(7).value, 0.0f);
      EXPECT_EQ(back->ValueChannel(7).secondValue, 0.3f);
      EXPECT_EQ(back->HtEdge(), 0.0f);
      EXPECT_EQ(back->HtSharp(), 1.0f);
      EXPECT_EQ(back->HtQuality(), 0.75f);
      EXPECT_EQ(back->Refract(), 1.33f);
    }
  }
}

TEST(MaterialRecord, AMissingTextureLeavesItsSlotEmpty) {
  MemoryDocument doc;
  RecordMaterial m(C3dBaseMaterial::Create());
  m->SetChannelTexture(NewTexture(2.0f), C3dBaseMaterial::kTransColor, 0);
  m->SetChannelTexture(NewTexture(3.0f), C3dBaseMaterial::kMetallic, 2);
  m->ColorChannel(4).driver = 0x10000000;
  ASSERT_EQ(m->WriteElement(&doc.env, &doc.buffer), 0);
  // The texture has an id by now because writing the material stored its textures too.
  const int32_t missing = m->GetChannelTexture(C3dBaseMaterial::kTransColor, 0)->Id();
  ASSERT_TRUE(doc.env.RemoveResEntry(CResRef("C3dTexture", missing)));
  // A lost texture is not an error: Read expects 0 here, and the other texture still arrives.
  RecordMaterial back = Read(doc, m->Id());
  EXPECT_EQ(back->GetChannelTexture(C3dBaseMaterial::kTransColor, 0), nullptr);
  EXPECT_NE(back->GetChannelTexture(C3dBaseMaterial::kMetallic, 2), nullptr);
  // The stored driver named a tray, but with its slot empty the reader resets it to 0.
  EXPECT_EQ(back->ColorChannel(4).driver, 0u) << "an untextured channel";
}

TEST(MaterialRecord, DamagedEntriesGiveErrorsNotCrashes) {
  MemoryDocument doc;
  RecordMaterial m = Sample();
  ASSERT_EQ(m->WriteElement(&doc.env, &doc.buffer), 0);
  Bytes bytes, track;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("C3dBaseMaterial", m->Id()), bytes));
  const uint32_t trackId = Word(bytes, kElement + 636);
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("Mat_eDiffuseC", int32_t(trackId)), track));
  // Every cut of the material part, and a track entry one byte short or claiming more keys.
  for (size_t length = kElement; length < bytes.size(); length += 37) {
    ASSERT_TRUE(doc.env.PutEntryBytes(CResRef("C3dBaseMaterial", 90), bytes.data(), uint32_t(length)));
    RecordMaterial back = Read(doc, 90, 2);
  }
  Bytes shorter(track.begin(), track.end() - 1);
  // Goes under the original track id, because the whole material stored as 91 refers to it; the
  // error 2 can then come only from the track.
  ASSERT_TRUE(doc.env.PutEntryBytes(CResRef("Mat_eDiffuseC", int32_t(trackId)), shorter.data(),
                                    uint32_t(shorter.size())));
  ASSERT_TRUE(doc.env.PutEntryBytes(CResRef("C3dBaseMaterial", 91), bytes.data(), uint32_t(bytes.size())));
  Read(doc, 91, 2);
  Bytes more = track;
  // The word at 8 is the key count. Three keys would need 148 + 300 = 448 bytes and the entry has
  // 348, so the count must be checked against the size before any key is read.
  const uint32_t count = 3;
  std::memcpy(more.data() + 8, &count, 4);
  ASSERT_TRUE(
      doc.env.PutEntryBytes(CResRef("Mat_eDiffuseC", int32_t(trackId)), more.data(), uint32_t(more.size())));
  Read(doc, 91, 2);
}

TEST(MaterialRecord, WriteRecordOutsideAWholeWriteIsRefused) {
  MemoryDocument doc;
  RecordMaterial m(C3dBaseMaterial::Create());
  // The buffer is given enough room and is held, so the refusal below cannot come from a lack of
  // space.
  ASSERT_TRUE(doc.buffer.Resize(m->GetRecordSize(), false));
  ASSERT_TRUE(doc.buffer.Hold());
  uint32_t offset = 0;
  EXPECT_EQ(m->WriteRecord(&doc.buffer, offset), C3dBaseMaterial::kNoReferenceTable);
  // A refused write must leave the offset where it was, since the caller would go on from it.
  EXPECT_EQ(offset, 0u);
  doc.buffer.Release(false, false);
}

TEST(MaterialRecord, DeleteFromFileRemovesTexturesTracksAndTheMaterial) {
  MemoryDocument doc;
  RecordMaterial m = Sample();
  ASSERT_EQ(m->WriteElement(&doc.env, &doc.buffer), 0);
  RecordMaterial other(C3dBaseMaterial::Create());
  ASSERT_EQ(other->WriteElement(&doc.env, &doc.buffer), 0);
  // Six entries belong to the sample, as counted in the round trip, and one to the plain material.
  ASSERT_EQ(doc.env.EntryCount(), 7u);
  EXPECT_EQ(m->DeleteFromFile(&doc.buffer, m->Id()), 0);
  // The one left is the plain material: deleting by id must take the sample's textures and tracks
  // along and touch nothing else.
  EXPECT_EQ(doc.env.EntryCount(), 1u);
  EXPECT_EQ(doc.env.ResTypeIds("C3dBaseMaterial").size(), 1u);
  // The material in memory is left as it was.
  ExpectSampleTextures(*m);
  EXPECT_NE(m->DeleteFromFile(&doc.buffer, 12345), 0) << "nothing stored under that id";
}

}  // namespace
