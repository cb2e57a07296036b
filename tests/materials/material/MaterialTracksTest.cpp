// The material's tracks: channel keys with their textures, blending between keys, the key-blend
// record (at the track's own mapped time), snapping to keys, the plain tracks and the time-line
// operations.
#include <gtest/gtest.h>

#include <memory>

#include "materials/CChannelTracks.h"
#include "materials/CMaterialKeyBlend.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/animation/CScalarTracks.h"
#include "MaterialTestSupport.h"

namespace {

using TrackedMaterial = std::unique_ptr<C3dBaseMaterial>;

// The tests reach one channel by two routes: this id finds its track, and ColorChannel(0) gives
// its live values. SetKey takes a key from the live channel and Evaluate writes the keyed state
// back into it, so the order is to fill the channel, key it, evaluate, then read the channel.
constexpr int32_t kDiffuseColor = C3dBaseMaterial::kDiffuseColor;

// Keys at 0 and 2 on the diffuse colour: values 0.2 and 0.6, slot A holding `first` and
// `second`, tray A driving.
TrackedMaterial TwoKeys(C3dBaseTexture* first, C3dBaseTexture* second) {
  TrackedMaterial m(C3dBaseMaterial::Create());
  EXPECT_EQ(m->CreateTrack(kDiffuseColor), 0);
  CAnimTrack* track = m->Tracks().GetTrack(kDiffuseColor);
  CColorChannel& channel = m->ColorChannel(0);
  bool created = false;
  // Set before the first SetKey so that both keys carry it; an evaluation can then bring the
  // driver back after a test has zeroed the live one.
  channel.driver = 0x10000000;
  channel.SetTexture(first, 0);
  for (float& v : channel.value) v = 0.2f;
  EXPECT_EQ(track->SetKey(0.0, created), 0);
  channel.SetTexture(second, 0);
  for (float& v : channel.value) v = 0.6f;
  // The first key was taken with the blend still at its initial value. Halfway between the keys
  // 0.5 is expected, which relies on that value being 0.
  channel.blend = 1.0f;
  // The channel is left as it was keyed, so it still holds a use of `second` beside the key's own.
  // Tests that count uses or wait for deletion must allow for that.
  EXPECT_EQ(track->SetKey(2.0, created), 0);
  return m;
}

TEST(MaterialTracks, TheSameTextureBlendsTheValuesWithoutAKeyBlend) {
  auto* texture = new ProbeTexture;
  TrackedMaterial m = TwoKeys(texture, texture);
  EXPECT_EQ(texture->UseCount(), 3);  // the channel and the two keys
  bool changed = false;
  ASSERT_EQ(m->Evaluate(1.0, changed, -1), 0);
  EXPECT_TRUE(changed);
  // Time 1 is halfway between the keys: 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
  EXPECT_FLOAT_EQ(m->ColorChannel(0).value[0], 0.4f);
  EXPECT_FLOAT_EQ(m->ColorChannel(0).blend, 0.5f);
  EXPECT_EQ(m->ColorChannel(0).slot[0], texture);
  EXPECT_EQ(m->KeyBlend(), nullptr);
  EXPECT_NE(m->Flags() & C3dBaseMaterial::kTextured, 0u);
}

TEST(MaterialTracks, DifferentTexturesKeepTheLaterKeyInAKeyBlend) {
  auto* a = new ProbeTexture;
  auto* b = new ProbeTexture;
  TrackedMaterial m = TwoKeys(a, b);
  // Emptying the channel, its driver and the textured flag makes the later checks prove that
  // Evaluate restored them from the keys. It also drops the channel's use of b, which the count
  // below depends on.
  m->ColorChannel(0).SetTexture(nullptr, 0);
  m->ColorChannel(0).driver = 0;
  m->UpdateTexturedFlag();
  bool changed = false;
  ASSERT_EQ(m->Evaluate(1.0, changed, -1), 0);
  EXPECT_LT(m->Tracks().Changed(kDiffuseColor), 0);
  const CMaterialKeyBlend* blend = m->KeyBlend();
  ASSERT_NE(blend, nullptr);
  // The weight is the fraction of the way to the later key, (1 - 0) / (2 - 0). The record holds
  // that key's values unblended, hence 0.6 here and 0.4 in the channel.
  EXPECT_DOUBLE_EQ(blend->weights[0], 0.5);
  EXPECT_EQ(blend->colors[0].slot[0], b);
  EXPECT_FLOAT_EQ(blend->colors[0].value[0], 0.6f);
  // The second colour channel has no track, so its entry keeps a zero weight and an empty slot.
  EXPECT_EQ(blend->weights[1], 0.0);
  EXPECT_EQ(blend->colors[1].slot[0], nullptr);
  EXPECT_EQ(m->ColorChannel(0).slot[0], a);  // the earlier key's channel, its floats blended
  EXPECT_FLOAT_EQ(m->ColorChannel(0).value[0], 0.4f);
  EXPECT_NE(m->Flags() & C3dBaseMaterial::kTextured, 0u);
  EXPECT_EQ(b->UseCount(), 2);  // its key and the key-blend record
  // Outside the two keys the record goes again.
  ASSERT_EQ(m->Evaluate(2.0, changed, -1), 0);
  EXPECT_EQ(m->KeyBlend(), nullptr);
  EXPECT_EQ(m->ColorChannel(0).slot[0], b);
  // The count stays at 2 because the record gives up its use of b while the channel gains one.
  EXPECT_EQ(b->UseCount(), 2);  // its key and the channel
}

TEST(MaterialTracks, KeyBlendWeightIsTakenAtTheTracksMappedTime) {
  TrackedMaterial m = TwoKeys(new ProbeTexture, new ProbeTexture);
  CAnimTrack* track = m->Tracks().GetTrack(kDiffuseColor);
  track->LoadRepeatMode(CAnimTrack::kRepeatOpen);
  bool changed = false;
  // Time 3 repeats to 1 on the track: halfway, not one and a half keys along.
  ASSERT_EQ(m->Evaluate(3.0, changed, -1), 0);
  ASSERT_NE(m->KeyBlend(), nullptr);
  // Weight and channel values must come from the same mapped time: (1 - 0) / 2 = 0.5, where the
  // raw time 3 would give 1.5.
  EXPECT_DOUBLE_EQ(m->KeyBlend()->weights[0], 0.5);
  EXPECT_FLOAT_EQ(m->ColorChannel(0).value[0], 0.4f);
}

TEST(MaterialTracks, ATimeNearAKeyTakesThatKeyWhole) {
  auto* a = new ProbeTexture;
  auto* b = new ProbeTexture;
  TrackedMaterial m = TwoKeys(a, b);
  struct Case {
    double time;
    C3dBaseTexture* texture;
    float value;
  };
  // The first two times lie 0.00001 from a key, and 5.0 lies past the last key, which is held
  // because no repeat mode was loaded.
  for (const Case& c : {Case{0.00001, a, 0.2f}, Case{1.99999, b, 0.6f}, Case{5.0, b, 0.6f}}) {
    bool changed = false;
    ASSERT_EQ(m->Evaluate(c.time, changed, -1), 0);
    EXPECT_EQ(m->ColorChannel(0).slot[0], c.texture) << c.time;
    // Compared exactly, since blending at the first time would give about 0.200002 instead of the
    // stored 0.2.
    EXPECT_EQ(m->ColorChannel(0).value[0], c.value) << c.time;
    EXPECT_EQ(m->KeyBlend(), nullptr) << c.time;
    EXPECT_EQ(m->Tracks().Changed(kDiffuseColor), 1) << c.time;
  }
}

TEST(MaterialTracks, DeletingAKeyFreesATextureNothingElseUses) {
  // Declared before the material so that they outlive it; the probes write through these pointers
  // when they are deleted.
  bool goneA = false, goneB = false;
  TrackedMaterial m = TwoKeys(new ProbeTexture(&goneA), new ProbeTexture(&goneB));
  // The channel still holds the second probe. Without this its deletion would not follow from
  // deleting the key.
  m->ColorChannel(0).SetTexture(nullptr, 0);
  CAnimTrack* track = m->Tracks().GetTrack(kDiffuseColor);
  ASSERT_EQ(track->DeleteKeyAt(0), 0);
  EXPECT_TRUE(goneA);
  EXPECT_FALSE(goneB);
  // This call also removes the emptied track, so `track` must not be used after it.
  ASSERT_EQ(m->DeleteKeysAt(2.0), 0);
  EXPECT_TRUE(goneB);
  EXPECT_EQ(m->Tracks().GetTrack(kDiffuseColor), nullptr);  // left without keys, the track goes
}

TEST(MaterialTracks, SetKeyWhereTheChannelIsKeyedChangesNothing) {
  auto* a = new ProbeTexture;
  TrackedMaterial m = TwoKeys(a, a);
  CAnimTrack* track = m->Tracks().GetTrack(kDiffuseColor);
  // Starts as true so that the false below shows SetKey wrote it.
  bool created = true;
  ASSERT_EQ(track->SetKey(2.0, created), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(track->KeyCount(), 2);
  EXPECT_EQ(a->UseCount(), 3);
  // A changed channel at the key's time overwrites the key, textures counted.
  m->ColorChannel(0).SetTexture(nullptr, 0);
  ASSERT_EQ(track->SetKey(2.0, created), 0);
  EXPECT_EQ(ChannelOfKey(*track->Key(1), kDiffuseColor).slot[0], nullptr);
  // Clearing the channel left two uses, and overwriting the second key drops one more, so only the
  // first key's remains.
  EXPECT_EQ(a->UseCount(), 1);
}

TEST(MaterialTracks, TracksByParameter) {
  TrackedMaterial m(C3dBaseMaterial::Create());
  // Parameter 13 is accepted without an error but gets no track, which is why the loop skips it.
  EXPECT_EQ(m->CreateTrack(13), 0);
  EXPECT_EQ(m->Tracks().GetTrack(13), nullptr);
  for (int32_t p = 0; p < 19; ++p) {
    if (p == 13) continue;
    ASSERT_EQ(m->CreateTrack(p), 0) << p;
    ASSERT_NE(m->Tracks().GetTrack(p), nullptr) << p;
  }
  EXPECT_NE(dynamic_cast<CColorChannelTrack*>(m->Tracks().GetTrack(4)), nullptr);
  EXPECT_NE(dynamic_cast<CValueChannelTrack*>(m->Tracks().GetTrack(5)), nullptr);
  EXPECT_NE(dynamic_cast<CValueChannelTrack*>(m->Tracks().GetTrack(12)), nullptr);
  EXPECT_NE(dynamic_cast<CFloatTrack*>(m->Tracks().GetTrack(18)), nullptr);
  // Plain values animate through their own tracks.
  bool changed = false;
  m->SetRefract(1.0f);
  m->VolumeColor()[1] = 0.0f;
  // With -1 in place of a parameter, one call keys the refraction, volume colour and value channel
  // tracks together.
  ASSERT_EQ(m->SetKey(0.0, changed, -1), 0);
  m->SetRefract(2.0f);
  m->VolumeColor()[1] = 1.0f;
  m->ValueChannel(3).value = 1.0f;
  ASSERT_EQ(m->SetKey(4.0, changed, -1), 0);
  ASSERT_EQ(m->Evaluate(1.0, changed, -1), 0);
  // Time 1 is a quarter of the way from 0 to 4: 1 + 0.25 * (2 - 1) = 1.25. ValueChannel(3) was not
  // set before the first key, so its 0.25 relies on a starting value of 0.
  EXPECT_FLOAT_EQ(m->Refract(), 1.25f);
  EXPECT_FLOAT_EQ(m->VolumeColor()[1], 0.25f);
  EXPECT_FLOAT_EQ(m->ValueChannel(3).value, 0.25f);
  // Each search is seeded with its no-key time, so 4.0 and 0.0 can only have come from keys.
  double next = CAnimTrack::kNoNextKeyTime;
  m->GetNextKeyTime(next, 1.0, 0, false);
  EXPECT_EQ(next, 4.0);
  double prev = CAnimTrack::kNoPrevKeyTime;
  m->GetPrevKeyTime(prev, 3.0, false);
  EXPECT_EQ(prev, 0.0);
}

TEST(MaterialTracks, ClearAnimationDeletesTheTexturesTracksToo) {
  TrackedMaterial m(C3dBaseMaterial::Create());
  auto* texture = new ProbeTexture;
  m->SetChannelTexture(texture, C3dBaseMaterial::kBump, 0);
  ASSERT_EQ(texture->CreateTrack(C3dBaseTexture::kParamScale), 0);
  bool changed = false;
  ASSERT_EQ(texture->SetKey(1.0, changed, C3dBaseTexture::kParamScale), 0);
  ASSERT_EQ(m->CreateTrack(C3dBaseMaterial::kBump), 0);
  ASSERT_EQ(m->SetKey(1.0, changed, C3dBaseMaterial::kBump), 0);
  double next = CAnimTrack::kNoNextKeyTime;
  m->GetNextKeyTime(next, 0.0, 0, false);
  EXPECT_EQ(next, 1.0);
  ASSERT_EQ(m->ClearAnimation(), 0);
  EXPECT_EQ(m->Tracks().GetTrack(C3dBaseMaterial::kBump), nullptr);
  // The texture is still alive to be asked: the bump key's use went with its track, but the
  // channel keeps its own.
  EXPECT_EQ(texture->Tracks().GetTrack(C3dBaseTexture::kParamScale), nullptr);
}

}  // namespace
