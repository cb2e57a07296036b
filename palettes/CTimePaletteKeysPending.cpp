// Temporary: the key buttons and selection tools come from their own files.
#include "palettes/CTimePalette.h"
#include "app/CMenuTable.h"
#include <cstring>
// Gives the key-button, key-menu and selection methods of CTimePalette bodies that leave the
// palette, the menus and the selection untouched and answer 0 or null. FindKindButton alone looks
// at its argument, so presses are still routed by name before they come to nothing. The selection
// methods also have bodies in CTimePaletteSelection.cpp, and a program can link only one
// definition of each.
int32_t CTimePalette::AddKeyButton(QPoint, const char*) { return 0; }
int32_t CTimePalette::DeleteKeyButton(QPoint, const char*) { return 0; }
int32_t CTimePalette::AddKeysQuick() { return 0; }
int32_t CTimePalette::DeleteKeysQuick(bool) { return 0; }
int32_t CTimePalette::BuildAddKeyMenu(CMenuTable&) { return 0; }
int32_t CTimePalette::BuildDeleteKeyMenu(CMenuTable&) { return 0; }
int32_t CTimePalette::AddParameterSubmenu(CMenuTable&, int32_t, C3dAnimElement*, int32_t, int32_t) {
  return 0;
}
int32_t CTimePalette::AddKeyedParameterSubmenu(CMenuTable&, int32_t, C3dAnimElement*) { return 0; }
int32_t CTimePalette::AddKeyFromMenu(CMenuTable&, QPoint) { return 0; }
int32_t CTimePalette::DeleteKeyFromMenu(CMenuTable&, QPoint, bool) { return 0; }
const CMenuItem* CTimePalette::FindSubmenuItem(const CPopupMenuWindow*, int32_t, int32_t&) const {
  return nullptr;
}
const CTimePalette::KindButton* CTimePalette::FindKindButton(const char* name) {
  static const KindButton kOne{"sel spheres", 0, 0, false};
  // HandleControlMessage sends a press to SelectByKindButton when this is not null. "sel cubes"
  // passes all four tests; "sel prev object" has the right prefix but contains "object", so it
  // gives null and stays with the stepping branch.
  return name && std::strncmp(name, "sel ", 4) == 0 && std::strcmp(name, "sel pal options") &&
                 std::strcmp(name, "sel families") && std::strstr(name, "object") == nullptr
             ? &kOne
             : nullptr;
}
int32_t CTimePalette::SelectByKindButton(const char*, QPoint) { return 0; }
int32_t CTimePalette::PopUpKindMenu(QPoint, FourCC, FourCC, const char*, bool) { return 0; }
int32_t CTimePalette::BuildKindMenu(CMenuTable&, FourCC, FourCC, bool, bool) { return 0; }
int32_t CTimePalette::RunKindMenu(CMenuTable&, FourCC, FourCC, QPoint, bool) { return 0; }
int32_t CTimePalette::SelectObjectFromMenu(C3dObject*, bool) { return 0; }
int32_t CTimePalette::ShowSelectionOptions(QPoint) { return 0; }
int32_t CTimePalette::ShowFamiliesMenu(QPoint) { return 0; }
int32_t CTimePalette::BuildFamiliesMenu() { return 0; }
int32_t CTimePalette::StepSelection(const char*) { return 0; }
int32_t CTimePalette::ToggleSoloMode() { return 0; }
