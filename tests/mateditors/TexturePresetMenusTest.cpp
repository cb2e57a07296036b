// The texture preset menus: one sorted submenu per texture category, names cut for the menu but
// whole on the loaded texture, categories that offer nothing left out, and random presets.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PresetFilesFixture.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "mateditors/presets/CTexturePresetMenus.h"
#include "math/CMath.h"
#include "quorl/CFileSp.h"
#include "quorl/CIxText.h"
#include "quorl/QuorlClock.h"

namespace {

class TexturePresetMenus : public PresetFilesTest {
 protected:
  // A texture category in the user's folder with presets named by `names` (tags 1, 2 ...).
  void WriteCategory(const char* file, const std::vector<std::string>& names) {
    category.SetKind(kPresetTexture);
    ASSERT_EQ(category.OpenCategory(file, true, CFile::kPermReadWrite), 0);
    AddNamed(names);
    ASSERT_EQ(category.CloseCategory(), 0);
  }
  // The desktop centre of row `row` of an open popup.
  static QPoint Row(const CPopupMenuWindow& p, int32_t row) {
    const QRect r = p.WindowRect();
    return {r.left + 20, r.top + 1 + (row - 1) * p.RowHeight() + p.RowHeight() / 2};
  }
  // Pops the menus up and, on the virtual clock, rests on root item `rootRow` until its submenu
  // opens, then releases over row `subRow` of that submenu.
  int32_t ChooseFromPopup(CTexturePresetMenus& menus, int32_t rootRow, int32_t subRow, C3dTexture& texture) {
    const uint32_t start = QuorlClock::Milliseconds();
    CPopupMenuWindow& root = menus.RootMenu();
    script.WaitMs(5).Then([&, rootRow](CConsole& c) { c.MoveCursorTo(Row(root, rootRow)); });
    headless->Schedule(start + 600, [&, rootRow, subRow](CConsole& c) {
      const CPopupMenuWindow* sub = root.ItemAt(rootRow - 1).submenu;
      CEvent e;
      e.kind = CEvent::kButtonUp, e.where = sub ? Row(*sub, subRow) : QPoint{0, 0}, e.button = 1;
      c.Post(e);
    });
    const int32_t result = menus.PopUpTextureMenu({200, 100}, texture);
    while (!headless->ScriptDone()) appl.Loop().Pass();
    return result;
  }
};

TEST_F(TexturePresetMenus, CategoriesGiveSortedSubmenusAndSkipWhatOffersNothing) {
  const std::string longName = "A very long texture preset name of forty";
  ASSERT_EQ(longName.size(), 40u);
  WriteCategory("Rock.ttnt", {"x10", "x2", "basalt", longName});
  const std::string tooLong(70, 'w');
  WriteCategory("Wood.ttnt", {"oak", tooLong});
  {
    // A category whose presets have no descriptions: nothing to name them by.
    CResourceEnv file(kPresetCreator, MakeFourCC("Ttnt"));
    CSubscriber buffer{CSuCreation(&file, 0)};
    CPresetCategory::Item item = MakeItem(kPresetTexture, 5);
    item.texture->SetId(ElementIds::Allocate());
    ASSERT_EQ(item.texture->WriteElement(&file, &buffer), 0);
    ASSERT_EQ(file.SaveAs(CFileSp(UserPresetFolder() + "/Bare.ttnt")), 0);
  }
  CTexturePresetMenus menus(category, {"Missing.ttnt", "Rock.ttnt", "Bare.ttnt", "Wood.ttnt"});
  category.SetKind(kPresetMaterial);
  ASSERT_EQ(menus.BuildTextureMenus(), 0);
  EXPECT_FALSE(category.TextureMenusStale());
  EXPECT_FALSE(category.IsOpen()) << "no category stays open";
  EXPECT_EQ(category.Kind(), kPresetMaterial) << "the library's kind is left as it was";
  ASSERT_EQ(menus.RootCount(), 2) << "a missing file and a file without names are left out";
  EXPECT_EQ(menus.RootText(0), "Rock");
  EXPECT_EQ(menus.RootText(1), "Wood");
  EXPECT_EQ(menus.SubmenuTexts(0), (std::vector<std::string>{longName.substr(0, 31), "basalt", "x2", "x10"}));
  EXPECT_EQ(menus.SubmenuTexts(1), (std::vector<std::string>{"oak", tooLong.substr(0, 31)}));
  EXPECT_EQ(menus.RootMenu().Count(), 2);
  ASSERT_NE(menus.RootMenu().ItemAt(0).submenu, nullptr);
  EXPECT_EQ(menus.RootMenu().ItemAt(0).submenu->Count(), 4);

  // Choosing the long name loads that preset, named in full.
  std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
  EXPECT_EQ(ChooseFromPopup(menus, 1, 1, *texture), 26);
  EXPECT_EQ(std::string(texture->Name()), longName);
  EXPECT_EQ(int32_t(texture->TextureData().colorMap.colorA), 4) << "the fourth preset written";
  EXPECT_EQ(ChooseFromPopup(menus, 2, 1, *texture), 26);
  EXPECT_EQ(std::string(texture->Name()), "oak");
  EXPECT_EQ(ChooseFromPopup(menus, 2, 2, *texture), 26);
  EXPECT_EQ(std::string(texture->Name()), tooLong.substr(0, 63)) << "the description keeps 63 characters";
}

TEST_F(TexturePresetMenus, AChangedCategoryRebuildsTheMenusOnTheNextPopup) {
  WriteCategory("Rock.ttnt", {"basalt"});
  CTexturePresetMenus menus(category, {"Rock.ttnt"});
  ASSERT_EQ(menus.BuildTextureMenus(), 0);
  WriteCategory("Rock.ttnt", {"granite"});
  EXPECT_TRUE(category.TextureMenusStale()) << "adding a texture preset marks the menus";
  std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
  EXPECT_EQ(ChooseFromPopup(menus, 1, 2, *texture), 26);
  EXPECT_EQ(menus.SubmenuTexts(0), (std::vector<std::string>{"basalt", "granite"}));
  EXPECT_EQ(std::string(texture->Name()), "granite");
}

TEST_F(TexturePresetMenus, WithoutCategoriesNothingIsChosenOrLoaded) {
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{}, std::vector<std::string>{"Gone.ttnt"}}) {
    CTexturePresetMenus menus(category, names);
    std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
    texture->SetName("untouched");
    EXPECT_EQ(menus.PopUpTextureMenu({200, 100}, *texture), 0) << "no texture was read: not 26";
    EXPECT_EQ(menus.LoadRandomTexturePreset(*texture), names.empty() ? 0 : -43) << "a missing file is told";
    EXPECT_EQ(std::string(texture->Name()), "untouched");
    EXPECT_EQ(menus.RootCount(), 0);
  }
}

TEST_F(TexturePresetMenus, RandomPresetsComeFromTheFirstCategoryAndRepeatWithTheSeed) {
  WriteCategory("Rock.ttnt", {"a", "b", "c", "d", "e"});
  WriteCategory("Wood.ttnt", {"oak"});
  CTexturePresetMenus menus(category, {"Rock.ttnt", "Wood.ttnt"});
  std::set<std::string> seen;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::string first, again;
    for (std::string* out : {&first, &again}) {
      CMath::gs() = CRndSeed{seed, 0, 0};
      std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
      ASSERT_EQ(menus.LoadRandomTexturePreset(*texture), 0);
      *out = texture->Name();
    }
    EXPECT_EQ(first, again) << "seed " << seed;
    seen.insert(first);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_FALSE(category.IsOpen());
}

TEST_F(TexturePresetMenus, TheShippedTextureCategoriesFillTheMenusByName) {
  // Built as a path: a string sum here trips a false bounds warning of the optimiser.
  const std::filesystem::path data(TARNVALE_DATA_DIR);
  const std::string shippedFolder = (data / "presets").string();
  // The categories the preset library lists, from its built resources.
  CResourceEnv resources(CFileSp((data / "objmatpresets.dat").string()), CFile::kPermRead);
  CIxText list(&resources, "texture categories");
  ASSERT_TRUE(list.IsValid());
  std::vector<std::string> files, shipped;
  for (int32_t i = 0; i < list.Count(); ++i) {
    files.push_back(list.Text(i));
    if (std::filesystem::exists(std::filesystem::path(shippedFolder) / files.back()))
      shipped.push_back(files.back());
  }
  ASSERT_LT(shipped.size(), files.size()) << "the user's own category is not shipped";
  CPresetCategory shippedOnly(peer, shippedFolder, UserPresetFolder());
  CTexturePresetMenus menus(shippedOnly, files);
  ASSERT_EQ(menus.BuildTextureMenus(), 0);
  // Each shipped category is a root item named after its file, offering each of its presets by
  // name; the user's own category, without a file, offers nothing.
  ASSERT_EQ(menus.RootCount(), int32_t(shipped.size()));
  size_t presets = 0;
  for (size_t c = 0; c < shipped.size(); ++c) {
    SCOPED_TRACE(shipped[c]);
    EXPECT_EQ(menus.RootText(int32_t(c)), shipped[c].substr(0, shipped[c].rfind('.')));
    shippedOnly.SetKind(kPresetTexture);
    ASSERT_EQ(shippedOnly.OpenCategory(shipped[c], true, CFile::kPermRead), 0);
    std::set<std::string> names;
    for (int32_t i = 0; i < shippedOnly.Count(); ++i) {
      CPresetDescr description;
      ASSERT_EQ(shippedOnly.ReadDescription(shippedOnly.IdAt(i), description), 0);
      names.insert(description.Name());
    }
    shippedOnly.CloseCategory();
    const std::vector<std::string> offered = menus.SubmenuTexts(int32_t(c));
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), names);
    EXPECT_EQ(offered.size(), names.size());
    presets += offered.size();
  }
  EXPECT_GE(presets, 12u);
}

}  // namespace
