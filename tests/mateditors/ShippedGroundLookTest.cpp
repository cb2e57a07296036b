// The shipped ground, stone and water materials where users put them: on level ground, seen from
// the main camera at eye height and from above. Sampled there, a material looks alike along every
// direction (lines that run straight, the valleys of a one-dimensional noise that a preview sphere
// bends but a plane shows as rails to the horizon, keep it alike far along them) and shows what its
// description promises. Rendered by the program, every material's pictures go beside its preview
// sphere into the screenshots folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "../docwindow/DocWindowFixture.h"
#include "../quorl/PngWriter.h"
#include "ShippedPresetFiles.h"
#include "docwindow/CDocWindow.h"
#include "materials/C3dBaseMaterial.h"
#include "materials/C3dTexture.h"
#include "materials/CMaterialHit.h"
#include "materials/CShadeRecord.h"
#include "materials/CShadingScratch.h"
#include "materials/texture/TxtEvaluate.h"
#include "math/C3dBox.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CImage.h"
#include "scene/CObjectTransform.h"

namespace shipped_ground_test {

using shipped_library_test::ScreenshotFolder;
using shipped_library_test::Shipped;
using shipped_library_test::ShippedCategory;

constexpr double kDegree = std::numbers::pi / 180.0;

struct GroundMaterial {
  Shipped shipped;
  std::unique_ptr<C3dBaseMaterial> material;
};

// The shipped materials meant for the ground, rock and water, as the library reads them.
std::vector<GroundMaterial> ReadGroundMaterials() {
  std::vector<GroundMaterial> out;
  for (const char* file : {"Ground Materials.tmat", "Stone Materials.tmat", "Water Materials.tmat"}) {
    ShippedCategory category(kPresetMaterial, file);
    EXPECT_EQ(category.Error(), 0) << file;
    if (category.Error()) continue;
    std::vector<Shipped> presets = category.Presets(file);
    for (size_t i = 0; i < presets.size(); ++i) {
      std::unique_ptr<C3dBaseMaterial> m(C3dBaseMaterial::Create());
      int32_t id = 0;
      EXPECT_EQ(category.Category().ReadMaterialPreset(*m, int32_t(i), id), 0) << presets[i].name;
      out.push_back({std::move(presets[i]), std::move(m)});
    }
  }
  return out;
}

// A material's look on level ground at a point, as a grey level: its colour lit through its
// bumped normal by a sun from the side, and its glow.
class LevelLook {
 public:
  explicit LevelLook(C3dBaseMaterial& material) : material_(material) {
    EXPECT_EQ(material_.PrepareShading(), 0);
  }
  double At(double x, double y, double z) {
    CMaterialHit hit;
    hit.worldPoint = C3dVector(x, y, z);
    hit.objectPoint = hit.worldPoint;
    hit.normal = C3dVector(0.0, 1.0, 0.0);
    hit.bumpedNormal = hit.normal;
    hit.distance = 1.0;
    CShadeRecord shade;
    material_.InitShade(shade);
    material_.Evaluate(hit, shade, box_, scratch_);
    const C3dVector& n = hit.bumpedNormal;
    const double lit = std::max(0.0, n.x * 0.48 + n.y * 0.8 + n.z * 0.36);
    const auto grey = [](const float c[3]) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; };
    return grey(shade.diffuseColor) * shade.diffuse * (0.3 + 0.7 * lit) +
           grey(shade.ambientColor) * shade.ambient * 0.3;
  }

 private:
  C3dBaseMaterial& material_;
  CShadingScratch scratch_;
  C3dBox box_{C3dVector(-50.0, -1.0, -50.0), C3dVector(50.0, 4.0, 50.0)};
};

// A look sampled on a square of a plane, 240 samples a side, row by row.
class SampledSquare {
 public:
  static constexpr int32_t kSide = 240;

  // `at` gives the look at a point of the square, in samples along its two sides.
  explicit SampledSquare(const std::function<double(int32_t, int32_t)>& at) : value_(size_t(kSide) * kSide) {
    for (int32_t j = 0; j < kSide; ++j)
      for (int32_t i = 0; i < kSide; ++i) value_[Index(i, j)] = at(i, j);
    const auto [lo, hi] = std::minmax_element(value_.begin(), value_.end());
    plain_ = *hi - *lo < 1e-6;
  }
  // The same look everywhere: nothing to compare along any direction.
  bool Plain() const { return plain_; }

  // How alike the look stays far along one direction: the mean correlation with itself 10 to 60
  // samples away, the largest over the directions every 15 degrees, and that direction (degrees
  // from the first side toward the second).
  double MostAlike(int32_t& along) const {
    double most = -1;
    for (int32_t angle = 0; angle < 180; angle += 15) {
      double sum = 0;
      constexpr double kLengths[] = {10, 20, 30, 40, 50, 60};
      for (double length : kLengths) sum += Correlation(angle * kDegree, length);
      if (sum / std::size(kLengths) > most) most = sum / std::size(kLengths), along = angle;
    }
    return most;
  }

 private:
  // The correlation of the look with itself `length` samples away along `angle` (radians).
  double Correlation(double angle, double length) const {
    const double du = length * std::cos(angle), dv = length * std::sin(angle);
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    int64_t n = 0;
    for (int32_t j = 0; j < kSide; ++j)
      for (int32_t i = 0; i < kSide; ++i) {
        const double u = i + du, v = j + dv;
        if (u < 0 || v < 0 || u >= kSide - 1 || v >= kSide - 1) continue;
        const double a = value_[Index(i, j)], b = Between(u, v);
        sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
        ++n;
      }
    const double ma = sa / double(n), mb = sb / double(n);
    const double va = saa / double(n) - ma * ma, vb = sbb / double(n) - mb * mb;
    return va > 0 && vb > 0 ? (sab / double(n) - ma * mb) / std::sqrt(va * vb) : 0.0;
  }
  static size_t Index(int32_t i, int32_t j) { return size_t(j) * kSide + size_t(i); }
  double Between(double u, double v) const {
    const int32_t i = int32_t(u), j = int32_t(v);
    const double fu = u - i, fv = v - j;
    return (1 - fv) * ((1 - fu) * value_[Index(i, j)] + fu * value_[Index(i + 1, j)]) +
           fv * ((1 - fu) * value_[Index(i, j + 1)] + fu * value_[Index(i + 1, j + 1)]);
  }

  std::vector<double> value_;
  bool plain_ = false;
};

// Far apart (several cracks, pebbles or waves apart) a look that runs every way is about as
// unrelated to itself along every direction: straight lines would keep it alike along theirs.
constexpr double kMostAlike = 0.08;

TEST(ShippedGroundLook, NoMaterialStaysAlikeFarAlongOneDirectionOfLevelGround) {
  // A tenth of a unit between samples: one to six units apart, every 15 degrees. At two heights,
  // as level ground and the flats of a terrain show it.
  const std::vector<GroundMaterial> materials = ReadGroundMaterials();
  EXPECT_GE(materials.size(), 24u);
  for (const GroundMaterial& m : materials) {
    LevelLook look(*m.material);
    for (double y : {0.0, 1.5}) {
      const SampledSquare square(
          [&](int32_t i, int32_t j) { return look.At(-3.1 + 0.1 * i, y, -5.3 + 0.1 * j); });
      if (square.Plain()) {
        EXPECT_FALSE(m.material->IsTextured())
            << m.shipped.name << ": its textures show nothing on the ground";
        continue;
      }
      int32_t along = 0;
      EXPECT_LE(square.MostAlike(along), kMostAlike)
          << m.shipped.name << " at height " << y << " stays alike along " << along
          << " degrees from x toward z";
    }
  }
}

TEST(ShippedGroundLook, ShippedCracksRunEveryWayOnEveryFaceOfAShape) {
  // Cracks run every way on level ground and on upright faces turned toward x and toward z, as a
  // terrain's slopes and a stone's sides show them. A pattern of two dimensions, tilted to show on
  // level ground, is the same all along one direction: the faces along it show straight lines.
  // Sampled in texture space as the ground materials lay it (a tenth of a unit of ground apart).
  const std::set<std::string> cracks = {"Dry Mud", "Wet Mud", "Lava", "Caustics"};
  std::set<std::string> seen;
  for (const auto& texture : shipped_library_test::ShippedTextures()) {
    if (!cracks.count(texture->Name())) continue;
    seen.insert(texture->Name());
    texture->Prepare(false);
    CTxtContext context;
    const auto value = [&](double x, double y, double z) {
      EvaluateTxtData(x, y, z, texture->TextureData(), context);
      return context.result.value;
    };
    constexpr double kStep = 0.015;
    const struct {
      const char* name;
      std::function<double(int32_t, int32_t)> at;
    } faces[] = {
        {"level", [&](int32_t i, int32_t j) { return value(kStep * i, 0.37, kStep * j); }},
        {"facing x", [&](int32_t i, int32_t j) { return value(0.37, kStep * i, kStep * j); }},
        {"facing z", [&](int32_t i, int32_t j) { return value(kStep * i, kStep * j, 0.37); }},
    };
    for (const auto& face : faces) {
      const SampledSquare square(face.at);
      ASSERT_FALSE(square.Plain()) << texture->Name() << " " << face.name;
      int32_t along = 0;
      EXPECT_LE(square.MostAlike(along), kMostAlike)
          << texture->Name() << " on a face " << face.name << " stays alike along " << along << " degrees";
    }
  }
  EXPECT_EQ(seen, cracks);
}

// The look of a material on level ground at random points, and its correlation with itself a
// distance away in random directions.
class LevelPairs {
 public:
  static constexpr int32_t kPoints = 3000;

  explicit LevelPairs(LevelLook& look) : look_(look) {
    for (int32_t i = 0; i < kPoints; ++i) {
      points_.emplace_back(Next() * 20 - 10, Next() * 20 - 10);
      values_.push_back(look_.At(points_.back().first, 0.0, points_.back().second));
      mean_ += values_.back() / kPoints;
    }
    for (double v : values_) variance_ += (v - mean_) * (v - mean_) / kPoints;
  }
  double Mean() const { return mean_; }

  // The least distance at which the look is correlated with itself by less than a half, found
  // among doublings from 1/800 unit; 1 when it stays more alike than that.
  double Grain() {
    if (variance_ <= 0) return 1.0;
    for (double d = 0.00125; d < 1.0; d *= 2) {
      double sum = 0;
      for (int32_t i = 0; i < kPoints; ++i) {
        const double a = Next() * std::numbers::pi;
        const double v = look_.At(points_[size_t(i)].first + d * std::cos(a), 0.0,
                                  points_[size_t(i)].second + d * std::sin(a));
        sum += (values_[size_t(i)] - mean_) * (v - mean_);
      }
      if (sum / kPoints / variance_ < 0.5) return d;
    }
    return 1.0;
  }

 private:
  double Next() {
    seed_ = seed_ * 1103515245u + 12345u;
    return double(seed_ >> 8) / double(1u << 24);
  }

  LevelLook& look_;
  uint32_t seed_ = 12345;
  std::vector<std::pair<double, double>> points_;
  std::vector<double> values_;
  double mean_ = 0, variance_ = 0;
};

TEST(ShippedGroundLook, OnLevelGroundAMaterialShowsWhatItsDescriptionSays) {
  // Seen from eye height (0.244 units up) the nearest ground lies about half a unit away, where
  // a pixel of the 480-pixel view spans about 0.0012 units: grass and granite's speckle stay a
  // grain of a few pixels there (0.006 units), small pebbles a few tens (0.03). Wet mud is dark
  // where dry earth of the same cracks is pale.
  struct Promise {
    const char* name;
    const char* says;
    double largestGrain;     // 0: not asked
    const char* darkerThan;  // null: not asked
  };
  const Promise kPromises[] = {
      {"Meadow", "lush grass", 0.006, nullptr},
      {"Granite", "speckled", 0.006, nullptr},
      {"Gravel", "small pebbles", 0.03, nullptr},
      {"Wet Mud", "dark", 0, "Dry Earth"},
  };
  std::vector<GroundMaterial> materials = ReadGroundMaterials();
  const auto find = [&](const std::string& name) -> C3dBaseMaterial* {
    for (GroundMaterial& m : materials)
      if (m.shipped.name == name) return m.material.get();
    return nullptr;
  };
  for (const Promise& p : kPromises) {
    SCOPED_TRACE(std::string(p.name) + ": " + p.says);
    C3dBaseMaterial* material = find(p.name);
    ASSERT_NE(material, nullptr);
    LevelLook look(*material);
    LevelPairs pairs(look);
    if (p.largestGrain > 0) {
      EXPECT_LE(pairs.Grain(), p.largestGrain);
    }
    if (p.darkerThan) {
      C3dBaseMaterial* other = find(p.darkerThan);
      ASSERT_NE(other, nullptr);
      LevelLook otherLook(*other);
      EXPECT_LT(pairs.Mean(), 0.75 * LevelPairs(otherLook).Mean()) << "than " << p.darkerThan;
    }
  }
}

// Where the main camera stands over the ground, in model units (the camera editor shows 10.24 of
// its units for one): at eye height, its Y 2.5 looking 8 degrees down, and high above, looking
// straight down.
struct View {
  const char* name;
  double height;
  double pitch;  // degrees down
};
constexpr View kViews[] = {{"eye", 0.244, 8.0}, {"top", 6.0, 90.0}};

void PlaceMainCamera(CDocWindow& w, const View& v) {
  C3dBaseCamera* camera = w.Camera(CDocWindow::kMainCamera);
  ASSERT_NE(camera, nullptr);
  // As the camera editor places it: where it stands, then its turn about its own origin.
  camera->SetWorldPosition(C3dVector(-10.0, v.height, 10.0));
  camera->SetPitch(v.pitch * kDegree);
  camera->SetYaw(135.0 * kDegree);
  camera->UpdateOrientation();
  camera->SetBank(0.0);
  CObjectTransform& transform = camera->Transform();
  transform.UpdateOriginParams();
  transform.OriginParams().orientation.SetAxisRotation(2, 0.0);
  transform.UpdateOriginMatrix();
  camera->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  ASSERT_EQ(w.UpdateViewProjection(), 0);
}

CImage RenderView(CDocWindow& w) {
  DocProgram::PressRenderButton(w, "clear & render button");
  EXPECT_EQ(w.RenderPass(), 0);
  CImage picture;
  if (w.RenderImage()) {
    EXPECT_EQ(picture.CopyIVs(*w.RenderImage()), 0);
  }
  return picture;
}

// The mean change of a picture's grey level (0..1) between pixels `step` apart across and down.
double MeanChange(const CImage& picture, int32_t step) {
  const auto grey = [&](int32_t x, int32_t y) {
    const uint32_t p = picture.Pixel(x, y);
    return (0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF)) / 255.0;
  };
  double sum = 0;
  int64_t n = 0;
  for (int32_t y = 0; y + step < picture.Height(); ++y)
    for (int32_t x = 0; x + step < picture.Width(); ++x, n += 2)
      sum += std::abs(grey(x + step, y) - grey(x, y)) + std::abs(grey(x, y + step) - grey(x, y));
  return n ? sum / double(n) : 0.0;
}

// One row of a sheet: the preview sphere scaled to the renders' height, then each render.
void AppendRow(CImage& sheet, int32_t row, const CImage& sphere, const std::vector<CImage>& renders) {
  const int32_t h = renders.front().Height();
  int32_t x = 0;
  for (int32_t v = 0; v < h; ++v)
    for (int32_t u = 0; u < h; ++u)
      sheet.SetPixel(u, row * h + v, sphere.Pixel(u * sphere.Width() / h, v * sphere.Height() / h));
  x += h;
  for (const CImage& r : renders) {
    for (int32_t v = 0; v < r.Height(); ++v)
      for (int32_t u = 0; u < r.Width(); ++u) sheet.SetPixel(x + u, row * h + v, r.Pixel(u, v));
    x += r.Width();
  }
}

TEST(ShippedGroundLook, EachMaterialIsRenderedOnTheGroundBesideItsPreviewSphere) {
  const std::vector<GroundMaterial> materials = ReadGroundMaterials();
  ASSERT_FALSE(materials.empty());
  std::vector<std::vector<CImage>> renders(materials.size());
  DocProgram program;
  program.RunOnHeartbeat([&](CDocWindow& w) {
    CElementMessage made(CElementMessage::kUsed, "ground plane", nullptr, "create palette", 0);
    ASSERT_EQ(w.HandleElementMessage(made), kResultHandled);
    uint32_t cursor = 0;
    C3dObject* ground = w.Selection().Next(cursor);
    ASSERT_NE(ground, nullptr);
    CElementMessage seen(CElementMessage::kUsed, "view control", nullptr, "doc window",
                         CElementMessage::kBroadcast);
    seen.data[0] = CDocWindow::kMainCamera;
    ASSERT_EQ(w.HandleElementMessage(seen), kResultHandled);
    w.Selection().Clear();
    ASSERT_EQ(w.SetDocumentSize(w.DocumentSize(), QPoint{320, 240}), 0);
    for (size_t i = 0; i < materials.size(); ++i) {
      // As the preset library applies a preset: copied into the object's own material.
      ASSERT_EQ(ground->Material()->CopyFrom(*materials[i].material), 0);
      w.ObjInfoChanged(CEditedDocument::kChangeWholeDocument);
      for (const View& v : kViews) {
        PlaceMainCamera(w, v);
        renders[i].push_back(RenderView(w));
      }
    }
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  const CImage& first = renders.front().front();
  ASSERT_GT(first.Height(), 0);
  CImage sheet(first.Height() + int32_t(std::size(kViews)) * first.Width(),
               first.Height() * int32_t(materials.size()));
  for (size_t i = 0; i < materials.size(); ++i) {
    SCOPED_TRACE(materials[i].shipped.name);
    ASSERT_EQ(renders[i].size(), std::size(kViews));
    for (const CImage& r : renders[i]) ASSERT_EQ(r.Width(), first.Width());
    AppendRow(sheet, int32_t(i), materials[i].shipped.preview, renders[i]);
    // From above the view holds the ground alone: a textured material shows its texture there.
    if (materials[i].material->IsTextured()) {
      EXPECT_GT(MeanChange(renders[i][1], 2), 0.0005) << "one flat colour on the ground";
    }
  }
  EXPECT_TRUE(WritePng(sheet, ScreenshotFolder() + "/shipped_materials_on_the_ground.png"));
}

}  // namespace shipped_ground_test
