/*
 * Converts the sky and sun of a scene to whole interface numbers and back, using a second record,
 * the applied copy, as the baseline for what has changed. Reading fills the record from flags and
 * parameters, then copies it to the baseline. Writing rebuilds the flag word, updates the stars,
 * then sets and reports the parameters whose fields differ from the baseline, and moves the
 * baseline last. Tables pair fields with parameters, colours or flag bits. The read formulas
 * invert the write formulas by hand, so a changed scale must be changed on both sides.
 */
#include "palettes/SkyFogSettings.h"

#include <cmath>
#include <cstdint>

#include "math/CMath.h"
#include "objects/C3dSunLight.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CObjectTable.h"
#include "scene/animation/CTimeContext.h"

namespace {

// Whole numbers from scene values that may be anything: out-of-range values saturate and NaN
// reads 0, so no stored scene makes the conversion undefined.
int32_t SkySaturate(double v) {
  // NaN is the one value unequal to itself. It fails both range tests below, so without this line
  // it would reach the cast.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}
// Drops the fraction toward 0: 7.9 gives 7 and -0.9 gives 0.
int32_t SkyTrunc(double v) { return SkySaturate(std::trunc(v)); }
// Half up on both sides of 0, so a negative value reads back as the number the palette wrote.
int32_t SkyRound(double v) { return SkySaturate(std::floor(v + 0.5)); }

// Radians in one degree.
constexpr double kSkyDegrees = CMath::pi_ / 180.0;

// Height 100 gives 5.0, and the read takes 100 * sqrt(0.2 * 5.0) = 100 again. The factors become
// doubles first, so a large height cannot overflow the product.
double SkyFogThickness(int32_t height) { return double(height) * double(height) * 0.0005; }
// One nonzero value of the three is enough. The write and SyncSkyFlags both ask here, so they
// agree on the atmosphere bit.
bool SkyHasAtmosphere(const SkyFogSettings& r) {
  return r.hazeIntensity / 20.0 != 0.0 || r.fogIntensity / 100.0 != 0.0 ||
         SkyFogThickness(r.fogHeight) != 0.0;
}

// The largest whole number whose square is at most v: 50 gives 7, and 0 or less gives 0.
int32_t SkyIntegerSqrt(int32_t v) {
  if (v <= 0) return 0;
  // The floating-point root is a first guess. The two loops step it down or up to the exact floor,
  // with 64-bit squares so that the test cannot overflow near INT32_MAX.
  auto root = int32_t(std::sqrt(double(v)));
  while (int64_t(root) * root > v) --root;
  while (int64_t(root + 1) * (root + 1) <= v) ++root;
  return root;
}

// A whole-number field that sets one sky parameter.
struct SkyIntField {
  int32_t SkyFogSettings::*field;
  int32_t param;
  // Turns the interface number into the sky's own unit.
  double (*write)(int32_t v);
};
// The order here is the order in which changed ids are reported and keyed. Cloud height 10, for
// example, is stored as 4.8828125 + 15.625 = 20.5078125, and the read turns that into (21000 -
// 5000) * 0.000625 = 10.
const SkyIntField kSkyIntFields[] = {
    {&SkyFogSettings::shadowIntensity, Sky_eShadowInt, [](int32_t v) { return 1.0 - v / 100.0; }},
    {&SkyFogSettings::fogHeight, Sky_eFogThick, [](int32_t v) { return SkyFogThickness(v); }},
    {&SkyFogSettings::fogIntensity, Sky_eFogAmount, [](int32_t v) { return v / 100.0; }},
    {&SkyFogSettings::hazeIntensity, Sky_eHazeAmount, [](int32_t v) { return v / 20.0; }},
    {&SkyFogSettings::cloudHeight, Sky_eSkyLevel, [](int32_t v) { return 4.8828125 + 1.5625 * v; }},
    {&SkyFogSettings::cloudCover, Sky_eCover, [](int32_t v) { return v / 40.0; }},
    {&SkyFogSettings::cloudFrequency, Sky_eFrequency,
     [](int32_t v) { return std::fmin(std::fmax(v / 100.0, 1e-7), 2.0); }},
    {&SkyFogSettings::cloudAmplitude, Sky_eAmplitude, [](int32_t v) { return v / 100.0; }},
    {&SkyFogSettings::windDirection, Sky_eWindDir, [](int32_t v) { return double(v); }},
    {&SkyFogSettings::windSpeed, Sky_eWindSpeed, [](int32_t v) { return v / 100.0; }},
    {&SkyFogSettings::windTurbulence, Sky_eWindTurb, [](int32_t v) { return v / 100.0; }},
    {&SkyFogSettings::illuminationScale, Sky_eMaxIllScl, [](int32_t v) { return v / 10.0; }},
    {&SkyFogSettings::ringIntensity, Sky_eRingInt, [](int32_t v) { return v / 100.0; }},
    {&SkyFogSettings::moonPhaseAngle, Sky_eMoonPhAng, [](int32_t v) { return double(v); }},
    {&SkyFogSettings::moonPhaseTA, Sky_eMoonPhTA, [](int32_t v) { return double(v); }},
    {&SkyFogSettings::moonPhaseES, Sky_eMoonPhES, [](int32_t v) { return v / 100.0; }},
    {&SkyFogSettings::moonPhaseHardness, Sky_eMoonPhHard,
     [](int32_t v) { return MoonHardnessFromSoftness(v); }},
    {&SkyFogSettings::rainbowVisibility, Sky_eRBowVisi, [](int32_t v) { return v / 100.0; }},
    {&SkyFogSettings::airDensity, Sky_eVisiAirDen, [](int32_t v) { return v / 100.0; }},
};

// A sky colour of the packed array.
struct SkyColourField {
  int32_t colour;
  int32_t param;
};
// The halo and disc colours are left out because they belong to the sun, which has its own write.
const SkyColourField kSkyColourFields[] = {
    {SkyFogSettings::kBaseColour, Sky_eBaseC},       {SkyFogSettings::kHorizonColour, Sky_eHorizontC},
    {SkyFogSettings::kDefaultColour, Sky_eDefaultC}, {SkyFogSettings::kAmbientColour, Sky_eAmbientC},
    {SkyFogSettings::kFogColour, Sky_eFogC},         {SkyFogSettings::kHazeColour, Sky_eHazeC},
    {SkyFogSettings::kDomeColour, Sky_eDomeC},       {SkyFogSettings::kCumulusColour, Sky_eCumulusC},
};

// An option byte that is one bit of the sky's flag word.
struct SkyFlagField {
  uint8_t SkyFogSettings::*field;
  uint32_t bit;
  FourCC option;  // its menu code; 0 for a bit without one
};
// Read and write both walk this table, so a new one-bit option needs just one row. The two rows
// with code 0 are read and written like the others but cannot be reached through Option.
const SkyFlagField kSkyFlagFields[] = {
    {&SkyFogSettings::cloudShadows, C3dBaseSky::kCloudShadows, kSkyOptionCloudShadows},
    {&SkyFogSettings::cloudsFollowCamera, C3dBaseSky::kCloudsFollowCamera, kSkyOptionCloudsFollowCamera},
    {&SkyFogSettings::fixedCloudDepth, C3dBaseSky::kFixedCloudDepth, kSkyOptionFixedCloudDepth},
    {&SkyFogSettings::growAtHorizon, C3dBaseSky::kGrowAtHorizon, kSkyOptionGrowAtHorizon},
    {&SkyFogSettings::rings, C3dBaseSky::kRings, kSkyOptionRings},
    {&SkyFogSettings::outerRings, C3dBaseSky::kOuterRings, 0},
    {&SkyFogSettings::moonPicture, C3dBaseSky::kMoonPicture, kSkyOptionMoonPicture},
    {&SkyFogSettings::moonPhase, C3dBaseSky::kMoonPhase, kSkyOptionMoonPhase},
    {&SkyFogSettings::sunFromCamera, C3dBaseSky::kSunFromCamera, kSkyOptionSunFromCamera},
    {&SkyFogSettings::rainbow, C3dBaseSky::kRainbow, kSkyOptionRainbow},
    {&SkyFogSettings::secondaryBow, C3dBaseSky::kSecondaryBow, 0},
    {&SkyFogSettings::visibleAir500, C3dBaseSky::kVisibleAir500, kSkyOptionVisibleAir500},
    {&SkyFogSettings::visibleAir1000, C3dBaseSky::kVisibleAir1000, kSkyOptionVisibleAir1000},
    {&SkyFogSettings::hazeTakesLight, C3dBaseSky::kHazeTakesLight, kSkyOptionHazeTakesLight},
    {&SkyFogSettings::fogTakesLight, C3dBaseSky::kFogTakesLight, kSkyOptionFogTakesLight},
};

// The flag bits a write always sets: the rainbow's light and its ground and cloud cuts.
constexpr uint32_t kSkyAlwaysOnFlags =
    C3dBaseSky::kBowTakesLight | C3dBaseSky::kBowGroundCut | C3dBaseSky::kBowCloudCut;
// Bits the palette does not own: the view's projection and the sky-off switch.
constexpr uint32_t kSkyKeptFlags = C3dBaseSky::kOrthographicView | C3dBaseSky::kSkyOff;
// The computed sky and its three modes.
constexpr uint32_t kSkyModeFlags =
    C3dBaseSky::kComputedSky | C3dBaseSky::kSoftMode | C3dBaseSky::kDarkMode | C3dBaseSky::kCustomMode;
constexpr int32_t kSkyStarsWhenOn = 2000;
constexpr int32_t kSkyCometsWhenOn = 5;

// A parameter the sky does not hold as a number reads as 0.
double SkyParamValue(const C3dBaseSky& sky, int32_t id) {
  const double* p = sky.Params().Double(id);
  return p ? *p : 0.0;
}
uint32_t SkyPackedParam(const C3dBaseSky& sky, int32_t id) {
  const CRGBColor* c = sky.Params().Color(id);
  return c ? PackSkyColour(*c) : 0;
}

// Starts from the kept bits and adds the rest anew, so a bit that is neither kept nor set below is
// dropped. A change to mode off matches no branch and leaves the computed-sky bits clear.
uint32_t BuildSkyFlags(const SkyFogSettings& r, const SkyFogSettings& applied, uint32_t old) {
  uint32_t flags = (old & kSkyKeptFlags) | kSkyAlwaysOnFlags;
  for (const SkyFlagField& f : kSkyFlagFields)
    if (r.*f.field) flags |= f.bit;
  // Both cloud kinds share the general cloud bit, and the read ignores a kind whose general bit is
  // clear.
  if (r.stratus) flags |= C3dBaseSky::kClouds | C3dBaseSky::kHighClouds;
  if (r.cumulus) flags |= C3dBaseSky::kClouds | C3dBaseSky::kLowClouds;
  // A sky may carry mode bits the record cannot tell apart (soft and dark together draw dark): they
  // stay as they are until a mode is chosen, so an edit of the haze does not recolour the sky.
  if (r.skyMode == applied.skyMode)
    flags |= old & kSkyModeFlags;
  else if (r.skyMode == kSkyModeSoft)
    flags |= C3dBaseSky::kComputedSky | C3dBaseSky::kSoftMode;
  else if (r.skyMode == kSkyModeDark)
    flags |= C3dBaseSky::kComputedSky | C3dBaseSky::kDarkMode;
  else if (r.skyMode == kSkyModeCustom)
    flags |= C3dBaseSky::kComputedSky | C3dBaseSky::kCustomMode;
  // Stars and comets share one bit; their counts tell them apart when read back.
  if (r.stars || r.comets) flags |= C3dBaseSky::kStars;
  if (SkyHasAtmosphere(r)) flags |= C3dBaseSky::kAtmosphere;
  // Black, packed as 0, means no sky light.
  if (r.colours[SkyFogSettings::kDomeColour] != 0) flags |= C3dBaseSky::kSkyLight;
  return flags;
}

// The star table is dropped when stars or comets switch on or off, and otherwise kept.
void ApplySkyStars(const SkyFogSettings& r, uint32_t oldFlags, C3dBaseSky& sky) {
  if (bool(r.stars) != (sky.StarCount() != 0) || bool(r.comets) != (sky.CometCount() != 0))
    sky.DeleteStarTable();
  // Needs the flags from before the write: the sky already carries the new star bit by now, so its
  // own flags could not show that stars were off.
  if ((r.stars || r.comets) && !(oldFlags & C3dBaseSky::kStars)) sky.ReseedStars();
  sky.SetStarCounts(r.stars ? kSkyStarsWhenOn : 0, r.comets ? kSkyCometsWhenOn : 0);
}

// Sets parameters and keys them when a clock with auto-key is given.
class SkyParamWriter {
 public:
  // Without a clock keying is off and the time of 0 goes unused. The result is held by reference
  // and must outlive the writer.
  SkyParamWriter(CTimeContext* clock, SkyFogWriteResult& result)
      : keying_(clock && clock->autoKey), time_(clock ? clock->documentTime : 0.0), result_(result) {}

  // The id is reported even when no key is made or keying fails.
  void Sky(C3dBaseSky& sky, int32_t id) {
    result_.skyParams.push_back(id);
    Key(sky, id);
  }
  void Sun(C3dSunLight& sun, int32_t id) {
    result_.sunParams.push_back(id);
    Key(sun, id);
  }

 private:
  // SetKey is handed no value, so callers store the parameter before they report it. After an
  // error the remaining parameters are still keyed, and the first error is the one kept.
  void Key(C3dAnimElement& element, int32_t id) {
    if (!keying_) return;
    bool created = false;
    const int32_t err = element.SetKey(time_, created, id);
    if (err && !result_.result) result_.result = err;
    if (!err && created) result_.keyCreated = true;
  }
  bool keying_;
  double time_;
  SkyFogWriteResult& result_;
};

void WriteSkyFieldsOf(const SkyFogSettings& r, const SkyFogSettings& applied, C3dBaseSky& sky,
                      SkyParamWriter& out) {
  CSkyParams& p = sky.Params();
  for (const SkyIntField& f : kSkyIntFields) {
    // Skipping equal fields protects the finer value in the scene: a fog amount of 0.333 shows as
    // 33 and stays 0.333 until the number is edited.
    if (r.*f.field == applied.*f.field) continue;
    *p.Double(f.param) = f.write(r.*f.field);
    out.Sky(sky, f.param);
  }
  // One field drives two widths, the second half the first: 10 gives 1.0 and 0.5. The read looks
  // at the first alone.
  if (r.ringWidth != applied.ringWidth) {
    *p.Double(Sky_eRingPriWid) = r.ringWidth / 10.0;
    *p.Double(Sky_eRingSecWid) = r.ringWidth / 20.0;
    out.Sky(sky, Sky_eRingPriWid);
    out.Sky(sky, Sky_eRingSecWid);
  }
  if (r.rainbowWidth != applied.rainbowWidth) {
    // Width 50 makes 0.18 * 50 + 2 = 11 degrees, stored as tan 11 and, for the second bow, tan 9.
    // The read undoes it as (11 - 2) * 100 / 18 = 50.
    const double u = (0.18 * r.rainbowWidth + 2.0) * kSkyDegrees;
    *p.Double(Sky_eRBowPriWid) = std::tan(u);
    *p.Double(Sky_eRBowSecWid) = std::tan(u - 2.0 * kSkyDegrees);
    out.Sky(sky, Sky_eRBowPriWid);
    out.Sky(sky, Sky_eRBowSecWid);
  }
  if (r.linkColourBlend != applied.linkColourBlend) {
    *p.Double(Sky_eLinkColBl) = r.linkColourBlend / 100.0;
    out.Sky(sky, Sky_eLinkColBl);
  }
  if (r.linkValueBlend != applied.linkValueBlend) {
    *p.Double(Sky_eLinkValBl) = r.linkValueBlend / 100.0;
    out.Sky(sky, Sky_eLinkValBl);
  }
  for (const SkyColourField& c : kSkyColourFields) {
    if (r.colours[c.colour] == applied.colours[c.colour]) continue;
    *p.Color(c.param) = UnpackSkyColour(r.colours[c.colour]);
    out.Sky(sky, c.param);
  }
}

void WriteSunFieldsOf(const SkyFogSettings& r, const SkyFogSettings& applied, C3dSunLight& sun,
                      SkyParamWriter& out) {
  // Switched on every write, whatever changed.
  sun.SetRenderFlags(C3dLight::kRenderIsLight, !r.sunDisabled);
  const C3dVector& d = r.sunDirection;
  const C3dVector& a = applied.sunDirection;
  if (d.x != a.x || d.y != a.y || d.z != a.z) {
    // Scaled to unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero or broken vector names no direction: the sun keeps the one it has.
    if (length > 0.0 && std::isfinite(length)) {
      sun.SetSunVector(C3dVector(d.x / length, d.y / length, d.z / length));
      out.Sun(sun, C3dSunLight::kParamSunVector);
    }
  }
  const uint32_t disc = r.colours[SkyFogSettings::kDiscColour];
  if (disc != applied.colours[SkyFogSettings::kDiscColour]) {
    sun.SetDiscColor(UnpackSkyColour(disc));
    // The light's own colour follows the disc, though just the disc parameter is reported and
    // keyed.
    sun.SetColor(UnpackSkyColour(disc));
    out.Sun(sun, C3dSunLight::kParamDiscColor);
  }
  const uint32_t halo = r.colours[SkyFogSettings::kHaloColour];
  if (halo != applied.colours[SkyFogSettings::kHaloColour]) {
    sun.SetHaloColor(UnpackSkyColour(halo));
    out.Sun(sun, C3dSunLight::kParamHaloColor);
  }
}

}  // namespace

// The pointer leads into this record, so it lasts no longer than the record. The test for a
// nonzero option keeps code 0 from matching the rows without a menu code.
uint8_t* SkyFogSettings::Option(FourCC code) {
  for (const SkyFlagField& f : kSkyFlagFields)
    if (f.option && f.option == code) return &(this->*f.field);
  return nullptr;
}

// Whole roots make steps: softness 50 gives 7 / 10 = 0.7, which reads back as 49, while 100 gives
// 1.0 and reads back as 100.
double MoonHardnessFromSoftness(int32_t softness) { return SkyIntegerSqrt(softness) / 10.0; }

uint32_t PackSkyColour(const CRGBColor& colour) {
  auto channel = [](float v) -> uint32_t {
    const double scaled = std::trunc(double(v) * 255.0);
    if (!(scaled > 0.0)) return 0;  // negative or NaN
    return scaled >= 255.0 ? 255u : uint32_t(scaled);
  };
  return (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

CRGBColor UnpackSkyColour(uint32_t packed) {
  // As a float this lies slightly above 1/255, so the truncation in PackSkyColour returns the same
  // byte instead of one less.
  constexpr float kByte = 0.003921569f;
  return {float((packed >> 16) & 0xFF) * kByte, float((packed >> 8) & 0xFF) * kByte,
          float(packed & 0xFF) * kByte};
}

C3dSunLight* FindSceneSun(const CObjectTable& lights) {
  for (uint32_t i = 0; i < lights.Count(); ++i) {
    C3dObject* object = lights.At(i);
    // The kind is compared before the costlier cast, and an object must pass both. Empty slots are
    // skipped.
    if (object && object->GetKind() == C3dSunLight::kKind)
      if (auto* sun = dynamic_cast<C3dSunLight*>(object)) return sun;
  }
  return nullptr;
}

bool ReadSkyFogSettings(SkyFogSettings& r, SkyFogSettings& applied, const C3dBaseSky& sky,
                        const C3dSunLight* sun) {
  const uint32_t flags = sky.Flags();
  const bool atmosphere = (flags & C3dBaseSky::kAtmosphere) != 0;
  r.shadowIntensity = SkyRound(100.0 * (1.0 - SkyParamValue(sky, Sky_eShadowInt)));
  // With the atmosphere bit clear, fog and haze read 0 whatever their parameters hold.
  r.fogHeight = atmosphere ? SkyTrunc(100.0 * std::sqrt(0.2 * SkyParamValue(sky, Sky_eFogThick))) : 0;
  r.fogIntensity = atmosphere ? SkyRound(100.0 * SkyParamValue(sky, Sky_eFogAmount)) : 0;
  const double haze = SkyParamValue(sky, Sky_eHazeAmount);
  r.hazeIntensity = atmosphere ? SkyTrunc(20.0 * haze) : 0;
  // A faint haze still shows as on.
  if (atmosphere && haze > 0.0 && r.hazeIntensity < 1) r.hazeIntensity = 1;
  r.cloudHeight = SkyRound((1024.0 * SkyParamValue(sky, Sky_eSkyLevel) - 5000.0) * 0.000625);
  r.cloudCover = SkyRound(40.0 * SkyParamValue(sky, Sky_eCover));
  r.cloudFrequency = SkyRound(100.0 * SkyParamValue(sky, Sky_eFrequency));
  r.cloudAmplitude = SkyRound(100.0 * SkyParamValue(sky, Sky_eAmplitude));
  for (const SkyColourField& c : kSkyColourFields) r.colours[c.colour] = SkyPackedParam(sky, c.param);
  const bool clouds = (flags & C3dBaseSky::kClouds) != 0;
  r.stratus = clouds && (flags & C3dBaseSky::kHighClouds);
  r.cumulus = clouds && (flags & C3dBaseSky::kLowClouds);
  for (const SkyFlagField& f : kSkyFlagFields) r.*f.field = (flags & f.bit) != 0;
  r.windDirection = SkyTrunc(SkyParamValue(sky, Sky_eWindDir));
  r.windSpeed = SkyTrunc(100.0 * SkyParamValue(sky, Sky_eWindSpeed));
  r.windTurbulence = SkyTrunc(100.0 * SkyParamValue(sky, Sky_eWindTurb));
  // Soft is tested first, so a sky with both soft and dark bits reads as soft.
  if (!(flags & C3dBaseSky::kComputedSky))
    r.skyMode = kSkyModeOff;
  else if (flags & C3dBaseSky::kSoftMode)
    r.skyMode = kSkyModeSoft;
  else if (flags & C3dBaseSky::kDarkMode)
    r.skyMode = kSkyModeDark;
  else if (flags & C3dBaseSky::kCustomMode)
    r.skyMode = kSkyModeCustom;
  r.illuminationScale = SkyTrunc(10.0 * SkyParamValue(sky, Sky_eMaxIllScl));
  r.ringIntensity = SkyTrunc(100.0 * SkyParamValue(sky, Sky_eRingInt));
  r.ringWidth = SkyTrunc(10.0 * SkyParamValue(sky, Sky_eRingPriWid));
  r.moonPhaseAngle = SkyTrunc(SkyParamValue(sky, Sky_eMoonPhAng));
  r.moonPhaseTA = SkyTrunc(SkyParamValue(sky, Sky_eMoonPhTA));
  r.moonPhaseES = SkyTrunc(100.0 * SkyParamValue(sky, Sky_eMoonPhES));
  const double hardness = SkyParamValue(sky, Sky_eMoonPhHard);
  // Squaring undoes the root taken on the write.
  r.moonPhaseHardness = SkyTrunc(100.0 * hardness * hardness);
  r.stars = sky.StarCount() != 0;
  r.comets = sky.CometCount() != 0;
  r.rainbowWidth =
      SkyTrunc((std::atan(SkyParamValue(sky, Sky_eRBowPriWid)) / kSkyDegrees - 2.0) * 100.0 / 18.0);
  r.rainbowVisibility = SkyTrunc(100.0 * SkyParamValue(sky, Sky_eRBowVisi));
  r.airDensity = SkyTrunc(100.0 * SkyParamValue(sky, Sky_eVisiAirDen));
  r.linkColourBlend = uint8_t(uint32_t(SkyTrunc(100.0 * SkyParamValue(sky, Sky_eLinkColBl))) & 0xFF);
  r.linkValueBlend = uint8_t(uint32_t(SkyTrunc(100.0 * SkyParamValue(sky, Sky_eLinkValBl))) & 0xFF);

  bool discChanged = false;
  if (sun) {
    r.sunDirection = sun->SunVector();
    r.colours[SkyFogSettings::kHaloColour] = PackSkyColour(sun->HaloColor());
    const uint32_t disc = PackSkyColour(sun->DiscColor());
    // Compared before the next line overwrites the old disc colour.
    discChanged = disc != r.colours[SkyFogSettings::kDiscColour];
    r.colours[SkyFogSettings::kDiscColour] = disc;
    r.sunDisabled = !(sun->RenderFlags() & C3dLight::kRenderIsLight);
  }
  applied.CopyFrom(r);
  return discChanged;
}

SkyFogWriteResult WriteSkyFogSettings(const SkyFogSettings& r, SkyFogSettings& applied, C3dBaseSky& sky,
                                      C3dSunLight* sun, CTimeContext* clock) {
  SkyFogWriteResult result;
  // Taken before SetFlags, since the star step needs the earlier state.
  const uint32_t oldFlags = sky.Flags();
  sky.SetFlags(BuildSkyFlags(r, applied, oldFlags));
  ApplySkyStars(r, oldFlags, sky);
  // Runs before the writer sets its first key.
  if (clock && clock->autoKey) clock->ExtendDuration();
  SkyParamWriter out(clock, result);
  WriteSkyFieldsOf(r, applied, sky, out);
  if (sun) WriteSunFieldsOf(r, applied, *sun, out);
  // Must come last: the steps above compare against the old baseline, and without the copy the
  // next write would set and key the same fields again.
  applied.CopyFrom(r);
  return result;
}

void SyncSkyFlags(const SkyFogSettings& r, C3dBaseSky& sky) {
  // Both bits are cleared first so that they can go off as well as on. Other bits keep their
  // state, and no parameter is set or keyed.
  uint32_t flags = sky.Flags() & ~(C3dBaseSky::kAtmosphere | C3dBaseSky::kSkyLight);
  if (SkyHasAtmosphere(r)) flags |= C3dBaseSky::kAtmosphere;
  if (r.colours[SkyFogSettings::kDomeColour] != 0) flags |= C3dBaseSky::kSkyLight;
  sky.SetFlags(flags);
}
