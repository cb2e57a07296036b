#pragma once
// The texture presets as a cascading popup: one submenu per texture category file, listing its
// presets by name, sorted so that a trailing number counts by its value. Choosing an item loads
// that preset into a texture without opening the library dialog. The same files give a random
// texture preset for newly made textures.
//
// The menus are built lazily: after start-up and after any change to a texture category file
// (the category's stale flag) the next popup rebuilds them completely.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorl/QGeometry.h"

class C3dTexture;
class CPopupMenuWindow;
class CPresetCategory;

class CTexturePresetMenus {
 public:
  // Menu texts are cut to this many characters; a loaded texture keeps the whole name.
  static constexpr size_t kItemTextChars = 31;

  // `categories` opens the files; `names` are the texture category file names (Mac Roman), the
  // first of them the category that random presets come from.
  CTexturePresetMenus(CPresetCategory& categories, std::vector<std::string> names);
  ~CTexturePresetMenus();
  CTexturePresetMenus(const CTexturePresetMenus&) = delete;
  CTexturePresetMenus& operator=(const CTexturePresetMenus&) = delete;

  // Drops every submenu and root item; the menus are stale until rebuilt.
  void ClearTextureMenus();
  // Reads every category file and builds the menus: 0 or 9. A category that cannot be opened, or
  // whose presets have no descriptions, gets no root item; no category stays open afterwards.
  int32_t BuildTextureMenus();
  // Pops the menus up at a desktop point (rebuilding them when stale) and reads the chosen preset
  // into `texture`, named after its description: 26 when a texture was read, 0 when nothing was
  // chosen (or there is nothing to choose), else the read's error.
  int32_t PopUpTextureMenu(QPoint desktop, C3dTexture& texture);
  // A random preset of the first category (the project's random generator) read into `texture`:
  // 0, or the error of opening or reading the category. Without a preset to read (no category, a
  // missing file, an empty one) the texture is left untouched.
  int32_t LoadRandomTexturePreset(C3dTexture& texture);

  // What the menus hold: the root items (category names shown) and, for tests and the dialog,
  // the texts and preset ids of a root item's submenu.
  int32_t RootCount() const;
  std::string RootText(int32_t index) const;
  std::vector<std::string> SubmenuTexts(int32_t index) const;
  std::vector<int32_t> SubmenuIds(int32_t index) const;
  CPopupMenuWindow& RootMenu() { return *root_; }

 private:
  struct CategoryMenu;
  // Reads the preset `id` of the file at `path` into the texture and names it: 0 or an error.
  static int32_t ReadPreset(const std::string& path, int32_t id, C3dTexture& texture);

  CPresetCategory& categories_;
  std::vector<std::string> names_;
  std::unique_ptr<CPopupMenuWindow> root_;
  std::vector<std::unique_ptr<CategoryMenu>> menus_;  // the root items' submenus, in root order
};
