/*
 * Fills a tray's picture menu, draws a random picture from the filled menu, and checks and applies
 * the items of the mapping menu. Each picture item carries the picture's id as its command, so an
 * id taken from the menu leads back to its picture through FindPictureById.
 */
#include "mateditors/material/TrayMenus.h"

#include "app/CMenuItem.h"
#include "app/CMenuTable.h"
#include "materials/C3dBaseTexture.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/CPictTexture.h"
#include "math/CMath.h"
#include "quorl/QuorlResults.h"

int32_t FillPictureMenu(CMenuTable& menu, const C3dCImageList* pictures) {
  menu.RemoveAllItems();
  if (!pictures) return kResultOK;
  for (int32_t i = 0; i < pictures->Count(); ++i) {
    const C3dCImage* picture = pictures->At(i);
    if (!picture) continue;
    CMenuItem item;
    item.SetText(picture->Name());
    item.flags = CMenuItem::kCheckable;
    item.command = picture->ResourceId();
    if (!menu.AddItem(item)) return kResultOutOfMemory;
  }
  return kResultOK;
}

C3dCImage* FindPictureById(const C3dCImageList* pictures, int32_t id) {
  return pictures ? pictures->FindById(id) : nullptr;
}

// The draw is made unsigned before the remainder, so the index cannot be negative: with 5 items it
// stays within 0 to 4. An empty menu returns first, because a remainder by 0 is undefined.
int32_t RandomPictureId(const CMenuTable& menu, int32_t& id) {
  if (menu.Count() <= 0) return kResultNoPicture;
  const uint32_t draw = uint32_t(CMath::random_(CMath::gs()));
  id = int32_t(menu.ItemCommand(int32_t(draw % uint32_t(menu.Count()))));
  return kResultOK;
}

void CheckMappingMenu(CMenuTable& menu, const C3dBaseTexture& texture) {
  const int32_t switchItem = menu.FindCommand(kMappingSwitchCommand);
  if (switchItem > 0)
    menu.CheckItem(switchItem, (texture.MappingFlags() & kMappingSwitchFlag) != 0, nullptr, true);
  menu.CheckItem(texture.MappingMode() + 1, true, nullptr, true);
}

// Item 4 means mode 3. The switch is recognised by its command before the number is read as a
// mode, and it answers false although the flag changed, because the mode did not.
bool ApplyMappingItem(C3dBaseTexture& texture, const CMenuTable& menu, int32_t item) {
  if (item < 1 || item > menu.Count()) return false;
  intptr_t command = 0;
  if (menu.GetItemCommand(item, command) && command == intptr_t(kMappingSwitchCommand)) {
    texture.SetMapping(texture.MappingMode(), texture.MappingFlags() ^ kMappingSwitchFlag);
    return false;
  }
  const int32_t mode = item - 1;
  if (mode == texture.MappingMode()) return false;
  if (auto* picture = dynamic_cast<CPictTexture*>(&texture))
    picture->SetMappingKeepingCentre(mode, texture.MappingFlags());
  else
    texture.SetMapping(mode, texture.MappingFlags());
  return true;
}
