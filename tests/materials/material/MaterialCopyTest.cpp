// Copying materials: independent deep copies with one clone per distinct texture, the tracks
// and their key textures, a failed clone, copying as a key, and the object's copy.
#include <gtest/gtest.h>

#include <memory>

#include "materials/C3dTexture.h"
#include "materials/CChannelTracks.h"
#include "materials/C3dBaseMaterial.h"
#include "MaterialTestSupport.h"

namespace {

using Material = std::unique_ptr<C3dBaseMaterial>;

// Diffuse and specular colour share one texture, the bump channel has another; the diffuse
// colour has two keys, the earlier holding the shared texture.
Material Source(C3dBaseTexture* shared, C3dBaseTexture* bump) {
  Material m(C3dBaseMaterial::Create());
  m->SetName("Source");
  m->SetChannelTexture(shared, C3dBaseMaterial::kDiffuseColor, 0);
  m->SetChannelTexture(shared, C3dBaseMaterial::kSpecularColor, 0);
  m->SetChannelTexture(bump, C3dBaseMaterial::kBump, 0);
  m->ColorChannel(0).driver = 0x10000000;
  m->ColorChannel(2).driver = 0x20000000;
  m->ValueChannel(C3dBaseMaterial::kBump - 5).driver = 0x40000000;
  m->ValueChannel(C3dBaseMaterial::kBump - 5).value = 0.5f;
  m->ColorChannel(1).secondValue[2] = 0.75f;
  m->SetFlags(C3dBaseMaterial::kFlatVolume, true);
  m->SetRefract(1.4f);
  m->VolumeColor()[0] = 0.3f;
  bool changed = false;
  EXPECT_EQ(m->SetKey(0.0, changed, C3dBaseMaterial::kDiffuseColor), 0);
  m->ColorChannel(0).value[1] = 0.9f;
  EXPECT_EQ(m->SetKey(1.0, changed, C3dBaseMaterial::kDiffuseColor), 0);
  m->UpdateTexturedFlag();
  return m;
}

TEST(MaterialCopy, ASharedTextureBecomesOneCloneWithTwoUses) {
  auto* shared = C3dTexture::Create();
  shared->SetScale(C3dVector(5, 5, 5));
  auto* bump = C3dTexture::Create();
  Material source = Source(shared, bump);
  Material copy(C3dBaseMaterial::Create());
  ASSERT_EQ(copy->CopyFrom(*source), 0);
  C3dBaseTexture* clone = copy->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, shared);
  EXPECT_EQ(copy->GetChannelTexture(C3dBaseMaterial::kSpecularColor, 0), clone);
  // Its two channels and the two diffuse keys that held the shared texture.
  EXPECT_EQ(clone->UseCount(), 4);
  EXPECT_EQ(clone->Scale().x, 5.0);
  EXPECT_NE(copy->GetChannelTexture(C3dBaseMaterial::kBump, 0), bump);
  EXPECT_TRUE(copy->GetChannelTexture(C3dBaseMaterial::kBump, 0)->IsSameAs(*bump));
  EXPECT_EQ(bump->UseCount(), 1);
  EXPECT_EQ(copy->Flags(), source->Flags());
  EXPECT_EQ(copy->Refract(), 1.4f);
  EXPECT_EQ(copy->VolumeColor()[0], 0.3f);
  EXPECT_EQ(copy->ColorChannel(1).secondValue[2], 0.75f);
  EXPECT_EQ(copy->ValueChannel(C3dBaseMaterial::kBump - 5).driver, 0x40000000u);
  ASSERT_NE(copy->TextureCache(), nullptr);
  // The tracks are copies whose keys hold the copy's clone, not the source's texture.
  const CAnimTrack* track = copy->Tracks().GetTrack(C3dBaseMaterial::kDiffuseColor);
  ASSERT_NE(track, nullptr);
  ASSERT_NE(track, source->Tracks().GetTrack(C3dBaseMaterial::kDiffuseColor));
  ASSERT_EQ(track->KeyCount(), 2);
  EXPECT_EQ(ChannelOfKey(*track->Key(0), 0).slot[0], clone);
  // The source's two channels and two keys.
  EXPECT_EQ(shared->UseCount(), 4);
}

// A key's texture is the one the channel shows once the clock reaches the key: shared with the
// source, an edit made in an editor's working copy would reach the scene's material through it.
TEST(MaterialCopy, KeyTexturesAreClonedTooAndKeepTheirSharing) {
  auto* shared = C3dTexture::Create();
  Material source = Source(shared, C3dTexture::Create());
  // A third key whose texture no channel holds any more.
  auto* keyOnly = C3dTexture::Create();
  keyOnly->SetScale(C3dVector(7, 7, 7));
  source->SetChannelTexture(keyOnly, C3dBaseMaterial::kDiffuseColor, 0);
  bool changed = false;
  ASSERT_EQ(source->SetKey(2.0, changed, C3dBaseMaterial::kDiffuseColor), 0);
  source->SetChannelTexture(shared, C3dBaseMaterial::kDiffuseColor, 0);
  Material copy(C3dBaseMaterial::Create());
  ASSERT_EQ(copy->CopyFrom(*source), 0);
  const CAnimTrack* track = copy->Tracks().GetTrack(C3dBaseMaterial::kDiffuseColor);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->KeyCount(), 3);
  C3dBaseTexture* clone = copy->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0);
  C3dBaseTexture* keyClone = ChannelOfKey(*track->Key(2), 0).slot[0];
  EXPECT_EQ(ChannelOfKey(*track->Key(0), 0).slot[0], clone) << "a key and a channel share one clone";
  EXPECT_EQ(ChannelOfKey(*track->Key(1), 0).slot[0], clone);
  ASSERT_NE(keyClone, nullptr);
  EXPECT_NE(keyClone, keyOnly);
  EXPECT_EQ(keyClone->Scale().x, 7.0);
  // Every texture the copy holds is its own: edits to them leave the source as it was.
  for (int32_t i = 0; i < track->KeyCount(); ++i)
    ChannelOfKey(*track->Key(i), 0).slot[0]->SetScale(C3dVector(3, 3, 3));
  const CAnimTrack* sourceTrack = source->Tracks().GetTrack(C3dBaseMaterial::kDiffuseColor);
  EXPECT_EQ(shared->Scale().x, 0.51);
  EXPECT_EQ(keyOnly->Scale().x, 7.0);
  EXPECT_EQ(ChannelOfKey(*sourceTrack->Key(2), 0).slot[0], keyOnly);
  EXPECT_EQ(keyOnly->UseCount(), 1);
  // Evaluated at the key, the copy shows its own clone of the key's texture.
  ASSERT_EQ(copy->Evaluate(2.0, changed, -1), 0);
  EXPECT_EQ(copy->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0), keyClone);
}

TEST(MaterialCopy, EditsToTheCopyLeaveTheSourceAlone) {
  auto* shared = C3dTexture::Create();
  Material source = Source(shared, C3dTexture::Create());
  Material copy(C3dBaseMaterial::Create());
  ASSERT_EQ(copy->CopyFrom(*source), 0);
  copy->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0)->SetScale(C3dVector(9, 9, 9));
  copy->SetChannelTexture(nullptr, C3dBaseMaterial::kSpecularColor, 0);
  copy->ColorChannel(0).value[0] = 0.01f;
  bool changed = false;
  ASSERT_EQ(copy->SetKey(2.0, changed, C3dBaseMaterial::kDiffuseColor), 0);
  EXPECT_EQ(source->GetChannelTexture(C3dBaseMaterial::kSpecularColor, 0), shared);
  EXPECT_EQ(shared->Scale().x, 0.51);
  EXPECT_NE(source->ColorChannel(0).value[0], 0.01f);
  EXPECT_EQ(source->Tracks().GetTrack(C3dBaseMaterial::kDiffuseColor)->KeyCount(), 2);
  // Either can go first.
  source.reset();
  EXPECT_EQ(copy->Tracks().GetTrack(C3dBaseMaterial::kDiffuseColor)->KeyCount(), 3);
  // The copy's clone: its diffuse channel and its three keys.
  EXPECT_EQ(ChannelOfKey(*copy->Tracks().GetTrack(0)->Key(0), 0).slot[0]->UseCount(), 4);
}

TEST(MaterialCopy, AFailedCloneIsReportedAndNothingIsShared) {
  bool gone = false;
  auto* refusing = new ProbeTexture(&gone, true);
  auto* fine = new ProbeTexture;
  Material source(C3dBaseMaterial::Create());
  source->SetChannelTexture(fine, C3dBaseMaterial::kAmbientColor, 0);
  source->SetChannelTexture(refusing, C3dBaseMaterial::kTrans, 0);
  source->ValueChannel(C3dBaseMaterial::kTrans - 5).driver = 0x10000000;
  source->ValueChannel(C3dBaseMaterial::kTrans - 5).value = 0.4f;
  Material copy(C3dBaseMaterial::Create());
  EXPECT_EQ(copy->CopyFrom(*source), 9);
  for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c)
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(copy->GetChannelTexture(c, k), nullptr) << c;
  EXPECT_EQ(refusing->UseCount(), 1);
  EXPECT_EQ(fine->UseCount(), 1);
  EXPECT_EQ(copy->ValueChannel(C3dBaseMaterial::kTrans - 5).value, 0.4f);  // the values came over
  EXPECT_EQ(copy->Flags() & C3dBaseMaterial::kTextured, 0u);
  source.reset();
  EXPECT_TRUE(gone);
}

TEST(MaterialCopy, CopyFromAsKeyKeysEveryParameterButTheFlags) {
  Material source = Source(C3dTexture::Create(), C3dTexture::Create());
  Material target(C3dBaseMaterial::Create());
  ASSERT_EQ(target->CopyFromAsKey(*source, 2.0), 0);
  for (int32_t p = 0; p < C3dBaseMaterial::kParamCount; ++p) {
    const CAnimTrack* track = target->Tracks().GetTrack(p);
    if (p == C3dBaseMaterial::kParamFlags) {
      EXPECT_EQ(track, nullptr);
      continue;
    }
    ASSERT_NE(track, nullptr) << p;
    ASSERT_EQ(track->KeyCount(), 1) << p;
    EXPECT_EQ(track->Key(0)->time, 2.0);
  }
  const CMatChannel& key = ChannelOfKey(*target->Tracks().GetTrack(0)->Key(0), 0);
  ASSERT_NE(key.slot[0], nullptr);
  EXPECT_NE(key.slot[0], source->GetChannelTexture(0, 0));
  EXPECT_EQ(key.slot[0], target->GetChannelTexture(0, 0));
  EXPECT_EQ(key.slot[0]->UseCount(), 4);  // two channels, two keys
  EXPECT_EQ(target->Refract(), 1.4f);
}

TEST(MaterialCopy, CopyingItselfChangesNothing) {
  Material m = Source(C3dTexture::Create(), C3dTexture::Create());
  C3dBaseTexture* texture = m->GetChannelTexture(0, 0);
  EXPECT_EQ(m->CopyFrom(*m), 0);
  EXPECT_EQ(m->GetChannelTexture(0, 0), texture);
  EXPECT_EQ(m->Tracks().GetTrack(0)->KeyCount(), 2);
}

}  // namespace
