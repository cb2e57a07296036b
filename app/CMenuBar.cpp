/*
 * Keeps the window's menus as an ordered list of tables and answers lookups by asking them in
 * turn. A menu is loaded and its popup built before it reaches the bar or the list.
 */
#include "app/CMenuBar.h"

#include "quorl/QuorlTypes.h"

int32_t LoadMenuResource(CResourceEnv* env, int32_t number, std::unique_ptr<CMenuTable>& out,
                         CConsoleMenuBar* bar, int32_t handle) {
  std::unique_ptr<CMenuTable> table;
  if (int32_t err = CMenuTable::Create(env, number, table, handle)) return err;
  if (int32_t err = table->BuildPopup()) return err;
  if (bar) table->InsertInMenuBar(*bar);
  out = std::move(table);
  return kResultOK;
}

int32_t CMenuBar::AddMenu(CResourceEnv* env, int32_t number, CConsoleMenuBar* bar) {
  std::unique_ptr<CMenuTable> table;
  if (int32_t err = LoadMenuResource(env, number, table, bar, nextHandle_)) return err;
  try {
    // If the list cannot grow, `table` still owns the menu, and its destructor takes it back out
    // of the bar.
    menus_.push_back(std::move(table));
  } catch (...) {
    return kResultOutOfMemory;
  }
  // Runs from 1 to 0x7FFF and then starts again at 1, so 0 is never given out and a handle shifted
  // into the high half stays positive.
  nextHandle_ = nextHandle_ >= kLastHandle ? 1 : nextHandle_ + 1;
  return kResultOK;
}

void CMenuBar::DeleteAll() { menus_.clear(); }

bool CMenuBar::FindCommand(intptr_t& code, int32_t menuHandle, int32_t id) const {
  for (const auto& m : menus_)
    if (m->Handle() == menuHandle) return m->GetItemCommand(id, code);
  return false;
}

bool CMenuBar::FindKeyEquivalent(int32_t key, intptr_t& code, bool ctrl, bool alt, bool shift) const {
  for (const auto& m : menus_)
    if (m->FindKeyEquivalent(key, code, alt, shift, ctrl)) return true;
  return false;
}

void CMenuBar::EnableCommand(intptr_t code, bool enable) {
  for (const auto& m : menus_) m->EnableCommand(code, enable);
}
