/*
 * Holds one routine for each sky preset and the table that names them. A routine first assigns the
 * sky's whole flag word, then calls Clouds and Haze where it needs them, writes palette colours
 * and numbers through SetColour and SetValue, and aims the sun with PlaceSun. The assignment has
 * to come first: Clouds and Haze OR their own bits into the flags, and a later SetFlags would wipe
 * them. Cloud layers are drawn by textures found by name among the shipped texture recipes.
 */
#include "tools/datafiles/ShippedSkies.h"

#include <cmath>

#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "render/sky/C3dBaseSky.h"
#include "tools/datafiles/ShippedTextures.h"

namespace {

using Sky = C3dBaseSky;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// What the sky & fog palette always leaves set: the rainbow's light, ground cut and cloud cut.
constexpr uint32_t kPaletteBits = Sky::kBowTakesLight | Sky::kBowGroundCut | Sky::kBowCloudCut;
// The common start of the presets. MoonlitNight takes kSoftMode out again; the others build on it
// as it is.
constexpr uint32_t kSoft = Sky::kComputedSky | Sky::kSoftMode | Sky::kSunFromCamera | kPaletteBits;
constexpr uint32_t kHazy = Sky::kAtmosphere | Sky::kHazeTakesLight;

CRGBColor Colour(uint32_t word) {
  // Takes 0xRRGGBB and ignores the top byte: 0xFFB080 gives 1.0, 176 / 255 = 0.69 and 128 / 255 =
  // 0.50.
  return CRGBColor(float((word >> 16) & 0xFF) / 255.0f, float((word >> 8) & 0xFF) / 255.0f,
                   float(word & 0xFF) / 255.0f);
}

// The id must name a colour entry, and in SetValue a number entry: the pointer that comes back is
// written through without a test.
void SetColour(Sky& sky, int32_t id, uint32_t word) { *sky.Params().Color(id) = Colour(word); }
void SetValue(Sky& sky, int32_t id, double value) { *sky.Params().Double(id) = value; }

// The sun at an elevation above the horizon and an azimuth (degrees; 0 along +x, 90 along +z).
void PlaceSun(C3dSunLight& sun, double elevation, double azimuth, uint32_t disc = 0xFFFFFF) {
  const double e = elevation * kDegree, a = azimuth * kDegree;
  // A vector of length 1 with y up: 65 and 120 degrees give (-0.21, 0.91, 0.37). A negative
  // elevation puts the sun below the horizon: -14 and 270 give (0, -0.24, -0.97).
  sun.SetSunVector(C3dVector(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)));
  // Disc and halo share one colour, white unless the preset gives another. The intensity is not
  // touched here; Overcast and Storm lower it themselves.
  sun.SetDiscColor(Colour(disc));
  sun.SetHaloColor(Colour(disc));
}

// A cloud layer (0 high, 1 low) drawn by a shipped cloud texture.
void Clouds(Sky& sky, int32_t layer, const char* texture) {
  // An unknown name or a failed creation leaves the layer the texture it already had, and the
  // layer is still switched on below.
  const TextureRecipe* recipe = FindTextureRecipe(texture);
  if (C3dTexture* made = recipe ? MakeTexture(*recipe) : nullptr) sky.SetCloudTexture(layer, made);
  sky.SetFlags(sky.Flags() | Sky::kClouds | (layer == 0 ? Sky::kHighClouds : Sky::kLowClouds));
}

void Haze(Sky& sky, double amount, uint32_t colour) {
  // ORed in, so that the mode and cloud bits set before stay.
  sky.SetFlags(sky.Flags() | kHazy);
  SetValue(sky, Sky_eHazeAmount, amount);
  SetColour(sky, Sky_eHazeC, colour);
}

void ClearNoon(Sky& sky, C3dSunLight& sun) {
  sky.SetFlags(kSoft);
  Haze(sky, 0.2, 0xE8F0FF);
  PlaceSun(sun, 65.0, 120.0);
}

void FairWeather(Sky& sky, C3dSunLight& sun) {
  sky.SetFlags(kSoft | Sky::kCloudShadows);
  Clouds(sky, 1, "Cumulus");
  SetValue(sky, Sky_eCover, 0.45);
  SetValue(sky, Sky_eAmplitude, 1.0);
  SetValue(sky, Sky_eFrequency, 0.35);
  SetColour(sky, Sky_eCumulusC, 0xF4F4F4);
  Haze(sky, 0.3, 0xF0F4FF);
  PlaceSun(sun, 45.0, 100.0);
}

void HighCirrus(Sky& sky, C3dSunLight& sun) {
  sky.SetFlags(kSoft);
  Clouds(sky, 0, "Cirrus");
  SetValue(sky, Sky_eCover, 0.3);
  SetValue(sky, Sky_eFrequency, 0.8);
  Haze(sky, 0.25, 0xEEF2FF);
  PlaceSun(sun, 55.0, 140.0);
}

void Dawn(Sky& sky, C3dSunLight& sun) {
  sky.SetFlags(kSoft | Sky::kFogTakesLight);
  Clouds(sky, 0, "Cirrus");
  SetValue(sky, Sky_eCover, 0.25);
  SetValue(sky, Sky_eFrequency, 0.8);
  Haze(sky, 0.8, 0xFFD8C8);
  PlaceSun(sun, 6.0, 80.0, 0xFFE0B0);
}

void Dusk(Sky& sky, C3dSunLight& sun) {
  sky.SetFlags(kSoft | Sky::kDarkMode | Sky::kGrowAtHorizon);
  Clouds(sky, 1, "Cumulus");
  SetValue(sky, Sky_eCover, 0.2);
  SetValue(sky, Sky_eFrequency, 1.2);
  Haze(sky, 1.0, 0xFFB080);
  SetColour(sky, Sky_eAmbientC, 0xFFC8A0);
  SetValue(sky, Sky_eAmbientInt, 0.7);
  PlaceSun(sun, 1.5, 90.0, 0xFFA060);
}

void Overcast(Sky& sky, C3dSunLight& sun) {
  sky.SetFlags(kSoft);
  Clouds(sky, 1, "Overcast");
  SetValue(sky, Sky_eCover, 0.9);
  SetValue(sky, Sky_eAmplitude, 0.3);
  SetValue(sky, Sky_eFrequency, 1.0);
  SetColour(sky, Sky_eCumulusC, 0xA8ACB2);
  SetValue(sky, Sky_eShadowInt, 0.6);
  SetValue(sky, Sky_eAmbientInt, 1.3);
  Haze(sky, 1.2, 0xB8BCC2);
  PlaceSun(sun, 40.0, 110.0, 0xC8CCD0);
  sun.SetIntensity(0.6);
}

void Fog(Sky& sky, C3dSunLight& sun) {
  sky.SetFlags(kSoft);
  Haze(sky, 1.2, 0xD8DEE6);
  // The fog lies below the eye: the sky shows above it.
  SetValue(sky, Sky_eFogThick, 1.0);
  SetValue(sky, Sky_eFogAmount, 0.2);
  SetColour(sky, Sky_eFogC, 0xE4E8EC);
  SetValue(sky, Sky_eAmbientInt, 1.2);
  PlaceSun(sun, 35.0, 100.0, 0xF0F0E8);
}

void Storm(Sky& sky, C3dSunLight& sun) {
  sky.SetFlags(kSoft);
  Clouds(sky, 1, "Storm");
  SetValue(sky, Sky_eCover, 0.75);
  SetValue(sky, Sky_eAmplitude, 0.8);
  SetValue(sky, Sky_eFrequency, 1.2);
  SetColour(sky, Sky_eCumulusC, 0x50565E);
  SetColour(sky, Sky_eAmbientC, 0xA0A8B4);
  SetValue(sky, Sky_eAmbientInt, 0.8);
  SetValue(sky, Sky_eShadowInt, 0.4);
  Haze(sky, 1.5, 0x6E767E);
  PlaceSun(sun, 35.0, 120.0, 0xB4B8C0);
  sun.SetIntensity(0.5);
}

// Keeps the computed sky, the camera's sun and the palette bits of kSoft but swaps soft mode for
// custom mode, and adds stars, moon phase and rings. It calls neither Clouds nor Haze, so their
// bits stay clear.
void MoonlitNight(Sky& sky, C3dSunLight& sun) {
  // Its own night colours: the moon shines the brighter the darker the sky above it.
  sky.SetFlags((kSoft & ~Sky::kSoftMode) | Sky::kCustomMode | Sky::kStars | Sky::kMoonPhase | Sky::kRings);
  SetColour(sky, Sky_eBaseC, 0x02030C);
  SetColour(sky, Sky_eHorizontC, 0x141C34);
  sky.SetStarCounts(2000, 5);
  sky.SetStarSeed(20240601u);
  SetValue(sky, Sky_eMoonPhAng, 30.0);
  SetValue(sky, Sky_eMoonPhES, 0.1);
  SetValue(sky, Sky_eBaseIllScl, 2.0);
  // The moon alone lights the land too faintly to be seen: the night sky's blue light shows it.
  SetColour(sky, Sky_eAmbientC, 0x8090B0);
  SetValue(sky, Sky_eAmbientInt, 1.4);
  // The moon stands opposite the sun: low in front of the camera.
  PlaceSun(sun, -14.0, 270.0);
}

void HazySummer(Sky& sky, C3dSunLight& sun) {
  sky.SetFlags(kSoft | Sky::kGrowAtHorizon);
  Haze(sky, 2.5, 0xF4EEDC);
  SetColour(sky, Sky_eAmbientC, 0xFFF4E0);
  PlaceSun(sun, 50.0, 110.0, 0xFFF8E8);
}

std::vector<SkyRecipe> MakeSkies() {
  return {
      {"Clear Noon", "A deep blue sky with the sun high overhead.", &ClearNoon},
      {"Fair Weather", "Thin white streaks low in a bright, hazy summer sky.", &FairWeather},
      {"High Cirrus", "Thin streaks of ice cloud far above.", &HighCirrus},
      {"Dawn", "The sun just up, with a warm, hazy glow.", &Dawn},
      {"Dusk", "The sun on the horizon under a red evening sky.", &Dusk},
      {"Overcast", "A grey blanket of cloud and soft, shadowless light.", &Overcast},
      {"Morning Fog", "Low white fog lying over the ground.", &Fog},
      {"Storm", "Dark, heavy clouds and a gloomy light.", &Storm},
      {"Moonlit Night", "Stars and a bright moon in a dark sky.", &MoonlitNight},
      {"Hazy Summer", "A pale, sun-bleached sky thick with haze.", &HazySummer},
  };
}

}  // namespace

const std::vector<SkyRecipe>& ShippedSkies() {
  // Built on the first call and constant from then on, so references to its entries stay valid
  // while the program runs.
  static const std::vector<SkyRecipe> skies = MakeSkies();
  return skies;
}
