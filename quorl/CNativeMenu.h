#pragma once
// A popup menu of the console, in place of the window system's menus: items with captions,
// key-equivalent texts, separators, submenus, enabled and checked states. Track shows it at a
// point and blocks (running its own loop) until a choice: the command, or 0 when dismissed.
// Under the headless backend a scripted answer is taken instead.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorl/QGeometry.h"
#include "quorl/QuorlCheck.h"

class CCanvasResources;
class CResourceEnv;
class CConsole;

class CNativeMenu {
 public:
  struct Item {
    std::string caption;
    std::string keyText;
    int32_t command = 0;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    std::unique_ptr<CNativeMenu> submenu;
  };

  explicit CNativeMenu(std::string title = {}) : title_(std::move(title)) {}

  // The menu with that number of a resource file, its submenus included (a submenu that
  // refers back to one of its own menus is left out); null when it has none.
  static std::unique_ptr<CNativeMenu> FromRes(const CCanvasResources& res, int32_t number);
  static std::unique_ptr<CNativeMenu> FromRes(CResourceEnv& env, int32_t number);

  const std::string& Title() const { return title_; }
  int32_t Count() const { return int32_t(items_.size()); }
  const Item& ItemAt(int32_t index) const {
    TN_CHECK(index >= 0 && size_t(index) < items_.size());
    return items_[size_t(index)];
  }
  // Inserts before `position` (at the end when out of range); answers the index used.
  int32_t InsertItem(int32_t position, const std::string& caption, int32_t command,
                     const std::string& keyText = {});
  int32_t InsertSeparator(int32_t position = -1);
  int32_t InsertSubmenu(int32_t position, const std::string& caption, std::unique_ptr<CNativeMenu> submenu);
  // In this menu and its submenus; false when no item has the command.
  bool EnableCommand(int32_t command, bool enable);
  bool CheckCommand(int32_t command, bool check);
  const Item* FindCommand(int32_t command) const;

  // Blocks until chosen: the command of an enabled item, or 0.
  int32_t Track(QPoint desktop, CConsole* console = nullptr);
  // The same, opened from `opener` (desktop; a menu title): also answers CMenuWindow::kMoveLeft
  // or kMoveRight when Left or Right asks for the neighbouring menu.
  int32_t TrackFrom(QPoint desktop, CConsole* console, const QRect& opener);

 private:
  std::string title_;
  std::vector<Item> items_;
};
