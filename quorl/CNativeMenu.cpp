/*
 * Builds menus from resources or item by item, switches items by command and tracks the open menu.
 * Each menu owns its submenus, and EnableCommand, CheckCommand and FindCommand search the whole
 * tree through them. Track and TrackFrom answer from a script when there is one, and otherwise run
 * a CMenuWindow over this menu.
 */
#include "quorl/CNativeMenu.h"

#include <set>

#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CMenuWindow.h"

namespace {
std::unique_ptr<CNativeMenu> Build(const CCanvasResources& res, int32_t number, std::set<int32_t>& open) {
  const CMenuRes* m = res.Menu(number);
  // open holds the numbers on the path from the top menu down to this one. If menu 5 holds 6 and 6
  // holds 5 again, the inner 5 answers null here instead of recursing without end.
  if (!m || open.count(number)) return nullptr;
  open.insert(number);
  auto menu = std::make_unique<CNativeMenu>(m->title);
  for (const CMenuItemRes& it : m->items) {
    if (it.flags & CMenuItemRes::kSeparator) {
      menu->InsertSeparator();
      continue;
    }
    if (it.submenu) {
      auto sub = Build(res, it.submenu, open);
      // A submenu that could not be built takes its item with it, so no caption is left that opens
      // nothing.
      if (!sub) continue;
      menu->InsertSubmenu(-1, it.caption, std::move(sub));
    } else {
      menu->InsertItem(-1, it.caption, int32_t(it.command), it.keyText);
    }
    // The flags are set by looking the command up, so the item must already be inserted.
    if (it.flags & CMenuItemRes::kDisabled) menu->EnableCommand(int32_t(it.command), false);
    if (it.flags & CMenuItemRes::kChecked) menu->CheckCommand(int32_t(it.command), true);
  }
  // Taken off the path again, so the same submenu may appear in several places.
  open.erase(number);
  return menu;
}
}  // namespace

std::unique_ptr<CNativeMenu> CNativeMenu::FromRes(const CCanvasResources& res, int32_t number) {
  std::set<int32_t> open;
  return Build(res, number, open);
}

std::unique_ptr<CNativeMenu> CNativeMenu::FromRes(CResourceEnv& env, int32_t number) {
  CCanvasResources res;
  if (res.ReadFrom(env) != 0) return nullptr;
  return FromRes(res, number);
}

int32_t CNativeMenu::InsertItem(int32_t position, const std::string& caption, int32_t command,
                                const std::string& keyText) {
  if (position < 0 || position > Count()) position = Count();
  Item item;
  item.caption = caption, item.command = command, item.keyText = keyText;
  items_.insert(items_.begin() + position, std::move(item));
  return position;
}

int32_t CNativeMenu::InsertSeparator(int32_t position) {
  if (position < 0 || position > Count()) position = Count();
  Item item;
  item.separator = true;
  items_.insert(items_.begin() + position, std::move(item));
  return position;
}

int32_t CNativeMenu::InsertSubmenu(int32_t position, const std::string& caption,
                                   std::unique_ptr<CNativeMenu> submenu) {
  position = InsertItem(position, caption, 0);
  // InsertItem may have changed the position, as it turns -1 into the end, so its answer is the
  // one to use here.
  items_[size_t(position)].submenu = std::move(submenu);
  return position;
}

bool CNativeMenu::EnableCommand(int32_t command, bool enable) {
  bool found = false;
  for (Item& it : items_) {
    // InsertSubmenu gives its items command 0, so 0 matches nothing; otherwise one call would
    // switch them all.
    if (!it.separator && it.command == command && command != 0) it.enabled = enable, found = true;
    // The recursive call stands before the ||, so it runs even when found is already true and
    // every item with the command is switched.
    if (it.submenu) found = it.submenu->EnableCommand(command, enable) || found;
  }
  return found;
}

bool CNativeMenu::CheckCommand(int32_t command, bool check) {
  bool found = false;
  for (Item& it : items_) {
    if (!it.separator && it.command == command && command != 0) it.checked = check, found = true;
    if (it.submenu) found = it.submenu->CheckCommand(command, check) || found;
  }
  return found;
}

const CNativeMenu::Item* CNativeMenu::FindCommand(int32_t command) const {
  for (const Item& it : items_) {
    if (!it.separator && it.command == command) return &it;
    if (it.submenu)
      if (const Item* found = it.submenu->FindCommand(command)) return found;
  }
  return nullptr;
}

int32_t CNativeMenu::Track(QPoint desktop, CConsole* console) {
  const int32_t chosen = TrackFrom(desktop, console, {});
  // kMoveLeft and kMoveRight are negative, so here they count as a dismissal.
  return chosen > 0 ? chosen : 0;
}

int32_t CNativeMenu::TrackFrom(QPoint desktop, CConsole* console, const QRect& opener) {
  if (!console) console = CConsole::Console();
  if (!console) return 0;
  int32_t answer = 0;
  if (console->Backend().TakeScriptedAnswer(answer)) {
    // A scripted answer must name an enabled item, as a click must; any other counts as a
    // dismissal.
    const Item* it = FindCommand(answer);
    return it && it->enabled ? answer : 0;
  }
  int32_t chosen = 0;
  {
    // The inner block destroys the window before the Update that follows.
    CMenuWindow window(*this, desktop, console, opener);
    chosen = window.Run();
  }
  // The menu leaves the screen before its command runs: a command slow to show anything (a
  // dialog that loads its plug-ins first) would leave it standing there, its item lit, as if
  // nothing had been chosen.
  console->Update();
  return chosen > 0 || chosen == CMenuWindow::kMoveLeft || chosen == CMenuWindow::kMoveRight ? chosen : 0;
}
