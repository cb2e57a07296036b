#pragma once
// A menu read from a "menu" resource: an 80-byte header and 40-byte items, all big-endian. Bar
// menus become console menus (CNativeMenu) in the menu bar; menus drawn by the program fill their
// own popup window instead.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CMenuItem.h"
#include "app/widgets/CPopupMenuWindow.h"

class CConsoleMenuBar;
class CNativeMenu;
class CResourceEnv;

class CMenuTable {
 public:
  // The widest a popup of the table grows: room for the longest captions of the palettes' menus
  // in the interface font, which runs wider than the 200 pixels meant for smaller system fonts.
  static constexpr int32_t kPopupMaxWidth = 320;
  static constexpr const char* kResourceType = "menu";
  static constexpr uint32_t kHeaderBytes = 80;
  enum : uint32_t { kCustomPopup = 0x1, kSeveralChecks = 0x4 };

  // The handle tells the menus of one menu bar apart (the bar gives it); 0 for a menu outside one.
  explicit CMenuTable(int32_t handle = 0);
  ~CMenuTable();
  CMenuTable(const CMenuTable&) = delete;
  CMenuTable& operator=(const CMenuTable&) = delete;

  // Reads menu `number` of a resource file: 0, 15 without a valid file, 6 when it has no such
  // menu, 16 for a bad header (item size not 40, capacity below the count, bytes missing).
  static int32_t Create(CResourceEnv* env, int32_t number, std::unique_ptr<CMenuTable>& out,
                        int32_t handle = 0);
  // From stored bytes (the same checks).
  int32_t Read(const uint8_t* bytes, size_t length);
  // The stored form, header words kept.
  std::vector<uint8_t> Write() const;

  // Rebuilds the popup (a console menu, and the custom popup for menus drawn by the program).
  int32_t BuildPopup();
  int32_t AppendEntry(const CMenuItem& item, int32_t position);
  // Hands the console menu to the bar unless the menu is drawn by the program.
  int32_t InsertInMenuBar(CConsoleMenuBar& bar);
  bool AddItem(const CMenuItem& item);
  void RemoveAllItems();

  int32_t FindCommand(intptr_t code) const;                  // 1-based, 0 when none
  intptr_t ItemCommand(int32_t index) const;                 // 0-based
  bool GetItemCommand(int32_t index, intptr_t& code) const;  // 1-based
  bool EnableCommand(intptr_t code, bool enable);
  // Greys (or enables) item `index` (1-based); false when there is none.
  bool EnableItem(int32_t index, bool enable);
  bool CheckItem(int32_t index, bool check, intptr_t* code, bool updateCustom);
  bool CheckItemNamed(const char* text);
  bool IsChecked(int32_t index) const;  // 1-based
  // Runs the popup at a desktop point: whether an item was chosen (its 1-based index out).
  bool PopUp(QPoint desktop, int32_t& index, CPopupMenuWindow** chosenPopup = nullptr);
  bool FindKeyEquivalent(int32_t key, intptr_t& code, bool alt, bool shift, bool ctrl) const;

  int32_t Count() const { return int32_t(items_.size()); }
  const CMenuItem& Item(int32_t index) const { return items_[size_t(index)]; }  // 0-based
  const std::string& Title() const { return title_; }
  uint32_t HeaderFlags() const { return headerFlags_; }
  bool Inserted() const { return inserted_; }
  int32_t LastChoice() const { return lastChoice_; }
  // The item (1-based) the menu remembers as chosen last.
  void SetLastChoice(int32_t index) { lastChoice_ = index; }
  // The caption an item shows (text, Tab, modifier prefix and key), in the Windows set.
  std::string Caption(int32_t index) const;
  // The console menu of this table (owned by the bar once inserted), or null.
  CNativeMenu* Popup() const { return popup_; }
  CPopupMenuWindow& CustomPopup() { return custom_; }
  // The handle the menu bar knows this menu by.
  int32_t Handle() const { return handle_; }
  // The command the console menu gives back for item `id` (1-based) of this menu.
  int32_t ItemIdentifier(int32_t id) const { return (handle_ << 16) | id; }

 private:
  std::vector<CMenuItem> items_;
  std::string title_;
  uint32_t tableWord3_ = 0;
  uint32_t headerWord1_ = 0, headerFlags_ = 0, headerWord2_ = 0, headerWord3_ = 0xFFFFFFFFu;
  std::unique_ptr<CNativeMenu> ownPopup_;  // until the bar takes it
  CNativeMenu* popup_ = nullptr;
  CPopupMenuWindow custom_;
  CConsoleMenuBar* bar_ = nullptr;  // holds popup_ once inserted
  bool inserted_ = false;
  int32_t lastChoice_ = 0;
  int32_t handle_ = 0;
  std::map<int32_t, bool> checked_;  // check marks by 1-based item
};

// The texts of the key-equivalent modifiers: from the application's "modifiers" list, or the
// built-in "Ctrl+", "Alt+" and "Shift+".
std::string ModifierPrefix(uint16_t flags);
// The sort order of item texts: a final number sorts by its value ("2" before "10").
int32_t CompareMenuItemTexts(const char* a, const char* b);
