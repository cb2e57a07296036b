// The cone, cube and cylinder lights: the light each sends to a point, the inside and ray tests
// with and without an infinite far end, bounds, preview shapes, copies and stored entries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "materials/C3dBaseMaterial.h"
#include "math/C3dMatrix.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "scene/CPreviewMesh.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "math/CRay.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/ElementIds.h"
#include "support/RecordingWireView.h"

namespace {

// Runs one set of checks over three lights, using the kind to choose the class to create and the
// expected numbers. Points go through the lit region and the inside test, rays through the first
// hit and the list of all crossings, and both ray tests are repeated with the infinite flag, which
// moves the far end a million units down. Later tests cover the preview shapes, copies, and stored
// entries that are written, altered as bytes and read into a new object. An entry is found by
// class name and id, so the id is set before writing.
enum class Kind { kCone, kCube, kCyl };

// Gives the three kinds the same white colour, intensity 5 and radius 1, so an expected intensity
// is 5 times the fall-off factor and a lit colour without a gel is 1 in each channel.
std::unique_ptr<C3dLight> MakeLight(Kind kind) {
  C3dObject* made = kind == Kind::kCone   ? C3dConeLight::Create()
                    : kind == Kind::kCube ? C3dCubeLight::Create()
                                          : C3dCylLight::Create();
  auto* light = static_cast<C3dLight*>(made);
  light->SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
  light->SetIntensity(5.0);
  light->SetRadius(1.0);
  return std::unique_ptr<C3dLight>(light);
}

// Both fall-offs of the cube light, or the one of the others.
void SetFalloff(C3dLight& light, double x, double y = 0.0) {
  // The casts pick out the class, so one of the three lines acts. The cone and the cylinder ignore
  // y, and the cube narrows both values to float.
  if (auto* cone = dynamic_cast<C3dConeLight*>(&light)) cone->SetFalloff(x);
  if (auto* cyl = dynamic_cast<C3dCylLight*>(&light)) cyl->SetFalloff(x);
  if (auto* cube = dynamic_cast<C3dCubeLight*>(&light)) cube->SetFalloffs(float(x), float(y));
}

// The fall-off of the cone or cylinder light, or the cube light's fall-off X; second: fall-off Y.
double OwnFalloff(const C3dLight& light, bool second = false) {
  if (auto* cone = dynamic_cast<const C3dConeLight*>(&light)) return cone->Falloff();
  if (auto* cyl = dynamic_cast<const C3dCylLight*>(&light)) return cyl->Falloff();
  // This cast is to a reference and throws for a light of another class, where the pointer casts
  // above merely give null.
  auto& cube = dynamic_cast<const C3dCubeLight&>(light);
  return second ? cube.FalloffY() : cube.FalloffX();
}

const char* Name(Kind kind) {
  return kind == Kind::kCone ? "cone" : kind == Kind::kCube ? "cube" : "cylinder";
}

// The cone light's fall-off base at a point: 0 on the rim, 1 on the axis.
double ConeT(const C3dVector& p) {
  // The distance from the apex at (0, 1, 0). It must not be zero, as the next line divides by it.
  const double length = std::sqrt(p.x * p.x + (p.y - 1.0) * (p.y - 1.0) + p.z * p.z);
  // The quotient is the cosine of the angle to the axis. On the rim, at (1, -1, 0), it is 2 /
  // sqrt(5), which the subtraction takes to 0; the factor stretches the rest so that the axis
  // gives 1. For (0.25, 0, 0) the cosine is 0.97014 and the result about 0.717.
  return ((1.0 - p.y) / length - 0.8944271909999) * 9.472135954998153;
}

TEST(ShapedLights, ClassAnswers) {
  const struct {
    Kind kind;
    FourCC code;
    const char* className;
    int32_t params, polygons;
    double half;  // the local box is -half .. half on every axis
    uint32_t entry;
  } cases[] = {
      {Kind::kCone, MakeFourCC("cone"), "C3dConeLight", 12, 32, 1.0, 848},
      {Kind::kCube, MakeFourCC("cube"), "C3dCubeLight", 13, 6, 0.5, 852},
      {Kind::kCyl, MakeFourCC("cyln"), "C3dCylLight", 12, 32, 1.0, 848},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    auto light = MakeLight(c.kind);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->GetKind(), c.code);
    EXPECT_STREQ(light->GetClassName(), c.className);
    EXPECT_EQ(light->GetFamily(), MakeFourCC("lght"));
    EXPECT_TRUE(light->IsFamily(MakeFourCC("3dob")));
    EXPECT_EQ(light->GetParamCount(), c.params);
    EXPECT_EQ(light->GetPolygonCount(), c.polygons);
    // The shared records make 832 bytes; the cone and the cylinder add 16 and the cube 20, hence
    // 848 and 852.
    EXPECT_EQ(light->GetRecordSize(), c.entry) << "element 264 + object 376 + light 192 + own part";
    EXPECT_EQ(light->GetLocalBounds().max.x, c.half);
    EXPECT_EQ(light->GetLocalBounds().min.y, -c.half);
    EXPECT_TRUE(light->IsClosedShape());
    EXPECT_TRUE(light->CanBeBoolean());
    EXPECT_TRUE(light->HasVolume());
    EXPECT_EQ(light->GetDensity(C3dVector(0, 0, 0)), 1.0);
    EXPECT_FALSE(light->IsUnbounded());
    // The same object is asked before and after the flag is set, so the answer has to come from
    // the flag and not from the class.
    light->SetRenderFlags(C3dLight::kRenderInfinite, true);
    EXPECT_TRUE(light->IsUnbounded());
    // The creator must yield an object of the same kind, as the copy and entry tests rely on it to
    // make their second light.
    std::unique_ptr<C3dObject> other(light->GetCreator()());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->GetKind(), c.code);
  }
}

// An expected 0 and a negative value are different cases: at 0 the point is still in the lit
// region and the colour is written, while a negative value also means intensity 0 but with the
// colour left alone.
struct LitCase {
  Kind kind;
  double fx, fy;  // fall-offs (fy only for the cube light)
  C3dVector point;
  double expected;  // intensity; < 0 means outside, the colour then untouched
  const char* what;
};

TEST(ShapedLights, IlluminateFollowsEachLitRegionAndFallOff) {
  const double t25 = ConeT(C3dVector(0.25, 0.0, 0.0));
  // These give ax = 1 - 4 * 0.0625 = 0.75 and az = 1 - 4 * 0.015625 = 0.9375. The two differ so
  // that fall-offs applied to the wrong axis would change the result.
  const double x = 0.25, z = 0.125, ax = 1 - 4 * x * x, az = 1 - 4 * z * z;
  // Neighbouring floats near 0.5 are far more than 1e-12 apart, so the excess is lost on rounding
  // and the point counts as lying on the side.
  const double just = 0.5 + 1e-12;  // above 0.5 in double, 0.5 as a float
  const LitCase cases[] = {
      {Kind::kCone, 0, 0, {0, 0, 0}, 5.0, "cone axis, no fall-off"},
      {Kind::kCone, 2, 0, {0, -0.5, 0}, 5.0, "cone axis, any fall-off"},
      {Kind::kCone, 1, 0, {0.25, 0, 0}, 5.0 * t25, "cone fall-off 1 multiplies by t"},
      {Kind::kCone, 2, 0, {0.25, 0, 0}, 5.0 * t25 * t25, "cone fall-off 2 multiplies by t squared"},
      {Kind::kCone, 0.5, 0, {0.25, 0, 0}, 5.0 * std::sqrt(t25), "cone fall-off 0.5"},
      {Kind::kCone, 0, 0, {0, -3, 0.5}, 5.0, "below the base inside the cone's continuation"},
      {Kind::kCone, 0, 0, {0, 1.5, 0}, -1, "above the apex on the upward continuation"},
      {Kind::kCone, 0, 0, {2, 0, 0}, -1, "outside the cone's angle"},
      {Kind::kCone, 0, 0, {0, 1, 0}, -1, "the apex itself has no direction"},
      {Kind::kCube, 3, 2, {0, -5, 0}, 5.0, "cube centre line, any fall-offs"},
      {Kind::kCube, 2, 0, {x, 0, z}, 5.0 * ax * ax, "cube fall-off X 2 only: (1 - 4x^2)^2"},
      {Kind::kCube, 2, 0, {x, 0, -0.4}, 5.0 * ax * ax, "independent of z"},
      {Kind::kCube, 1, 1, {x, 0, z}, 5.0 * ax * az, "cube fall-offs 1 and 1: (1 - 4x^2)(1 - 4z^2)"},
      {Kind::kCube, 0.5, 3, {x, 0.2, z}, 5.0 * std::sqrt(ax) * az * az * az, "cube fall-offs 0.5 and 3"},
      {Kind::kCube, 1, 0, {0.5, 0, 0}, 0.0, "cube side with fall-off X"},
      {Kind::kCube, 0, 0, {just, 0, 0}, 5.0, "just past the side in double, on it as a float"},
      {Kind::kCube, 0, 0, {0.51, 0, 0}, -1, "beside the column"},
      {Kind::kCube, 0, 0, {0, 0.6, 0}, -1, "above the top face"},
      {Kind::kCube, 0, 0, {0.1, -100, -0.1}, 5.0, "far below the box, inside the column"},
      {Kind::kCyl, 2, 0, {0, -0.5, 0}, 5.0, "cylinder axis, any fall-off"},
      {Kind::kCyl, 1, 0, {0.3, 0, 0.4}, 5.0 * 0.75, "cylinder fall-off 1: 1 - r^2"},
      {Kind::kCyl, 2, 0, {0.3, 0, 0.4}, 5.0 * 0.75 * 0.75, "cylinder fall-off 2: (1 - r^2)^2"},
      {Kind::kCyl, 1, 0, {1, 0, 0}, 0.0, "cylinder edge, r = 1"},
      {Kind::kCyl, 0, 0, {1 + 1e-9, 0, 0}, 5.0, "within float resolution of the edge"},
      {Kind::kCyl, 0, 0, {1.01, 0, 0}, -1, "beside the column"},
      {Kind::kCyl, 0, 0, {0, 1.5, 0}, -1, "above the top disc"},
      {Kind::kCyl, 0, 0, {0.5, -50, 0}, 5.0, "far below the bottom disc"},
  };
  for (const LitCase& c : cases) {
    SCOPED_TRACE(std::string(Name(c.kind)) + ": " + c.what);
    auto light = MakeLight(c.kind);
    SetFalloff(*light, c.fx, c.fy);
    // Three different start values, none of them the light's own, make a write to the colour
    // visible.
    CRGBColor colour(0.125f, 0.25f, 0.375f);
    // A negative start value proves that an unlit point has 0 stored in the intensity and not just
    // left there.
    double intensity = -7.0;
    light->Illuminate(nullptr, c.point, colour, intensity);
    if (c.expected < 0) {
      EXPECT_EQ(intensity, 0.0);
      EXPECT_EQ(colour.r, 0.125f) << "the colour is left as the caller passed it";
      EXPECT_EQ(colour.b, 0.375f);
    } else {
      EXPECT_NEAR(intensity, c.expected, 1e-9);
      EXPECT_EQ(colour.g, 1.0f) << "the light's colour, no gel";
    }
  }
}

TEST(ShapedLights, TheRimOfTheConeIsDark) {
  // Directions exactly along the rim: the factor vanishes with any fall-off above 0.
  auto light = MakeLight(Kind::kCone);
  SetFalloff(*light, 2.0);
  // Each direction goes 2 down from the apex and 1 sideways; for the last one, sqrt(0.36 + 0.64) =
  // 1.
  for (const C3dVector& rim : {C3dVector(1, -1, 0), C3dVector(0, -1, -1), C3dVector(0.6, -1, 0.8)}) {
    CRGBColor colour(0, 0, 0);
    double intensity = -1.0;
    light->Illuminate(nullptr, rim, colour, intensity);
    // A rounding error of about 1e-13 in the factor shrinks to about 1e-26 when squared by the
    // fall-off of 2, well within this tolerance.
    EXPECT_NEAR(intensity, 0.0, 1e-20);
  }
}

TEST(ShapedLights, IlluminateWorksInTheLightsOwnSpaceAndThroughTheGel) {
  for (Kind kind : {Kind::kCone, Kind::kCube, Kind::kCyl}) {
    SCOPED_TRACE(Name(kind));
    auto light = MakeLight(kind);
    // Turned upside down and moved: it now shines up along +y from (10, 0, 0).
    C3dMatrix m;
    m.SetIdentity();
    // The flip is applied before the shift, so the world point (10, 0.2, 0) becomes (0, -0.2, 0)
    // in the light's space, on the axis and below the apex.
    m.Scale(1.0, -1.0, 1.0);
    m.Translate(10.0, 0.0, 0.0);
    light->Transform().SetLocalMatrix(m);
    // The light is told of the new matrix before it is asked for light.
    light->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
    C3dBaseMaterial* gel = C3dBaseMaterial::Create();
    ASSERT_NE(gel, nullptr);
    // The light is white, so the colour that comes out is exactly the gel's, and three different
    // channels reveal any mix-up. The intensity is expected to stay at 5.
    gel->ColorChannel(0).value[0] = 0.5f;
    gel->ColorChannel(0).value[1] = 0.25f;
    gel->ColorChannel(0).value[2] = 1.0f;
    light->SetMaterial(gel);

    CRGBColor colour;
    double intensity = -1.0;
    light->Illuminate(nullptr, C3dVector(10.0, 0.2, 0.0), colour, intensity);
    EXPECT_EQ(intensity, 5.0);
    EXPECT_EQ(colour.r, 0.5f);
    EXPECT_EQ(colour.g, 0.25f);
    EXPECT_EQ(colour.b, 1.0f);
    // In the light's space this is (0, 5, 0), above the apex or the top face.
    light->Illuminate(nullptr, C3dVector(10.0, -5.0, 0.0), colour, intensity);
    EXPECT_EQ(intensity, 0.0) << "behind the turned light";
    light->Illuminate(nullptr, C3dVector(0.0, 0.2, 0.0), colour, intensity);
    EXPECT_EQ(intensity, 0.0) << "where the unmoved light would shine";
  }
}

// Surfaces count as outside. For the cone the radius at height 0 is (1 - 0) / 2 = 0.5, so (0.5, 0,
// 0) fails either way, while (0, -1, 0) on the base becomes inside once the base has moved away.
TEST(ShapedLights, InsideStopsAtTheFarEndUnlessInfinite) {
  const struct {
    Kind kind;
    C3dVector point;
    bool finite, infinite;
  } cases[] = {
      {Kind::kCone, {0, 0, 0}, true, true},      {Kind::kCone, {0, -1.5, 0}, false, true},
      {Kind::kCone, {0, 1, 0}, false, false},    {Kind::kCone, {0.5, 0, 0}, false, false},
      {Kind::kCone, {0, -1, 0}, false, true},    {Kind::kCube, {0.2, 0.1, -0.2}, true, true},
      {Kind::kCube, {0, -0.75, 0}, false, true}, {Kind::kCube, {0.5, 0, 0}, false, false},
      {Kind::kCube, {0, 0.5, 0}, false, false},  {Kind::kCyl, {0.5, 0.5, 0.5}, true, true},
      {Kind::kCyl, {0, -3, 0}, false, true},     {Kind::kCyl, {1, 0, 0}, false, false},
      {Kind::kCyl, {0, 1, 0}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.kind));
    auto light = MakeLight(c.kind);
    EXPECT_EQ(light->IsInside(c.point), c.finite) << c.point.x << ", " << c.point.y << ", " << c.point.z;
    // Setting the flag on the same light must change the answer for points below the drawn shape
    // and for no others in the table.
    light->SetRenderFlags(C3dLight::kRenderInfinite, true);
    EXPECT_EQ(light->IsInside(c.point), c.infinite) << c.point.x << ", " << c.point.y << ", " << c.point.z;
  }
}

// A ray of the given kind; pick rays look for the object under the pointer.
CRay MakeRay(const C3dVector& from, const C3dVector& along, bool pick) {
  // The interval runs from 0 to infinity, so neither a far crossing nor a distant start is cut off
  // by the ray itself.
  CRay ray(from, along, 0.0, std::numeric_limits<double>::infinity());
  ray.pick = pick ? 1 : 0;
  return ray;
}

TEST(ShapedLights, InfiniteLightsHaveNoFarEndForRenderRaysOnly) {
  // A negative number can stand for no hit because the rays start at distance 0.
  constexpr double kNoHit = -1.0;
  const struct {
    Kind kind;
    bool infinite, pick;
    C3dVector from, along;
    double first;  // first-hit distance, kNoHit for none
    const char* what;
  } cases[] = {
      // A horizontal ray below the drawn shape.
      {Kind::kCone, true, false, {20, -10, 0}, {-1, 0, 0}, 20 - 5.5, "infinite cone mantle below the base"},
      {Kind::kCone, true, true, {20, -10, 0}, {-1, 0, 0}, kNoHit, "a pick ray meets only the finite cone"},
      {Kind::kCone, false, false, {20, -10, 0}, {-1, 0, 0}, kNoHit, "a finite cone ends at its base"},
      {Kind::kCone, true, false, {3e6, -2e6, 0}, {-1, 0, 0}, kNoHit, "the sides end a million units down"},
      {Kind::kCube, true, false, {5, -10, 0}, {-1, 0, 0}, 4.5, "infinite cube side"},
      {Kind::kCube, true, true, {5, -10, 0}, {-1, 0, 0}, kNoHit, "pick ray, finite cube"},
      {Kind::kCyl, true, false, {5, -10, 0}, {-1, 0, 0}, 4.0, "infinite cylinder side"},
      {Kind::kCyl, true, true, {5, -10, 0}, {-1, 0, 0}, kNoHit, "pick ray, finite cylinder"},
      // Straight up from below: the far face is left out for render rays.
      {Kind::kCone, true, false, {0, -10, 0}, {0, 1, 0}, kNoHit, "no base to meet along the axis"},
      {Kind::kCone, true, true, {0, -10, 0}, {0, 1, 0}, 9.0, "a pick ray meets the base"},
      {Kind::kCube, true, false, {0, -10, 0}, {0, 1, 0}, 10.5, "the top face only"},
      {Kind::kCube, true, true, {0, -10, 0}, {0, 1, 0}, 9.5, "pick ray, bottom face"},
      {Kind::kCyl, true, false, {0, -10, 0}, {0, 1, 0}, 11.0, "the top disc is still tested"},
      {Kind::kCyl, true, true, {0, -10, 0}, {0, 1, 0}, 9.0, "pick ray, bottom disc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.kind)) + ": " + c.what);
    auto light = MakeLight(c.kind);
    light->SetRenderFlags(C3dLight::kRenderInfinite, c.infinite);
    // At y = -10 the cone has a radius of (1 + 10) / 2 = 5.5, so a ray from x = 20 meets it at
    // 14.5. The cube is met at 5 - 0.5 = 4.5 and the cylinder at 5 - 1 = 4.
    CRay ray = MakeRay(c.from, c.along, c.pick);
    const bool hit = light->FirstHit(ray);
    EXPECT_EQ(hit, c.first != kNoHit);
    if (hit) {
      EXPECT_NEAR(ray.hitT, c.first, 1e-9);
      // The ray must name the light itself as the object it met.
      EXPECT_EQ(ray.hitObject, light.get());
    }
  }
}

// Unlike the first hit of a render ray, the list of all crossings includes the far end. For the
// cone case at z = 400000 the base is met after 1e6; the mantle has that radius at y = 1 - 800000
// = -799999, which is 1200001 from the start.
TEST(ShapedLights, AllHitsCloseAnInfiniteLightFarBelow) {
  const struct {
    Kind kind;
    bool infinite;
    C3dVector from, along;
    std::vector<double> crossings;
    const char* what;
  } cases[] = {
      // clang-format off
      {Kind::kCone, true, {20, -10, 0}, {-1, 0, 0}, {14.5, 25.5}, "cone mantle below the base"},
      {Kind::kCone, false, {20, -10, 0}, {-1, 0, 0}, {}, "finite cone"},
      {Kind::kCone, true, {0, -2e6, 400000}, {0, 1, 0}, {1e6, 2e6 + (1 - 2 * 400000)}, "base disc of radius 500000.5 far below, mantle where its radius is 400000"},
      {Kind::kCube, true, {0, -2e6, 0}, {0, 1, 0}, {1e6, 2e6 + 0.5}, "bottom face far below"},
      {Kind::kCube, false, {0, -2e6, 0}, {0, 1, 0}, {2e6 - 0.5, 2e6 + 0.5}, "finite cube"},
      {Kind::kCyl, true, {0, -2e6, 0}, {0, 1, 0}, {2e6 + 1, 1e6}, "bottom disc far below (found after the top)"},
      {Kind::kCyl, true, {5, -10, 0}, {-1, 0, 0}, {4, 6}, "cylinder side below the disc"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.kind)) + ": " + c.what);
    auto light = MakeLight(c.kind);
    light->SetRenderFlags(C3dLight::kRenderInfinite, c.infinite);
    CRay ray = MakeRay(c.from, c.along, false);
    // The hits are kept in the light, so the list is emptied before it is filled.
    light->Hits().Clear();
    // True is also expected for the finite cone, which the line misses; the empty list is what
    // shows the miss.
    EXPECT_TRUE(light->AllHits(ray, true));
    std::vector<double> expected = c.crossings;
    // The table may list crossings in the order the shape finds them, as for the cylinder, but the
    // light must deliver them by distance.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(light->Hits().Count(), expected.size());
    for (uint32_t i = 0; i < light->Hits().Count(); ++i)
      EXPECT_NEAR(light->Hits()[i].distance, expected[i], 1e-6) << "ascending order";
  }
}

TEST(ShapedLights, WorldBoundsReachTheDirectionLine) {
  const struct {
    Kind kind;
    double lowest;
  } cases[] = {{Kind::kCone, -2.0}, {Kind::kCube, -1.0}, {Kind::kCyl, -2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.kind));
    auto light = MakeLight(c.kind);
    C3dMatrix m;
    m.SetIdentity();
    m.Translate(1.0, 2.0, 3.0);
    C3dBox box;
    light->ComputeWorldBounds(box, m);
    // The drawn cone ends at y = -1 and its direction line at -2, which the shift of 2 takes to 0.
    // The cube's line ends at -1 and comes to 1. The other limits follow the local box alone.
    EXPECT_NEAR(box.min.y, 2.0 + c.lowest, 1e-12);
    EXPECT_NEAR(box.max.y, 2.0 + light->GetLocalBounds().max.y, 1e-12);
    EXPECT_NEAR(box.min.x, 1.0 + light->GetLocalBounds().min.x, 1e-12);
    EXPECT_NEAR(box.max.z, 3.0 + light->GetLocalBounds().max.z, 1e-12);
  }
}

TEST(ShapedLights, OnePreviewShapeWhateverTheLevels) {
  // The preview functions are static members of each class, so the table holds plain function
  // pointers and the loop needs no light to call them.
  struct Case {
    Kind kind;
    int32_t (*create)();
    int32_t (*build)(uint32_t, uint32_t, uint32_t);
    int32_t (*remove)();
    const CPreviewMesh* (*mesh)();
    uint32_t vertices, edges;
    C3dVector firstVertex, lineEnd;
  };
  const Case cases[] = {
      {Kind::kCone,
       &C3dConeLight::CreatePreviewMeshes,
       &C3dConeLight::BuildPreviewMeshes,
       &C3dConeLight::DeletePreviewMeshes,
       &C3dConeLight::PreviewMesh,
       9,
       13,
       {0, -1, 1},
       {0, -2, 0}},
      {Kind::kCube,
       &C3dCubeLight::CreatePreviewMeshes,
       &C3dCubeLight::BuildPreviewMeshes,
       &C3dCubeLight::DeletePreviewMeshes,
       &C3dCubeLight::PreviewMesh,
       10,
       13,
       {-0.5, 0.5, -0.5},
       {0, -1, 0}},
      {Kind::kCyl,
       &C3dCylLight::CreatePreviewMeshes,
       &C3dCylLight::BuildPreviewMeshes,
       &C3dCylLight::DeletePreviewMeshes,
       &C3dCylLight::PreviewMesh,
       14,
       19,
       {0, 1, 1},
       {0, -2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.kind));
    ASSERT_EQ(c.create(), 0);
    // Two quite different sets of levels must give the same counts, as these outlines do not get
    // finer.
    for (uint32_t level : {16u, 5u}) {
      ASSERT_EQ(c.build(level, level / 2, level * 2), 0);
      const CPreviewMesh* mesh = c.mesh();
      ASSERT_NE(mesh, nullptr);
      ASSERT_EQ(mesh->Vertices().Count(), c.vertices);
      ASSERT_EQ(mesh->Edges().Count(), c.edges) << "level " << level;
      EXPECT_NEAR(mesh->Vertices()[0].x, c.firstVertex.x, 1e-12);
      EXPECT_NEAR(mesh->Vertices()[0].y, c.firstVertex.y, 1e-12);
      EXPECT_NEAR(mesh->Vertices()[0].z, c.firstVertex.z, 1e-12);
      const CPreviewEdge last = mesh->Edges()[c.edges - 1];
      // The two ends of the direction line are the last two vertices, and the edge joining them
      // comes last. For the cube that makes 8 corners + 2 = 10 vertices and 12 + 1 = 13 edges.
      EXPECT_EQ(last.first, c.vertices - 2);
      EXPECT_EQ(last.second, c.vertices - 1);
      EXPECT_EQ(mesh->Vertices()[c.vertices - 1].y, c.lineEnd.y) << "the direction line";
      // An edge index past the vertices would read outside the list when the shape is drawn.
      for (uint32_t e = 0; e < mesh->Edges().Count(); ++e) {
        ASSERT_LT(mesh->Edges()[e].first, c.vertices);
        ASSERT_LT(mesh->Edges()[e].second, c.vertices);
      }
    }
    // Drawn the same whatever the fast flag and the selection.
    auto light = MakeLight(c.kind);
    for (bool fast : {false, true}) {
      // The pairs tested are selected with normal drawing and unselected with fast drawing; each
      // must draw one line per edge.
      light->SetFlags(C3dObject::kSelected, !fast);
      RecordingWireView view;
      EXPECT_TRUE(light->DrawWireframe(view, 1, fast));
      EXPECT_EQ(view.lines.size(), c.edges);
    }
    EXPECT_EQ(c.remove(), 0);
    // The shape is gone for the whole class after this, so the next kind starts by creating its
    // own.
    EXPECT_EQ(c.mesh(), nullptr);
    EXPECT_EQ(c.remove(), 0) << "harmless twice";
  }
}

TEST(ShapedLights, CopiesTakeTheFallOffs) {
  for (Kind kind : {Kind::kCone, Kind::kCube, Kind::kCyl}) {
    SCOPED_TRACE(Name(kind));
    auto source = MakeLight(kind);
    // Both values are exact as floats, so the cube's narrowed fall-offs can be compared with ==
    // further down.
    SetFalloff(*source, 1.5, 0.75);
    source->SetShadowAmbient(0.25);
    std::unique_ptr<C3dObject> made(source->GetCreator()());
    auto* copy = static_cast<C3dLight*>(made.get());
    ASSERT_EQ(source->CopyTo(copy), 0);
    EXPECT_EQ(copy->Intensity(), 5.0);
    EXPECT_EQ(copy->ShadowAmbient(), 0.25);
    EXPECT_EQ(OwnFalloff(*copy), 1.5);
    // The flag asks for the second fall-off only for the cube. For the others the expected value
    // is the 1.5 again.
    EXPECT_EQ(OwnFalloff(*copy, kind == Kind::kCube), kind == Kind::kCube ? 0.75 : 1.5);
  }
}

// ---- stored entries

struct Document {
  // The subscriber is given the address of env, so env must stay declared first: members are built
  // in that order and destroyed in reverse, and the subscriber is never left with a dead
  // environment.
  Document() : buffer(CSuCreation(&env, 0)) {}
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

// The field widths of a light entry in order, with 0 marking text or reserved bytes that are not
// swapped (their length follows as the next number).
std::vector<uint32_t> EntryFields(Kind kind) {
  // The element record is 4 + 4 + 256 = 264 bytes.
  std::vector<uint32_t> f = {4, 4, 0, 256};    // element record
  for (int i = 0; i < 5; ++i) f.push_back(4);  // object record
  for (int i = 0; i < 24; ++i) f.push_back(8);
  for (int i = 0; i < 2 + 7 + 1; ++i) f.push_back(4);
  // With the reserved bytes the object record comes to 20 + 192 + 40 + 124 = 376, and the light
  // record on the next line to 64 + 128 = 192.
  f.insert(f.end(), {0, 124});
  f.insert(f.end(), {4, 4, 4, 4, 8, 8, 8, 4, 4, 4, 4, 4, 4, 0, 128});  // light record
  if (kind == Kind::kCube) {
    // The cube stores its two fall-offs as floats, so its part is five 4-byte fields. The others
    // hold one fall-off of 8 bytes between two 4-byte fields, 16 in all.
    f.insert(f.end(), {4, 4, 4, 4, 4});
  } else {
    f.insert(f.end(), {4, 8, 4});
  }
  return f;
}

// The entry as a writer of the other byte order makes it.
std::vector<uint8_t> Swapped(std::vector<uint8_t> bytes, Kind kind) {
  const std::vector<uint32_t> fields = EntryFields(kind);
  uint32_t at = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] == 0) {
      // The zero is only a marker; the number after it is taken here as the length to skip, which
      // moves the loop on by two entries.
      at += fields[++i];
      continue;
    }
    // Reversing the bytes of one field turns it into the other byte order, whatever its type.
    std::reverse(bytes.begin() + at, bytes.begin() + at + fields[i]);
    at += fields[i];
  }
  EXPECT_EQ(at, bytes.size()) << "the field list covers the whole entry";
  return bytes;
}

// Keys two values of every own and shared animatable parameter of the light.
void KeyLight(C3dLight& light, Kind kind) {
  bool changed = false;
  const int32_t params = light.GetParamCount();
  for (double time : {0.0, 2.0}) {
    // With v at 0.5 and then 1.5, the intensity goes from 2 to 6, the red channel from 0.25 to
    // 0.75, the first fall-off from 0.5 to 1.5 and the cube's second from 1 to 3.
    const double v = time == 0.0 ? 0.5 : 1.5;
    light.SetIntensity(4.0 * v);
    light.SetColor(CRGBColor(float(v / 2), 0.25f, 0.5f));
    SetFalloff(light, v, v * 2);
    // The values must be set before this loop, since SetKey is given a time and a parameter but no
    // value.
    for (int32_t p = C3dLight::kParamColor; p < params; ++p) {
      // Radius and shadow ambient are left without keys, and the round trip test expects them to
      // come back without tracks.
      if (p == C3dLight::kParamRadius || p == C3dLight::kParamShadowAmbient) continue;
      // A failed assertion leaves only this helper, so the calling test still runs on.
      ASSERT_EQ(light.SetKey(time, changed, p), 0) << Name(kind) << " parameter " << p;
    }
  }
}

TEST(ShapedLights, EntriesRoundTripInBothByteOrders) {
  for (Kind kind : {Kind::kCone, Kind::kCube, Kind::kCyl}) {
    for (bool swap : {false, true}) {
      for (bool keyed : {false, true}) {
        SCOPED_TRACE(std::string(Name(kind)) + (swap ? ", other byte order" : "") + (keyed ? ", keyed" : ""));
        Document doc;
        auto written = MakeLight(kind);
        written->SetId(ElementIds::Allocate());
        written->SetName("Lamp");
        written->SetShadowAmbient(-0.5);
        written->SetRenderFlags(C3dLight::kRenderIsLight | C3dLight::kRenderInfinite, true);
        // 0.35 and 0.7 have no exact float, so the cube does not hold quite these numbers. The
        // checks below therefore compare with the written light and not with the constants.
        SetFalloff(*written, 0.35, 0.7);
        // Keying replaces the fall-offs, intensity and colour set above; the light then holds the
        // values of the second key.
        if (keyed) KeyLight(*written, kind);
        ASSERT_EQ(written->WriteElement(&doc.env, &doc.buffer), 0);
        const CResRef key(written->GetClassName(), written->Id());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(doc.env.GetEntryBytes(key, bytes));
        ASSERT_EQ(bytes.size(), written->GetRecordSize());
        // The own part: version 1 right after the light record.
        CByteReader own(bytes.data() + 832, bytes.size() - 832, Endian::Little);
        EXPECT_EQ(own.U32(), 1u);
        if (swap) {
          bytes = Swapped(bytes, kind);
          // The swapped bytes replace the entry under the same key, so the read below finds them
          // in the usual way. Track entries are left as they were written.
          ASSERT_TRUE(doc.env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())));
        }

        auto read = std::unique_ptr<C3dLight>(static_cast<C3dLight*>(written->GetCreator()()));
        CSubscriber buffer(CSuCreation(&doc.env, 0));
        ASSERT_EQ(read->ReadElement(&doc.env, &buffer, written->Id()), 0);
        // The reader must work out the byte order from the entry itself; nothing in the call tells
        // it.
        EXPECT_EQ(read->RecordIsSwapped(), swap);
        EXPECT_STREQ(read->Name(), "Lamp");
        EXPECT_EQ(read->RenderFlags(), written->RenderFlags());
        EXPECT_EQ(read->Intensity(), written->Intensity());
        EXPECT_EQ(read->Color().r, written->Color().r);
        EXPECT_EQ(read->ShadowAmbient(), -0.5);
        // No state of the read may be left on the light once it has succeeded.
        EXPECT_EQ(read->GetLightReadState(), nullptr);
        EXPECT_EQ(OwnFalloff(*read), OwnFalloff(*written));
        EXPECT_EQ(OwnFalloff(*read, kind == Kind::kCube), OwnFalloff(*written, kind == Kind::kCube));
        // Tracks come back only for keyed parameters, and evaluate as the originals do.
        for (int32_t p = C3dLight::kParamColor; p < read->GetParamCount(); ++p) {
          const bool animated = keyed && p != C3dLight::kParamRadius && p != C3dLight::kParamShadowAmbient;
          // The light is asked whether it has tracks before they are fetched, as one without keys
          // need not have them.
          CAnimTrack* track = read->HasTracks() ? read->Tracks().GetTrack(p) : nullptr;
          EXPECT_EQ(track != nullptr, animated) << "parameter " << p;
          if (track) {
            EXPECT_EQ(track->KeyCount(), 2) << "parameter " << p;
          }
        }
        if (keyed) {
          bool changed = false;
          // Both lights are evaluated halfway between the keys, so the intensity is (2 + 6) / 2 =
          // 4, and the track read back must interpolate like the one written.
          ASSERT_EQ(written->Evaluate(1.0, changed, -1), 0);
          ASSERT_EQ(read->Evaluate(1.0, changed, -1), 0);
          EXPECT_DOUBLE_EQ(read->Intensity(), 4.0);
          EXPECT_EQ(read->Intensity(), written->Intensity());
          EXPECT_EQ(read->Color().r, written->Color().r);
          EXPECT_DOUBLE_EQ(OwnFalloff(*read), 1.0) << "halfway between the keys 0.5 and 1.5";
          EXPECT_EQ(OwnFalloff(*read, kind == Kind::kCube), OwnFalloff(*written, kind == Kind::kCube));
        }
      }
    }
  }
}

TEST(ShapedLights, DamagedEntriesAreRefused) {
  for (Kind kind : {Kind::kCone, Kind::kCube, Kind::kCyl}) {
    SCOPED_TRACE(Name(kind));
    Document doc;
    auto written = MakeLight(kind);
    written->SetId(ElementIds::Allocate());
    KeyLight(*written, kind);
    ASSERT_EQ(written->WriteElement(&doc.env, &doc.buffer), 0);
    const CResRef key(written->GetClassName(), written->Id());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(doc.env.GetEntryBytes(key, bytes));
    // The cuts remove part of the last field, more than one field, and 16 bytes, which is the
    // whole own part of the cone and the cylinder but leaves the cube's version. Each must give
    // error 2.
    for (uint32_t cut : {1u, 8u, 16u}) {
      ASSERT_TRUE(doc.env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size() - cut)));
      auto read = std::unique_ptr<C3dLight>(static_cast<C3dLight*>(written->GetCreator()()));
      CSubscriber buffer(CSuCreation(&doc.env, 0));
      EXPECT_EQ(read->ReadElement(&doc.env, &buffer, written->Id()), 2) << cut << " bytes short";
      // A failed read can leave state behind on the light, and it is dropped here before the light
      // is destroyed.
      read->DiscardReadState();
    }
    // The fall-off's track entry missing: the read fails with the track reader's error.
    ASSERT_TRUE(doc.env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())));
    const char* falloff = kind == Kind::kCone   ? "ConL_eFallOff"
                          : kind == Kind::kCube ? "CubeL_eFalloffY"
                                                : "CylL_eFalloff";
    // The cone's constant serves the cylinder too, so both classes must keep their fall-off at the
    // same parameter index.
    const int32_t param = kind == Kind::kCube ? C3dCubeLight::kParamFalloffY : C3dConeLight::kParamFalloff;
    // The light's own entry is whole again; only the separate track entry is taken away, so the
    // failure has to come from reading the track. For the cube it is the second fall-off, with the
    // first still readable.
    ASSERT_TRUE(doc.env.RemoveResEntry(CResRef(falloff, written->Tracks().GetTrack(param)->EntryId())));
    auto read = std::unique_ptr<C3dLight>(static_cast<C3dLight*>(written->GetCreator()()));
    CSubscriber buffer(CSuCreation(&doc.env, 0));
    EXPECT_NE(read->ReadElement(&doc.env, &buffer, written->Id()), 0);
    read->DiscardReadState();
  }
}

}  // namespace
