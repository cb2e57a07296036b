// The colour of the sky for a direction: the flat sky, the sun's disc, halo rings, the moon's
// disc, clouds only above the horizon, stars, and the bins of the star table.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/C3dTexture.h"
#include "quorl/CImage.h"
#include "render/sky/CStarTable.h"
#include "SkyTestSupport.h"

namespace {

constexpr double kColorDegree = M_PI / 180.0;

CSkyRay RayAlong(const C3dVector& d) {
  CSkyRay ray;
  ray.direction = d * (1.0 / std::sqrt(Dot(d, d)));
  return ray;
}

// A direction at `angle` degrees from the unit vector u, turned towards the unit vector v.
C3dVector Turned(const C3dVector& u, const C3dVector& v, double angle) {
  return u * std::cos(angle * kColorDegree) + v * std::sin(angle * kColorDegree);
}

TEST(SkyColor, FlatSkyGivesTheDefaultColourEverywhere) {
  SunScene scene(C3dVector(0.3, 0.8, 0.1));
  for (uint32_t flags : {0x0u, 0x1u | 0x800u}) {
    auto sky = MakeSky();
    sky->SetFlags(flags | 0x10 | 0x20 | 0x8000);
    sky->Params().flat = CRGBColor(0.1f, 0.6f, 0.3f);
    ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
    for (const C3dVector& d : {C3dVector(0, 1, 0), C3dVector(0.3, 0.8, 0.1), C3dVector(1, -1, 0)})
      EXPECT_TRUE(ColorNear(sky->GetSkyColor(RayAlong(d)), CRGBColor(0.1f, 0.6f, 0.3f), 0)) << flags;
  }
}

TEST(SkyColor, LookingStraightAtTheSun) {
  SunScene scene(C3dVector(0, 1, 0));
  scene.sun->SetDiscColor(CRGBColor(1.0f, 0.9f, 0.5f));
  auto sky = MakeSky();
  sky->Params().hazeAmount = 0.0;
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const CRGBColor c = sky->GetSkyColor(RayAlong(C3dVector(0, 1, 0)));
  const double boost = 0.3051804379339;
  EXPECT_TRUE(ColorNear(
      c, CRGBColor(float((1.0 + boost) * 1.2), float((0.9 + boost) * 1.2), float((0.5 + boost) * 1.2)),
      1e-5));
}

TEST(SkyColor, HaloRingsShowBetween21And26Degrees) {
  SunScene scene(C3dVector(0, 1, 0));
  auto plain = MakeSky();
  auto ringed = MakeSky();
  ringed->SetFlags(ringed->Flags() | 0x10000);
  ringed->Params().fromMoon[Sky_eRingInt - Sky_eMoonPhAng] = 1.0;
  for (auto* sky : {plain.get(), ringed.get()}) ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const struct {
    double angle;
    bool inRing;
  } cases[] = {{23.0, true}, {22.0, true}, {25.5, true}, {20.0, false}, {27.0, false}, {60.0, false}};
  for (const auto& c : cases) {
    const CSkyRay ray = RayAlong(Turned(C3dVector(0, 1, 0), C3dVector(1, 0, 0), c.angle));
    const CRGBColor a = plain->GetSkyColor(ray), b = ringed->GetSkyColor(ray);
    EXPECT_EQ(!ColorNear(a, b, 1e-6), c.inRing) << c.angle;
  }
}

TEST(SkyColor, CloudsOnlyAboveTheHorizon) {
  SunScene scene(C3dVector(0.5, 0.5, 0.5));
  auto clear = MakeSky();
  auto cloudy = MakeSky();
  cloudy->SetFlags(cloudy->Flags() | 0x10 | 0x20 | 0x40);
  cloudy->SetCloudTexture(0, C3dTexture::Create());
  cloudy->SetCloudTexture(1, C3dTexture::Create());
  cloudy->Params().cover = 1.0;
  cloudy->Params().amplitude = 0.0;
  for (auto* sky : {clear.get(), cloudy.get()}) ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  for (const C3dVector& d : {C3dVector(0, -1, 0), C3dVector(1, 0, 0), C3dVector(0.3, -0.2, 1)})
    EXPECT_TRUE(ColorNear(clear->GetSkyColor(RayAlong(d)), cloudy->GetSkyColor(RayAlong(d)), 0));
  const CSkyRay up = RayAlong(C3dVector(-0.2, 1, 0.3));
  EXPECT_FALSE(ColorNear(clear->GetSkyColor(up), cloudy->GetSkyColor(up), 1e-3));
}

TEST(SkyColor, MoonDiscAtNightWithPhaseAndPicture) {
  SunScene scene(C3dVector(0, -1, 0));  // the moon stands at the zenith
  auto sky = MakeSky();
  sky->Params().hazeAmount = 0.0;
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const CSkyRay centre = RayAlong(C3dVector(0, 1, 0));
  const CSkyRay beside = RayAlong(Turned(C3dVector(0, 1, 0), C3dVector(1, 0, 0), 5.0));
  const CRGBColor disc = sky->GetSkyColor(centre);
  EXPECT_GT(disc.b, sky->GetSkyColor(beside).b + 0.2f);  // the bright disc against the sky
  // A dark picture darkens the disc; a full moon phase leaves it lit.
  CImage picture(4, 4);
  sky->SetMoonPicture(&picture);
  sky->SetFlags(sky->Flags() | 0x20000);
  const CRGBColor pictured = sky->GetSkyColor(centre);
  EXPECT_LT(pictured.r, disc.r);
  sky->SetFlags((sky->Flags() & ~0x20000u) | 0x40000);
  sky->Params().fromMoon[0] = 0.0;  // phase angle 0: the lit side faces us
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const CRGBColor full = sky->GetSkyColor(centre);
  sky->Params().fromMoon[0] = 180.0;  // only the earthshine (0) is left of the disc
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const CRGBColor fresh = sky->GetSkyColor(centre);
  EXPECT_GT(full.b, fresh.b + 0.2f);
}

// A half moon (phase 90 degrees, no tilt) is lit on its left as a viewer facing it sees it,
// whichever way it stands: the disc's sides follow the view, not the world's x axis.
TEST(SkyColor, AHalfMoonIsLitOnTheSameSideWhereverItStands) {
  const double e = 10.0 * 3.14159265358979323846 / 180.0;
  for (const double azimuth : {0.0, 90.0, 180.0, 270.0, 135.0}) {
    SCOPED_TRACE(azimuth);
    const double a = azimuth * 3.14159265358979323846 / 180.0;
    const C3dVector moon(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a));
    SunScene scene(-moon);
    auto sky = MakeSky();
    sky->Params().hazeAmount = 0.0;
    sky->SetFlags(sky->Flags() | 0x40000);
    sky->Params().fromMoon[Sky_eMoonPhAng - Sky_eMoonPhAng] = 90.0;
    sky->Params().fromMoon[Sky_eMoonPhES - Sky_eMoonPhAng] = 0.0;
    ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
    // The view's right hand facing the moon (up x forward, as the camera takes it).
    C3dVector right = Cross(C3dVector(0, 1, 0), moon);
    right = right * (1.0 / std::sqrt(Dot(right, right)));
    const double r =
        std::tan(0.5 * 1.8 * sky->Prepared().Copied(Sky_eBaseIllScl) * 3.14159265358979323846 / 180.0);
    const CRGBColor left = sky->GetSkyColor(RayAlong(moon - right * r));
    const CRGBColor rightSide = sky->GetSkyColor(RayAlong(moon + right * r));
    EXPECT_GT(left.b, rightSide.b + 0.1f);
  }
}

TEST(SkyColor, StarsShowOnlyInTheirOwnCircle) {
  SunScene scene(C3dVector(0, -1, 0));
  auto sky = MakeSky();
  sky->SetFlags(sky->Flags() | 0x8000);
  sky->SetStarSeed(77);
  sky->SetStarCounts(2000, 0);
  sky->Params().hazeAmount = 0.0;
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  auto dark = MakeSky();
  dark->Params().hazeAmount = 0.0;
  ASSERT_EQ(dark->PrepareRender(scene.lights, nullptr), 0);
  const CStarTable* table = sky->StarTable();
  ASSERT_NE(table, nullptr);
  int shown = 0;
  for (uint32_t i = 0; i < table->Count(); ++i) {
    const CStarEntry& star = table->Entry(i);
    if (star.direction.y < 0.05 || star.direction.y > 0.4)
      continue;  // above the sun's glow, below the moon's
    const CSkyRay at = RayAlong(star.direction);
    const CRGBColor lit = sky->GetSkyColor(at), unlit = dark->GetSkyColor(at);
    EXPECT_GT(lit.r, unlit.r + 0.3f) << i;
    // Half a degree off, outside the core and (without haze) with no halo.
    C3dVector side = Cross(star.direction, C3dVector(0, 1, 0));
    side = side * (1.0 / std::sqrt(Dot(side, side)));
    const CSkyRay off = RayAlong(Turned(star.direction, side, 0.5));
    bool nearOther = false;
    for (uint32_t j = 0; j < table->Count(); ++j)
      nearOther = nearOther ||
                  (j != i && Dot(table->Entry(j).direction, off.direction) > std::cos(0.5 * kColorDegree));
    if (!nearOther) {
      EXPECT_TRUE(ColorNear(sky->GetSkyColor(off), dark->GetSkyColor(off), 0)) << i;
    }
    if (++shown == 20) break;
  }
  EXPECT_EQ(shown, 20);
}

TEST(StarTable, CellsAndBinRanges) {
  EXPECT_EQ(CStarTable::CellOf(C3dVector(0, 1, 0)), 0);  // row 45 wraps to 0
  EXPECT_EQ(CStarTable::CellOf(C3dVector(0, -1, 0)), 0);
  EXPECT_EQ(CStarTable::CellOf(C3dVector(1, 0, 0)), 22 * 90);  // azimuth 0, halfway down
  EXPECT_EQ(CStarTable::CellOf(C3dVector(0, 0, 1)), 22 + 22 * 90);
  EXPECT_EQ(CStarTable::CellOf(C3dVector(0, 0, -1)), 67 + 22 * 90);
  EXPECT_EQ(CStarTable::CellOf(C3dVector(std::nan(""), 0, 1)), 0);  // a broken direction has a cell too
  int32_t c0, c1, r0, r1;
  CStarTable::GetBinRange(C3dVector(0, 0, 1), 0.0, c0, c1, r0, r1);
  EXPECT_EQ(c0, 22);
  EXPECT_EQ(c1, 22);
  EXPECT_EQ(r0, 22);
  // A circle of 7 degrees at the equator spans about 2 cells either way.
  CStarTable::GetBinRange(C3dVector(1, 0, 0), std::cos(7 * kColorDegree), c0, c1, r0, r1);
  EXPECT_EQ(r0, 20);
  EXPECT_EQ(r1, 24);
  EXPECT_LT(c0, 0);  // wraps below azimuth 0
  EXPECT_GE(c1, 1);
}

TEST(StarTable, EveryEntryIsFiledInTheCellOfItsCentre) {
  CStarTable table;
  ASSERT_EQ(table.Build(5, 2000, 5), 0);
  ASSERT_EQ(table.Count(), 2000u);
  int comets = 0;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    const CStarEntry& e = table.Entry(i);
    comets += e.kind == CStarTable::kComet;
    EXPECT_LT(std::fabs(e.direction.y), e.outerCosine);
    const int32_t cell = CStarTable::CellOf(e.direction);
    EXPECT_NE(std::find(table.CellBegin(cell), table.CellEnd(cell), int32_t(i)), table.CellEnd(cell)) << i;
  }
  EXPECT_LE(comets, 5);
  EXPECT_GT(comets, 0);
}

}  // namespace
