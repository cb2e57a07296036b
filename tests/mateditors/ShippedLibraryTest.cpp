// The shipped preset library as the program reads it from the built data folder: every category
// the preset dialogs list is there with enough presets, each named and described; every preview is
// a picture of its own (not one flat colour, not another preset's) at the size the dialogs show;
// a material's preview is what the preview renderer draws of the stored material; textures hold
// real noise; a shipped material changes the render of the object that takes it; object presets
// stand on the ground; and the dialogs show the shipped presets. Contact sheets of every preview
// go to the screenshots folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../quorl/PngWriter.h"
#include "PresetFilesFixture.h"
#include "PresetDialogFixture.h"
#include "ShippedPresetFiles.h"
#include "files/documents/SceneFormat.h"
#include "materials/texture/TxtEvaluate.h"
#include "quorl/CAppl.h"
#include "quorl/CTxElement.h"
#include "render/preview/CPreviewScene.h"
#include "support/QuorlTempDir.h"

namespace shipped_library_test {

std::vector<Shipped> ReadSkyPresets() {
  const std::vector<std::string> texts = ResourceTexts("skyfogpresets.dat", 0);
  EXPECT_EQ(texts.size(), 2u);
  ShippedCategory file(kPresetSky, texts.size() > 1 ? texts[1] : "");
  EXPECT_EQ(file.Error(), 0);
  return file.Error() ? std::vector<Shipped>{} : file.Presets(texts[1]);
}

// The luminance range and the number of distinct colours of a picture.
void Spread(const CImage& p, int32_t& range, size_t& colours) {
  std::set<uint32_t> seen;
  int32_t lo = 255 * 3, hi = 0;
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width(); ++x) {
      const uint32_t w = p.Pixel(x, y) & 0xFFFFFFu;
      seen.insert(w);
      const int32_t l = int32_t((w >> 16) & 0xFF) + int32_t((w >> 8) & 0xFF) + int32_t(w & 0xFF);
      lo = std::min(lo, l), hi = std::max(hi, l);
    }
  range = (hi - lo) / 3;
  colours = seen.size();
}

// The share of pixels of two same-sized pictures that differ by more than 24 in some channel.
double ShareDiffering(const CImage& a, const CImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1.0;
  int64_t differing = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) {
      const uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
      for (int s = 0; s < 24; s += 8)
        if (std::abs(int32_t((p >> s) & 0xFF) - int32_t((q >> s) & 0xFF)) > 24) {
          ++differing;
          break;
        }
    }
  return double(differing) / double(int64_t(a.Width()) * a.Height());
}

// The previews side by side on a dark ground, each category from a new row, eight to a row.
void WriteContactSheet(const std::vector<Shipped>& presets, const std::string& name) {
  if (presets.empty()) return;
  constexpr size_t kPerRow = 8;
  std::vector<std::vector<const Shipped*>> rows;
  for (const Shipped& s : presets) {
    if (rows.empty() || rows.back().front()->category != s.category || rows.back().size() == kPerRow)
      rows.emplace_back();
    rows.back().push_back(&s);
  }
  const int32_t w = presets.front().preview.Width(), h = presets.front().preview.Height(), gap = 4;
  size_t columns = 0;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  CImage sheet(gap + int32_t(columns) * (w + gap), gap + int32_t(rows.size()) * (h + gap));
  sheet.SetIVs(0xFF202428u);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const CImage& p = rows[r][c]->preview;
      for (int32_t y = 0; y < std::min(h, p.Height()); ++y)
        for (int32_t x = 0; x < std::min(w, p.Width()); ++x)
          sheet.Pixels()[size_t(gap + int32_t(r) * (h + gap) + y) * size_t(sheet.Width()) +
                         size_t(gap + int32_t(c) * (w + gap) + x)] = p.Pixel(x, y);
    }
  EXPECT_TRUE(WritePng(sheet, ScreenshotFolder() + "/" + name + ".png")) << name;
}

std::vector<Shipped> ReadKind(const KindCase& k) {
  std::vector<Shipped> all;
  for (const std::string& file : ResourceTexts("objmatpresets.dat", k.list)) {
    if (file == k.usersOwn) continue;
    ShippedCategory category(k.kind, file);
    EXPECT_EQ(category.Error(), 0) << file << " is listed but not shipped";
    if (category.Error()) continue;
    std::vector<Shipped> presets = category.Presets(file);
    for (Shipped& s : presets) all.push_back(std::move(s));
  }
  return all;
}

TEST(ShippedLibrary, EveryListedCategoryIsShippedWithNamedDescribedPresets) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.what);
    const std::vector<std::string> files = ResourceTexts("objmatpresets.dat", k.list);
    ASSERT_GT(files.size(), 1u) << "the dialog lists the kind's categories";
    EXPECT_NE(std::find(files.begin(), files.end(), k.usersOwn), files.end());
    EXPECT_FALSE(std::filesystem::exists(ShippedFolder() + "/" + k.usersOwn))
        << "the user's own category starts empty";
    std::map<std::string, int32_t> counts;
    const std::vector<Shipped> presets = ReadKind(k);
    for (const Shipped& s : presets) {
      ++counts[s.category];
      EXPECT_FALSE(s.name.empty()) << s.category;
      EXPECT_GT(s.description.size(), 10u) << s.name << ": a one-line description";
      EXPECT_LE(s.name.size(), 63u);
    }
    for (const std::string& file : files)
      if (file != k.usersOwn) {
        EXPECT_GE(counts[file], k.perCategory) << file;
      }
    EXPECT_GE(int32_t(presets.size()), k.total);
    std::set<std::string> names;
    for (const Shipped& s : presets) EXPECT_TRUE(names.insert(s.name).second) << s.name << " twice";
  }
  const std::vector<Shipped> skies = ReadSkyPresets();
  EXPECT_GE(skies.size(), 8u);
  std::set<std::string> names;
  for (const Shipped& s : skies) {
    EXPECT_TRUE(names.insert(s.name).second) << s.name << " twice";
    EXPECT_GT(s.description.size(), 10u) << s.name;
    CScratchSkyPreset read;
    ASSERT_TRUE(read.IsValid());
    ShippedCategory file(kPresetSky, s.category);
    EXPECT_EQ(ReadSkyPresetEntries(*file.Category().File(), s.id, *read.sky, *read.sun), 0) << s.name;
  }
}

TEST(ShippedLibrary, EveryPreviewIsAPictureOfItsOwnOfOneSizeAKind) {
  struct Sheet {
    const char* name;
    std::vector<Shipped> presets;
  };
  std::vector<Sheet> sheets;
  for (const KindCase& k : kKinds) sheets.push_back({k.what, ReadKind(k)});
  sheets.push_back({"skies", ReadSkyPresets()});
  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    ASSERT_FALSE(sheet.presets.empty());
    // One size a kind: the size of its dialog's preview (the dialog tests below compare them).
    const QPoint expected{sheet.presets.front().preview.Width(), sheet.presets.front().preview.Height()};
    for (size_t i = 0; i < sheet.presets.size(); ++i) {
      const Shipped& s = sheet.presets[i];
      EXPECT_EQ(s.preview.Width(), expected.x) << s.name;
      EXPECT_EQ(s.preview.Height(), expected.y) << s.name;
      int32_t range = 0;
      size_t colours = 0;
      Spread(s.preview, range, colours);
      EXPECT_GE(range, 40) << s.name << ": not one flat colour";
      EXPECT_GE(colours, 64u) << s.name;
      for (size_t j = 0; j < i; ++j)
        EXPECT_GE(ShareDiffering(s.preview, sheet.presets[j].preview), 0.02)
            << s.name << " looks like " << sheet.presets[j].name;
    }
    WriteContactSheet(sheet.presets, std::string("shipped_presets_") + sheet.name);
  }
}

TEST(ShippedLibrary, ShippedTexturesHoldRealNoiseThatVariesAndShowInTheirPreviews) {
  for (const std::string& file : ResourceTexts("objmatpresets.dat", 3)) {
    ShippedCategory category(kPresetTexture, file);
    if (category.Error()) continue;  // the user's own: the listing test names any other
    for (int32_t i = 0; i < category.Category().Count(); ++i) {
      std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
      int32_t id = 0;
      ASSERT_EQ(category.Category().ReadTexturePreset(*texture, i, id), 0) << file << " " << i;
      SCOPED_TRACE(texture->Name());
      const CTxtData& data = texture->TextureData();
      ASSERT_GE(data.componentCount, 1);
      for (int c = 0; c < TxtComponentsInUse(data.componentCount); ++c)
        for (float f : data.components[c].noise.frequency) EXPECT_GT(f, 0.0f) << "component " << c;
      // Over the part of texture space the library's preview shows.
      double lo = 1e9, hi = -1e9;
      std::set<uint32_t> colours;
      CTxtContext context;
      texture->Prepare(false);
      for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
          EvaluateTxtData(0.2 * x / 12.0, 0.2 * y / 12.0, 0.05, texture->TextureData(), context);
          lo = std::min(lo, context.result.value), hi = std::max(hi, context.result.value);
          colours.insert(context.result.color & 0xFFFFFFu);
        }
      EXPECT_GE(hi - lo, 0.2);
      EXPECT_GE(colours.size(), 12u);
      // Its stored preview is the library's texture preview of the stored texture.
      CImage stored, drawn;
      ASSERT_EQ(ReadPresetPreview(*category.Category().File(), "txtprevcimage", id, stored), 0);
      ASSERT_EQ(drawn.Create(stored.Width(), stored.Height()), 0);
      DrawTexturePreview(*texture, drawn, kTexturePreviewStartShape);
      drawn.SetIVsA(0xFF);
      EXPECT_LT(ShareDiffering(drawn, stored), 0.001);
    }
  }
}

// How much a prepared texture changes between neighbouring points along one axis, on either side
// of 0: the mean change of its value, its colour (channels summed, 0..1 each) and its bump
// gradient from one sample to the next, over the same lengths of three lines on each side.
struct SideRoughness {
  double value = 0, colour = 0, bump = 0;
};
void RoughnessAlong(const CTxtData& data, int axis, SideRoughness sides[2]) {
  constexpr int32_t kSteps = 6000;
  constexpr double kLength = 6.0, kStep = kLength / kSteps;
  // Lines off the other axes, so that none of them sits on its own 0.
  constexpr double kLines[][3] = {{0.137, 0.071, 0.113}, {-0.53, 0.29, -0.41}, {0.38, -0.67, 0.22}};
  CTxtContext context;
  for (int side = 0; side < 2; ++side) {
    const double sign = side == 0 ? -1.0 : 1.0;
    for (const auto& line : kLines) {
      CTxtResult last{};
      for (int32_t i = 0; i <= kSteps; ++i) {
        double p[3] = {line[0], line[1], line[2]};
        p[axis] = sign * i * kStep;
        EvaluateTxtData(p[0], p[1], p[2], data, context);
        const CTxtResult& r = context.result;
        if (i > 0) {
          sides[side].value += std::abs(r.value - last.value);
          for (int shift : {0, 8, 16})
            sides[side].colour +=
                std::abs(int32_t((r.color >> shift) & 0xFF) - int32_t((last.color >> shift) & 0xFF)) / 255.0;
          for (int k = 0; k < 3; ++k) sides[side].bump += std::abs(r.gradient[k] - last.gradient[k]);
        }
        last = r;
      }
    }
  }
}

TEST(ShippedLibrary, ShippedTexturesLookTheSameOnBothSidesOfEachAxis) {
  // A texture is one pattern through all of space: the side of an axis where a coordinate is
  // negative is no rougher or smoother than the side where it is positive. Along an axis over
  // which a texture hardly changes (a flat pattern across its third axis) the few changes there
  // are fall unevenly; only the axes that carry a fair share of the texture's change are weighed.
  const auto textures = ShippedTextures();
  for (const auto& texture : textures) {
    texture->Prepare(true);
    SideRoughness sides[3][2];
    for (int axis = 0; axis < 3; ++axis) RoughnessAlong(texture->TextureData(), axis, sides[axis]);
    for (double SideRoughness::*measure :
         {&SideRoughness::value, &SideRoughness::colour, &SideRoughness::bump}) {
      const char* what = measure == &SideRoughness::value    ? "value"
                         : measure == &SideRoughness::colour ? "colour"
                                                             : "bump";
      double most = 0;
      for (const auto& axis : sides) most = std::max(most, axis[0].*measure + axis[1].*measure);
      for (int axis = 0; axis < 3; ++axis) {
        const double negative = sides[axis][0].*measure, positive = sides[axis][1].*measure;
        if (negative + positive < 0.3 * most || most == 0) continue;
        EXPECT_LE(std::max(negative, positive), 1.6 * std::min(negative, positive))
            << texture->Name() << ", axis "
            << "xyz"[axis] << ", " << what << ": " << negative << " on the negative side, " << positive
            << " on the positive";
      }
    }
  }
  EXPECT_GE(textures.size(), 12u);
}

// How much a prepared texture changes along x and along z over level lines (y fixed), as a world
// mapped texture does on flat ground: the mean change of its value and colour between samples.
void LevelRoughness(const CTxtData& data, double rough[2]) {
  constexpr int32_t kSteps = 4000;
  constexpr double kStep = 8.0 / kSteps;
  constexpr double kLevels[] = {0.0, 0.31, -1.7};
  CTxtContext context;
  for (int along = 0; along < 2; ++along) {
    rough[along] = 0;
    for (double y : kLevels) {
      for (double across : {-2.3, 0.9}) {
        CTxtResult last{};
        for (int32_t i = 0; i <= kSteps; ++i) {
          const double t = -4.0 + i * kStep;
          EvaluateTxtData(along == 0 ? t : across, y, along == 0 ? across : t, data, context);
          const CTxtResult& r = context.result;
          if (i > 0) {
            rough[along] += std::abs(r.value - last.value);
            for (int shift : {0, 8, 16})
              rough[along] +=
                  std::abs(int32_t((r.color >> shift) & 0xFF) - int32_t((last.color >> shift) & 0xFF)) /
                  255.0;
          }
          last = r;
        }
      }
    }
  }
}

TEST(ShippedLibrary, ShippedGroundAndWaterTexturesShowTheirPatternOnLevelGround) {
  // Shipped textures map world space, where y is up: laid on the ground or on water they are
  // seen across x and z. The textures meant for the ground and water, whose look has no grain,
  // change about as much along x as along z there; a pattern that lay in the upright x-y plane
  // would turn into stripes along z on level ground while its thumbnail and sphere look right.
  const std::set<std::string> level = {"Grass",   "Sand", "Snow",    "Moss",     "Gravel", "Dry Mud",
                                       "Wet Mud", "Lava", "Ripples", "Caustics", "Waves"};
  std::set<std::string> seen;
  for (const auto& texture : ShippedTextures()) {
    if (!level.count(texture->Name())) continue;
    seen.insert(texture->Name());
    texture->Prepare(true);
    double rough[2];
    LevelRoughness(texture->TextureData(), rough);
    EXPECT_GT(std::min(rough[0], rough[1]), 0) << texture->Name();
    EXPECT_LE(std::max(rough[0], rough[1]), 2.0 * std::min(rough[0], rough[1]))
        << texture->Name() << ": " << rough[0] << " along x, " << rough[1] << " along z";
  }
  EXPECT_EQ(seen, level);
}

// A small render of a preview scene's shown object, as the preset library renders its previews.
int32_t RenderScene(CPreviewScene& scene, CImage& out) {
  CPreviewRenderer& r = scene.Renderer();
  if (!r.ResetRayTree()) return 9;
  r.Restart(true);
  if (int32_t err = scene.Render(nullptr, scene.Picture()->Bounds(), false)) return err;
  out = *scene.Picture();
  out.SetIVsA(0xFF);
  return 0;
}

TEST(ShippedLibrary, AMaterialsPreviewIsThePreviewRenderersPictureOfTheStoredMaterial) {
  CAppl appl;
  CPreviewScene scene;
  UsePresetPreviewPasses(scene.Renderer());
  const std::vector<Shipped> materials = ReadKind(kKinds[0]);
  ASSERT_FALSE(materials.empty());
  ASSERT_EQ(scene.Build(materials.front().preview.Width(), materials.front().preview.Height(), true, true,
                        CPreviewScene::kCurrent),
            0);
  // The first preset of every category: each category file is read on its own.
  std::set<std::string> seen;
  for (const Shipped& s : materials) {
    if (!seen.insert(s.category).second) continue;
    SCOPED_TRACE(s.name);
    ShippedCategory category(kPresetMaterial, s.category);
    C3dBaseMaterial* material = C3dBaseMaterial::Create();
    int32_t id = 0;
    ASSERT_EQ(category.Category().ReadMaterialPreset(*material, 0, id), 0);
    ASSERT_EQ(id, s.id);
    scene.SetMaterial(material);
    CImage rendered;
    ASSERT_EQ(RenderScene(scene, rendered), 0);
    EXPECT_LT(ShareDiffering(rendered, s.preview), 0.001) << "the stored preview shows the stored material";
  }
  scene.SetMaterial(nullptr);
}

TEST(ShippedLibrary, ApplyingAShippedMaterialChangesTheObjectsRender) {
  CAppl appl;
  CPreviewScene scene;
  ASSERT_EQ(scene.Build(48, 36, true, true, CPreviewScene::kBox), 0);
  C3dBaseMaterial* own = C3dBaseMaterial::Create();
  scene.SetMaterial(own);
  CImage plain;
  ASSERT_EQ(RenderScene(scene, plain), 0);
  std::set<std::string> seen;
  for (const Shipped& s : ReadKind(kKinds[0])) {
    if (!seen.insert(s.category).second) continue;
    SCOPED_TRACE(s.name);
    ShippedCategory category(kPresetMaterial, s.category);
    std::unique_ptr<C3dBaseMaterial> preset(C3dBaseMaterial::Create());
    int32_t id = 0;
    ASSERT_EQ(category.Category().ReadMaterialPreset(*preset, 0, id), 0);
    // As the library applies a preset to an object: copied into the object's own material.
    own->SetDefaults();
    ASSERT_EQ(own->CopyFrom(*preset), 0);
    CImage applied;
    ASSERT_EQ(RenderScene(scene, applied), 0);
    EXPECT_GE(ShareDiffering(applied, plain), 0.05);
  }
  scene.SetMaterial(nullptr);
}

TEST(ShippedLibrary, ObjectPresetsStandOnTheGroundWithTheirMembersAndMaterials) {
  for (const std::string& file : ResourceTexts("objmatpresets.dat", 1)) {
    ShippedCategory category(kPresetObject, file);
    if (category.Error()) continue;
    for (int32_t i = 0; i < category.Category().Count(); ++i) {
      SCOPED_TRACE(file + " " + std::to_string(i));
      CElementTable read;
      ASSERT_EQ(ReadPresetObjects(read, *category.Category().File(), category.Category().IdAt(i), false), 0);
      ASSERT_EQ(RefreshObjects(read), 0);
      ASSERT_GT(read.Count(), 0u);
      for (uint32_t e = 0; e < read.Count(); ++e) {
        C3dElement* element = nullptr;
        read.ElementAt(e, element);
        auto* object = dynamic_cast<C3dObject*>(element);
        if (!object) continue;
        SCOPED_TRACE(object->Name());
        // A group has no surface of its own: its members wear the materials.
        if (object->IsGroup()) {
          EXPECT_GE(object->ChildCount(), 2u);
        } else {
          EXPECT_NE(object->Material(), nullptr);
        }
        if (object->Parent()) continue;
        const C3dBox& box = object->GetWorldBounds();
        const double height = box.max.y - box.min.y;
        EXPECT_GT(height, 0.5);
        EXPECT_LT(height, 4.5) << "about as large as the preview shows";
        EXPECT_NEAR(box.min.y, 0.0, 0.05 * height) << "standing on the ground";
      }
    }
  }
}

class ShippedLibraryDialogs : public ::testing::Test, public LibraryProgram {};

TEST_F(ShippedLibraryDialogs, TheLibraryShowsTheShippedMaterialsWithTheirPreviewsNamesAndDescriptions) {
  ShippedCategory first(kPresetMaterial, ResourceTexts("objmatpresets.dat", 2).at(0));
  const std::vector<Shipped> shipped = first.Presets("first");
  ASSERT_GE(shipped.size(), 2u);
  int32_t count = 0;
  std::vector<bool> wellsShowPreview;
  std::string name, description;
  QRect previewRect{};
  RunWithWindow(
      [&](CDocWindow&) {
        CPresetLibrary* library = Library();
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(library->OpenForMaterial(nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(library->PlaceAndShow(true), 0);
        library->BringUpModal(false);
        count = library->Category()->Count();
        previewRect = library->PreviewRect();
        // Each well shows its preset's picture: not the white of a missing one, not the empty grid.
        for (int32_t w = 0; w < std::min<int32_t>(count, 4); ++w) {
          const QRect r = library->Well(w)->Location();
          const uint32_t centre =
              library->GridPicture()->Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
          const uint32_t corner = library->GridPicture()->Pixel(r.left + 1, r.top + 1);
          wellsShowPreview.push_back((centre & 0xFFFFFF) != 0xFFFFFF && centre != corner);
        }
        CScriptDriver s = Script();
        const QPoint at = WellCentre(*library, 1);
        s.MoveTo(at).WaitMs(20).PressAt(at).WaitMs(20).Release().WaitMs(60).Then([&, library](CConsole&) {
          name = library->NameElement()->IsShown() ? library->NameElement()->TxString() : "";
          description = library->DescriptionElement()->TxString();
          library->EndModal();
        });
      },
      800);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(count, int32_t(shipped.size()));
  EXPECT_EQ(previewRect.Width(), shipped[0].preview.Width()) << "previews of the dialog's preview size";
  EXPECT_EQ(previewRect.Height(), shipped[0].preview.Height());
  EXPECT_EQ(wellsShowPreview, std::vector<bool>(std::min<size_t>(shipped.size(), 4), true));
  EXPECT_EQ(name, shipped[1].name);
  EXPECT_EQ(description, shipped[1].description);
}

TEST_F(ShippedLibraryDialogs, BothPresetDialogsPreviewFromBlocksOfFourToPixelsThenSmooth) {
  struct Passes {
    int32_t blockSize = 0, initialBlockSize = 0;
    bool antiAliasing = false, marker = false;
  };
  Passes library, sky;
  RunWithWindow([&](CDocWindow&) {
    const auto read = [](CPreviewScene& scene, Passes& out) {
      CPreviewRenderer& r = scene.Renderer();
      out = {r.BlockSize(), r.InitialBlockSize(), r.AntiAliasing(), r.ScanLineMarker()};
    };
    CPresetLibrary* l = Library();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->EnsureSetUp(), 0);
    read(l->Preview(), library);
    auto* s = dynamic_cast<CSkyPresetsDialog*>(appl.Controller().Canvas(kWordSkyPresets));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->EnsureSetUp(), 0);
    read(s->Preview(), sky);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (const Passes* p : {&library, &sky}) {
    SCOPED_TRACE(p == &library ? "preset library" : "sky presets");
    EXPECT_EQ(p->blockSize, 1) << "progressive";
    EXPECT_EQ(p->initialBlockSize, 4);
    EXPECT_TRUE(p->antiAliasing);
    EXPECT_TRUE(p->marker);
  }
}

class ShippedSkyDialog : public ::testing::Test, public skypresets_test::SkyPresetsProgram {
 protected:
  ShippedSkyDialog() { appl.SetDataFolder(TARNVALE_DATA_DIR); }
};

TEST_F(ShippedSkyDialog, TheSkyPresetsDialogShowsTheShippedSkies) {
  const std::vector<Shipped> shipped = ReadSkyPresets();
  ASSERT_GE(shipped.size(), 2u);
  int32_t count = 0;
  std::string name, description;
  QRect previewRect{};
  bool previewShown = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CSkyPresetsDialog* d = Dialog();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->PrepareFromDocument(), 0);
        d->BringUpModal(false);
        ASSERT_EQ(d->PlaceAndShow(true), 0);
        count = d->Category()->Count();
        previewRect = d->PreviewRect();
        CScriptDriver s = Script();
        const QPoint at = WellCentre(*d, 1);
        s.MoveTo(at).WaitMs(20).PressAt(at).WaitMs(20).Release().WaitMs(40).Then([&, d](CConsole&) {
          name = d->NameElement()->IsShown() ? d->NameElement()->TxString() : "";
          description = d->DescriptionElement()->TxString();
          // The stored preview shows at once.
          previewShown = ShareDiffering(*d->Preview().Picture(), shipped[1].preview) < 0.001;
          d->EndModal();
        });
      },
      800);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(count, int32_t(shipped.size()));
  EXPECT_EQ(previewRect.Width(), shipped[0].preview.Width()) << "previews of the dialog's preview size";
  EXPECT_EQ(previewRect.Height(), shipped[0].preview.Height());
  EXPECT_EQ(name, shipped[1].name);
  EXPECT_EQ(description, shipped[1].description);
  EXPECT_TRUE(previewShown);
}

}  // namespace shipped_library_test
