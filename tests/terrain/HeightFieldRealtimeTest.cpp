// The terrain in the real-time view, drawn into a recording kernel context: vertex and strip
// counts at each detail, vertex places against the samples, clipping, caps, walls and the mirror.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ostrum/CRecordingContext.h"
#include "quorl/CAppl.h"
#include "terrain/C3dHeightField.h"
#include "terrain/CHfStripBuffer.h"
#include "tests/terrain/HeightMapTestSupport.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

using terraintest::GiveMap;
using terraintest::MakeField;
using terraintest::MapOf;

struct Scene {
  CAppl appl;  // the spool system that holds the map
  CRecordingContext context;
  std::unique_ptr<C3dHeightField> field;
  std::vector<uint16_t> samples;
  int32_t n;
  Scene(int32_t side, std::vector<uint16_t> s, bool symmetric = false) : samples(std::move(s)), n(side) {
    field = MakeField(symmetric);
    GiveMap(*field, n, samples);
    field->SetRealtimeContext(&context);
  }
  uint16_t Sample(int32_t x, int32_t z) const { return samples[size_t(x) + size_t(z) * size_t(n)]; }
};

std::vector<uint16_t> Ramp(int32_t n) {
  return MapOf(n, [](int32_t x, int32_t z) { return (x * 977 + z * 331) % 65536; });
}

// The area of the triangles drawn facing a direction (unit normal given by the kernel's winding),
// measured across the plane perpendicular to it.
double FacingArea(const CRecordingContext& context, int axis, float sign) {
  double area = 0;
  for (const CRecordedDraw& d : context.Draws()) {
    if (d.kind != CRecordedDraw::kTriangles) continue;
    for (size_t k = 0; k + 2 < d.positions.size(); k += 3) {
      const CVector n = CContextBase::FaceNormal(d.positions[k], d.positions[k + 1], d.positions[k + 2]);
      const float c[3] = {n.x, n.y, n.z};
      if (c[axis] * sign < 0.99f) continue;
      const double ux = d.positions[k + 1].x - d.positions[k].x, uy = d.positions[k + 1].y - d.positions[k].y,
                   uz = d.positions[k + 1].z - d.positions[k].z;
      const double vx = d.positions[k + 2].x - d.positions[k].x, vy = d.positions[k + 2].y - d.positions[k].y,
                   vz = d.positions[k + 2].z - d.positions[k].z;
      const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
      area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
    }
  }
  return area;
}

TEST(HeightFieldRealtime, VertexAndStripCountsAtEachDetail) {
  struct Case {
    int32_t n, detail, perRow;
    int32_t lastColumn;
  } cases[] = {
      {128, 16, 17, 127}, {128, 32, 33, 127}, {128, 8, 9, 127}, {128, 128, 128, 127}, {128, 500, 128, 127},
      {100, 32, 33, 99},  {7, 3, 4, 6},       {2, 8, 2, 1},     {33, 1, 2, 32},
  };
  for (const Case& c : cases) {
    Scene s(c.n, Ramp(c.n));
    CHfStripBuffer buffer(&s.context, c.n);
    ASSERT_TRUE(buffer.IsValid());
    ASSERT_EQ(s.field->DrawRealtime(&buffer, c.detail, false), 1) << c.n << " " << c.detail;
    ASSERT_EQ(s.context.CountOf(CRecordedDraw::kTriangleStrip), size_t(c.perRow - 1))
        << c.n << " " << c.detail;
    ASSERT_EQ(s.context.Draws().size(), size_t(c.perRow - 1));
    const int32_t h = c.n / 2;
    const int32_t step = std::max(1, c.n / std::min(c.detail, c.n));
    for (size_t strip = 0; strip < s.context.Draws().size(); ++strip) {
      const CRecordedDraw& d = s.context.Draws()[strip];
      ASSERT_EQ(d.positions.size(), size_t(2 * c.perRow));
      ASSERT_EQ(d.normals.size(), d.positions.size());
      // Entry 2i lies on the strip's first row, 2i + 1 on its second, both at column i.
      for (int32_t i = 0; i < c.perRow; ++i) {
        const int32_t x = i + 1 == c.perRow ? c.lastColumn : i * step;
        const int32_t z0 = int32_t(strip) * step;
        const int32_t z1 = strip + 2 == size_t(c.perRow) ? c.lastColumn : int32_t(strip + 1) * step;
        const CPosition& a = d.positions[size_t(2 * i)];
        const CPosition& b = d.positions[size_t(2 * i + 1)];
        EXPECT_EQ(a.x, float(x - h));
        EXPECT_EQ(a.z, float(z0 - h));
        EXPECT_EQ(a.y, float(s.Sample(x, z0) - 32767.5));
        EXPECT_EQ(b.x, float(x - h));
        EXPECT_EQ(b.z, float(z1 - h));
        EXPECT_EQ(b.y, float(s.Sample(x, z1) - 32767.5));
      }
    }
  }
}

TEST(HeightFieldRealtime, NormalsFaceUpAndFollowTheSlope) {
  // A plane rising along x by 100 a sample: every normal is (-100, 1, 0) normalised.
  const int32_t n = 16;
  Scene s(n, MapOf(n, [](int32_t x, int32_t) { return 1000 + 100 * x; }));
  CHfStripBuffer buffer(&s.context, n);
  ASSERT_EQ(s.field->DrawRealtime(&buffer, 8, false), 1);
  const double len = std::sqrt(100.0 * 100.0 + 1.0);
  for (const CRecordedDraw& d : s.context.Draws())
    for (size_t k = 0; k < d.normals.size(); ++k) {
      const float x = d.positions[k].x + n / 2;
      if (x <= 0 || x >= n - 1) continue;  // the edges see only one neighbour
      EXPECT_NEAR(d.normals[k].x, -100.0 / len, 1e-6);
      EXPECT_NEAR(d.normals[k].y, 1.0 / len, 1e-6);
      EXPECT_NEAR(d.normals[k].z, 0.0, 1e-6);
    }
}

TEST(HeightFieldRealtime, AnswersWhenNotReadyOrWithoutABuffer) {
  const int32_t n = 16;
  Scene s(n, Ramp(n));
  CHfStripBuffer buffer(&s.context, n), small(&s.context, n - 1);
  CRecordingContext other;
  CHfStripBuffer foreign(&other, n);
  EXPECT_EQ(s.field->DrawRealtime(nullptr, 8, false), 9);
  EXPECT_EQ(s.field->DrawRealtime(&small, 8, false), 9) << "made for a smaller side";
  EXPECT_EQ(s.field->DrawRealtime(&foreign, 8, false), 9) << "made for another context";
  small.Release();
  EXPECT_FALSE(small.IsValid());
  EXPECT_EQ(s.field->DrawRealtime(&small, 8, false), 9);
  s.field->SetFlags(C3dObject::kShowAsBox, true);
  EXPECT_EQ(s.field->DrawRealtime(&buffer, 8, false), 0);
  s.field->SetFlags(C3dObject::kShowAsBox, false);
  s.field->SetRealtimeContext(nullptr);
  EXPECT_EQ(s.field->DrawRealtime(&buffer, 8, false), 0);
  EXPECT_TRUE(s.context.Draws().empty());
  s.field->SetRealtimeContext(&s.context);
  EXPECT_EQ(s.field->DrawRealtime(&buffer, 8, false), 1);
  EXPECT_FALSE(s.context.Draws().empty());
  CHfStripBuffer none(&s.context, 0);
  EXPECT_FALSE(none.IsValid());
}

TEST(HeightFieldRealtime, DrawsInTheObjectsPlaceAndRestoresTheContext) {
  const int32_t n = 8;
  Scene s(n, Ramp(n));
  s.field->SetSmoothNormals(false);
  CHfStripBuffer buffer(&s.context, n);
  const CMatrix before = s.context.ModelStack().Top();
  ASSERT_EQ(s.field->DrawRealtime(&buffer, 8, false), 1);
  const C3dMatrix& world = s.field->Transform().WorldMatrix();
  for (const CRecordedDraw& d : s.context.Draws()) {
    EXPECT_FALSE(d.state.smoothShading) << "flat shading without smooth normals";
    const CPosition w = d.WorldPosition(0);
    C3dVector expected;
    world.TransformPoint(C3dVector(d.positions[0].x, d.positions[0].y, d.positions[0].z), expected);
    EXPECT_NEAR(w.x, expected.x, 1e-4 * (1 + std::fabs(expected.x)));
    EXPECT_NEAR(w.y, expected.y, 1e-4 * (1 + std::fabs(expected.y)));
    EXPECT_NEAR(w.z, expected.z, 1e-4 * (1 + std::fabs(expected.z)));
  }
  EXPECT_TRUE(s.context.State().smoothShading);
  EXPECT_TRUE(s.context.ModelStack().Top() == before);
}

// Clipped at a quarter and three quarters: nothing is drawn outside the band; a solid terrain
// closes the cut over the parts above the top with a cap as large as they are, and its walls rise
// from the low clip height to the surface.
TEST(HeightFieldRealtime, ClippedSurfaceCapsAndWalls) {
  const int32_t n = 17;
  const float lo = float((0.25 - 0.5) * 65535.0), hi = float((0.75 - 0.5) * 65535.0);
  {
    Scene s(n, terraintest::MakeTerrain(n, 5));
    s.field->SetClip(0.25, 0.75);
    CHfStripBuffer buffer(&s.context, n);
    ASSERT_EQ(s.field->DrawRealtime(&buffer, n, true), 1);
    EXPECT_EQ(s.context.CountOf(CRecordedDraw::kTriangleStrip), 0u);
    ASSERT_GT(s.context.CountOf(CRecordedDraw::kTriangles), 0u);
    for (const CRecordedDraw& d : s.context.Draws())
      for (const CPosition& p : d.positions) {
        EXPECT_GE(p.y, lo - 0.01f);
        EXPECT_LE(p.y, hi + 0.01f);
      }
  }
  {
    // Level at 0.9 of the range, above the top clip: the whole surface is cut away and the cap
    // covers the (n - 1)^2 square; each wall is (n - 1) wide and hi - lo high.
    Scene s(n, std::vector<uint16_t>(size_t(n) * n, uint16_t(0.9 * 65535)));
    s.field->SetClip(0.25, 0.75);
    s.field->SetSolidSides(C3dHeightField::kAllSides);
    CHfStripBuffer buffer(&s.context, n);
    ASSERT_EQ(s.field->DrawRealtime(&buffer, 4, true), 1);
    const double side = n - 1, wall = side * double(hi - lo);
    EXPECT_NEAR(FacingArea(s.context, 1, 1.0f), side * side, 1e-3);
    EXPECT_NEAR(FacingArea(s.context, 0, 1.0f), wall, wall * 1e-5);
    EXPECT_NEAR(FacingArea(s.context, 0, -1.0f), wall, wall * 1e-5);
    EXPECT_NEAR(FacingArea(s.context, 2, 1.0f), wall, wall * 1e-5);
    EXPECT_NEAR(FacingArea(s.context, 2, -1.0f), wall, wall * 1e-5);
  }
}

// The symmetric terrain adds its mirror image below the lower clip height, facing down.
TEST(HeightFieldRealtime, SymmetricTerrainDrawsItsMirror) {
  const int32_t n = 9;
  Scene s(n, Ramp(n), true);
  s.field->SetClip(0.1, 1.0);
  CHfStripBuffer buffer(&s.context, n);
  ASSERT_EQ(s.field->DrawRealtime(&buffer, n, false), 1);
  ASSERT_EQ(s.context.CountOf(CRecordedDraw::kTriangleStrip), size_t(2 * (n - 1)));
  const float twiceMirror = float(0.1 * 131070.0);
  const CRecordedDraw& top = s.context.Draws()[0];
  const CRecordedDraw& mirror = s.context.Draws()[size_t(n - 1)];
  for (size_t k = 0; k < top.positions.size(); ++k) {
    const int32_t x = int32_t(top.positions[k].x) + n / 2, z = int32_t(top.positions[k].z) + n / 2;
    EXPECT_EQ(top.positions[k].y, float(s.Sample(x, z))) << "the symmetric height is the sample";
    EXPECT_FLOAT_EQ(mirror.positions[k].y, twiceMirror - float(s.Sample(x, z)));
    EXPECT_GT(top.normals[k].y, 0.0f);
    EXPECT_LT(mirror.normals[k].y, 0.0f);
  }
}

}  // namespace

// With its gradient a terrain is drawn coloured as rendered: every triangle takes the colour at
// its height; without the request (or a gradient) it keeps the material's colour in strips.
TEST(HeightFieldRealtimeColours, EachTriangleTakesTheGradientColourOfItsHeight) {
  const int32_t n = 8;
  Scene s(n, MapOf(n, [](int32_t x, int32_t) { return x < 4 ? 1000 : 64000; }));
  CHfStripBuffer buffer(&s.context, n);
  const CRGBAColor material(0.5f, 0.5f, 0.5f, 0.75f);
  s.context.SetDiffuse(material);
  ASSERT_EQ(s.field->DrawRealtime(&buffer, 8, false, true), 1);
  EXPECT_EQ(s.context.CountOf(CRecordedDraw::kTriangles), 0u) << "no gradient: plain strips";

  uint32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = i < 128 ? 0x00FF0000u : 0x000000FFu;
  ASSERT_EQ(s.field->SetGradient(table), 0);
  ASSERT_TRUE(s.field->HasGradient());
  s.context.Forget();
  ASSERT_EQ(s.field->DrawRealtime(&buffer, 8, false, false), 1);
  EXPECT_EQ(s.context.CountOf(CRecordedDraw::kTriangles), 0u) << "not asked for";
  for (const CRecordedDraw& d : s.context.Draws()) EXPECT_TRUE(d.state.material.diffuse == material);

  s.context.Forget();
  ASSERT_EQ(s.field->DrawRealtime(&buffer, 8, false, true), 1);
  int low = 0, high = 0;
  for (const CRecordedDraw& d : s.context.Draws()) {
    ASSERT_EQ(d.kind, CRecordedDraw::kTriangles);
    bool allLow = true, allHigh = true;
    for (const CPosition& p : d.positions) {
      allLow = allLow && p.y < 0;
      allHigh = allHigh && p.y > 0;
    }
    if (allLow) {
      ++low;
      EXPECT_TRUE(d.state.material.diffuse == CRGBAColor(1, 0, 0, 0.75f)) << "low: red, alpha kept";
    }
    if (allHigh) {
      ++high;
      EXPECT_TRUE(d.state.material.diffuse == CRGBAColor(0, 0, 1, 0.75f)) << "high: blue";
    }
  }
  EXPECT_EQ(low, 2 * 3 * 7) << "three columns of two triangles on seven row pairs";
  EXPECT_EQ(high, 2 * 3 * 7);
  EXPECT_TRUE(s.context.Material().diffuse == material) << "the material's colour back";
}
