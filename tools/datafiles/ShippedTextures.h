#pragma once
// The shipped procedural textures: each written as the authored fields of its texture record, by
// preset category. The shipped materials and skies take some of them by name.
#include <cstdint>
#include <string>
#include <vector>

#include "materials/texture/CTxtData.h"

class C3dTexture;

// One component of a texture: a pattern summed over its octaves, its point displaced by an
// optional phase noise, then a value curve and a colour map.
struct TextureLayer {
  uint32_t outputs = kTxtValue | kTxtColor;
  int32_t pattern = 6;  // smooth value noise
  int32_t dims = 2;     // 3-D
  int32_t octaveMode = 0;
  int32_t octaves = 0;
  float frequency[3] = {40.0f, 40.0f, 40.0f};
  float angle1 = 0.0f;
  float angle2 = 0.0f;
  // The phase: its pattern (0: none), octaves, strength (a tenth of it moves the component's
  // point) and frequencies (scaled down by 360 and applied to the component's point, so that a
  // phase noise cell spans 360 / (phase frequency x frequency) texture units). Its first angle is
  // turned by 90 degrees by the engine: -90 keeps the phase's axes on the component's.
  int32_t phasePattern = 0;
  int32_t phaseOctaves = 0;
  float phaseAmplitude = 0.0f;
  float phaseFrequency[3] = {0.0f, 0.0f, 0.0f};
  float phaseAngle1 = -90.0f;
  CTxtFilter curve{};
  CTxtColorMap colours{};
};

struct TextureRecipe {
  const char* name;
  const char* description;
  std::vector<TextureLayer> layers;  // 1 to 3
  int32_t blend[2] = {2, 2};         // component 2 onto 1, component 3 onto both
  CTxtColorMap colours{};            // the texture's own map; kind 0 leaves it off
  // The phase of the whole texture, in texture units (amplitude / 3600 is the displacement).
  int32_t globalPhasePattern = 0;
  int32_t globalPhaseOctaves = 0;
  float globalPhaseAmplitude = 0.0f;
  float globalPhaseFrequency = 0.0f;
  double scale = 0.51;  // of its world mapping
};

struct TextureCategory {
  const char* fileName;  // as the preset library names it
  std::vector<TextureRecipe> presets;
};

// The texture categories the preset library lists, in its order.
const std::vector<TextureCategory>& ShippedTextureCategories();
// The recipe of that name in any category; null when none has it.
const TextureRecipe* FindTextureRecipe(const std::string& name);
// A new texture made from the recipe, prepared and named; null when memory runs out.
C3dTexture* MakeTexture(const TextureRecipe& recipe);
