// The shipped ground, stone and water materials where users put them: on level ground. Sampled
// there, a material looks alike along every direction: lines that run straight (the valleys of a
// one-dimensional noise, which a preview sphere bends but a plane shows as rails to the horizon)
// keep it alike far along them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ShippedPresetFiles.h"
#include "materials/C3dBaseMaterial.h"
#include "materials/CMaterialHit.h"
#include "materials/CShadeRecord.h"
#include "materials/CShadingScratch.h"
#include "math/C3dBox.h"

namespace shipped_ground_test {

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

// A material's look sampled on a square of level ground, 24 units a side.
class LevelSquare {
 public:
  static constexpr int32_t kSide = 240;
  static constexpr double kSpacing = 0.1;

  LevelSquare(LevelLook& look, double y) : value_(size_t(kSide) * kSide) {
    for (int32_t j = 0; j < kSide; ++j)
      for (int32_t i = 0; i < kSide; ++i)
        value_[Index(i, j)] = look.At(-3.1 + i * kSpacing, y, -5.3 + j * kSpacing);
    const auto [lo, hi] = std::minmax_element(value_.begin(), value_.end());
    plain_ = *hi - *lo < 1e-6;
  }
  // The same look everywhere: nothing to compare along any direction.
  bool Plain() const { return plain_; }

  // The correlation of the look with itself `length` units away along `angle` (radians).
  double Correlation(double angle, double length) const {
    const double du = length / kSpacing * std::cos(angle), dv = length / kSpacing * std::sin(angle);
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

 private:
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

TEST(ShippedGroundLook, NoMaterialStaysAlikeFarAlongOneDirectionOfLevelGround) {
  // Far apart (one to six units, several cracks, pebbles or waves apart) a material's look on level
  // ground is about as unrelated along every direction, every 15 degrees: straight lines would keep
  // it alike along theirs. At two heights, as level ground and the flats of a terrain show it.
  constexpr double kMostAlike = 0.08;
  const std::vector<GroundMaterial> materials = ReadGroundMaterials();
  EXPECT_GE(materials.size(), 24u);
  for (const GroundMaterial& m : materials) {
    LevelLook look(*m.material);
    for (double y : {0.0, 1.5}) {
      const LevelSquare square(look, y);
      if (square.Plain()) continue;  // nothing varies, so nothing stays alike along one way
      double most = -1;
      int32_t along = 0;
      for (int32_t angle = 0; angle < 180; angle += 15) {
        double sum = 0;
        constexpr double kLengths[] = {1, 2, 3, 4, 5, 6};
        for (double length : kLengths) sum += square.Correlation(angle * kDegree, length);
        if (sum / std::size(kLengths) > most) most = sum / std::size(kLengths), along = angle;
      }
      EXPECT_LE(most, kMostAlike) << m.shipped.name << " at height " << y << " stays alike along " << along
                                  << " degrees from x toward z";
    }
  }
}

}  // namespace shipped_ground_test
