// Smooth-shaded surfaces lit from the side: a slope whose smoothed normal faces the sun is lit
// (its flat facets must not shadow it), while a shadow that one part of the scene truly casts on
// another stays dark. Each case traces a small picture through the tracer and judges every
// pixel against the exact shape the facets stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../quorl/PngWriter.h"
#include "TracerScene.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CAppl.h"
#include "terrain/C3dHeightField.h"

using namespace tracer_test;

namespace {

constexpr int32_t kShotWidth = 160, kShotHeight = 120;
// A slope faces the sun when its smoothed normal is at least this cosine towards it (3 degrees).
constexpr double kFacing = 0.05;
// How far (world units) a path to the sun must clear the exact shape, or pass under it, for the
// pixel to be judged: the facets lie within a few hundredths of it.
constexpr double kMargin = 0.12;

C3dVector UnitVector(const C3dVector& v) { return v / std::sqrt(Dot(v, v)); }

// The sun low in the west: 30 degrees above the horizon, towards -x.
const C3dVector kTowardsSun(-std::cos(M_PI / 6.0), std::sin(M_PI / 6.0), 0.0);

enum class Truth { kLit, kShadowed, kUnsure };

// The application (for the spooled height map and mesh arrays) is made before the scene and
// outlives it.
struct WithTracerAppl {
  CAppl appl;
};

struct SideLitScene : WithTracerAppl, TracerScene {
  C3dObject* smooth = nullptr;  // the smooth-shaded object judged
  C3dVector eye, target;
  // Whether the exact shape lets the sun reach a point of the smooth object.
  std::function<Truth(const C3dVector&)> truth;
};

// Two round hills on one 33 x 33 terrain, 8 units across, furrowed by sharp ridges a metre apart
// that run north to south, as an eroded terrain's are: a tall hill in the west whose shadow falls
// on the sunward slope of a lower one in the east.
double Hills(double x, double z) {
  const auto hill = [](double dx, double dz, double height, double sigma) {
    return height * std::exp(-(dx * dx + dz * dz) / (2.0 * sigma * sigma));
  };
  const double ridges = 0.35 * (1.0 - 2.0 * std::fabs(x - std::floor(x) - 0.5));
  return hill(x + 2.0, z - 4.0, 2.5, 1.1) + hill(x - 1.5, z - 4.0, 1.2, 1.0) + ridges;
}

constexpr int32_t kHillSide = 33;
constexpr double kHillCell = 0.25, kHillTop = 3.5;

// The hills' sample at column x and row z, 0 to 65535 for heights 0 to kHillTop.
uint16_t HillSample(int32_t x, int32_t z) {
  const int32_t h = kHillSide / 2;
  const double y = Hills(kHillCell * (x - h), 4.0 + kHillCell * (z - h));
  return uint16_t(std::lround(y / kHillTop * 65535.0));
}

// The view of the hills and the truth of their shadows, the same for a terrain and a mesh.
void SeeHills(SideLitScene& s) {
  s.eye = C3dVector(5.0, 8.0, -4.0);
  s.target = C3dVector(-0.3, 0.6, 4.0);
  s.truth = [](const C3dVector& p) {
    // The path to the sun over the hills, counted from a cell away (sure lit: it clears them by
    // the margin) or from two cells away (sure shadowed: it passes under them by the margin). Up
    // to there the point's own few cells are the ones its smoothed normal stands for.
    const double step = kHillCell / std::fabs(kTowardsSun.x);  // one cell across
    double lowest = 1e9, lowestFar = 1e9;
    for (double t = step; p.y + t * kTowardsSun.y < kHillTop; t += 0.02) {
      const C3dVector q = p + kTowardsSun * t;
      const double clearance = q.y - Hills(q.x, q.z);
      lowest = std::min(lowest, clearance);
      if (t >= 2.0 * step) lowestFar = std::min(lowestFar, clearance);
    }
    return lowest > kMargin ? Truth::kLit : lowestFar < -kMargin ? Truth::kShadowed : Truth::kUnsure;
  };
}

// A plain grey terrain of `side` x `side` samples, `cell` apart, a sample's height its value times
// top / 65535, its grid centred on x = 0, z = `z`.
C3dHeightField* AddTerrain(TracerScene& s, const std::vector<uint16_t>& samples, int32_t side, double cell,
                           double top, double z) {
  auto* terrain = static_cast<C3dHeightField*>(s.Add(C3dHeightField::CreatePlain(), Matte(0.8f, 0.8f, 0.8f)));
  EXPECT_EQ(terrain->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2)), 0);
  terrain->HeightMap().SetGridSize(side);
  EXPECT_EQ(terrain->HeightMapChanged(0), 0);
  C3dMatrix identity;
  identity.SetIdentity();
  terrain->Transform().SetOriginMatrix(identity);
  C3dMatrix m;
  m.SetIdentity();
  const double k = top / 65535.0;
  m.Scale(cell, k, cell);
  m.Translate(0.0, 32767.5 * k, z);
  terrain->Transform().SetLocalMatrix(m);
  terrain->Transform().UpdateParams();
  terrain->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  return terrain;
}

void BuildHillTerrain(SideLitScene& s) {
  std::vector<uint16_t> samples(size_t(kHillSide) * kHillSide);
  for (int32_t z = 0; z < kHillSide; ++z)
    for (int32_t x = 0; x < kHillSide; ++x) samples[size_t(z) * kHillSide + size_t(x)] = HillSample(x, z);
  C3dHeightField* terrain = AddTerrain(s, samples, kHillSide, kHillCell, kHillTop, 4.0);
  ASSERT_TRUE(terrain->SmoothNormals()) << "a new terrain shades with smoothed normals";
  s.smooth = terrain;
  SeeHills(s);
}

// The same hills as a smooth-shaded mesh of the terrain's triangles, as a converted or imported
// landscape is.
void BuildHillMesh(SideLitScene& s) {
  auto* mesh = static_cast<C3dTriMeshType2*>(s.Add(C3dTriMeshType2::Create(), Matte(0.8f, 0.8f, 0.8f)));
  const int32_t h = kHillSide / 2;
  const auto at = [h](int32_t x, int32_t z) {
    return C3dVector(kHillCell * (x - h), HillSample(x, z) * kHillTop / 65535.0, 4.0 + kHillCell * (z - h));
  };
  for (int32_t z = 0; z + 1 < kHillSide; ++z)
    for (int32_t x = 0; x + 1 < kHillSide; ++x) {
      // Split as the terrain splits its cells, each triangle facing up.
      ASSERT_EQ(mesh->AddTriangle(at(x, z), at(x, z + 1), at(x + 1, z)), 0);
      ASSERT_EQ(mesh->AddTriangle(at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)), 0);
    }
  ASSERT_EQ(mesh->ComputeFaceNormals(), 0);
  mesh->ComputeBounds();
  mesh->ClearExtraVector();
  ASSERT_EQ(mesh->PrepareRayData(), 0);
  ASSERT_EQ(mesh->SmoothNormals(85.0), 0);
  ASSERT_EQ(mesh->SetSmoothing(1), 0);
  MoveTo(*mesh, C3dVector(0.0));
  s.smooth = mesh;
  SeeHills(s);
}

// A ball of 264 smooth-shaded triangles (12 around), as imported and stone meshes are, with a small
// sphere between it and the sun whose shadow falls on its lit side.
void BuildBall(SideLitScene& s) {
  auto* ball = static_cast<C3dTriMeshType2*>(s.Add(C3dTriMeshType2::Create(), Matte(0.8f, 0.8f, 0.8f)));
  ASSERT_EQ(ball->BuildStoneSphere(12), 0);
  ball->ComputeBounds();
  ball->ClearExtraVector();
  ASSERT_EQ(ball->ComputeFaceNormals(), 0);
  ASSERT_EQ(ball->PrepareRayData(), 0);
  ASSERT_EQ(ball->SmoothNormals(85.0), 0);
  ASSERT_EQ(ball->SetSmoothing(1), 0);
  const C3dVector centre(0.0, 1.5, 4.0);
  const double radius = 1.5;
  PlaceObject(*ball, centre - C3dVector(radius), centre + C3dVector(radius), 2.0);
  const C3dVector shade = centre + C3dVector(-0.35, 0.9, -0.5) + kTowardsSun * 2.5;
  const double shadeRadius = 0.45;
  s.AddSphere(shade, shadeRadius, Matte(0.8f, 0.8f, 0.8f));
  s.smooth = ball;
  s.eye = C3dVector(-1.0, 4.0, -4.0);
  s.target = centre;
  s.truth = [shade, shadeRadius](const C3dVector& p) {
    // The ball is convex: only the small sphere can shadow a point that faces the sun.
    const C3dVector toShade = shade - p;
    const double along = Dot(toShade, kTowardsSun);
    const C3dVector across = toShade - kTowardsSun * along;
    const double miss = along > 0.0 ? std::sqrt(Dot(across, across)) : std::sqrt(Dot(toShade, toShade));
    return miss > shadeRadius + kMargin   ? Truth::kLit
           : miss < shadeRadius - kMargin ? Truth::kShadowed
                                          : Truth::kUnsure;
  };
}

struct Judged {
  int32_t litFacing = 0;     // pixels of sun-facing slopes that the sun reaches
  int32_t blackLit = 0;      // ... of them near black
  int32_t shadowed = 0;      // pixels of sun-facing slopes in a shadow truly cast
  int32_t brightShadow = 0;  // ... of them not near black
};

// The smoothed normal that lights the surface the eye sees along a direction: as the object gives
// it, turned to the eye's side of the facet. (The traced ray's own may be replaced afterwards for
// its reflection.)
C3dVector SmoothNormalSeen(SideLitScene& s, const C3dVector& along) {
  CRay probe(nullptr, s.eye, UnitVector(along), CRGBColor(1, 1, 1), CRGBColor(1, 1, 1), 0.0, kInf, nullptr,
             nullptr, -1);
  probe.job = &s.job;
  probe.context = &s.job.MainContext();
  probe.pick = 1;  // the nearest hit, not shaded
  CRayTracer::Trace(probe);
  return Dot(probe.normal, probe.direction) > 0.0 ? -probe.shadingNormal : probe.shadingNormal;
}

// Traces the picture from the scene's eye, writes it for a person to look at, and judges each
// pixel that sees the smooth object.
Judged TraceAndJudge(SideLitScene& s, const std::string& name) {
  s.AddSun(kTowardsSun);
  s.Prepare();
  const C3dVector forward = UnitVector(s.target - s.eye);
  const C3dVector right = UnitVector(Cross(C3dVector(0.0, 1.0, 0.0), forward));
  const C3dVector up = Cross(forward, right);
  const double spread = std::tan(0.5 * 40.0 * M_PI / 180.0);
  CImage picture(kShotWidth, kShotHeight);
  Judged j;
  for (int32_t y = 0; y < kShotHeight; ++y)
    for (int32_t x = 0; x < kShotWidth; ++x) {
      const double u = (2.0 * (x + 0.5) / kShotWidth - 1.0) * spread;
      const double v = (1.0 - 2.0 * (y + 0.5) / kShotHeight) * spread * kShotHeight / kShotWidth;
      const C3dVector along = forward + right * u + up * v;
      const CRay ray = s.TraceFrom(s.eye, along);
      const auto channel = [](float c) { return int32_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
      const int32_t r = channel(ray.result.r), g = channel(ray.result.g), b = channel(ray.result.b);
      picture.SetPixel(x, y, 0xFF000000u | uint32_t(r << 16) | uint32_t(g << 8) | uint32_t(b));
      const double facing = Dot(SmoothNormalSeen(s, along), kTowardsSun);
      if (ray.hitObject != s.smooth || facing < kFacing) continue;
      // Near black: under half of what the sun gives the grey matte at this slope (no sky light
      // here, so a shadow is 0).
      const bool black = std::max({r, g, b}) < 0.5 * 0.8 * 255.0 * facing;
      switch (s.truth(ray.hitPoint)) {
        case Truth::kLit:
          ++j.litFacing;
          j.blackLit += black ? 1 : 0;
          break;
        case Truth::kShadowed:
          ++j.shadowed;
          j.brightShadow += black ? 0 : 1;
          break;
        case Truth::kUnsure:
          break;
      }
    }
  const std::filesystem::path folder =
      std::filesystem::path(TARNVALE_DATA_DIR).parent_path() / "tests/screenshots";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  EXPECT_TRUE(WritePng(picture, (folder / ("side_lit_" + name + ".png")).string()));
  return j;
}

// Flat ground with a spike two units high on one sample, 9 x 9 samples half a unit apart, as a
// terrain or as a smooth-shaded mesh of its triangles, and a sun low in the north-east.
constexpr int32_t kSpikeSide = 9, kSpikeAt = 5;
constexpr double kSpikeCell = 0.5, kSpikeHeight = 2.0;
const C3dVector kTowardsNorthEastSun(std::cos(M_PI / 6.0) * M_SQRT1_2, std::sin(M_PI / 6.0),
                                     std::cos(M_PI / 6.0) * M_SQRT1_2);

// The world point of sample-space x and z on the ground or the spike.
C3dVector SpikePoint(double x, double z) {
  const int32_t h = kSpikeSide / 2;
  return C3dVector(kSpikeCell * (x - h), x == kSpikeAt && z == kSpikeAt ? kSpikeHeight : 0.0,
                   kSpikeCell * (z - h));
}

struct SpikeScene : WithTracerAppl, TracerScene {};

C3dObject* AddSpikeTerrain(SpikeScene& s) {
  std::vector<uint16_t> samples(size_t(kSpikeSide) * kSpikeSide, 0);
  samples[size_t(kSpikeAt) * kSpikeSide + kSpikeAt] = 65535;
  return AddTerrain(s, samples, kSpikeSide, kSpikeCell, kSpikeHeight, 0.0);
}

C3dObject* AddSpikeMesh(SpikeScene& s) {
  auto* mesh = static_cast<C3dTriMeshType2*>(s.Add(C3dTriMeshType2::Create(), Matte(0.8f, 0.8f, 0.8f)));
  for (int32_t z = 0; z + 1 < kSpikeSide; ++z)
    for (int32_t x = 0; x + 1 < kSpikeSide; ++x) {
      EXPECT_EQ(mesh->AddTriangle(SpikePoint(x, z), SpikePoint(x, z + 1), SpikePoint(x + 1, z)), 0);
      EXPECT_EQ(mesh->AddTriangle(SpikePoint(x + 1, z), SpikePoint(x, z + 1), SpikePoint(x + 1, z + 1)), 0);
    }
  EXPECT_EQ(mesh->ComputeFaceNormals(), 0);
  mesh->ComputeBounds();
  mesh->ClearExtraVector();
  EXPECT_EQ(mesh->PrepareRayData(), 0);
  EXPECT_EQ(mesh->SmoothNormals(85.0), 0);  // the spike's slopes are smoothed into the ground
  EXPECT_EQ(mesh->SetSmoothing(1), 0);
  MoveTo(*mesh, C3dVector(0.0));
  return mesh;
}

}  // namespace

// The level triangle of the cell beside the spike, whose other triangle climbs it: the spike
// stands wholly in the cells its smoothed normal is made from, and that normal leans away from it
// and from the sun, so the spike still shadows it. Beyond the spike the ground is lit.
TEST(SmoothShadow, ASpikeShadowsTheGroundBesideItThoughItStandsInTheCellsAround) {
  const struct {
    const char* name;
    C3dObject* (*add)(SpikeScene&);
  } kinds[] = {{"terrain", &AddSpikeTerrain}, {"mesh", &AddSpikeMesh}};
  const struct {
    double at;  // sample-space x and z
    bool lit;
  } places[] = {{kSpikeAt - 0.7, false}, {kSpikeAt + 1.7, true}};
  for (const auto& kind : kinds) {
    for (const auto& place : places) {
      SCOPED_TRACE(std::string(kind.name) + (place.lit ? ", beyond the spike" : ", before the spike"));
      SpikeScene scene;
      C3dObject* ground = kind.add(scene);
      scene.AddSun(kTowardsNorthEastSun);
      scene.Prepare();
      const C3dVector p = SpikePoint(place.at, place.at);
      const CRay ray = scene.TraceFrom(p + C3dVector(0.0, 5.0, 0.0), C3dVector(0.0, -1.0, 0.0));
      ASSERT_EQ(ray.hitObject, ground);
      ASSERT_NEAR(ray.hitPoint.y, 0.0, 1e-6) << "on the level ground";
      if (place.lit)
        EXPECT_GT(ray.result.g, 0.3f) << "the sun at 30 degrees gives the grey matte 0.4";
      else
        EXPECT_LT(ray.result.g, 0.01f);
    }
  }
}

TEST(SmoothShadow, SunFacingSlopesOfSmoothSurfacesAreLitAndCastShadowsStay) {
  const struct {
    const char* name;
    void (*build)(SideLitScene&);
  } cases[] = {{"terrain", &BuildHillTerrain}, {"mesh", &BuildHillMesh}, {"ball", &BuildBall}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SideLitScene scene;
    c.build(scene);
    const Judged j = TraceAndJudge(scene, c.name);
    // Enough of both kinds of pixel that neither check passes by having nothing to look at.
    EXPECT_GT(j.litFacing, 1500);
    EXPECT_GT(j.shadowed, 150);
    EXPECT_EQ(j.blackLit, 0) << "of " << j.litFacing << " sun-facing pixels the sun reaches";
    EXPECT_EQ(j.brightShadow, 0) << "of " << j.shadowed << " pixels in a cast shadow";
  }
}
