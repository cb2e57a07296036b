#pragma once
// A sky preset's entries in a presets file: the sky (with its cloud textures and tracks) and the
// sun (with its material and tracks), both under the preset's id.
#include <cstdint>

class C3dBaseSky;
class C3dSunLight;
class CResourceEnv;

// Reads the preset `id` into the sky and the sun, whose tracks it replaces; the sun is given the
// render flags every preset's sun shows with. 0, 9, or the first read's error.
int32_t ReadSkyPresetEntries(CResourceEnv& file, int32_t id, C3dBaseSky& sky, C3dSunLight& sun);
// Writes the sky under an id free in the file and the sun under the sky's final id, each with
// its own textures, material and tracks under ids free in the file (the unique-id switch on for
// the writes, put back as it was). 0, 9, or the first write's error.
int32_t WriteSkyPresetEntries(C3dBaseSky& sky, C3dSunLight& sun, CResourceEnv& file);

// A sky with two cloud textures of its own and a sun, made for reading presets that are not shown.
class CScratchSkyPreset {
 public:
  CScratchSkyPreset();
  ~CScratchSkyPreset();
  CScratchSkyPreset(const CScratchSkyPreset&) = delete;
  CScratchSkyPreset& operator=(const CScratchSkyPreset&) = delete;
  // False when memory ran out: then both are null.
  bool IsValid() const { return sky && sun; }

  C3dBaseSky* sky = nullptr;
  C3dSunLight* sun = nullptr;
};
