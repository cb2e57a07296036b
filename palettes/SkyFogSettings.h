#pragma once
// The sky and fog settings in interface units (whole-number percentages and slider positions,
// colours packed as 0x00RRGGBB, options as bytes, the sky mode as a four-character code), and
// their conversion to and from the document's sky and sun. The sky & fog palette keeps the
// record, the editor edits a copy of it and undo keeps copies of it (hence the snapshot base).
#include <cstdint>
#include <vector>

#include "math/C3dVector.h"
#include "math/CRGBColor.h"
#include "quorl/QuorlTypes.h"
#include "render/sky/CSkyFogHost.h"

class C3dBaseSky;
class C3dSunLight;
class CObjectTable;
class CTimeContext;

// The options menu codes of the sky & fog palette, one byte of the record each.
inline constexpr FourCC kSkyOptionCloudShadows = MakeFourCC("clsh");
inline constexpr FourCC kSkyOptionCloudsFollowCamera = MakeFourCC("lcld");
inline constexpr FourCC kSkyOptionFixedCloudDepth = MakeFourCC("clck");
inline constexpr FourCC kSkyOptionGrowAtHorizon = MakeFourCC("mill");
inline constexpr FourCC kSkyOptionRings = MakeFourCC("ring");
inline constexpr FourCC kSkyOptionMoonPicture = MakeFourCC("mimg");
inline constexpr FourCC kSkyOptionMoonPhase = MakeFourCC("mpha");
inline constexpr FourCC kSkyOptionSunFromCamera = MakeFourCC("lsun");
inline constexpr FourCC kSkyOptionRainbow = MakeFourCC("rain");
inline constexpr FourCC kSkyOptionVisibleAir500 = MakeFourCC("airr");
inline constexpr FourCC kSkyOptionVisibleAir1000 = MakeFourCC("airf");
inline constexpr FourCC kSkyOptionHazeTakesLight = MakeFourCC("lhaz");
inline constexpr FourCC kSkyOptionFogTakesLight = MakeFourCC("lfog");

// The sky modes.
inline constexpr FourCC kSkyModeSoft = MakeFourCC("soft");
inline constexpr FourCC kSkyModeDark = MakeFourCC("dark");
inline constexpr FourCC kSkyModeCustom = MakeFourCC("cust");
inline constexpr FourCC kSkyModeOff = MakeFourCC("aoff");

class SkyFogSettings : public CSkySnapshot {
 public:
  // The ten packed colours, one contiguous array in this order.
  enum Colour : int32_t {
    kHaloColour = 0,
    kBaseColour,
    kHorizonColour,
    kDefaultColour,
    kAmbientColour,
    kFogColour,
    kHazeColour,
    kDomeColour,
    kCumulusColour,
    kDiscColour,
    kColourCount
  };

  SkyFogSettings& CopyFrom(const SkyFogSettings& other) { return *this = other; }
  // The option byte of a menu code above; null for any other code.
  uint8_t* Option(FourCC code);
  const uint8_t* Option(FourCC code) const { return const_cast<SkyFogSettings*>(this)->Option(code); }

  int32_t shadowIntensity = 0;
  int32_t fogHeight = 0;
  int32_t fogIntensity = 0;
  int32_t hazeIntensity = 0;
  int32_t cloudHeight = 0;
  int32_t cloudCover = 0;
  int32_t cloudFrequency = 0;
  int32_t cloudAmplitude = 0;
  uint8_t sunAboveHorizon = 0;  // kept by the sun control; never read from or written to the sun
  C3dVector sunDirection{0.0, 1.0, 0.0};
  uint32_t colours[kColourCount] = {};
  uint8_t stratus = 0;
  uint8_t cumulus = 0;
  uint8_t cloudShadows = 0;
  uint8_t cloudsFollowCamera = 0;
  uint8_t fixedCloudDepth = 0;
  int32_t windDirection = 0;
  int32_t windSpeed = 0;
  int32_t windTurbulence = 0;
  FourCC skyMode = kSkyModeSoft;
  uint8_t growAtHorizon = 0;
  int32_t illuminationScale = 0;
  uint8_t rings = 0;
  uint8_t outerRings = 0;
  int32_t ringIntensity = 0;
  int32_t ringWidth = 0;
  uint8_t moonPicture = 0;
  uint8_t moonPhase = 0;
  int32_t moonPhaseAngle = 0;
  int32_t moonPhaseTA = 0;
  int32_t moonPhaseES = 0;
  int32_t moonPhaseHardness = 0;
  uint8_t sunDisabled = 0;  // 1 while the sun lights nothing (its light bit is clear)
  uint8_t sunFromCamera = 0;
  uint8_t stars = 0;
  uint8_t comets = 0;
  uint8_t rainbow = 0;
  uint8_t secondaryBow = 0;
  int32_t rainbowWidth = 0;
  int32_t rainbowVisibility = 0;
  uint8_t visibleAir500 = 0;
  uint8_t visibleAir1000 = 0;
  int32_t airDensity = 0;
  uint8_t hazeTakesLight = 0;
  uint8_t fogTakesLight = 0;
  uint8_t linkColourBlend = 0;
  uint8_t linkValueBlend = 0;
};

// The moon's terminator hardness (the exponent the render lights the moon's disc with) for the
// softness 1..100 the editors show: the integer square root of the softness, in tenths.
double MoonHardnessFromSoftness(int32_t softness);

// 0x00RRGGBB; each channel x 255, truncated and clamped to 0..255 (an over-bright channel shows
// full, not wrapped).
uint32_t PackSkyColour(const CRGBColor& colour);
CRGBColor UnpackSkyColour(uint32_t packed);

// The scene's sun: the first light of kind 'sunl' in the table; null when there is none.
C3dSunLight* FindSceneSun(const CObjectTable& lights);

// Fills the record from the sky and the sun (the sun's fields stay when it is null) and copies it
// into the applied copy. The sun-above-horizon byte stays, and so does the sky mode when the sky
// names none. True when the disc colour changed, so the sun control rebuilds its colour ramps.
bool ReadSkyFogSettings(SkyFogSettings& record, SkyFogSettings& applied, const C3dBaseSky& sky,
                        const C3dSunLight* sun);

// What a write did: the parameters it set (ids of the sky; of the sun), and whether keying
// created a key.
struct SkyFogWriteResult {
  std::vector<int32_t> skyParams;
  std::vector<int32_t> sunParams;
  bool keyCreated = false;
  int32_t result = 0;  // the first keying error, else 0
};

// Writes every field that differs from the applied copy into the sky and the sun, rebuilds the
// sky's flag word (its mode bits only when the mode differs) and star counts, applies the sun's visibility,
// keys the set parameters at the clock's document time when its auto-key is on (null clock: no keys), then
// copies the record into the applied copy. Fields changed in the scene but not in the record are left alone.
SkyFogWriteResult WriteSkyFogSettings(const SkyFogSettings& record, SkyFogSettings& applied, C3dBaseSky& sky,
                                      C3dSunLight* sun, CTimeContext* clock);

// Sets the sky's fog-and-haze bit 0x80 and sky-light bit 0x100 from the record alone.
void SyncSkyFlags(const SkyFogSettings& record, C3dBaseSky& sky);
