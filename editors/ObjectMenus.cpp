/*
 * Lists scene objects in a popup menu and turns the user's pick back into an object pointer.
 * Building collects the items in a temporary list, sorts them and adds them after the fixed items
 * of the menu resource. Each item carries its object's address as its command, which picking reads
 * back. The menu's table also tells whether a build succeeded: it is cleared when a build starts
 * and set at its end, so picking builds the menu when it finds none.
 */
#include "editors/ObjectMenus.h"

#include <algorithm>
#include <new>
#include <vector>

#include "app/CMenuBar.h"
#include "app/CPaletteCanvas.h"
#include "app/CharacterSets.h"
#include "docwindow/CEditedDocument.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "quorl/QuorlResults.h"

namespace {
bool Listed(const CObjectTable* table, const C3dObject* object) {
  return table && table->IndexOf(object) >= 0;
}

bool LeftOut(const C3dObject& object) {
  if (object.GetFamily() == C3dBaseCamera::kCameraFamily) return true;
  return object.GetFamily() == C3dLight::kLightFamily && object.GetKind() == C3dSunLight::kKind;
}

// The text an object's item shows: its name, kept in Mac Roman as the menus' texts are.
std::string ItemText(const C3dObject& object) {
  std::string text = object.Name() ? object.Name() : "";
  // A text of kTextBytes or more is cut to kTextBytes - 1 bytes, which leaves room for an ending
  // zero.
  if (text.size() >= CMenuItem::kTextBytes) text.resize(CMenuItem::kTextBytes - 1);
  return text;
}
}  // namespace

// An object goes in before its children. An error stops the walk at once and leaves the objects
// appended so far in the list; a null object adds nothing and counts as success.
int32_t CollectLinkSubtree(CObjectTable& list, C3dObject* object) {
  if (!object) return kResultOK;
  if (!list.Append(object, 1)) return kResultOutOfMemory;
  for (uint32_t i = 0; i < object->ChildCount(); ++i)
    if (int32_t err = CollectLinkSubtree(list, object->Child(i))) return err;
  return kResultOK;
}

int32_t BuildObjectMenuFrom(CObjectMenu& menu, CResourceEnv* env, const CObjectTable& objects,
                            const std::function<void(C3dObject*)>& nameUnnamed,
                            const CObjectTable* excluded) {
  // Dropped before anything can fail, so that an error leaves no table rather than a stale one.
  menu.SetTable(nullptr);
  // The walk must see every object: a table without storage is refused.
  if (!objects.IsValid()) return kResultOutOfMemory;
  std::vector<CMenuItem> items;
  try {
    for (uint32_t i = 0; i < objects.Count(); ++i) {
      C3dObject* object = objects.At(i);
      if (!object || Listed(excluded, object) || LeftOut(*object)) continue;
      // Naming comes before ItemText reads the name, so the item shows the name just given. An
      // empty name counts as none.
      if ((!object->Name() || !*object->Name()) && nameUnnamed) nameUnnamed(object);
      CMenuItem item;
      item.SetText(ItemText(*object).c_str());
      item.flags = CObjectMenu::kObjectItemFlags;
      item.command = reinterpret_cast<intptr_t>(object);
      items.push_back(item);
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // The stable sort keeps objects with equal texts in the order of the object table.
  std::stable_sort(items.begin(), items.end(), [](const CMenuItem& a, const CMenuItem& b) {
    return CompareMenuItemTexts(a.text, b.text) < 0;
  });
  std::unique_ptr<CMenuTable> table;
  if (int32_t err = LoadMenuResource(env, menu.Number(), table, nullptr)) return err;
  for (const CMenuItem& item : items)
    if (!table->AddItem(item)) return kResultOutOfMemory;
  menu.SetTable(std::move(table));
  return kResultOK;
}

int32_t BuildObjectMenu(CObjectMenu& menu, CPaletteCanvas& dialog, CEditedDocument& window,
                        const CObjectTable* excluded) {
  return BuildObjectMenuFrom(
      menu, dialog.Environment(), window.Model().Objects(),
      [&window](C3dObject* object) { window.AssignDefaultName(object); }, excluded);
}

CObjectMenu::Pick PickFromObjectMenu(CObjectMenu& menu, CPaletteCanvas& dialog, CEditedDocument& window,
                                     QPoint desktop, const C3dObject* current, int32_t checkItem) {
  CObjectMenu::Pick pick;
  // The result is not needed: a failed build leaves no table, and the test below then returns the
  // pick as it was constructed.
  if (!menu.Table()) BuildObjectMenu(menu, dialog, window, nullptr);
  CMenuTable* table = menu.Table();
  if (!table || table->Count() == 0) return pick;
  if (menu.ChoiceMade()) {
    // The current object's item is found by its text, so the name must be cut by ItemText just as
    // it was when the item was made.
    if (checkItem > 0)
      table->CheckItem(checkItem, true, nullptr, true);
    else if (!current || window.Model().Objects().IndexOf(current) < 0 ||
             !table->CheckItemNamed(ItemText(*current).c_str()))
      table->CheckItem(CObjectMenu::kNoObjectItem, true, nullptr, true);
  }
  int32_t item = 0;
  if (!table->PopUp(desktop, item)) item = 0;
  pick.item = item;
  if (item == CObjectMenu::kNoObjectItem) {
    pick.choice = CObjectMenu::Choice::kNoObject;
  } else if (item > CObjectMenu::kNoChangeItem && item <= menu.LastFixedItem()) {
    pick.choice = CObjectMenu::Choice::kFixed;
  } else if (item > menu.LastFixedItem() && item <= table->Count()) {
    // Items count from 1 and commands from 0: with three fixed items, item 4 is the first object
    // and its command is at index 3.
    pick.object = reinterpret_cast<C3dObject*>(table->ItemCommand(item - 1));
    if (pick.object) pick.choice = CObjectMenu::Choice::kObject;
  }
  if (pick.choice != CObjectMenu::Choice::kNoChange) menu.SetChoiceMade(true);
  dialog.ToFront();
  return pick;
}

std::string ObjectMenuLinkText(const CObjectMenu& menu, const CObjectMenu::Pick& pick) {
  if (pick.object && pick.object->Name()) return pick.object->Name();
  const CMenuTable* table = menu.Table();
  return table && table->Count() > 0 ? MacToWindows(table->Item(0).Text()) : std::string();
}
