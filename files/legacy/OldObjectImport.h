#pragma once
// The object and light entries of previous-version documents: one entry type per class, a
// common part (name, flags, matrices, family, wire colour, material) and a part of the class.
#include <cstddef>
#include <cstdint>
#include <vector>

class C3dObject;
class COldEntrySource;

// The entry types by kind index (0-24); kinds 12-16 are materials, textures, pictures and skies.
inline constexpr int32_t kOldKindCount = 25;
extern const char* const kOldEntryTypes[kOldKindCount];
inline constexpr int32_t kOldMaterialKind = 12;
inline constexpr int32_t kOldSkyKind = 16;
inline constexpr int32_t kOldSunKind = 17;
inline constexpr int32_t kOldGroupKind = 24;

// A new object of the kind with its defaults; null for the kinds that are not objects.
C3dObject* CreateOldObject(int32_t kind);
// The length an entry of the kind must reach at least (the height field's and the mesh's
// exact lengths are checked by their parts).
size_t OldObjectMinimum(int32_t kind);
// Converts the entry into the object, which already stands in its table: 0; 2 for an entry too
// short, out of range or of inconsistent counts; 9; the material reader's result.
int32_t ConvertOldObject(COldEntrySource& source, int32_t kind, const std::vector<uint8_t>& entry,
                         C3dObject& object);
