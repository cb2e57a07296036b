#pragma once
// The menus of the window's menu bar, in the order they were added.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/CMenuTable.h"

class CConsoleMenuBar;
class CResourceEnv;

class CMenuBar {
 public:
  CMenuBar() { menus_.reserve(32); }

  // Loads menu `number` of the file, builds its popup and puts it in the console's bar (null
  // bar: the table alone, for headless use): 0, 9 when the list cannot grow, or the load's error.
  int32_t AddMenu(CResourceEnv* env, int32_t number, CConsoleMenuBar* bar);
  void DeleteAll();
  int32_t Count() const { return int32_t(menus_.size()); }
  CMenuTable* Menu(int32_t index) const { return menus_[size_t(index)].get(); }
  // The command of item `id` (1-based) of the menu with that handle.
  bool FindCommand(intptr_t& code, int32_t menuHandle, int32_t id) const;
  // The first menu in bar order with an enabled item for the key and exactly these modifiers.
  bool FindKeyEquivalent(int32_t key, intptr_t& code, bool ctrl, bool alt, bool shift) const;
  void EnableCommand(intptr_t code, bool enable);

 private:
  static constexpr int32_t kLastHandle = 0x7FFF;  // a handle fills the high half of an item's command

  std::vector<std::unique_ptr<CMenuTable>> menus_;
  int32_t nextHandle_ = 1;
};

// Loads a menu resource into a table with its popup, and puts it in the bar unless the program
// draws it: 0 or the error (the table is not kept then). `handle` is the bar's for the menu.
int32_t LoadMenuResource(CResourceEnv* env, int32_t number, std::unique_ptr<CMenuTable>& out,
                         CConsoleMenuBar* bar, int32_t handle = 0);
