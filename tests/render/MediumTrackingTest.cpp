// Media and enclosure tracking: the objects that enclose the eye and their order for a camera ray,
// the medium beyond a crossed surface, and the bookkeeping of the inside counts and the inside
// list around a child that passes through a surface.
#include <gtest/gtest.h>

#include <vector>

#include "math/CRay.h"
#include "render/CRayTracer.h"
#include "objects/C3dGroupType.h"
#include "objects/GroupOperations.h"
#include "render/CRenderContext.h"
#include "render/CSurfaceCrossing.h"
#include "scene/CObjectTable.h"
#include "RenderTestScene.h"

namespace {

// The tracing worker's scratch these tests look into.
CRenderContext& Context() {
  static CRenderContext context;
  return context;
}

// Gives every object of the table its slot in the context's scratch, as a render's preparation
// does; others (group members) keep their own.
void PrepareScratch(CObjectTable& table) {
  std::vector<C3dObject*> list;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    table.At(i)->SetTraceIndex(i);
    list.push_back(table.At(i));
  }
  ASSERT_TRUE(Context().objects.Prepare(list));
}

// A ray of the context's worker.
CRay WorkerRay(const C3dVector& from, const C3dVector& along) {
  CRay ray = MakeRenderRay(from, along);
  Context().Attach(ray);
  return ray;
}

// The object's inside count in the context's scratch.
int32_t& CountOf(C3dObject& object) { return object.Scratch(&Context().objects).insideCount; }

std::vector<C3dObject*> Inside() {
  const CEnclosureList& list = Context().enclosures.inside;
  std::vector<C3dObject*> out;
  for (uint32_t i = 0; i < list.Count(); ++i) out.push_back(list[i].object);
  return out;
}

// A fog box from -5 to 5 holding a glass sphere of radius 2 about the origin, and a plane.
struct NestedScene {
  NestedScene() {
    box = scene.AddCube(C3dVector(-5, -5, -5), C3dVector(5, 5, 5));
    sphere = scene.AddSphere(C3dVector(0, 0, 0), 2.0);
    plane = scene.AddPlane(0.0);
    for (auto& o : scene.objects) EXPECT_TRUE(table.Append(o.get(), 1));
    PrepareScratch(table);
  }
  bool Collect(const C3dVector& eye) {
    return Context().enclosures.CollectEnclosingObjects(table, lights, eye, &Context().objects);
  }

  RenderTestScene scene;
  CObjectTable table, lights;
  C3dObject *box, *sphere, *plane;
};

TEST(MediumTracking, AnEyeOutsideEveryObjectStartsInTheOpenAir) {
  NestedScene s;
  for (auto& o : s.scene.objects) CountOf(*o) = 5;  // left over from an earlier pass
  ASSERT_TRUE(s.Collect(C3dVector(0, 20, 0)));
  EXPECT_EQ(Context().enclosures.eyeEnclosing.Count(), 0u);
  for (auto& o : s.scene.objects) EXPECT_EQ(CountOf(*o), 0) << "every count starts again";
  CRay ray = WorkerRay(C3dVector(0, 20, 0), C3dVector(0, -1, 0));
  ASSERT_TRUE(Context().enclosures.PrepareCameraRay(ray));
  EXPECT_EQ(ray.mediumObject, nullptr);
  EXPECT_TRUE(Inside().empty());
}

TEST(MediumTracking, TheInnermostEnclosingObjectBecomesTheCameraRaysMedium) {
  NestedScene s;
  // Inside the sphere and the box (a plane encloses nothing unless it is a boolean member); the
  // objects are listed box first, but the order comes from the crossings behind the eye.
  const C3dVector eye(0.5, 0.5, 0.0);
  ASSERT_TRUE(s.Collect(eye));
  EXPECT_EQ(Context().enclosures.eyeEnclosing.Count(), 2u);
  for (const C3dVector& along : {C3dVector(0, 0, 1), C3dVector(-1, 0.3, 0.2), C3dVector(0.2, -1, 0)}) {
    CRay ray = WorkerRay(eye, along);
    ASSERT_TRUE(Context().enclosures.PrepareCameraRay(ray));
    EXPECT_EQ(Inside(), (std::vector<C3dObject*>{s.box, s.sphere})) << "outermost first";
    EXPECT_EQ(ray.mediumObject, s.sphere);
    EXPECT_EQ(ray.mediumPart, nullptr);
    EXPECT_EQ(CountOf(*s.box), 1);
    EXPECT_EQ(CountOf(*s.sphere), 1);
    EXPECT_TRUE(s.sphere->IsSolid(ray));
    EXPECT_EQ(s.sphere->TracerInsideCount(), 0) << "the scene's own count is left alone";
  }
  // A hidden box about the eye records no crossings: it sorts outermost, whatever its size.
  C3dObject* hidden = s.scene.AddCube(C3dVector(0, 0, -0.5), C3dVector(1, 1, 0.5));
  hidden->SetRenderFlags(C3dObject::kRenderHidden, true);
  ASSERT_TRUE(s.table.Append(hidden, 1));
  PrepareScratch(s.table);
  ASSERT_TRUE(s.Collect(eye));
  EXPECT_EQ(Context().enclosures.eyeEnclosing.Count(), 3u);
  CRay ray = WorkerRay(eye, C3dVector(0.1, 1, 0));
  ASSERT_TRUE(Context().enclosures.PrepareCameraRay(ray));
  EXPECT_EQ(Inside(), (std::vector<C3dObject*>{hidden, s.box, s.sphere}));
  EXPECT_EQ(ray.mediumObject, s.sphere);
}

TEST(MediumTracking, CamerasAndGroupMembersNeverEncloseTheEye) {
  RenderTestScene scene;
  C3dGroupType* group = scene.Adopt<C3dGroupType>(C3dGroupType::Create());
  C3dObject* member = scene.AddSphere(C3dVector(0, 0, 0), 3.0);
  member->SetRenderFlags(C3dObject::kRenderBoolPositive, true);
  ASSERT_EQ(group->Link().AttachChild(member), 0);
  CObjectTable table, lights;
  for (auto& o : scene.objects) ASSERT_TRUE(table.Append(o.get(), 1));
  ASSERT_TRUE(PrepareGroupsForRender(table));
  PrepareScratch(table);
  ASSERT_TRUE(
      Context().enclosures.CollectEnclosingObjects(table, lights, C3dVector(0.5, 0, 0), &Context().objects));
  const CEnclosureList& eye = Context().enclosures.eyeEnclosing;
  ASSERT_EQ(eye.Count(), 1u);
  EXPECT_EQ(eye[0].object, group) << "the member is seen through its group";
  // A lone enclosing group still learns which member holds the eye.
  CRay ray = WorkerRay(C3dVector(0.5, 0, 0), C3dVector(0, 0, 1));
  ASSERT_TRUE(Context().enclosures.PrepareCameraRay(ray));
  EXPECT_EQ(ray.mediumObject, group);
  EXPECT_EQ(ray.mediumPart, member);
}

// Rays of a tree built by hand: each hits the given object and travels in the given medium.
struct Hop {
  C3dObject* hit;
  C3dObject* medium;
};

TEST(MediumTracking, TheMediumBeyondASurface) {
  NestedScene s;
  ASSERT_TRUE(s.Collect(C3dVector(0, 20, 0)));
  CRay root = WorkerRay(C3dVector(0, 20, 0), C3dVector(0, -1, 0));
  ASSERT_TRUE(Context().enclosures.PrepareCameraRay(root));

  // Down from above: into the box, into the sphere, out of the sphere, out of the box.
  const Hop hops[] = {{s.box, nullptr}, {s.sphere, s.box}, {s.sphere, s.sphere}, {s.box, s.box}};
  const struct {
    bool enters;
    C3dObject* beyond;
  } expected[] = {{true, s.box}, {true, s.sphere}, {false, s.box}, {false, nullptr}};
  CRay rays[4];
  std::vector<std::unique_ptr<CSurfaceCrossing>> crossings;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    rays[i].hitObject = hops[i].hit;
    rays[i].mediumObject = hops[i].medium;
    rays[i].parent = i > 0 ? &rays[i - 1] : nullptr;
    Context().Attach(rays[i]);
    bool enters = false, leaves = false;
    C3dObject *object = nullptr, *part = nullptr;
    CRayTracer::FindMediumBeyond(rays[i], enters, leaves, object, part);
    EXPECT_EQ(enters, expected[i].enters);
    EXPECT_EQ(leaves, !expected[i].enters);
    EXPECT_EQ(rays[i].entering, enters ? 1 : 0);
    EXPECT_EQ(object, expected[i].beyond);
    EXPECT_EQ(part, nullptr);
    // The child continues through the surface.
    crossings.push_back(
        std::make_unique<CSurfaceCrossing>(rays[i], *hops[i].hit, nullptr, &Context().enclosures.inside));
  }
  EXPECT_TRUE(Inside().empty()) << "out of both again";
  crossings.clear();  // the traces return, innermost first
  EXPECT_EQ(CountOf(*s.box), 0);
  EXPECT_EQ(CountOf(*s.sphere), 0);
  EXPECT_TRUE(Inside().empty());
}

TEST(MediumTracking, LeavingOverlappingObjectsFindsWhereThePointStillIs) {
  RenderTestScene scene;
  C3dObject* a = scene.AddSphere(C3dVector(-1, 0, 0), 2.0);
  C3dObject* b = scene.AddSphere(C3dVector(1, 0, 0), 2.0);
  CObjectTable table, lights;
  for (auto& o : scene.objects) ASSERT_TRUE(table.Append(o.get(), 1));
  PrepareScratch(table);
  ASSERT_TRUE(
      Context().enclosures.CollectEnclosingObjects(table, lights, C3dVector(-10, 0, 0), &Context().objects));
  CRay root = WorkerRay(C3dVector(-10, 0, 0), C3dVector(1, 0, 0));
  ASSERT_TRUE(Context().enclosures.PrepareCameraRay(root));
  // Along x: into a, into b, out of a (still in b), out of b (open air).
  const Hop hops[] = {{a, nullptr}, {b, a}, {a, b}, {b, b}};
  C3dObject* const beyond[] = {a, b, b, nullptr};
  CRay rays[4];
  std::vector<std::unique_ptr<CSurfaceCrossing>> crossings;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    rays[i].hitObject = hops[i].hit;
    rays[i].mediumObject = hops[i].medium;
    rays[i].parent = i > 0 ? &rays[i - 1] : nullptr;
    Context().Attach(rays[i]);
    bool enters = false, leaves = false;
    C3dObject *object = nullptr, *part = nullptr;
    CRayTracer::FindMediumBeyond(rays[i], enters, leaves, object, part);
    EXPECT_EQ(object, beyond[i]);
    crossings.push_back(
        std::make_unique<CSurfaceCrossing>(rays[i], *hops[i].hit, nullptr, &Context().enclosures.inside));
    if (i == 1) {
      EXPECT_EQ(Inside(), (std::vector<C3dObject*>{a, b}));
    }
    if (i == 2) {
      EXPECT_EQ(Inside(), (std::vector<C3dObject*>{b}));
    }
  }
}

TEST(MediumTracking, CrossingAPlaneInsideASphereLeavesTheInsideListAlone) {
  NestedScene s;
  const C3dVector eye(0.5, 0.5, 0.0);
  ASSERT_TRUE(s.Collect(eye));
  CRay ray = WorkerRay(eye, C3dVector(0, -1, 0));
  ASSERT_TRUE(Context().enclosures.PrepareCameraRay(ray));
  const std::vector<C3dObject*> before = Inside();
  {
    CSurfaceCrossing through(ray, *s.plane, nullptr, &Context().enclosures.inside);
    EXPECT_EQ(Inside(), before);
    EXPECT_EQ(CountOf(*s.plane), 1);
    EXPECT_FALSE(s.plane->IsSolid(ray)) << "an open shape is never solid";
    {
      CSurfaceCrossing back(ray, *s.plane, nullptr, &Context().enclosures.inside);
      EXPECT_EQ(Inside(), before);
    }
  }
  EXPECT_EQ(Inside(), before);
  EXPECT_EQ(CountOf(*s.plane), 0);
}

}  // namespace
