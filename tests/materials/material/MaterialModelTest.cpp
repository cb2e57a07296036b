// The material's model: defaults, parameter names, the channel slot operations with their use
// counts, the textured flag, tray replacement, the randomiser and the texture cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "materials/CChannelTracks.h"
#include "materials/CTextureCache.h"
#include "math/CMath.h"
#include "math/Random.h"
#include "quorl/CAppl.h"
#include "quorl/CMemBlock.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "MaterialTestSupport.h"

namespace {

using ModelMaterial = std::unique_ptr<C3dBaseMaterial>;

// The raw pointer from Create goes straight into a unique_ptr, so a failing ASSERT, which returns
// from the test at once, still frees the material.
ModelMaterial NewMaterial() { return ModelMaterial(C3dBaseMaterial::Create()); }

TEST(MaterialModel, DefaultsFollowTheParameterTable) {
  ModelMaterial m = NewMaterial();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Flags(), 0x10000u);
  EXPECT_EQ(m->ModelCode(), MakeFourCC("phex"));
  EXPECT_STREQ(m->Name(), "Material");
  // Compared with EXPECT_EQ, not within a tolerance, so the defaults must be the very same floats
  // as these literals.
  const float colors[5][3] = {{0.499f, 0.499f, 0.499f}, {1, 1, 1}, {1, 1, 1}, {0.8f, 0.8f, 0.8f}, {1, 1, 1}};
  for (int32_t c = 0; c < 5; ++c) {
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(m->ColorChannel(c).value[i], colors[c][i]) << c;
      EXPECT_EQ(m->ColorChannel(c).secondValue[i], 0.0f) << c;
    }
    EXPECT_EQ(m->ColorChannel(c).blend, 0.0f);
  }
  // Value channel v is the material's channel v + 5, since the five colour channels come first;
  // that is why the tests below write kBump - 5 to reach a value channel.
  const float values[8] = {1.0f, 0.1965f, 0, 0, 0, 0, 0, 0};
  for (int32_t v = 0; v < 8; ++v) {
    EXPECT_EQ(m->ValueChannel(v).value, values[v]) << v;
    EXPECT_EQ(m->ValueChannel(v).secondValue, 0.0f);
    EXPECT_EQ(m->ValueChannel(v).blend, 0.0f);
  }
  // Channel and GetChannelTexture take the channel number across both kinds, unlike ColorChannel
  // and ValueChannel, which each count from 0.
  for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c) {
    EXPECT_EQ(m->Channel(c).driver, 0u);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(m->GetChannelTexture(c, k), nullptr);
  }
  EXPECT_EQ(m->VolumeColor()[0], 1.0f);
  EXPECT_EQ(m->Refract(), 1.0f);
  EXPECT_EQ(m->HtEdge(), 0.0f);
  EXPECT_EQ(m->HtSharp(), 1.0f);
  EXPECT_EQ(m->HtQuality(), 0.75f);
  EXPECT_EQ(m->TextureCache(), nullptr);
  EXPECT_EQ(m->GetParamCount(), 19);
}

TEST(MaterialModel, SetDefaultsClearsWhatAnEditLeft) {
  ModelMaterial m = NewMaterial();
  bool gone = false;
  // The slot's use is the probe's only one, so the probe reports itself gone exactly when
  // SetDefaults gives that use up.
  m->SetChannelTexture(new ProbeTexture(&gone), 0, 0);
  m->ColorChannel(0).driver = 0x10000000;
  m->ValueChannel(2).secondValue = 0.5f;
  m->ValueChannel(2).blend = 2.0f;
  // A track without any key is enough here: SetDefaults has to remove the track itself, not just
  // empty it.
  ASSERT_EQ(m->CreateTrack(C3dBaseMaterial::kParamRefract), 0);
  m->SetName("Rust");
  m->SetDefaults();
  EXPECT_TRUE(gone);
  EXPECT_EQ(m->ColorChannel(0).driver, 0u);
  EXPECT_EQ(m->ValueChannel(2).secondValue, 0.0f);
  EXPECT_EQ(m->ValueChannel(2).blend, 0.0f);
  EXPECT_FALSE(m->HasTracks());
  EXPECT_STREQ(m->Name(), "Material");
  EXPECT_EQ(m->TextureCache(), nullptr);
}

TEST(MaterialModel, ParamNamesComeFromTheMaterialListButTheFlagsHaveNone) {
  CAppl appl;
  const std::filesystem::path data = TARNVALE_DATA_DIR;
  // The data folder is split in two: its parent becomes the application folder and its last name
  // plus a slash the relative path, so ".../data" gives "..." and "data/". TARNVALE_DATA_DIR must
  // not end in a slash, since filename() would then be empty.
  appl.SetApplFolder(data.parent_path().string());
  ASSERT_EQ(LoadParamDescriptions((data.filename().string() + "/").c_str()), 0);
  ModelMaterial m = NewMaterial();
  CMemBlock text(0);
  ASSERT_EQ(m->GetParamName(0, text), 0);
  CMemBlock expected(0);
  ASSERT_EQ(GetParamDescription(kParamsMaterial, 0, expected), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.Bytes()), reinterpret_cast<const char*>(expected.Bytes()));
  // 18 is the last valid parameter, as GetParamCount gives 19.
  ASSERT_EQ(m->GetParamName(18, text), 0);
  // 13 leaves the text as it was; past the end the text is emptied.
  CMemBlock kept(0);
  // Filled with a real name first, so that the two refusals below can be told apart: both return
  // 6, but 13 keeps this length and 19 brings it to 0.
  ASSERT_EQ(m->GetParamName(5, kept), 0);
  const size_t length = kept.Length();
  EXPECT_EQ(m->GetParamName(13, kept), 6);
  EXPECT_EQ(kept.Length(), length);
  EXPECT_EQ(m->GetParamName(19, kept), 6);
  EXPECT_EQ(kept.Length(), size_t(0));
}

TEST(MaterialChannel, SetTextureCountsUsesAndSurvivesItsOwnTexture) {
  bool gone = false;
  // Use counts through the test: 1 when stored, 1 when stored again, 2 with the extra holder, 1
  // after the slot is cleared, 2 in slot 2, 3 with the copy, 2 once the copy is overwritten and 1
  // after the scope ends.
  auto* texture = new ProbeTexture(&gone);
  {
    CColorChannel channel;
    channel.SetTexture(texture, 0);
    EXPECT_EQ(texture->UseCount(), 1);
    // The slot's use is the only one: storing the same texture must not delete it.
    channel.SetTexture(texture, 0);
    EXPECT_FALSE(gone);
    EXPECT_EQ(texture->UseCount(), 1);
    // This second use keeps the texture alive when the slot is cleared below; without it the
    // UseCount call after that would touch a deleted object.
    texture->AddUse();  // another holder
    channel.SetTexture(texture, 0);
    EXPECT_EQ(texture->UseCount(), 2);
    channel.SetTexture(nullptr, 0);
    EXPECT_EQ(channel.slot[0], nullptr);
    EXPECT_EQ(texture->UseCount(), 1);
    channel.SetTexture(texture, 2);
    CColorChannel copy = channel;  // a copy shares with one more use
    EXPECT_EQ(texture->UseCount(), 3);
    // Assigning an empty channel must give up the use the old slot held, or the texture would
    // never reach zero.
    copy = CColorChannel();
    EXPECT_EQ(texture->UseCount(), 2);
  }
  EXPECT_EQ(texture->UseCount(), 1);  // the channel gave its use up when it went
  EXPECT_FALSE(gone);
  // DropUse only lowers the count, here to 0, and does not delete: the texture is stored again
  // just below. It is SetTexture that deletes a texture when it gives up the last use.
  texture->DropUse();
  CValueChannel last;
  last.SetTexture(texture, 1);
  last.SetTexture(nullptr, 1);
  EXPECT_TRUE(gone);
}

TEST(MaterialChannel, SetModeReplacesOnlyTheTrayBits) {
  CMatChannel channel;
  // A tray bit together with a low bit: SetMode swaps 0x20000000 for 0x80000000 and must carry the
  // 4 through.
  channel.driver = 0x20000004;
  channel.SetMode(0x80000000);
  EXPECT_EQ(channel.driver, 0x80000004u);
  channel.SetMode(0);
  EXPECT_EQ(channel.driver, 4u);
}

TEST(MaterialModel, ClearingTheOnlyTrayTextureUntexturesTheMaterial) {
  ModelMaterial m = NewMaterial();
  m->SetChannelTexture(new ProbeTexture, C3dBaseMaterial::kDiffuseColor, 0);
  // The driver is written directly on the channel, which the material does not notice, hence the
  // UpdateTexturedFlag call that follows.
  m->ColorChannel(0).SetMode(0x10000000);
  m->UpdateTexturedFlag();
  EXPECT_NE(m->Flags() & C3dBaseMaterial::kTextured, 0u);
  ASSERT_NE(m->TextureCache(), nullptr);
  // No UpdateTexturedFlag this time: SetChannelTexture itself must clear the driver, drop the
  // textured flag and delete the cache once the last texture goes.
  m->SetChannelTexture(nullptr, C3dBaseMaterial::kDiffuseColor, 0);
  EXPECT_EQ(m->ColorChannel(0).driver, 0u);
  EXPECT_EQ(m->Flags() & C3dBaseMaterial::kTextured, 0u);
  EXPECT_EQ(m->TextureCache(), nullptr);
}

TEST(MaterialModel, AnEmptyBlendedChannelLosesItsDriverOnlyUpToTheFirstTexturedOne) {
  struct Case {
    bool earlierTextured;
    uint32_t expectedDriver;
  };
  // With no texture at all, the scan reaches the bump channel and resets its driver from 2 to 0.
  // With a textured diffuse channel the scan has its answer at channel 0 and stops, so the bump
  // channel keeps its 2 although its slots are empty.
  for (const Case& c : {Case{false, 0u}, Case{true, 2u}}) {
    ModelMaterial m = NewMaterial();
    if (c.earlierTextured) {
      m->SetChannelTexture(new ProbeTexture, C3dBaseMaterial::kDiffuseColor, 0);
      m->ColorChannel(0).driver = 0x10000000;
    }
    m->ValueChannel(C3dBaseMaterial::kBump - 5).driver = 2;
    m->UpdateTexturedFlag();
    EXPECT_EQ(m->ValueChannel(C3dBaseMaterial::kBump - 5).driver, c.expectedDriver) << c.earlierTextured;
    EXPECT_EQ((m->Flags() & C3dBaseMaterial::kTextured) != 0, c.earlierTextured);
  }
}

TEST(MaterialModel, ReplaceTrayTextureFindsTheTraysSlotInChannelsAndKeys) {
  struct Case {
    uint32_t driver;
    int32_t tray;
    int32_t slot;  // -1: nothing replaced
  };
  // A driver of 0x10000000 shifted left by the tray number shows that tray through slot 0:
  // 0x20000000 is tray 1 and 0x80000000 is tray 3. Driver 2 matches trays 0 and 1 to slots 0 and
  // 1, and driver 4 matches trays 1 and 2 to slots 1 and 2. Any other pairing listed replaces
  // nothing.
  const Case cases[] = {{0x20000000, 1, 0}, {4, 1, 1}, {0x10000000, 1, -1}, {2, 0, 0}, {2, 1, 1},
                        {2, 2, -1},         {4, 2, 2}, {0x80000000, 3, 0},  {0, 0, -1}};
  for (const Case& c : cases) {
    ModelMaterial m = NewMaterial();
    CMatChannel& channel = m->Channel(C3dBaseMaterial::kSpecular);
    ProbeTexture* old[3];
    // Every slot is filled, whatever the driver says, so a replacement in the wrong slot would
    // show up too.
    for (int32_t k = 0; k < 3; ++k) channel.SetTexture(old[k] = new ProbeTexture, k);
    channel.driver = c.driver;
    ASSERT_EQ(m->CreateTrack(C3dBaseMaterial::kSpecular), 0);
    bool created = false;
    // The key is set after the driver and the slots, so it takes a copy of them and each old
    // texture has two holders, the channel and the key.
    ASSERT_EQ(m->Tracks().GetTrack(C3dBaseMaterial::kSpecular)->SetKey(1.0, created), 0);
    auto* fresh = new ProbeTexture;
    // In the cases that replace nothing no slot takes the texture, and after m.reset() no slot
    // holds it; this use keeps it alive for the checks.
    fresh->AddUse();  // the test's own hold
    EXPECT_EQ(m->ReplaceTrayTexture(fresh, c.tray), 0);
    const CMatChannel& key =
        ChannelOfKey(*m->Tracks().GetTrack(C3dBaseMaterial::kSpecular)->Key(0), C3dBaseMaterial::kSpecular);
    for (int32_t k = 0; k < 3; ++k) {
      // The replaced texture has lost both its uses by now, so its old pointer must not be
      // followed; for that slot the fresh one is expected instead, and the others are compared by
      // address.
      C3dBaseTexture* expected = k == c.slot ? fresh : old[k];
      EXPECT_EQ(channel.slot[k], expected) << c.driver << " tray " << c.tray << " slot " << k;
      EXPECT_EQ(key.slot[k], expected) << c.driver << " tray " << c.tray << " slot " << k;
    }
    // Three uses are the test's, the channel's and the key's; one is the test's alone.
    EXPECT_EQ(fresh->UseCount(), c.slot >= 0 ? 3 : 1);
    m.reset();
    EXPECT_EQ(fresh->UseCount(), 1);
    delete fresh;
  }
}

TEST(MaterialModel, RandomizeDrawsShadingValuesAndLeavesTexturesAlone) {
  auto draw = [](uint32_t seed) {
    ModelMaterial m = NewMaterial();
    m->SetChannelTexture(new ProbeTexture, C3dBaseMaterial::kBump, 0);
    m->ValueChannel(C3dBaseMaterial::kBump - 5).driver = 0x10000000;
    // Sets the textured flag before the flags are saved, so that the comparison after Randomize
    // covers it as well.
    m->UpdateTexturedFlag();
    // Both random states are set on each draw. If either carried on from the draw before, two
    // materials with the same seed could differ and the comparisons below would fail.
    QSrand(seed);
    CMath::gs() = CRndSeed{uint16_t(seed), 3, 5};
    C3dBaseTexture* texture = m->GetChannelTexture(C3dBaseMaterial::kBump, 0);
    const uint32_t flags = m->Flags();
    m->Randomize();
    EXPECT_EQ(m->GetChannelTexture(C3dBaseMaterial::kBump, 0), texture);
    EXPECT_EQ(m->Flags(), flags);
    EXPECT_EQ(m->ValueChannel(C3dBaseMaterial::kBump - 5).driver, 0x10000000u);
    return m;
  };
  // A seed may leave transparency at 0, so no single seed has to draw one; the test asks for at
  // least one among the 39.
  bool anyChange = false;
  for (uint32_t seed = 1; seed < 40; ++seed) {
    ModelMaterial a = draw(seed);
    ModelMaterial b = draw(seed);
    for (int32_t c = 0; c < 3; ++c) {
      // The first three colour channels become greys: one number, 0 to 1 inclusive, repeated in
      // all three components.
      const float grey = a->ColorChannel(c).value[0];
      EXPECT_GE(grey, 0.0f);
      EXPECT_LE(grey, 1.0f);
      EXPECT_EQ(a->ColorChannel(c).value[1], grey);
      EXPECT_EQ(a->ColorChannel(c).value[2], grey);
      EXPECT_EQ(b->ColorChannel(c).value[0], grey) << "same seeds, same material";
      const float u = a->ValueChannel(c).value;
      EXPECT_GE(u, 0.0f);
      EXPECT_LT(u, 1.0f);
      EXPECT_EQ(b->ValueChannel(c).value, u);
    }
    // Bump may be negative, unlike transparency and reflection below; its range is -1 up to but
    // not including 1.
    const float bump = a->ValueChannel(C3dBaseMaterial::kBump - 5).value;
    EXPECT_GE(bump, -1.0f);
    EXPECT_LT(bump, 1.0f);
    EXPECT_EQ(b->VolumeColor()[0], a->VolumeColor()[0]);
    if (a->ValueChannel(C3dBaseMaterial::kTrans - 5).value != 0.0f) {
      anyChange = true;
      EXPECT_LT(a->ValueChannel(C3dBaseMaterial::kTrans - 5).value, 0.2f);
    }
    // Transparency and reflection stay within what the editor's sliders take (0 to 1): a
    // negative one would shade the surface brighter than lit, or subtract its reflections.
    for (int32_t channel : {int32_t(C3dBaseMaterial::kTrans), int32_t(C3dBaseMaterial::kReflect)}) {
      EXPECT_GE(a->ValueChannel(channel - 5).value, 0.0f) << "seed " << seed << " channel " << channel;
      EXPECT_LT(a->ValueChannel(channel - 5).value, 0.2f) << "seed " << seed << " channel " << channel;
    }
  }
  EXPECT_TRUE(anyChange) << "some seed draws a transparency";
}

TEST(MaterialTextureCache, ChannelsSharingATextureShareOneEntry) {
  ModelMaterial m = NewMaterial();
  auto* shared = new ProbeTexture;
  auto* other = new ProbeTexture;
  m->SetChannelTexture(shared, C3dBaseMaterial::kDiffuseColor, 0);
  m->SetChannelTexture(shared, C3dBaseMaterial::kSpecularColor, 1);
  m->SetChannelTexture(other, C3dBaseMaterial::kBump, 2);
  // Neither a driver nor UpdateTexturedFlag has been set or called here: storing a texture through
  // SetChannelTexture is enough to have the cache ready.
  const CTextureCache* cache = m->TextureCache();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->Count(), 2u);
  // Entries are numbered in channel order at first sight of a texture, so the shared one is 0 from
  // both its slots and the bump texture is 1; an empty slot gives -1.
  EXPECT_EQ(cache->SlotIndex(C3dBaseMaterial::kDiffuseColor, 0), 0);
  EXPECT_EQ(cache->SlotIndex(C3dBaseMaterial::kSpecularColor, 1), 0);
  EXPECT_EQ(cache->SlotIndex(C3dBaseMaterial::kBump, 2), 1);
  EXPECT_EQ(cache->SlotIndex(C3dBaseMaterial::kBump, 0), -1);
  EXPECT_EQ(cache->At(1).texture, other);
  // The two uses are the two channel slots. Entries are thus plain pointers, and the cache must
  // not outlive the slots it was built from.
  EXPECT_EQ(shared->UseCount(), 2) << "the cache holds no uses";
}

}  // namespace
