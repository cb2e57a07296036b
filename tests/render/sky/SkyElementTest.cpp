// The sky element: its defaults, parameter names and tracks, evaluation with the wind, cloud
// textures and copies.
#include <gtest/gtest.h>

#include "materials/C3dTexture.h"
#include "quorl/CMemBlock.h"
#include "quorl/QuorlClock.h"
#include "render/sky/CStarTable.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CColorTrack.h"
#include "scene/animation/CScalarTracks.h"
#include "SkyTestSupport.h"

namespace {

// The list pins each default separately, because SetDefaults and a new sky are both expected to
// give these values. A changed default would also alter skies that were relying on it without
// storing a key.
TEST(SkyElement, NewSkyHasTheDefaults) {
  auto sky = MakeSky();
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->GetFamily(), MakeFourCC("sky0"));
  EXPECT_EQ(sky->GetKind(), MakeFourCC("base"));
  EXPECT_TRUE(sky->IsFamily(MakeFourCC("sky0")));
  EXPECT_FALSE(sky->IsFamily(MakeFourCC("3dob")));
  EXPECT_STREQ(sky->GetClassName(), "C3dBaseSky");
  EXPECT_EQ(sky->Flags(), 0x3E000283u);
  EXPECT_EQ(sky->GetParamCount(), 43);
  // The 264 bytes are the element part (two 4-byte words and a 256-byte name); the 1080 bytes
  // after them are the sky's own fields.
  EXPECT_EQ(sky->GetRecordSize(), 264u + 1080u);
  const CSkyParams& p = sky->Params();
  const struct {
    int32_t id;
    double value;
  } doubles[] = {{Sky_eSkyLevel, 36.1328125},
                 {Sky_eCover, 0.5},
                 {Sky_eFrequency, 0.25},
                 {Sky_eShadowInt, 0.1},
                 {Sky_eHazeAmount, 0.4},
                 {Sky_eFogThick, 0.0},
                 {Sky_eMoonPhAng, 220.0},
                 {Sky_eMoonPhTA, -30.0},
                 {Sky_eMaxIllScl, 4.0},
                 {Sky_eRingPriWid, 5.0},
                 {Sky_eRingSecWid, 2.5},
                 {Sky_eRBowDist, 100.0},
                 {Sky_eRBowVisi, 0.3},
                 {Sky_eRBowPriWid, std::tan(8.0 * M_PI / 180)},
                 {Sky_eRBowSecWid, std::tan(6.0 * M_PI / 180)},
                 {Sky_eVisiAirDen, 0.5},
                 {Sky_eWindSpeed, 0.5},
                 {Sky_eWindTurb, 0.8}};
  // The two rainbow widths are held as tangents, not degrees: 8 degrees is kept as about 0.1405.
  // That is why the comparison allows 1e-12 instead of asking for equal bits.
  for (const auto& d : doubles) EXPECT_NEAR(*p.Double(d.id), d.value, 1e-12) << d.id;
  EXPECT_TRUE(ColorNear(p.cumulus, CRGBColor(0.8f, 0.8f, 0.8f), 0));
  EXPECT_TRUE(ColorNear(p.base, CRGBColor(0.2f, 0.2f, 1.0f), 0));
  EXPECT_TRUE(ColorNear(p.dome, CRGBColor(0.0f, 0.0f, 0.0f), 0));
  // This working value stays 0 until an evaluation with tracks copies windTurb into it, even
  // though windTurb itself already defaults to 0.8.
  EXPECT_EQ(p.turbulenceInUse, 0.0);
  EXPECT_EQ(sky->StarCount(), 0);
  EXPECT_EQ(sky->CometCount(), 0);
}

// The seed is the calendar's second plus the virtual clock's milliseconds over 1000: 1700000000 +
// 5000 / 1000 gives 1700000005. It is taken when the sky is made, so moving the clock on by 3000
// ms shows only after ReseedStars, as 1700000008.
TEST(SkyElement, StarSeedComesFromTheClock) {
  QuorlClock::UseVirtual(5000);
  QuorlClock::SetVirtualCalendar(1700000000);
  auto sky = MakeSky();
  EXPECT_EQ(sky->StarSeed(), 1700000005u);
  QuorlClock::Advance(3000);
  sky->ReseedStars();
  EXPECT_EQ(sky->StarSeed(), 1700000008u);
  // The clock is shared by the whole program, so it goes back to real time here; otherwise later
  // tests would run on the frozen one.
  QuorlClock::UseReal();
}

// Eight ids inside the range 0 to 42 cannot be keyed, and 43 and -1 lie just outside it. Asking
// for a name gives 6 and leaves the text empty, while CreateTrack reports success yet makes
// nothing, so callers must check GetTrack and not the return value.
TEST(SkyElement, ParametersWithoutTracksHaveNoNameAndNoTrack) {
  auto sky = MakeSky();
  CMemBlock text;
  for (int32_t id : {3, 4, 24, 31, 35, 36, 37, 38, 43, -1}) {
    EXPECT_EQ(sky->GetParamName(id, text), 6) << id;
    EXPECT_EQ(text.Length(), 0u) << id;
    EXPECT_EQ(sky->CreateTrack(id), 0);
    // GetTrack is asked only about ids within the parameter range; 43 and -1 are left out.
    if (id >= 0 && id < 43) {
      EXPECT_EQ(sky->Tracks().GetTrack(id), nullptr) << id;
    }
  }
  for (int32_t id = 0; id < 43; ++id) {
    if (!CSkyParams::HasTrack(id)) continue;
    ASSERT_EQ(sky->CreateTrack(id), 0);
    CAnimTrack* track = sky->Tracks().GetTrack(id);
    ASSERT_NE(track, nullptr) << id;
    // Each id that can be keyed must get exactly one of the two track types, so this list has to
    // change together with the parameter table.
    const bool colour = id == 1 || id == 2 || (id >= 8 && id <= 11) || id == 13 || id == 15 || id == 17;
    EXPECT_EQ(dynamic_cast<CColorTrack*>(track) != nullptr, colour) << id;
    EXPECT_EQ(dynamic_cast<CDoubleTrack*>(track) != nullptr, !colour) << id;
  }
}

TEST(SkyElement, KeyedParametersFollowTheirTracks) {
  auto sky = MakeSky();
  bool changed = false;
  sky->Params().fogAmount = 0.0;
  sky->Params().haze = CRGBColor(1.0f, 0.0f, 0.0f);
  // SetKey stores the value the parameter holds at that moment, so the parameter must be set
  // before the call. Time 1 lies halfway between the keys at 0 and 2: fog goes from 0 to 1 and
  // gives 0.5, and red to blue gives (0.5, 0, 0.5).
  ASSERT_EQ(sky->SetKey(0.0, changed, Sky_eFogAmount), 0);
  ASSERT_EQ(sky->SetKey(0.0, changed, Sky_eHazeC), 0);
  sky->Params().fogAmount = 1.0;
  sky->Params().haze = CRGBColor(0.0f, 0.0f, 1.0f);
  ASSERT_EQ(sky->SetKey(2.0, changed, Sky_eFogAmount), 0);
  ASSERT_EQ(sky->SetKey(2.0, changed, Sky_eHazeC), 0);
  ASSERT_EQ(sky->Evaluate(1.0, changed, Sky_eCover), 0);  // the parameter is ignored
  EXPECT_DOUBLE_EQ(sky->Params().fogAmount, 0.5);
  EXPECT_TRUE(ColorNear(sky->Params().haze, CRGBColor(0.5f, 0.0f, 0.5f), 1e-6));
  // No wind parameter has a track here, so the plain windTurb of 0.8 is what gets copied.
  EXPECT_EQ(sky->Params().turbulenceInUse, 0.8);
}

// A sky with no tracks returns before the wind step. With tracks present, that step would have put
// cloudX back to 0 and filled turbulenceInUse.
TEST(SkyElement, WithoutTracksEvaluationChangesNothing) {
  auto sky = MakeSky();
  sky->Params().cloudX = 3.0;
  bool changed = false;
  ASSERT_EQ(sky->Evaluate(5.0, changed, -1), 0);
  EXPECT_EQ(sky->Params().cloudX, 3.0);
  EXPECT_EQ(sky->Params().turbulenceInUse, 0.0);
}

// The wind keyed at time 0 with speed 0.5 towards +x, evaluated at 1 s of a 10 s document: 201
// samples of 0.005 s.
TEST(SkyElement, WindDriftsTheCloudsSampleBySample) {
  // The drift needs the document's duration, which it finds through the current document, so one
  // is installed before any evaluation.
  CDocumentModel document;
  document.Clock().documentDuration = 10.0;
  CDocumentModel::SetCurrent(&document);
  const struct {
    double direction;
    double time;
    double x, z, phase;
  } cases[] = {
      {0.0, 1.0, 100.5, 0.0, 100.5},
      {90.0, 1.0, 0.0, 100.5, 100.5},
      {0.0, 20.0, 0.5 * 2001, 0.0, 0.5 * 2001},  // the drift stops at the document's end
      {0.0, 0.0, 0.5, 0.0, 0.5},
  };
  // Each sample adds the full speed, not speed times the step. At 1 s the samples run from 0 to
  // 200 inclusive, and 201 * 0.5 = 100.5; at time 0 there is still one sample, hence 0.5. Time 20
  // is held to 10 s, which gives 2001 samples.
  for (const auto& c : cases) {
    auto sky = MakeSky();
    bool changed = false;
    sky->Params().windDir = c.direction;
    ASSERT_EQ(sky->SetKey(0.0, changed, Sky_eWindDir), 0);
    ASSERT_EQ(sky->SetKey(0.0, changed, Sky_eWindSpeed), 0);
    ASSERT_EQ(sky->Evaluate(c.time, changed, -1), 0);
    EXPECT_NEAR(sky->Params().cloudX, c.x, 1e-9) << c.direction << " at " << c.time;
    EXPECT_NEAR(sky->Params().cloudZ, c.z, 1e-9) << c.direction << " at " << c.time;
    // The phase sums the speed without its direction, so it is 100.5 for both 0 and 90 degrees.
    EXPECT_NEAR(sky->Params().turbulencePhase, c.phase, 1e-9);
  }
  // Before the first wind key the clouds stand still.
  auto sky = MakeSky();
  bool changed = false;
  ASSERT_EQ(sky->SetKey(2.0, changed, Sky_eWindDir), 0);
  ASSERT_EQ(sky->SetKey(2.0, changed, Sky_eWindSpeed), 0);
  // The 7 must vanish: evaluation works the drift out afresh from the first wind key and does not
  // add to the last result, so evaluating one time twice gives one answer.
  sky->Params().cloudX = 7.0;
  ASSERT_EQ(sky->Evaluate(1.0, changed, -1), 0);
  EXPECT_EQ(sky->Params().cloudX, 0.0);
  EXPECT_EQ(sky->Params().cloudZ, 0.0);
  // One wind track alone does not blow.
  auto calm = MakeSky();
  ASSERT_EQ(calm->SetKey(0.0, changed, Sky_eWindSpeed), 0);
  ASSERT_EQ(calm->Evaluate(1.0, changed, -1), 0);
  EXPECT_EQ(calm->Params().cloudX, 0.0);
  // The document is a local of this test, so the global pointer to it is cleared before it goes
  // away.
  CDocumentModel::SetCurrent(nullptr);
}

TEST(SkyElement, CloudTexturesAreSharedByUseCount) {
  auto sky = MakeSky();
  C3dTexture* texture = C3dTexture::Create();
  ASSERT_NE(texture, nullptr);
  texture->AddUse();  // the test's own hold
  sky->SetCloudTexture(1, texture);
  EXPECT_EQ(sky->CloudTexture(1), texture);
  // A created texture starts with no uses, so the two counted here are the test's and the sky's.
  EXPECT_EQ(texture->UseCount(), 2);
  sky->SetCloudTexture(1, nullptr);
  EXPECT_EQ(sky->CloudTexture(1), nullptr);
  EXPECT_EQ(texture->UseCount(), 1);
  // A slot that is set again without being cleared lets its old texture go.
  C3dTexture* other = C3dTexture::Create();
  sky->SetCloudTexture(0, texture);
  sky->SetCloudTexture(0, other);
  EXPECT_EQ(texture->UseCount(), 1);
  EXPECT_EQ(other->UseCount(), 1);
  // The sky has the sole use of this texture. Dropping the old use before adding the new one would
  // take the count through 0.
  sky->SetCloudTexture(0, other);  // the same texture again: no second use
  EXPECT_EQ(other->UseCount(), 1);
  sky->SetCloudTexture(1, texture);
  // Slot 1 took its use on the line before, so giving up the test's own hold leaves the texture
  // alive in the sky.
  texture->DropUse();
  sky.reset();  // the last uses go with the sky; the sanitizer build sees any leak
}

TEST(SkyElement, CopyTakesSettingsButNotStarsOrTracks) {
  auto source = MakeSky();
  auto sky = MakeSky();
  // Both skies own a texture in each slot, because the copy moves the texture data into the
  // target's existing objects and does not share pointers.
  for (auto* s : {source.get(), sky.get()}) {
    s->SetCloudTexture(0, C3dTexture::Create());
    s->SetCloudTexture(1, C3dTexture::Create());
  }
  source->SetFlags(0x1 | 0x8 | 0x10);
  source->Params().fogAmount = 0.75;
  source->Params().turbulencePhase = 4.0;
  source->SetStarSeed(99);
  source->SetStarCounts(2000, 5);
  source->CloudTexture(1)->TextureData().componentCount = 3;
  bool changed = false;
  // The source gets a real track so that finding none in the copy means something.
  ASSERT_EQ(source->SetKey(0.0, changed, Sky_eCover), 0);
  sky->SetStarSeed(7);
  ASSERT_EQ(sky->CopyFrom(*source), 0);
  EXPECT_EQ(sky->Flags(), 0x19u);
  EXPECT_EQ(sky->Params().fogAmount, 0.75);
  EXPECT_EQ(sky->Params().turbulencePhase, 4.0);
  EXPECT_EQ(sky->CloudTexture(1)->TextureData().componentCount, 3);
  EXPECT_NE(sky->CloudTexture(1), source->CloudTexture(1));
  EXPECT_EQ(sky->StarSeed(), 7u);
  EXPECT_EQ(sky->StarCount(), 0);
  EXPECT_FALSE(sky->HasTracks());
}

TEST(SkyElement, SetDefaultsKeepsStarsAndTextures) {
  auto sky = MakeSky();
  sky->SetCloudTexture(0, C3dTexture::Create());
  sky->SetStarSeed(5);
  sky->SetStarCounts(2000, 5);
  sky->SetFlags(0);
  sky->Params().skyLevel = 1.0;
  bool changed = false;
  ASSERT_EQ(sky->SetKey(0.0, changed, Sky_eSkyLevel), 0);
  // Settings and tracks are reset, but the seed, star counts and textures survive. Flags, level
  // and a key were changed above so that the reset can be seen.
  sky->SetDefaults();
  EXPECT_EQ(sky->Flags(), C3dBaseSky::kDefaultFlags);
  EXPECT_EQ(sky->Params().skyLevel, 36.1328125);
  EXPECT_EQ(sky->StarSeed(), 5u);
  EXPECT_EQ(sky->StarCount(), 2000);
  EXPECT_NE(sky->CloudTexture(0), nullptr);
  EXPECT_EQ(sky->Tracks().GetTrack(Sky_eSkyLevel), nullptr);
}

}  // namespace
