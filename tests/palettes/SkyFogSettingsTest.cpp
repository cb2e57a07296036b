// The sky settings record against a real sky and sun: what reads give, what writes set, which
// parameters a write touches and keys, the flag word and the star counts it builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "objects/C3dSunLight.h"
#include "palettes/SkyFogSettings.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CObjectTable.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {

// Radians in one degree; the rainbow cases take tangents of angles given in degrees.
constexpr double kSkyRecordDegrees = 3.141592653589793 / 180.0;

// Every parameter of two skies alike, colours channel by channel.
bool SameSkyParams(const CSkyParams& a, const CSkyParams& b) {
  for (int32_t id = 0; id < kSkyParamCount; ++id) {
    // Colours and doubles have separate accessors, and IsColor picks the one whose pointer may be
    // dereferenced for this id.
    if (CSkyParams::IsColor(id)) {
      const CRGBColor &x = *a.Color(id), &y = *b.Color(id);
      if (x.r != y.r || x.g != y.g || x.b != y.b) return false;
    } else if (*a.Double(id) != *b.Double(id)) {
      return false;
    }
  }
  return true;
}

// A default sky and sun, read once into the record and its applied copy.
struct SkyRecordScene {
  SkyRecordScene() : sky(C3dBaseSky::Create()), sun(static_cast<C3dSunLight*>(C3dSunLight::Create())) {
    clock.autoKey = true;
    clock.SetTime(2.0);
  }
  // Fills the record and its applied copy together, so right after a read the two agree and a
  // write has nothing to do. The returned flag is dropped; tests that need it call
  // ReadSkyFogSettings themselves.
  void Read() { ReadSkyFogSettings(record, applied, *sky, sun.get()); }
  // The argument replaces whatever autoKey a test put on the clock, so keying is chosen for each
  // write, while the clock's time stays as the test left it.
  SkyFogWriteResult Write(bool autoKey = true) {
    clock.autoKey = autoKey;
    return WriteSkyFogSettings(record, applied, *sky, sun.get(), &clock);
  }
  // A reference into the live sky, so assigning through it changes the scene without the record
  // knowing. Valid for double parameters only; colours are reached through Params() directly.
  double& P(int32_t id) { return *sky->Params().Double(id); }
  static int32_t Keys(const C3dAnimElement& e, int32_t id) {
    // A parameter that was never keyed has no track, and that counts as zero keys.
    const CAnimTrack* t = e.Tracks().GetTrack(id);
    return t ? t->KeyCount() : 0;
  }

  std::unique_ptr<C3dBaseSky> sky;
  std::unique_ptr<C3dSunLight> sun;
  CTimeContext clock;
  // The side a test edits. A write finds the changed fields by comparing this with the applied
  // copy, not with the sky.
  SkyFogSettings record;
  // The state last read or written. It must move along with each read and write, or old edits
  // would be seen as new ones.
  SkyFogSettings applied;
};

TEST(SkyRecordRead, SceneValuesReadAsInterfaceUnits) {
  struct Case {
    const char* what;
    std::function<void(SkyRecordScene&)> set;
    std::function<int32_t(const SkyFogSettings&)> field;
    int32_t expected;
  };
  // Worked values: amplitude -0.126 is -12.6 in hundredths and gives -13, where cutting off the
  // fraction would give -12. Base colour 0.5 gives 127.5, cut to 0x7F. The rainbow angle 0.18 *
  // 50.5 + 2 = 11.09 degrees lies half a step above 50 and still reads 50. Link blend 3.0 becomes
  // 300, of which one byte keeps 44. The sun's 0x100 bit is stored inverted, as sunDisabled.
  const Case cases[] = {
      {"a faint haze still reads 1",
       [](SkyRecordScene& s) {
         s.sky->SetFlags(s.sky->Flags() | C3dBaseSky::kAtmosphere);
         s.P(Sky_eHazeAmount) = 0.01;
       },
       [](const SkyFogSettings& r) { return r.hazeIntensity; }, 1},
      {"moon phase hardness 0.5 reads 25", [](SkyRecordScene& s) { s.P(Sky_eMoonPhHard) = 0.5; },
       [](const SkyFogSettings& r) { return r.moonPhaseHardness; }, 25},
      {"a negative amplitude rounds half up, as written",
       [](SkyRecordScene& s) { s.P(Sky_eAmplitude) = -0.23; },
       [](const SkyFogSettings& r) { return r.cloudAmplitude; }, -23},
      {"a negative amplitude rounds to the nearest", [](SkyRecordScene& s) { s.P(Sky_eAmplitude) = -0.126; },
       [](const SkyFogSettings& r) { return r.cloudAmplitude; }, -13},
      {"an over-bright channel reads full, not wrapped",
       [](SkyRecordScene& s) { s.sky->Params().base = CRGBColor(1.2f, 0.5f, -0.3f); },
       [](const SkyFogSettings& r) { return int32_t(r.colours[SkyFogSettings::kBaseColour]); }, 0xFF7F00},
      {"cloud height", [](SkyRecordScene& s) { s.P(Sky_eSkyLevel) = 4.8828125 + 1.5625 * 37; },
       [](const SkyFogSettings& r) { return r.cloudHeight; }, 37},
      {"rainbow width",
       [](SkyRecordScene& s) { s.P(Sky_eRBowPriWid) = std::tan((0.18 * 50.5 + 2.0) * kSkyRecordDegrees); },
       [](const SkyFogSettings& r) { return r.rainbowWidth; }, 50},
      {"link colour blend keeps its low eight bits", [](SkyRecordScene& s) { s.P(Sky_eLinkColBl) = 3.0; },
       [](const SkyFogSettings& r) { return int32_t(r.linkColourBlend); }, 300 & 0xFF},
      {"a sun that lights reads as not disabled",
       [](SkyRecordScene& s) { s.sun->SetRenderFlags(0x100, true); },
       [](const SkyFogSettings& r) { return int32_t(r.sunDisabled); }, 0},
      {"a sun without its light bit reads as disabled",
       [](SkyRecordScene& s) { s.sun->SetRenderFlags(0x100, false); },
       [](const SkyFogSettings& r) { return int32_t(r.sunDisabled); }, 1},
  };
  for (const Case& c : cases) {
    // A new scene for each case, so a value set by one cannot reach the next.
    SkyRecordScene s;
    c.set(s);
    s.Read();
    EXPECT_EQ(c.field(s.record), c.expected) << c.what;
    // If the copy differed from the record here, the next write would take an untouched field for
    // an edit.
    EXPECT_EQ(c.field(s.applied), c.expected) << c.what << " (applied copy)";
  }
}

TEST(SkyRecordRead, WithoutTheFogBitFogAndHazeReadZero) {
  SkyRecordScene s;
  // These three values stay in the sky for both reads, so the zeros of the second read come from
  // the flag bit and not from the parameters.
  s.P(Sky_eFogThick) = 0.5;
  s.P(Sky_eFogAmount) = 0.6;
  s.P(Sky_eHazeAmount) = 0.43;
  s.sky->SetFlags(s.sky->Flags() | C3dBaseSky::kAtmosphere);
  s.Read();
  EXPECT_EQ(s.record.fogHeight, 31);
  EXPECT_EQ(s.record.fogIntensity, 60);
  EXPECT_EQ(s.record.hazeIntensity, 8);
  s.sky->SetFlags(s.sky->Flags() & ~C3dBaseSky::kAtmosphere);
  // Reads into the same record, which still holds 31, 60 and 8: the fields have to be set to zero,
  // not merely skipped.
  s.Read();
  EXPECT_EQ(s.record.fogHeight, 0);
  EXPECT_EQ(s.record.fogIntensity, 0);
  EXPECT_EQ(s.record.hazeIntensity, 0);
}

TEST(SkyRecordRead, SkyModeFollowsTheFirstModeBitAndStaysWithoutOne) {
  // A marker that is none of the real modes, so a mode left alone can be told from one that was
  // written.
  constexpr FourCC kKept = MakeFourCC("kept");
  struct Case {
    uint32_t flags;
    FourCC expected;
  };
  // The mode bits are tried in the order 0x2, 0x4, 0x8. So 0x7 holds both soft and dark and reads
  // soft, 0xD holds dark and custom and reads dark, and custom is read only when the other two are
  // clear.
  const Case cases[] = {
      {0x0, kSkyModeOff},
      {0x1 | 0x2 | 0x4, kSkyModeSoft},
      {0x1 | 0x4 | 0x8, kSkyModeDark},
      {0x1 | 0x8, kSkyModeCustom},
      {0x1, kKept},  // no mode bit: the record keeps its mode
  };
  for (const Case& c : cases) {
    SkyRecordScene s;
    // Has to be set before the read, since the last case expects to find it again afterwards.
    s.record.skyMode = kKept;
    s.sky->SetFlags(c.flags);
    s.Read();
    EXPECT_EQ(s.record.skyMode, c.expected) << std::hex << c.flags;
  }
}

TEST(SkyRecordRead, ReportsAChangedDiscColourOnly) {
  SkyRecordScene s;
  // The first read puts the sun's disc colour into a new record and reports a change; the second
  // finds the same colour and reports none.
  EXPECT_TRUE(ReadSkyFogSettings(s.record, s.applied, *s.sky, s.sun.get()));
  EXPECT_FALSE(ReadSkyFogSettings(s.record, s.applied, *s.sky, s.sun.get()));
  s.sun->SetDiscColor(CRGBColor(0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(ReadSkyFogSettings(s.record, s.applied, *s.sky, s.sun.get()));
  // Half of 255 is 127.5, and the fraction is dropped, so each channel reads 0x7F.
  EXPECT_EQ(s.record.colours[SkyFogSettings::kDiscColour], 0x7F7F7Fu);
}

TEST(SkyRecordWrite, AReadThenAWriteChangesNoParameterAndMakesNoKey) {
  SkyRecordScene s;
  // Values that do not survive a round trip: 1.2 reads 255, which would come back as 1.0, and 0.25
  // reads 63, which would come back as about 0.247. Writing back unchanged fields would therefore
  // alter the sky.
  s.sky->Params().base = CRGBColor(1.2f, 0.5f, 0.25f);
  s.P(Sky_eAmplitude) = -0.23;
  s.P(Sky_eMoonPhHard) = 0.37;
  s.Read();
  // A copy, not a reference: a reference would follow the write and compare the sky with itself.
  const CSkyParams before = s.sky->Params();
  const C3dVector sunBefore = s.sun->SunVector();
  // Auto-key is on here, so the missing keys and tracks below follow from there being no change,
  // not from keying being off.
  const SkyFogWriteResult result = s.Write();
  EXPECT_TRUE(SameSkyParams(before, s.sky->Params()));
  EXPECT_TRUE(result.skyParams.empty());
  EXPECT_TRUE(result.sunParams.empty());
  EXPECT_FALSE(result.keyCreated);
  EXPECT_FALSE(s.sky->HasTracks());
  EXPECT_FALSE(s.sun->HasTracks());
  EXPECT_EQ(s.sun->SunVector().x, sunBefore.x);
  // The over-bright channel reads 255 but, unchanged, is never written back.
  EXPECT_EQ(s.sky->Params().base.r, 1.2f);
  // The flag word is rebuilt and the star counts follow the record.
  EXPECT_EQ(s.sky->Flags() & 0x34000000u, 0x34000000u);
  // The count is set from the stars switch on every write, even when nothing was edited: 2000 when
  // on, 0 when off.
  EXPECT_EQ(s.sky->StarCount(), s.record.stars ? 2000 : 0);
}

TEST(SkyRecordWrite, OneChangedFieldSetsAndKeysExactlyItsParameters) {
  struct Case {
    const char* what;
    std::function<void(SkyFogSettings&)> change;
    std::vector<int32_t> sky;
    std::vector<int32_t> sun;
    std::function<bool(SkyRecordScene&)> applied;
  };
  // The id lists are compared in order, so a field that drives two parameters must report the
  // primary before the secondary. Cover 30 is 30 / 40 = 0.75. Frequency 0 is stored as 1e-7, never
  // as a true zero. Sun direction (0, 3, 4) has length 5 and is stored as the unit vector (0, 0.6,
  // 0.8).
  const Case cases[] = {
      {"cloud cover",
       [](SkyFogSettings& r) { r.cloudCover = 30; },
       {Sky_eCover},
       {},
       [](SkyRecordScene& s) { return s.P(Sky_eCover) == 0.75; }},
      {"moon phase hardness",
       [](SkyFogSettings& r) { r.moonPhaseHardness = 25; },
       {Sky_eMoonPhHard},
       {},
       [](SkyRecordScene& s) { return s.P(Sky_eMoonPhHard) == 0.5; }},
      {"frequency 0",
       [](SkyFogSettings& r) { r.cloudFrequency = 0; },
       {Sky_eFrequency},
       {},
       [](SkyRecordScene& s) { return s.P(Sky_eFrequency) == 1e-7; }},
      {"frequency 250",
       [](SkyFogSettings& r) { r.cloudFrequency = 250; },
       {Sky_eFrequency},
       {},
       [](SkyRecordScene& s) { return s.P(Sky_eFrequency) == 2.0; }},
      {"fog height",
       [](SkyFogSettings& r) { r.fogHeight = 40; },
       {Sky_eFogThick},
       {},
       [](SkyRecordScene& s) { return std::fabs(s.P(Sky_eFogThick) - 0.8) < 1e-12; }},
      {"ring width",
       [](SkyFogSettings& r) { r.ringWidth = 30; },
       {Sky_eRingPriWid, Sky_eRingSecWid},
       {},
       [](SkyRecordScene& s) { return s.P(Sky_eRingPriWid) == 3.0 && s.P(Sky_eRingSecWid) == 1.5; }},
      {"rainbow width",
       [](SkyFogSettings& r) { r.rainbowWidth = 50; },
       {Sky_eRBowPriWid, Sky_eRBowSecWid},
       {},
       [](SkyRecordScene& s) {
         // Width 50 gives a primary angle of 0.18 * 50 + 2 = 11 degrees and a secondary of 9
         // degrees, both stored as tangents. This is the reverse of the conversion made by the
         // read.
         return std::fabs(s.P(Sky_eRBowPriWid) - std::tan(11.0 * kSkyRecordDegrees)) < 1e-12 &&
                std::fabs(s.P(Sky_eRBowSecWid) - std::tan(9.0 * kSkyRecordDegrees)) < 1e-12;
       }},
      {"default colour",
       [](SkyFogSettings& r) { r.colours[SkyFogSettings::kDefaultColour] = 0xFF0000; },
       {Sky_eDefaultC},
       {},
       [](SkyRecordScene& s) { return std::fabs(s.sky->Params().flat.r - 1.0f) < 1e-6f; }},
      {"cumulus colour",
       [](SkyFogSettings& r) { r.colours[SkyFogSettings::kCumulusColour] = 0x0000FF; },
       {Sky_eCumulusC},
       {},
       [](SkyRecordScene& s) { return std::fabs(s.sky->Params().cumulus.b - 1.0f) < 1e-6f; }},
      {"sun direction",
       [](SkyFogSettings& r) { r.sunDirection = C3dVector(0.0, 3.0, 4.0); },
       {},
       {C3dSunLight::kParamSunVector},
       [](SkyRecordScene& s) { return s.sun->SunVector().y == 0.6 && s.sun->SunVector().z == 0.8; }},
      {"disc colour",
       [](SkyFogSettings& r) { r.colours[SkyFogSettings::kDiscColour] = 0x00FF00; },
       {},
       {C3dSunLight::kParamDiscColor},
       [](SkyRecordScene& s) {
         // The disc colour also becomes the colour of the light itself, yet the write reports only
         // the disc parameter.
         return std::fabs(s.sun->DiscColor().g - 1.0f) < 1e-6f && s.sun->Color().r == 0.0f &&
                std::fabs(s.sun->Color().g - 1.0f) < 1e-6f;
       }},
      {"halo colour",
       [](SkyFogSettings& r) { r.colours[SkyFogSettings::kHaloColour] = 0x000000; },
       {},
       {C3dSunLight::kParamHaloColor},
       [](SkyRecordScene& s) { return s.sun->HaloColor().r == 0.0f; }},
  };
  for (const Case& c : cases) {
    SkyRecordScene s;
    // The read has to come before the edit: it makes record and applied copy equal, so the edited
    // field is the single difference the write finds.
    s.Read();
    c.change(s.record);
    const SkyFogWriteResult result = s.Write();
    EXPECT_EQ(result.skyParams, c.sky) << c.what;
    EXPECT_EQ(result.sunParams, c.sun) << c.what;
    EXPECT_TRUE(result.keyCreated) << c.what;
    EXPECT_TRUE(c.applied(s)) << c.what;
    // Walks all sky ids, not just the expected ones, so a stray key on an unrelated parameter
    // fails too. A parameter that was written must hold exactly one key.
    for (int32_t id = 0; id < kSkyParamCount; ++id) {
      const bool keyed = std::find(c.sky.begin(), c.sky.end(), id) != c.sky.end();
      EXPECT_EQ(SkyRecordScene::Keys(*s.sky, id), keyed ? 1 : 0) << c.what << ", sky parameter " << id;
    }
    // Starts at the disc colour, so sun ids below it are not checked for keys.
    for (int32_t id = C3dSunLight::kParamDiscColor; id < C3dSunLight::kSunParamCount; ++id) {
      const bool keyed = std::find(c.sun.begin(), c.sun.end(), id) != c.sun.end();
      EXPECT_EQ(SkyRecordScene::Keys(*s.sun, id), keyed ? 1 : 0) << c.what << ", sun parameter " << id;
    }
    // The write is now the applied state: a second one changes nothing.
    const SkyFogWriteResult again = s.Write();
    EXPECT_TRUE(again.skyParams.empty() && again.sunParams.empty()) << c.what;
  }
}

TEST(SkyRecordWrite, WithoutAutoKeySetsButKeysNothing) {
  SkyRecordScene s;
  s.Read();
  s.record.cloudCover = 10;
  // Taken before the write, because only a write that keys may lengthen the document.
  const double durationBefore = s.clock.documentDuration;
  const SkyFogWriteResult result = s.Write(false);
  EXPECT_EQ(result.skyParams, std::vector<int32_t>{Sky_eCover});
  EXPECT_FALSE(result.keyCreated);
  EXPECT_FALSE(s.sky->HasTracks());
  EXPECT_EQ(s.clock.documentDuration, durationBefore);
  // The value still reaches the sky without a key: 10 / 40 = 0.25.
  EXPECT_EQ(s.P(Sky_eCover), 0.25);
}

TEST(SkyRecordWrite, AutoKeyGrowsTheDocumentToTheCurrentTime) {
  SkyRecordScene s;
  // Moves the clock on from the fixture's 2.0 before anything is keyed, so the key made by the
  // write lands at 30.
  s.clock.SetTime(30.0);
  s.Read();
  s.record.windSpeed = 120;
  s.Write();
  // At least, not exactly: a document that is already longer keeps its length.
  EXPECT_GE(s.clock.documentDuration, 30.0);
  const CAnimTrack* track = s.sky->Tracks().GetTrack(Sky_eWindSpeed);
  // Stops the test here when there is no track, before the pointer is used.
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->KeyCount(), 1);
}

TEST(SkyRecordWrite, ASceneChangeSinceTheReadIsNotOverwritten) {
  SkyRecordScene s;
  // Cover is now the same in the record and the applied copy. The scene changes it afterwards, but
  // the write compares only those two, sees no edit and leaves 0.9 alone. Comparing with the sky
  // instead would put the old cover back.
  s.Read();
  s.P(Sky_eCover) = 0.9;  // changed in the scene, say by a preset
  s.record.cloudAmplitude = 40;
  s.Write();
  EXPECT_EQ(s.P(Sky_eCover), 0.9);
  EXPECT_EQ(s.P(Sky_eAmplitude), 0.4);
}

TEST(SkyRecordWrite, AZeroSunDirectionLeavesTheSunItsVector) {
  SkyRecordScene s;
  s.Read();
  const C3dVector before = s.sun->SunVector();
  // A vector of length zero has no direction and cannot be scaled to unit length, so the edit is
  // passed over and not reported, though the field differs from the applied copy.
  s.record.sunDirection = C3dVector(0.0, 0.0, 0.0);
  const SkyFogWriteResult result = s.Write();
  EXPECT_TRUE(result.sunParams.empty());
  EXPECT_EQ(s.sun->SunVector().x, before.x);
  EXPECT_EQ(s.sun->SunVector().y, before.y);
}

TEST(SkyRecordWrite, TheFlagWordComesFromTheRecord) {
  SkyRecordScene s;
  s.Read();
  // Starts with every bit set, so the result shows which bits the rebuild clears as well as which
  // it sets.
  s.sky->SetFlags(0xFFFFFFFFu);
  s.record = SkyFogSettings();
  s.record.skyMode = kSkyModeDark;
  s.record.stratus = 1;
  s.record.rainbow = 1;
  s.record.visibleAir1000 = 1;
  // Any dome colour other than black turns on the sky light bit 0x100, however dark it is.
  s.record.colours[SkyFogSettings::kDomeColour] = 0x010101;
  s.Write(false);
  // Mode, high clouds, rainbow, visible air, sky light; the projection and sky-off bits kept; the
  // rainbow's light and cuts always on.
  EXPECT_EQ(s.sky->Flags(), 0x5u | 0x30u | 0x4000u | 0x1000000u | 0x100u | 0x400u | 0x800u | 0x34000000u);
  s.record.skyMode = kSkyModeOff;
  s.record.stratus = 0;
  s.record.cumulus = 1;
  s.record.hazeIntensity = 1;
  s.Write(false);
  // High clouds are 0x30 and cumulus 0x50, so they share bit 0x10, which must stay while either is
  // on. The haze adds 0x80, and with the mode off 0x1 is clear.
  EXPECT_EQ(s.sky->Flags() & 0xFFu, 0x50u | 0x80u);
}

// Bits of the mode the record cannot hold apart (a sky from a file or a preset with two mode bits)
// draw the sky as they are: an edit of another field keeps them, choosing a mode replaces them.
TEST(SkyRecordWrite, ModeBitsStayUntilTheModeItselfIsChosen) {
  constexpr uint32_t kModeBits = 0x1u | 0x2u | 0x4u | 0x8u;
  const struct {
    const char* what;
    uint32_t flags;
    FourCC chosen;  // 0: the mode is left alone, the haze is edited
    uint32_t expected;
  } cases[] = {
      {"soft and dark, haze edited", 0x1 | 0x2 | 0x4, 0, 0x1 | 0x2 | 0x4},
      {"custom and dark, haze edited", 0x1 | 0x4 | 0x8, 0, 0x1 | 0x4 | 0x8},
      {"soft and dark, dark chosen", 0x1 | 0x2 | 0x4, kSkyModeDark, 0x1 | 0x4},
      {"soft and dark, custom chosen", 0x1 | 0x2 | 0x4, kSkyModeCustom, 0x1 | 0x8},
      {"soft and dark, off chosen", 0x1 | 0x2 | 0x4, kSkyModeOff, 0x0},
      {"plain soft, haze edited", 0x1 | 0x2, 0, 0x1 | 0x2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SkyRecordScene s;
    s.sky->SetFlags(c.flags | 0x34000000u);
    // Flags 0x7 read as soft, with the dark bit lost to the record. While the record still says
    // soft, as the applied copy does, the write keeps all three bits. Once dark is chosen the two
    // differ, and the bits become 0x5.
    s.Read();
    // Picks 8 if the haze already reads 7, so the edit is a real difference in every case.
    s.record.hazeIntensity = s.record.hazeIntensity == 7 ? 8 : 7;
    if (c.chosen) s.record.skyMode = c.chosen;
    s.Write(false);
    EXPECT_EQ(s.sky->Flags() & kModeBits, c.expected);
    // The next read and write, with nothing chosen, keep them.
    s.Read();
    // An edit of yet another field. If the first write had left the applied mode out of step, this
    // one would rebuild the mode bits.
    s.record.shadowIntensity += 1;
    s.Write(false);
    EXPECT_EQ(s.sky->Flags() & kModeBits, c.expected);
  }
}

TEST(SkyRecordWrite, StarsAndCometsSetTheCountsAndReadBack) {
  SkyRecordScene s;
  // Cleared before the read so that the record begins without stars and setting them is a change.
  s.sky->SetFlags(s.sky->Flags() & ~C3dBaseSky::kStars);
  s.Read();
  s.record.stars = 1;
  s.record.comets = 1;
  s.Write(false);
  EXPECT_EQ(s.sky->StarCount(), 2000);
  EXPECT_EQ(s.sky->CometCount(), 5);
  EXPECT_NE(s.sky->Flags() & C3dBaseSky::kStars, 0u);
  s.record.stars = 0;
  s.record.comets = 0;
  s.Write(false);
  EXPECT_EQ(s.sky->StarCount(), 0);
  EXPECT_EQ(s.sky->CometCount(), 0);
  EXPECT_EQ(s.sky->Flags() & C3dBaseSky::kStars, 0u);
  // Sets both switches against the sky's state, so the zeros below must come from the read and not
  // from the values left by the last write.
  s.record.stars = s.record.comets = 1;
  s.Read();
  EXPECT_EQ(s.record.stars, 0);
  EXPECT_EQ(s.record.comets, 0);
}

TEST(SkyRecordWrite, TheSunsSwitchIsAppliedOnEveryWrite) {
  SkyRecordScene s;
  s.sun->SetRenderFlags(0x100, true);
  s.Read();
  // The record's switch is the inverse of the render bit: disabled 1 clears 0x100, disabled 0 sets
  // it.
  s.record.sunDisabled = 1;
  s.Write(false);
  EXPECT_EQ(s.sun->RenderFlags() & 0x100u, 0u);
  s.record.sunDisabled = 0;
  s.Write(false);
  EXPECT_NE(s.sun->RenderFlags() & 0x100u, 0u);
  // Switched off behind the record's back: the next write, of anything, switches it on again.
  s.sun->SetRenderFlags(0x100, false);
  // The record and the applied copy agree here, so this is not driven by a difference. Unlike the
  // sky parameters, the switch does not let a change made in the scene stand.
  s.Write(false);
  EXPECT_NE(s.sun->RenderFlags() & 0x100u, 0u);
}

TEST(SkyRecordFlags, SyncSetsFogAndSkyLightFromTheRecordAlone) {
  struct Case {
    int32_t haze, fog, height;
    uint32_t dome;
    uint32_t expected;
  };
  // Haze, fog intensity or fog height alone is enough for 0x80, and the smallest dome colour,
  // 0x000001, is enough for 0x100. The two are decided separately, so the last case has both:
  // 0x180.
  const Case cases[] = {
      {0, 0, 0, 0, 0u},    {1, 0, 0, 0, 0x80u},         {0, 1, 0, 0, 0x80u},
      {0, 0, 1, 0, 0x80u}, {0, 0, 0, 0x000001, 0x100u}, {3, 3, 3, 0x808080, 0x180u},
  };
  for (const Case& c : cases) {
    SkyRecordScene s;
    // Both bits start on, so the all-zero case proves they are cleared as well as set. 0x4000
    // stands for the rest of the word, which this call must leave alone.
    s.sky->SetFlags(0x80u | 0x100u | 0x4000u);
    s.record.hazeIntensity = c.haze;
    s.record.fogIntensity = c.fog;
    s.record.fogHeight = c.height;
    s.record.colours[SkyFogSettings::kDomeColour] = c.dome;
    SyncSkyFlags(s.record, *s.sky);
    EXPECT_EQ(s.sky->Flags(), 0x4000u | c.expected) << c.haze << " " << c.fog << " " << c.height;
  }
}

TEST(SkyRecordColours, PackingClampsEachChannelAndUnpackingScalesBytes) {
  struct Case {
    CRGBColor colour;
    uint32_t packed;
  };
  // Clamping comes before the conversion to a byte: 100.0 gives 0xFF instead of wrapping, and -0.5
  // gives 0. 0.2 * 255 is 51, or 0x33. NaN has to be caught as well, since converting it to an
  // integer is undefined in C++; it packs as 0.
  const Case cases[] = {
      {{1.0f, 0.0f, 0.5f}, 0xFF007Fu},
      {{1.2f, 2.0f, 100.0f}, 0xFFFFFFu},
      {{-0.5f, 0.2f, NAN}, 0x003300u},
  };
  for (const Case& c : cases) EXPECT_EQ(PackSkyColour(c.colour), c.packed) << std::hex << c.packed;
  const CRGBColor back = UnpackSkyColour(0xFF8000);
  EXPECT_FLOAT_EQ(back.r, 1.0f);
  // The factor is about 1 / 255, so byte 128 becomes roughly 0.502. Since packing drops fractions,
  // packing and unpacking are not exact inverses: 0.5 packs to 127 and comes back as about 0.498.
  EXPECT_FLOAT_EQ(back.g, 128 * 0.003921569f);
  EXPECT_EQ(back.b, 0.0f);
}

TEST(SkyRecordOptions, MenuCodesNameTheirBytes) {
  SkyFogSettings r;
  // Pairs each menu code with a pointer to a member, so the loop can compare addresses.
  const std::pair<FourCC, uint8_t SkyFogSettings::*> cases[] = {
      {kSkyOptionCloudShadows, &SkyFogSettings::cloudShadows},
      {kSkyOptionRings, &SkyFogSettings::rings},
      {kSkyOptionVisibleAir500, &SkyFogSettings::visibleAir500},
      {kSkyOptionVisibleAir1000, &SkyFogSettings::visibleAir1000},
      {kSkyOptionFogTakesLight, &SkyFogSettings::fogTakesLight},
  };
  // The result points into this very record, so a caller that writes through it changes the
  // setting in place, and the pointer is good only as long as the record lives.
  for (const auto& [code, field] : cases) EXPECT_EQ(r.Option(code), &(r.*field)) << code;
  // A code that names no option gives null, as does 0, so callers have to check before using the
  // pointer.
  EXPECT_EQ(r.Option(MakeFourCC("auto")), nullptr);
  EXPECT_EQ(r.Option(0), nullptr);
}

TEST(SkyRecordSun, TheSunIsTheFirstSunOfTheLightTable) {
  CObjectTable lights;
  std::unique_ptr<C3dSunLight> first(static_cast<C3dSunLight*>(C3dSunLight::Create()));
  std::unique_ptr<C3dSunLight> second(static_cast<C3dSunLight*>(C3dSunLight::Create()));
  // An empty table gives null, which the read and the write both accept as having no sun.
  EXPECT_EQ(FindSceneSun(lights), nullptr);
  ASSERT_TRUE(lights.Append(first.get(), 1));
  ASSERT_TRUE(lights.Append(second.get(), 1));
  // With two suns in the table, the one appended first is used and the second is passed over.
  EXPECT_EQ(FindSceneSun(lights), first.get());
}

TEST(SkyRecordSun, WithoutASunOnlyTheSkyIsReadAndWritten) {
  SkyRecordScene s;
  // A marker colour: with no sun to read from, the read must leave this field as it is and report
  // no change.
  s.record.colours[SkyFogSettings::kDiscColour] = 0x123456;
  EXPECT_FALSE(ReadSkyFogSettings(s.record, s.applied, *s.sky, nullptr));
  EXPECT_EQ(s.record.colours[SkyFogSettings::kDiscColour], 0x123456u);
  // Now differs from the applied copy, as an edit would. Without a sun it goes nowhere and is not
  // reported, while the cover edit beside it still reaches the sky.
  s.record.colours[SkyFogSettings::kDiscColour] = 0x654321;
  s.record.cloudCover = 4;
  // The clock is null too, so a write has to set parameters without one.
  const SkyFogWriteResult result = WriteSkyFogSettings(s.record, s.applied, *s.sky, nullptr, nullptr);
  EXPECT_EQ(result.skyParams, std::vector<int32_t>{Sky_eCover});
  EXPECT_TRUE(result.sunParams.empty());
}

}  // namespace
