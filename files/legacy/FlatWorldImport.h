#pragma once
// The world record of a flat scene file: the main camera, the sun, the sky and its cloud
// textures, added to the table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/legacy/FlatObjectImport.h"

class C3dElement;
class CElementTable;

// Adds the main camera ("perspective"), the sun ("sunlight") and the sky ("current sky") made
// from the 6310-byte world record (checked present by the caller); every element added is listed
// in `made`, also on failure. 0; 2 for a camera zoom or sun direction no camera or sun can take;
// 9 when an element cannot be made; the table's add result.
int32_t ImportFlatWorld(const uint8_t* world, CElementTable& table, std::vector<C3dElement*>& made);

// The wire colours of the world record's family table: each of its 64 entries whose index is
// below 25 sets that family's colour (a later entry of the same index wins).
void ReadFlatFamilyColours(const uint8_t* world, FlatFamilyColours& out);
