/*
 * Keeps one constant row of types, texts and error code for each preset kind and hands out
 * references to it.
 */
#include "mateditors/presets/PresetKind.h"

namespace {

// The kind is the index, so the rows must keep the order of the kPreset constants; a new last kind
// also needs the upper bound in PresetKindNamesOf raised.
constexpr PresetKindNames kPresetKinds[] = {
    {MakeFourCC("Tmat"), "C3dBaseMaterial", "matprevcimage", "CPresetDescr", "mat file filter", 0,
     "Untitled Preset", ".tmat", kResultNotMaterialPresets},
    {MakeFourCC("Tobp"), "C3dRootObjList", "objprevcimage", "objpresetdesc", "obj file filter", 1,
     "Untitled Object", ".tobp", kResultNotObjectPresets},
    {MakeFourCC("Ttnt"), "C3dTexture", "txtprevcimage", "txtpresetdesc", "txt file filter", -1, "", ".ttnt",
     kResultNotTexturePresets},
    {MakeFourCC("Tbsk"), "C3dBaseSky", "skyprevcimage", "CPresetDescr", "sky file filter", 0,
     "Untitled Preset", ".sky", kResultNotSkyPresets},
};

}  // namespace

const PresetKindNames& PresetKindNamesOf(int32_t kind) {
  return kPresetKinds[kind >= kPresetMaterial && kind <= kPresetSky ? kind : kPresetMaterial];
}
