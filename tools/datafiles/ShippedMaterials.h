#pragma once
// The shipped material presets, by category: each a few shading values and, for most, shipped
// textures driving its colour, bump or transparency.
#include <cstdint>
#include <vector>

class C3dBaseMaterial;

struct MaterialRecipe {
  const char* name;
  const char* description;
  uint32_t colour = 0x808080;  // diffuse colour
  float diffuse = 1.0f;
  float ambient = 0.2f;
  uint32_t ambientColour = 0xFFFFFF;
  float specular = 0.0f;
  float shininess = 0.8f;  // the specular exponent colour's grey
  uint32_t highlight = 0xFFFFFF;
  float reflect = 0.0f;
  float transparency = 0.0f;
  uint32_t filter = 0xFFFFFF;  // the transparency colour
  float refraction = 1.0f;
  float metallic = 0.0f;
  float bump = 0.0f;
  uint32_t flags = 0;
  // Shipped textures by name: what drives the diffuse colour, the bump, the ambient colour (a
  // glow), and the density of a cloud-like material (its value makes the surface solid: the
  // transparency falls and the diffuse and ambient light rise with it, so that clear parts add
  // nothing to what shows through them).
  const char* colourTexture = nullptr;
  const char* bumpTexture = nullptr;
  const char* glowTexture = nullptr;
  const char* densityTexture = nullptr;
  double textureScale = 0.0;  // 0: each texture's own
};

struct MaterialCategory {
  const char* fileName;
  std::vector<MaterialRecipe> presets;
};

// The material categories the preset library lists, in its order (the user's own category last,
// empty, is not among them).
const std::vector<MaterialCategory>& ShippedMaterialCategories();
// A new material made from the recipe with one use held by the caller; null when memory runs out
// or a texture it names is not shipped.
C3dBaseMaterial* MakeMaterial(const MaterialRecipe& recipe);
