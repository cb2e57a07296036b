#pragma once
// The conversions of one flat-file object record: the object of its type with its placement,
// render flags, link ids, material and type-specific values.
#include <array>
#include <cstdint>

class C3dBaseMaterial;
class C3dObject;
class CFlatObjRecord;
class CFlatTextureList;

// A new object of the record type (body byte 6) with its defaults; null for types this version
// does not import (the record is then skipped).
C3dObject* CreateFlatObject(int32_t type);
// A new material from the record body: name, colours, values, specular exponent, refraction and
// flags. Null when it cannot be made.
C3dBaseMaterial* ConvertFlatMaterial(const uint8_t* body);
// The record's material with its textures, kept in the record. 0, 9 when it cannot be made, or
// the texture conversion's result.
int32_t ConvertRecordMaterial(CFlatObjRecord& record, CFlatTextureList& shared);
// The wire colours of the 25 families as a scene file's world lists them; -1 for a family it
// does not list.
inline constexpr int32_t kFlatFamilies = 25;
using FlatFamilyColours = std::array<int64_t, kFlatFamilies>;

// Converts the record into the object made for its type; the material is kept in the record
// too. 0; 2 for values no object can take (a matrix without an inverse, a torus ring outside
// the radius), the height reader's result, 9 when the material cannot be made.
// The family index comes from the record (0 beyond the 25 families), its wire colour from the
// families when given and listed.
int32_t ConvertFlatObject(C3dObject& object, int32_t type, CFlatObjRecord& record, CFlatTextureList& shared,
                          const FlatFamilyColours* families);
