// The accelerators' object test asks an object for its hit's surface parameters (u, v and their
// directions) only when something will read them: the object's own material with a texture mapped
// by the surface, a group's member material, or the views' pick rays. The others leave them alone.
#include <gtest/gtest.h>

#include <memory>

#include "materials/C3dTexture.h"
#include "objects/C3dGroupType.h"
#include "objects/GroupOperations.h"
#include "render/CRayAccelerator.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CObjectTable.h"
#include "RenderTestScene.h"

namespace {

constexpr double kUntouched = -7.0;

enum Material { kNone, kPlain, kFlaggedOnly, kSurfaceMapped, kWorldMapped };

// A material of the kind: plain, marked textured without any texture (so no texture cache), or
// with a procedural diffuse colour mapped by the surface (u, v) or in world space, readied as a
// render readies it.
C3dBaseMaterial* MakeMaterial(Material kind) {
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  EXPECT_NE(m, nullptr);
  if (!m || kind == kPlain) return m;
  m->SetFlags(C3dBaseMaterial::kTextured, true);
  if (kind == kFlaggedOnly) return m;
  C3dTexture* texture = C3dTexture::Create();
  EXPECT_NE(texture, nullptr);
  if (!texture) return m;
  texture->SetMapping(kind == kSurfaceMapped ? 2 : 1, 0);
  m->ColorChannel(0).driver = 0x10000000;  // tray A
  m->SetChannelTexture(texture, 0, 0);     // the material takes the texture's only use
  EXPECT_EQ(m->PrepareShading(), 0);
  return m;
}

// A ray towards the unit sphere at the origin that hits it, with its surface fields marked.
CRay RayAtSphere(bool pick, bool wants) {
  CRay ray = MakeRenderRay(C3dVector(0.3, 0.2, -5.0), C3dVector(0.0, 0.0, 1.0));
  ray.pick = pick ? 1 : 0;
  ray.wantsSurfaceParameters = wants ? 1 : 0;
  ray.u = ray.v = kUntouched;
  ray.uDirection = ray.vDirection = C3dVector(kUntouched);
  return ray;
}

TEST(SurfaceParameters, AreFilledOnlyWhereTheyAreRead) {
  struct Case {
    const char* what;
    Material material;
    bool pick, wants;
    bool filled;
  };
  const Case cases[] = {
      {"no material", kNone, false, true, false},
      {"plain material", kPlain, false, true, false},
      {"textured material mapped by the surface", kSurfaceMapped, false, true, true},
      {"textured material mapped in world space", kWorldMapped, false, true, false},
      {"marked textured without a texture", kFlaggedOnly, false, true, false},
      {"pick ray, plain material", kPlain, true, true, true},
      {"pick ray, no material", kNone, true, true, true},
      {"mapped by the surface, but the ray wants none", kSurfaceMapped, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderTestScene scene;
    C3dObject* sphere = scene.AddSphere(C3dVector(0.0), 1.0);
    if (c.material != kNone) sphere->SetMaterial(MakeMaterial(c.material));
    CRay ray = RayAtSphere(c.pick, c.wants);
    ASSERT_TRUE(CRayAccelerator::TestObject(*sphere, ray));
    EXPECT_EQ(ray.hitObject, sphere);
    EXPECT_NEAR(ray.hitT, 5.0 - std::sqrt(1.0 - 0.13), 1e-12) << "the hit itself is always complete";
    EXPECT_EQ(ray.wantsSurfaceParameters, c.wants ? 1 : 0) << "the ray's own wish is kept";
    if (c.filled) {
      EXPECT_NE(ray.u, kUntouched);
      EXPECT_NE(ray.v, kUntouched);
      EXPECT_NE(ray.uDirection.x, kUntouched);
      EXPECT_EQ(ray.vDirection.y, 1.0);
    } else {
      EXPECT_EQ(ray.u, kUntouched);
      EXPECT_EQ(ray.v, kUntouched);
      EXPECT_EQ(ray.uDirection.x, kUntouched);
      EXPECT_EQ(ray.vDirection.y, kUntouched);
    }
  }
}

// A boolean group's hit is shaded by its member's material, which the group's own says nothing
// about: the group always gets the question.
TEST(SurfaceParameters, AGroupIsAlwaysAskedForThem) {
  CObjectTable table;
  std::unique_ptr<C3dObject> group(C3dGroupType::Create());
  std::unique_ptr<C3dObject> member(C3dSphere::Create());
  ASSERT_TRUE(group && member);
  ASSERT_TRUE(table.Append(group.get(), 1));
  ASSERT_TRUE(table.Append(member.get(), 1));
  PlaceObject(*member, C3dVector(-1.0), C3dVector(1.0), 2.0);
  member->SetRenderFlags(C3dObject::kRenderBoolPositive, true);
  member->SetMaterial(MakeMaterial(kWorldMapped));
  group->SetMaterial(MakeMaterial(kPlain));
  ASSERT_EQ(group->Link().AttachChild(member.get()), 0);
  ASSERT_TRUE(PrepareGroupsForRender(table));
  CRay ray = RayAtSphere(false, true);
  ASSERT_TRUE(CRayAccelerator::TestObject(*group, ray));
  EXPECT_EQ(ray.hitPart, member.get());
  EXPECT_NE(ray.u, kUntouched);
  EXPECT_NE(ray.v, kUntouched);
  member.reset();  // before its group
}

}  // namespace
