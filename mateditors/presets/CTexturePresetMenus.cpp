/*
 * Turns the texture category files into a two-level popup and reads presets from them into a
 * texture. Building goes through the shared category object, one file open at a time, and keeps
 * each file's path, texts and ids, so a later choice is read straight from the file without
 * opening the category again. A popup first rebuilds when the category object's stale flag is set,
 * then finds the submenu that the choice came from. The random load skips the menus and uses the
 * category object directly. Building and random loading both switch that object to the texture
 * kind and restore it on leaving.
 */
#include "mateditors/presets/CTexturePresetMenus.h"

#include <algorithm>

#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/PresetKind.h"
#include "materials/C3dTexture.h"
#include "math/CMath.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"

// texts and ids run in parallel: item n of the submenu is entry n - 1 of both. The root menu is
// given the address of submenu, so a CategoryMenu must stay where it is while its root item
// exists.
struct CTexturePresetMenus::CategoryMenu {
  std::string path;  // the file the presets were read from
  std::string rootText;
  std::vector<std::string> texts;  // sorted
  std::vector<int32_t> ids;        // the preset of each text
  CPopupMenuWindow submenu;
};

namespace {

// Keeps the category's kind and puts it back: the menus read texture files through it.
class CTextureKindScope {
 public:
  explicit CTextureKindScope(CPresetCategory& category) : category_(category), kind_(category.Kind()) {
    category_.SetKind(kPresetTexture);
  }
  ~CTextureKindScope() { category_.SetKind(kind_); }
  CTextureKindScope(const CTextureKindScope&) = delete;
  CTextureKindScope& operator=(const CTextureKindScope&) = delete;

 private:
  CPresetCategory& category_;
  int32_t kind_;
};

// Cuts at the last dot only: "wood.old.ttnt" becomes "wood.old", and a name without a dot stays
// whole.
std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

CTexturePresetMenus::CTexturePresetMenus(CPresetCategory& categories, std::vector<std::string> names)
    : categories_(categories), names_(std::move(names)), root_(std::make_unique<CPopupMenuWindow>()) {}

// Defined here, where CategoryMenu and CPopupMenuWindow are complete types; the unique_ptr members
// could not delete them from the header.
CTexturePresetMenus::~CTexturePresetMenus() = default;

void CTexturePresetMenus::ClearTextureMenus() {
  categories_.SetTextureMenusStale(true);
  // The root items go first, since they were given the addresses of submenus that clearing menus_
  // destroys.
  root_->RemoveAllItems();
  menus_.clear();
}

// The stale flag is set at the start and cleared only after the last category, so a build that
// runs out of memory halfway is done again from nothing at the next popup.
int32_t CTexturePresetMenus::BuildTextureMenus() {
  CBusyPointer busy;
  ClearTextureMenus();
  CTextureKindScope kind(categories_);
  for (const std::string& name : names_) {
    auto menu = std::make_unique<CategoryMenu>();
    const bool opened = categories_.OpenCategory(name, false, CFile::kPermRead) == kResultOK;
    if (opened && categories_.Count() > 0) {
      menu->path = categories_.ReadPath(name);
      std::vector<std::pair<std::string, int32_t>> items;
      for (int32_t i = 0; i < categories_.Count(); ++i) {
        CPresetDescr description;
        const int32_t id = categories_.IdAt(i);
        // A preset without a readable description is skipped, so menu positions can differ from
        // positions in the category; that is why the id is kept beside each text.
        if (categories_.ReadDescription(id, description) != kResultOK) continue;
        std::string text = MacToWindows(description.Name());
        if (text.size() > kItemTextChars) text.resize(kItemTextChars);
        items.emplace_back(std::move(text), id);
      }
      // Text and id are sorted as pairs to stay together, and the stable sort leaves presets of
      // equal name in file order.
      std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return CompareMenuItemTexts(a.first.c_str(), b.first.c_str()) < 0;
      });
      for (const auto& [text, id] : items) {
        menu->texts.push_back(text);
        menu->ids.push_back(id);
      }
    }
    // Comes before the test that skips empty categories, so it runs for each name, whether or not
    // the file opened.
    categories_.CloseCategory();
    // A category that did not open, or whose presets cannot be named, offers nothing to choose.
    if (menu->texts.empty()) continue;
    // Items are numbered from 1, because PopUpTextureMenu takes 0 as nothing chosen.
    for (size_t i = 0; i < menu->texts.size(); ++i)
      if (!menu->submenu.AddItem(int32_t(i + 1), menu->texts[i].c_str(), false, false, nullptr))
        return kResultOutOfMemory;
    menu->rootText = WithoutExtension(MacToWindows(name));
    // Root items are numbered by the menus kept, not by names_: if the second of three categories
    // is empty, the third becomes root item 2 and menus_[1].
    if (!root_->AddItem(int32_t(menus_.size() + 1), menu->rootText.c_str(), false, false, &menu->submenu))
      return kResultOutOfMemory;
    // Only the pointer moves, so the submenu address just given to the root item stays good, also
    // when the vector grows.
    menus_.push_back(std::move(menu));
  }
  categories_.SetTextureMenusStale(false);
  return kResultOK;
}

int32_t CTexturePresetMenus::PopUpTextureMenu(QPoint desktop, C3dTexture& texture) {
  if (categories_.TextureMenusStale())
    if (int32_t err = BuildTextureMenus()) return err;
  if (menus_.empty()) return kResultOK;
  int32_t chosen = 0;
  CPopupMenuWindow* from = root_->Track(desktop, chosen, 200, 0, CPopupMenuWindow::kRight, 0, nullptr);
  if (!from || chosen <= 0) return kResultOK;
  for (const auto& menu : menus_) {
    // An item number counts only within its own submenu, so the menu that Track returned decides
    // the file: item 3 there reads ids[2]. A choice from the root itself matches no submenu and
    // ends as nothing chosen.
    if (&menu->submenu != from || size_t(chosen) > menu->ids.size()) continue;
    if (int32_t err = ReadPreset(menu->path, menu->ids[size_t(chosen - 1)], texture)) return err;
    return kResultHandled;
  }
  return kResultOK;
}

int32_t CTexturePresetMenus::ReadPreset(const std::string& path, int32_t id, C3dTexture& texture) {
  CResourceEnv file(CFileSp(path), CFile::kPermRead, CResourceEnv::DefFormat, kPresetCreator,
                    PresetKindNamesOf(kPresetTexture).fileType);
  // A file that is invalid but reports no error of its own is answered as out of memory, so
  // failure never looks like 0.
  if (!file.IsValid()) return QuorlError_(file.Error() ? file.Error() : kResultOutOfMemory);
  CSubscriber buffer{CSuCreation(&file, 0)};
  if (!buffer.IsValid()) return kResultOutOfMemory;
  {
    // The braces end the budget with the element's read; the description is read outside it.
    CResourceEnv::BudgetedRead budget(file);
    if (int32_t err = texture.ReadElement(&file, &buffer, id)) return err;
  }
  CPresetDescr description;
  // A missing or empty description is no error: the texture has been read, and this step then
  // leaves its name alone.
  if (description.Read(file, PresetKindNamesOf(kPresetTexture).descriptionType, id) == kResultOK &&
      !description.Name().empty())
    texture.SetName(description.Name().c_str());
  return kResultOK;
}

int32_t CTexturePresetMenus::LoadRandomTexturePreset(C3dTexture& texture) {
  if (names_.empty()) return kResultOK;
  CTextureKindScope kind(categories_);
  int32_t result = categories_.OpenCategory(names_.front(), false, CFile::kPermRead);
  if (result == kResultOK && categories_.Count() > 0) {
    // The cast to unsigned keeps a negative random number from giving a negative index, and the
    // count above 0 keeps the remainder defined. With 7 presets, 23 picks index 2.
    const uint32_t index = uint32_t(CMath::random_(CMath::gs())) % uint32_t(categories_.Count());
    int32_t id = 0;
    result = categories_.ReadTexturePreset(texture, int32_t(index), id);
  }
  // Runs after a failed open too, and before the kind scope puts the earlier kind back.
  categories_.CloseCategory();
  return result;
}

int32_t CTexturePresetMenus::RootCount() const { return int32_t(menus_.size()); }

std::string CTexturePresetMenus::RootText(int32_t index) const {
  return index >= 0 && index < RootCount() ? menus_[size_t(index)]->rootText : std::string();
}

std::vector<std::string> CTexturePresetMenus::SubmenuTexts(int32_t index) const {
  return index >= 0 && index < RootCount() ? menus_[size_t(index)]->texts : std::vector<std::string>();
}

std::vector<int32_t> CTexturePresetMenus::SubmenuIds(int32_t index) const {
  return index >= 0 && index < RootCount() ? menus_[size_t(index)]->ids : std::vector<int32_t>();
}
