/*
 * Turns a menu's stored big-endian bytes into a list of items, builds popups from the list and
 * passes later greying and checking on to them. Create reads the bytes, BuildPopup makes the
 * native menu and, for a custom popup, a second set of rows in custom_; InsertInMenuBar then gives
 * the native menu to the bar. From there popup_ is a borrowed pointer, and bar_ records who holds
 * the menu. List positions count from 0 but item ids from 1, which leaves 0 free to mean none.
 */
#include "app/CMenuTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/ApplResources.h"
#include "app/CharacterSets.h"
#include "quorl/CConsoleMenuBar.h"
#include "quorl/CNativeMenu.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlTypes.h"

namespace {
uint32_t GetBE32(const uint8_t* p) {
  // Widened before shifting: a first byte of 0x80 or more, shifted by 24 as a plain int, would run
  // into the sign bit.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t GetBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
void PutBE16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8), p[1] = uint8_t(v); }
}  // namespace

CMenuTable::CMenuTable(int32_t handle) : handle_(handle) {}

CMenuTable::~CMenuTable() {
  // bar_ is set once the bar has taken the popup, so the bar must outlive this table. Before that,
  // ownPopup_ frees the menu.
  if (bar_ && popup_) bar_->RemoveMenu(popup_);
}

int32_t CMenuTable::Create(CResourceEnv* env, int32_t number, std::unique_ptr<CMenuTable>& out,
                           int32_t handle) {
  // Cleared first, so a failed load never leaves the caller with an earlier table.
  out.reset();
  if (!env || !env->IsValid()) return 15;
  std::vector<uint8_t> bytes;
  if (!env->GetEntryBytes(CResRef(kResourceType, number), bytes)) return kResultNotFound;
  auto table = std::make_unique<CMenuTable>(handle);
  if (int32_t err = table->Read(bytes.data(), bytes.size())) return err;
  out = std::move(table);
  return kResultOK;
}

int32_t CMenuTable::Read(const uint8_t* bytes, size_t length) {
  if (!bytes || length < kHeaderBytes) return kResultOutOfRange;
  const uint32_t itemSize = GetBE32(bytes);
  const uint32_t capacity = GetBE32(bytes + 4);
  const uint32_t count = GetBE32(bytes + 12);
  if (itemSize != CMenuItem::kStoredBytes || capacity < count) return kResultOutOfRange;
  // Divides so that a huge count cannot overflow a product: 100 bytes after the header hold 100 /
  // 40 = 2 items, and a count of 3 is refused. The checks come before the first change, so refused
  // bytes leave the table as it was.
  if ((length - kHeaderBytes) / CMenuItem::kStoredBytes < count) return kResultOutOfRange;
  tableWord3_ = GetBE32(bytes + 8);
  // One byte more than the stored field, so a title that fills all 32 bytes still ends in a zero.
  char title[33] = {};
  std::memcpy(title, bytes + 32, 32);
  title_ = MacToWindows(title);
  headerWord1_ = GetBE32(bytes + 64);
  headerFlags_ = GetBE32(bytes + 68);
  headerWord2_ = GetBE32(bytes + 72);
  headerWord3_ = GetBE32(bytes + 76);
  items_.clear();
  items_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes + kHeaderBytes + size_t(i) * CMenuItem::kStoredBytes;
    CMenuItem item;
    std::memcpy(item.text, p, 31);  // the last byte stays zero
    item.altKey = p[32];
    item.key = p[33];
    item.flags = GetBE16(p + 34);
    // Widened from an unsigned value, so a stored 0xFFFFFFFF does not become -1 where pointers
    // have 64 bits.
    item.command = intptr_t(GetBE32(p + 36));
    items_.push_back(item);
  }
  return kResultOK;
}

std::vector<uint8_t> CMenuTable::Write() const {
  std::vector<uint8_t> out(kHeaderBytes + items_.size() * CMenuItem::kStoredBytes, 0);
  PutBE32(&out[0], CMenuItem::kStoredBytes);
  // Capacity and count are both written as the present number of items; spare capacity in the
  // bytes once read is not kept.
  PutBE32(&out[4], uint32_t(items_.size()));
  PutBE32(&out[8], tableWord3_);
  PutBE32(&out[12], uint32_t(items_.size()));
  const std::string title = WindowsToMac(title_);
  std::memcpy(&out[32], title.data(), std::min<size_t>(title.size(), 31));
  PutBE32(&out[64], headerWord1_);
  PutBE32(&out[68], headerFlags_);
  PutBE32(&out[72], headerWord2_);
  PutBE32(&out[76], headerWord3_);
  for (size_t i = 0; i < items_.size(); ++i) {
    uint8_t* p = &out[kHeaderBytes + i * CMenuItem::kStoredBytes];
    std::memcpy(p, items_[i].text, 31);
    p[32] = items_[i].altKey;
    p[33] = items_[i].key;
    PutBE16(p + 34, items_[i].flags);
    // The stored field has 32 bits, so a command must fit in them to come back unchanged.
    PutBE32(p + 36, uint32_t(items_[i].command));
  }
  return out;
}

std::string ModifierPrefix(uint16_t flags) {
  std::string ctrl = "Ctrl+", alt = "Alt+", shift = "Shift+";
  std::string t;
  if (ApplicationText("modifiers", 0, t)) ctrl = t;
  if (ApplicationText("modifiers", 1, t)) alt = t;
  if (ApplicationText("modifiers", 2, t)) shift = t;
  std::string prefix;
  // The order is fixed whatever the menu: with the default words, flags 0x120 give "Ctrl+Shift+".
  if (flags & CMenuItem::kCtrl) prefix += ctrl;
  if (flags & CMenuItem::kAlt) prefix += alt;
  if (flags & CMenuItem::kAltShownOnly) prefix += alt;
  if (flags & CMenuItem::kShift) prefix += shift;
  return prefix;
}

std::string CMenuTable::Caption(int32_t index) const {
  if (index < 0 || index >= Count()) return {};
  const CMenuItem& item = items_[size_t(index)];
  std::string caption = item.Text();
  if (item.flags & CMenuItem::kHasKey) {
    // The tab parts text from key, and AppendEntry splits there again: "Save" with key 's' and
    // flags 0x30 becomes "Save", tab, "Ctrl+S" with the default words.
    caption += '\t';
    caption += ModifierPrefix(item.flags);
    caption += char(std::toupper(item.key));
  }
  return MacToWindows(caption);
}

int32_t CMenuTable::BuildPopup() {
  // The old popup leaves the bar before its pointer is replaced. The new one is in no bar until
  // InsertInMenuBar is called again.
  if (bar_ && popup_) bar_->RemoveMenu(popup_);
  bar_ = nullptr;
  ownPopup_ = std::make_unique<CNativeMenu>(title_);
  popup_ = ownPopup_.get();
  inserted_ = false;
  custom_.RemoveAllItems();
  for (int32_t i = 0; i < Count(); ++i)
    if (int32_t err = AppendEntry(items_[size_t(i)], i)) return err;
  return kResultOK;
}

int32_t CMenuTable::AppendEntry(const CMenuItem& item, int32_t position) {
  if (!popup_) return kResultOutOfMemory;
  // Separators use up an id too, so an id is always the list position plus one.
  const int32_t id = position + 1;
  const bool custom = headerFlags_ & kCustomPopup;
  if ((item.flags & CMenuItem::kSeparator) && !custom) {
    popup_->InsertSeparator();
    return kResultOK;
  }
  const std::string caption = Caption(position);
  const size_t tab = caption.find('\t');
  // Without a tab the first substr runs to the end and takes the whole caption, and the key text
  // is empty.
  popup_->InsertItem(-1, caption.substr(0, tab), ItemIdentifier(id),
                     tab == std::string::npos ? std::string() : caption.substr(tab + 1));
  if (item.Greyed()) popup_->EnableCommand(ItemIdentifier(id), false);
  if (custom) {
    // In a custom popup a separator is a row with a null text, so its rows keep the same ids as
    // the list.
    const bool separator = item.flags & CMenuItem::kSeparator;
    if (!custom_.AddItem(id, separator ? nullptr : caption.c_str(), false, item.Greyed(), nullptr))
      return kResultNotHandled;
  }
  return kResultOK;
}

int32_t CMenuTable::InsertInMenuBar(CConsoleMenuBar& bar) {
  // A custom popup is just marked as inserted. For the others ownership moves to the bar, which
  // empties ownPopup_, so a second call inserts nothing.
  if (!(headerFlags_ & kCustomPopup) && ownPopup_) {
    bar.InsertMenu(std::move(ownPopup_));
    bar_ = &bar;
  }
  inserted_ = true;
  return kResultOK;
}

bool CMenuTable::AddItem(const CMenuItem& item) {
  try {
    items_.push_back(item);
  } catch (...) {
    return false;
  }
  return AppendEntry(item, Count() - 1) == kResultOK;
}

void CMenuTable::RemoveAllItems() {
  custom_.RemoveAllItems();
  items_.clear();
}

int32_t CMenuTable::FindCommand(intptr_t code) const {
  // With a command used twice the first item wins.
  for (int32_t i = 0; i < Count(); ++i)
    if (items_[size_t(i)].command == code) return i + 1;
  return 0;
}

intptr_t CMenuTable::ItemCommand(int32_t index) const {
  // Counts from 0, unlike GetItemCommand, and its 0 may also be a stored command; GetItemCommand
  // tells the two apart.
  return index >= 0 && index < Count() ? items_[size_t(index)].command : 0;
}

bool CMenuTable::GetItemCommand(int32_t index, intptr_t& code) const {
  if (index < 1 || index > Count()) return false;
  code = items_[size_t(index - 1)].command;
  return true;
}

bool CMenuTable::EnableCommand(intptr_t code, bool enable) {
  for (int32_t i = 0; i < Count(); ++i)
    if (items_[size_t(i)].command == code) EnableItem(i + 1, enable);
  return false;  // so that the menu bar visits every menu
}

bool CMenuTable::EnableItem(int32_t index, bool enable) {
  if (index < 1 || index > Count()) return false;
  CMenuItem& item = items_[size_t(index - 1)];
  // Already in the wanted state: true without touching a popup.
  if (item.Greyed() == !enable) return true;
  item.flags =
      enable ? uint16_t(item.flags & ~CMenuItem::kGreyed) : uint16_t(item.flags | CMenuItem::kGreyed);
  if (headerFlags_ & kCustomPopup) {
    uint8_t grey = !enable;
    custom_.GreyState(true, index, grey);
  } else if (popup_) {
    popup_->EnableCommand(ItemIdentifier(index), enable);
  }
  return true;
}

bool CMenuTable::CheckItem(int32_t index, bool check, intptr_t* code, bool updateCustom) {
  auto set = [&](int32_t id, bool on) {
    if (!(items_[size_t(id - 1)].flags & CMenuItem::kCheckable)) return;
    if (popup_) popup_->CheckCommand(ItemIdentifier(id), on);
    uint8_t mark = on;
    if (updateCustom || (headerFlags_ & kCustomPopup)) custom_.CheckState(true, id, mark);
    checked_[id] = on;
  };
  // Checking works like a set of radio buttons: checking item 2 of 3 unchecks 1 and 3, unless
  // kSeveralChecks is set. Unchecking touches the one item. Checking with index 0 matches no id
  // and so clears the others.
  for (int32_t id = 1; id <= Count(); ++id) {
    if (id == index) {
      if (code) *code = items_[size_t(id - 1)].command;
      set(id, check);
    } else if (check && !(headerFlags_ & kSeveralChecks)) {
      set(id, false);
    }
  }
  return true;
}

bool CMenuTable::IsChecked(int32_t index) const {
  auto it = checked_.find(index);
  return it != checked_.end() && it->second;
}

bool CMenuTable::CheckItemNamed(const char* text) {
  for (int32_t i = 0; i < Count(); ++i)
    if (text && items_[size_t(i)].Text() == text) return CheckItem(i + 1, true, nullptr, true);
  return false;
}

bool CMenuTable::PopUp(QPoint desktop, int32_t& index, CPopupMenuWindow** chosenPopup) {
  if (!popup_ && custom_.Count() == 0) return false;
  int32_t id = 0;
  CPopupMenuWindow* from =
      custom_.Track(desktop, id, kPopupMaxWidth, 0, CPopupMenuWindow::kRight, 0, nullptr);
  if (!from || id <= 0) return false;
  // A caller that asks for the popup gets the choice alone; neither the check marks nor
  // lastChoice_ change.
  if (chosenPopup) {
    *chosenPopup = from;
    index = id;
    return true;
  }
  index = id;
  lastChoice_ = id;
  CheckItem(id, true, nullptr, true);
  return true;
}

bool CMenuTable::FindKeyEquivalent(int32_t key, intptr_t& code, bool alt, bool shift, bool ctrl) const {
  const uint16_t wanted =
      uint16_t((alt ? CMenuItem::kAlt : 0) | (shift ? CMenuItem::kShift : 0) | (ctrl ? CMenuItem::kCtrl : 0));
  // A key without modifiers never matches, so plain typing is not taken for a menu command.
  if (wanted == 0) return false;
  for (const CMenuItem& item : items_) {
    if (item.Greyed() || !(item.flags & CMenuItem::kHasKey)) continue;
    const bool keyMatches =
        item.key == key || std::toupper(item.key) == key || (item.altKey != 0 && item.altKey == key);
    // The mask includes kAltShownOnly, which `wanted` never holds, so such items fail here. With
    // Ctrl alone `wanted` is 0x20, and flags 0x30 masked give the same.
    if (keyMatches && (item.flags & CMenuItem::kModifierMask) == wanted) {
      code = item.command;
      return true;
    }
  }
  return false;
}

int32_t CompareMenuItemTexts(const char* a, const char* b) {
  // The last decimal number of a text and where it starts.
  auto lastNumber = [](const char* t, int32_t& value, size_t& at) {
    bool found = false;
    for (size_t i = 0; t[i]; ++i)
      if (std::isdigit(uint8_t(t[i])) && (i == 0 || !std::isdigit(uint8_t(t[i - 1])))) {
        // Overwritten at the start of each run of digits, so the last run is what remains.
        at = i;
        found = std::sscanf(t + i, "%d", &value) == 1;
      }
    return found;
  };
  int32_t va = 0, vb = 0;
  size_t pa = 0, pb = 0;
  // Numbers count when they start at the same place: "Font 9" and "Font 10" both have theirs at 5
  // and equal heads, so 9 comes before 10, where plain text order would turn them round.
  if (a && b && lastNumber(a, va, pa) && lastNumber(b, vb, pb) && pa == pb) {
    const std::string headA(a, pa), headB(b, pb);
    if (int32_t c = std::strcoll(headA.c_str(), headB.c_str())) return c;
    if (va != vb) return va < vb ? -1 : 1;
  }
  // Also reached when the numbers are equal, as in "Font 7" and "Font 07"; a null text compares as
  // an empty one.
  return std::strcoll(a ? a : "", b ? b : "");
}
