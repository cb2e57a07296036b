#pragma once
// Object presets in an object preset library: one object, with its group members and linked
// children, stored by the object-list writers under a random preset id ("C3dRootObjList" of that
// id holding one item). Preset writes turn the unique-id switch on, so that the entries of a new
// preset never overwrite those of another, and put it back as it was afterwards.
#include <cstdint>

class C3dObject;
class CElementTable;
class CResourceEnv;

// A non-zero random id that no "C3dRootObjList" entry of the file uses.
int32_t PickPresetId(CResourceEnv& file, int32_t& id);
// Writes the object and everything it holds as the preset `id` (which may be redrawn when it is
// taken: `id` then gives the one used). 0, 9 when the buffer cannot be made, or the first write
// failure.
int32_t WritePresetObject(CResourceEnv& file, C3dObject& object, int32_t& id);
// Reads the preset into the table; with `remove` its list entry and its objects' entries are
// taken out of the file. The caller refreshes the objects (RefreshObjects) afterwards.
int32_t ReadPresetObjects(CElementTable& table, CResourceEnv& file, int32_t id, bool remove);
// Removes the preset from the file: its list, its objects (children included), their child
// lists, materials, textures and tracks. Pictures, which other presets may show, stay.
int32_t DeletePresetObjects(CResourceEnv& file, int32_t id);
