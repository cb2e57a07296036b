// A terrain with a colour table is coloured by the height of each hit, through the whole tracer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TracerScene.h"
#include "quorl/CAppl.h"
#include "terrain/C3dHeightField.h"

using namespace tracer_test;

namespace {

constexpr int32_t kSide = 16;
constexpr uint16_t kLow = 16384, kHigh = 49152;

// A 16 x 16 terrain in two flat terraces, the left half (x < 0) low and the right half high,
// spread over x and z from -4 to 3.5 and 0 to 7.5, the terraces at y = -0.5 and 0.5 for both
// variants; lit from straight above by a white sun, so that a terrace shows its diffuse colour
// unchanged. The eye looks down on both from (0, 5, -9).
// The application (for the spooled height map) is made before the scene and outlives it.
struct WithAppl {
  CAppl appl;
};

struct Terraces : WithAppl, TracerScene {
  explicit Terraces(bool symmetric = false) {
    projection.matrix.m[3][1] = 5.0;
    terrain = static_cast<C3dHeightField*>(
        Add(symmetric ? C3dHeightField::CreateSymmetric() : C3dHeightField::CreatePlain(),
            Matte(0.2f, 0.6f, 0.4f)));
    std::vector<uint16_t> samples(size_t(kSide) * kSide);
    for (int32_t z = 0; z < kSide; ++z)
      for (int32_t x = 0; x < kSide; ++x)
        samples[size_t(z) * kSide + size_t(x)] = x < kSide / 2 ? kLow : kHigh;
    EXPECT_EQ(terrain->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2)), 0);
    terrain->HeightMap().SetGridSize(kSide);
    EXPECT_EQ(terrain->HeightMapChanged(0), 0);
    C3dMatrix identity;
    identity.SetIdentity();
    terrain->Transform().SetOriginMatrix(identity);
    C3dMatrix m;
    m.SetIdentity();
    m.Scale(0.5, 1.0 / 32768.0, 0.5);
    // The plain variant's heights are the samples less half their range, the symmetric one's the
    // samples themselves.
    m.Translate(0.0, symmetric ? -1.0 : 0.0, 4.0);
    PlaceObject(*terrain, m);
    AddSun(C3dVector(0, 1, 0));
  }
  static void PlaceObject(C3dObject& object, const C3dMatrix& m) {
    object.Transform().SetLocalMatrix(m);
    object.Transform().UpdateParams();
    object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  }
  // A table from blue at the bottom to red at the top, green 255 throughout and the alpha byte set
  // (it must not leak into the colour).
  void SetRamp() {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) table[i] = 0xFF000000u | (i << 16) | 0xFF00u | (255u - i);
    ASSERT_EQ(terrain->SetGradient(table), 0);
  }
  // The colour seen on the low (x = -2) or high (x = 2) terrace, 0..255 per channel.
  void Seen(bool high, double rgb[3]) {
    const double y = (double(high ? kHigh : kLow) - 32767.5) / 32768.0;
    const CRay ray = TraceTowards(C3dVector(high ? 2.0 : -2.0, y, 6.0));
    EXPECT_EQ(ray.hitObject, terrain);
    rgb[0] = ray.result.r * 255.0;
    rgb[1] = ray.result.g * 255.0;
    rgb[2] = ray.result.b * 255.0;
  }
  C3dHeightField* terrain;
};

}  // namespace

TEST(TerrainGradientTrace, TerracesTakeTheTableColourOfTheirHeight) {
  Terraces scene;
  scene.SetRamp();
  scene.Prepare();
  // The normalised height of a sample v is (v - 32767.5) / (box height) + 0.5, about v / 65535.
  const struct {
    bool high;
    double red;
  } cases[] = {{false, 255.0 * kLow / 65535.0}, {true, 255.0 * kHigh / 65535.0}};
  for (const auto& c : cases) {
    double rgb[3];
    scene.Seen(c.high, rgb);
    EXPECT_NEAR(rgb[0], c.red, 1.5) << (c.high ? "high" : "low");
    EXPECT_NEAR(rgb[1], 255.0, 0.5) << (c.high ? "high" : "low");
    EXPECT_NEAR(rgb[2], 255.0 - c.red, 1.5) << (c.high ? "high" : "low");
  }
}

TEST(TerrainGradientTrace, MaterialColourStaysWithoutTableOrOnTheSymmetricVariant) {
  const struct {
    const char* what;
    bool symmetric;
    bool table;
  } cases[] = {{"plain terrain without a table", false, false},
               {"symmetric terrain with a table", true, true}};
  for (const auto& c : cases) {
    Terraces scene(c.symmetric);
    if (c.table) scene.SetRamp();
    scene.Prepare();
    for (bool high : {false, true}) {
      double rgb[3];
      scene.Seen(high, rgb);
      EXPECT_NEAR(rgb[0], 0.2 * 255.0, 0.6) << c.what;
      EXPECT_NEAR(rgb[1], 0.6 * 255.0, 0.6) << c.what;
      EXPECT_NEAR(rgb[2], 0.4 * 255.0, 0.6) << c.what;
    }
  }
}
