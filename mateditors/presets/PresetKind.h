#pragma once
// The three kinds of presets a library keeps, the sky presets of the sky presets dialog, and the
// entry types, file type and texts that each kind's files use.
#include <cstdint>

#include "quorl/QuorlResults.h"
#include "quorl/QuorlTypes.h"

enum : int32_t { kPresetMaterial = 0, kPresetObject = 1, kPresetTexture = 2, kPresetSky = 3 };

// Every category file is written with this creator.
constexpr FourCC kPresetCreator = MakeFourCC("Tnv3");

struct PresetKindNames {
  FourCC fileType;
  const char* presetType;       // the entries that are presets; their table is the grid's order
  const char* previewType;      // the preview picture of a preset, under the preset's id
  const char* descriptionType;  // its name and description (CPresetDescr), under the same id
  const char* filterList;       // text list of the dialog's resources: the import dialog's filter
  int32_t defaultNameEntry;     // entry of the "names" list that presets of flat files take, or -1
  const char* defaultName;      // when that list cannot be read
  const char* extension;        // of category files the user names (export)
  int32_t notOfKind;            // the error of a file to import that is no preset file of the kind
};

// The names of a kind; kinds out of range answer those of materials.
const PresetKindNames& PresetKindNamesOf(int32_t kind);
