/*
 * Builds a menu from a resource, checks the items the scene reports as on, pops it up and gives
 * the scene the chosen code.
 */
#include "mateditors/RunObjectMenu.h"

#include <memory>

#include "app/CMenuTable.h"
#include "quorl/QuorlResults.h"
#include "render/preview/CPreviewScene.h"

int32_t RunObjectMenu(CPreviewScene& scene, CResourceEnv* resources, int32_t number, QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = CMenuTable::Create(resources, number, menu)) return err;
  if (int32_t err = menu->BuildPopup()) return err;
  for (int32_t i = 0; i < menu->Count(); ++i)
    if (scene.MenuItemChecked(FourCC(menu->Item(i).command))) menu->CheckItem(i + 1, true, nullptr, true);
  int32_t chosen = 0;
  // Choices count from 1 and Item from 0: choice 3 is Item(2).
  if (!menu->PopUp(desktop, chosen) || chosen <= 0 || chosen > menu->Count()) return kResultOK;
  if (int32_t err = scene.ChooseMenuCode(FourCC(menu->Item(chosen - 1).command))) return err;
  return kResultHandled;
}
