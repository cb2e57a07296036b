#pragma once
// The menus of a texture tray: the picture menu (one item per picture of the shared list) and
// the mapping menu (the mapping modes 0-10 as items 1-11, and the switch item 'symT').
#include <cstdint>

#include "quorl/QuorlResults.h"
#include "quorl/QuorlTypes.h"

class C3dBaseTexture;
class C3dCImage;
class C3dCImageList;
class CMenuTable;

inline constexpr int32_t kMappingMenu = 702;
inline constexpr FourCC kMappingSwitchCommand = MakeFourCC("symT");
inline constexpr uint32_t kMappingSwitchFlag = 0x1;

// One checkable item per picture of the list, in its order: text = the picture's name, command =
// its id. 0, or 9 when an item cannot be added.
int32_t FillPictureMenu(CMenuTable& menu, const C3dCImageList* pictures);
// The picture of the list with that id, or null.
C3dCImage* FindPictureById(const C3dCImageList* pictures, int32_t id);
// A picture id chosen with the shared random seed among the menu's items: 0, or 20 without items.
int32_t RandomPictureId(const CMenuTable& menu, int32_t& id);

// Checks the switch item by the texture's flag and the item of its mapping mode.
void CheckMappingMenu(CMenuTable& menu, const C3dBaseTexture& texture);
// Applies a chosen item (1-based): the switch toggles the flag bit, another item n sets the
// mapping mode n - 1 (a picture texture whose offset still centres its picture takes the offset
// that centres it under the new mode). True when the mapping mode changed, so that its text must
// follow.
bool ApplyMappingItem(C3dBaseTexture& texture, const CMenuTable& menu, int32_t item);
