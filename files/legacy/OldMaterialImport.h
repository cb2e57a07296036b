#pragma once
// The materials of previous-version documents and material libraries ("C3dBaseMaterial"
// entries): colours, values and flags, up to four texture slots read by kind and id, the
// channels those textures drive, and the values of volume materials.
#include <cstddef>
#include <cstdint>

class C3dBaseMaterial;
class COldEntrySource;

inline constexpr size_t kOldMaterialEntryBytes = 568;

// Converts the entry of that id into the material: 0; 2 for an entry too short; the file's
// error for a missing entry; the texture reader's result for a slot that cannot be read.
int32_t ConvertOldMaterial(COldEntrySource& source, int32_t id, C3dBaseMaterial& material);
