#include "palettes/TimePaletteMenuItems.h"

#include <algorithm>
#include <cstring>

#include "app/CMenuTable.h"
#include "docwindow/CEditedDocument.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"
#include "quorl/QuorlResults.h"

CMenuItem SeparatorItem() {
  CMenuItem item;
  item.flags = CMenuItem::kSeparator;
  item.command = kSeparatorCode;
  return item;
}

CMenuItem ObjectItem(const C3dObject& object, intptr_t code) {
  CMenuItem item;
  // Names are longer than an item's text: the item keeps the first 31 characters.
  const char* name = object.Name() ? object.Name() : "";
  std::memcpy(item.text, name, strnlen(name, CMenuItem::kTextBytes - 1));
  item.command = code;
  return item;
}

void SortByMenuText(std::vector<C3dObject*>& objects) {
  // Compared as the items will show them, so that the menu's order is the one the texts give.
  std::stable_sort(objects.begin(), objects.end(), [](const C3dObject* a, const C3dObject* b) {
    const CMenuItem ia = ObjectItem(*a, 0), ib = ObjectItem(*b, 0);
    return CompareMenuItemTexts(ia.text, ib.text) < 0;
  });
}

bool ElementInDocument(CEditedDocument& doc, const C3dElement* element) {
  if (!element || !element->IsValid()) return false;
  CElementTable& table = doc.Model().Elements();
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* held = nullptr;
    if (table.ElementAt(i, held) == kResultOK && held == element) return true;
  }
  return false;
}
