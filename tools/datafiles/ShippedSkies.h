#pragma once
// The shipped sky presets: each sets a sky (its colours, clouds, haze and fog, stars and moon) and
// the sun that goes with it (its height, direction and colour).
#include <vector>

class C3dBaseSky;
class C3dSunLight;

struct SkyRecipe {
  const char* name;
  const char* description;
  // Sets the sky (fresh from its defaults, with two cloud textures) and the sun (its defaults).
  void (*setup)(C3dBaseSky& sky, C3dSunLight& sun);
};

const std::vector<SkyRecipe>& ShippedSkies();
