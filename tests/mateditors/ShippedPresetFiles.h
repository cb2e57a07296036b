#pragma once
// The shipped preset library as the program reads it from the built data folder: the dialogs'
// lists of category files, each category file read as the dialogs read it, and the folder where
// pictures for a person to look at go.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PresetFilesFixture.h"
#include "quorl/CIxText.h"

namespace shipped_library_test {

inline std::string DataFolder() { return TARNVALE_DATA_DIR; }
inline std::string ShippedFolder() { return (std::filesystem::path(TARNVALE_DATA_DIR) / "presets").string(); }

// A text list of a dialog's built resource file.
inline std::vector<std::string> ResourceTexts(const char* file, int32_t list) {
  CResourceEnv env(CFileSp(DataFolder() + "/" + file), CFile::kPermRead);
  std::vector<std::string> texts;
  if (!env.IsValid()) return texts;
  CIxText names(&env, list);
  for (int32_t i = 0; names.IsValid() && i < names.Count(); ++i) texts.push_back(names.Text(i));
  return texts;
}

// The kinds of the preset library: the dialog's list of category files, the user's own category
// (never shipped), the presets every other category holds at least, and the least in all.
struct KindCase {
  const char* what;
  int32_t kind;
  int32_t list;
  const char* usersOwn;
  int32_t perCategory;
  int32_t total;
};
inline const KindCase kKinds[] = {
    {"materials", kPresetMaterial, 2, "My Materials.tmat", 8, 8},
    {"textures", kPresetTexture, 3, "My Textures.ttnt", 2, 12},
    {"objects", kPresetObject, 1, "Wireframes.tobp", 2, 6},
};

struct Shipped {
  int32_t kind;
  std::string category;
  int32_t id;
  std::string name;
  std::string description;
  CImage preview;
};

// One category file read as the dialogs read it: from the shipped folder, no user file beside it.
class ShippedCategory {
 public:
  ShippedCategory(int32_t kind, const std::string& file) : category_(peer_, ShippedFolder(), home_.Path()) {
    category_.SetKind(kind);
    error_ = category_.OpenCategory(file, true, CFile::kPermRead);
  }
  int32_t Error() const { return error_; }
  CPresetCategory& Category() { return category_; }

  // Every preset with its texts and preview; a failure to read one is reported.
  std::vector<Shipped> Presets(const std::string& file) {
    std::vector<Shipped> out;
    const PresetKindNames& names = PresetKindNamesOf(category_.Kind());
    for (int32_t i = 0; i < category_.Count(); ++i) {
      Shipped s{category_.Kind(), file, category_.IdAt(i), {}, {}, {}};
      CPresetDescr d;
      EXPECT_EQ(category_.ReadDescription(s.id, d), 0) << file << " " << i;
      s.name = d.Name();
      s.description = d.Description();
      EXPECT_EQ(ReadPresetPreview(*category_.File(), names.previewType, s.id, s.preview), 0) << s.name;
      out.push_back(std::move(s));
    }
    return out;
  }

 private:
  QuorlTempDir home_;
  RecordingPresetPeer peer_;
  CPresetCategory category_;
  int32_t error_ = 0;
};

// Every shipped texture preset, read as the texture library reads it, in the order of the
// dialog's category list; the user's own category is passed over. A preset that cannot be read
// fails the test.
inline std::vector<std::unique_ptr<C3dTexture>> ShippedTextures() {
  std::vector<std::unique_ptr<C3dTexture>> textures;
  for (const std::string& file : ResourceTexts("objmatpresets.dat", 3)) {
    ShippedCategory category(kPresetTexture, file);
    if (category.Error()) continue;  // the user's own: the listing test names any other
    for (int32_t i = 0; i < category.Category().Count(); ++i) {
      std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
      int32_t id = 0;
      EXPECT_EQ(category.Category().ReadTexturePreset(*texture, i, id), 0) << file << " " << i;
      textures.push_back(std::move(texture));
    }
  }
  return textures;
}

inline std::string ScreenshotFolder() {
  const std::filesystem::path folder =
      std::filesystem::path(TARNVALE_DATA_DIR).parent_path() / "tests/screenshots";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder.string();
}

}  // namespace shipped_library_test
