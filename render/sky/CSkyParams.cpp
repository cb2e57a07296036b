/*
 * Maps the sky's parameter ids to the fields that hold them, says which ids are colours and which
 * can be keyed, and fills in the default settings. Each id from 0 to 42 is answered by exactly one
 * of the two field lookups, and the other returns null. The id lists and the switches are
 * separate, so a change to a parameter's type has to be made in both.
 */
#include "render/sky/CSkyParams.h"

#include <algorithm>
#include <iterator>

namespace {

// Must name the same ids as the cases in Color(): the sky's record code picks the colour or scalar
// track reader and writer from this list.
constexpr int32_t kColorIds[] = {Sky_eCumulusC, Sky_eCirrusC,  Sky_eBaseC, Sky_eHorizontC, Sky_eDomeC,
                                 Sky_eDefaultC, Sky_eAmbientC, Sky_eHazeC, Sky_eFogC};
// Eight of the 43 parameters, which leaves 35 that can carry a track.
constexpr int32_t kNoTrackIds[] = {Sky_eCloudX,     Sky_eCloudZ,     Sky_eBaseIllScl, Sky_eRBowDist,
                                   Sky_eRBowGndFad, Sky_eRBowGndPos, Sky_eRBowCldFad, Sky_eRBowCldPos};

// Defaults of parameters 20 to 39.
constexpr double kFromMoonDefaults[20] = {220.0,
                                          0.0,
                                          -30.0,
                                          1.0,
                                          1.0,
                                          4.0,
                                          1.0,
                                          1.0,
                                          1.0,
                                          5.0,
                                          2.5,
                                          100.0,
                                          0.3,
                                          0.1405408347024,  // tan 8 degrees
                                          0.1051042352657,  // tan 6 degrees
                                          2.0,
                                          0.0,
                                          2.0,
                                          0.0,
                                          0.5};

}  // namespace

// An id outside the parameter range is simply not found and gives false, so no range check is
// needed.
bool CSkyParams::IsColor(int32_t id) {
  return std::find(std::begin(kColorIds), std::end(kColorIds), id) != std::end(kColorIds);
}

bool CSkyParams::HasTrack(int32_t id) {
  // The range check is needed because the list names the exceptions: without it an unknown id such
  // as 43 would not be found and would count as keyable.
  return id >= 0 && id < kSkyParamCount &&
         std::find(std::begin(kNoTrackIds), std::end(kNoTrackIds), id) == std::end(kNoTrackIds);
}

// The pointer leads into this object, so a write through it changes the setting directly, and it
// is valid only as long as the object lives.
CRGBColor* CSkyParams::Color(int32_t id) {
  switch (id) {
    case Sky_eCumulusC:
      return &cumulus;
    case Sky_eCirrusC:
      return &cirrus;
    case Sky_eBaseC:
      return &base;
    case Sky_eHorizontC:
      return &horizon;
    case Sky_eDomeC:
      return &dome;
    case Sky_eDefaultC:
      return &flat;
    case Sky_eAmbientC:
      return &ambient;
    case Sky_eHazeC:
      return &haze;
    case Sky_eFogC:
      return &fog;
    default:
      return nullptr;
  }
}

double* CSkyParams::Double(int32_t id) {
  // Ids 20 to 39 lie in one array in id order, so the field follows by subtraction: Sky_eRBowDist
  // is 31 and gives fromMoon[11], whose default is 100. Inserting an id in that range moves the
  // later slots.
  if (id >= Sky_eMoonPhAng && id <= Sky_eVisiAirDen) return &fromMoon[id - Sky_eMoonPhAng];
  switch (id) {
    case Sky_eSkyLevel:
      return &skyLevel;
    case Sky_eCloudX:
      return &cloudX;
    case Sky_eCloudZ:
      return &cloudZ;
    case Sky_eCover:
      return &cover;
    case Sky_eAmplitude:
      return &amplitude;
    case Sky_eFrequency:
      return &frequency;
    case Sky_eShadowInt:
      return &shadowInt;
    case Sky_eAmbientInt:
      return &ambientInt;
    case Sky_eHazeAmount:
      return &hazeAmount;
    case Sky_eFogThick:
      return &fogThick;
    case Sky_eFogAmount:
      return &fogAmount;
    case Sky_eWindDir:
      return &windDir;
    case Sky_eWindSpeed:
      return &windSpeed;
    case Sky_eWindTurb:
      return &windTurb;
    default:
      return nullptr;
  }
}

void CSkyParams::SetDefaults() {
  const CRGBColor white(1.0f, 1.0f, 1.0f);
  const CRGBColor blue(0.2f, 0.2f, 1.0f);
  skyLevel = 36.1328125;
  cumulus = CRGBColor(0.8f, 0.8f, 0.8f);
  cirrus = white;
  cloudX = cloudZ = 0.0;
  cover = 0.5;
  amplitude = 1.0;
  frequency = 0.25;
  // These two and the reserved values have no parameter id, so Color() and Double() cannot reach
  // them.
  turbulenceInUse = turbulencePhase = 0.0;
  reserved[0] = reserved[1] = reserved[2] = 0.0;
  base = blue;
  horizon = white;
  dome = CRGBColor(0.0f, 0.0f, 0.0f);
  flat = blue;
  shadowInt = 0.1;
  ambient = white;
  ambientInt = 1.0;
  haze = white;
  hazeAmount = 0.4;
  fog = white;
  fogThick = 0.0;
  fogAmount = 0.0;
  // Copies all 20 entries, so the table and the array must keep the same length and order.
  std::copy(std::begin(kFromMoonDefaults), std::end(kFromMoonDefaults), fromMoon);
  windDir = 0.0;
  windSpeed = 0.5;
  windTurb = 0.8;
}
