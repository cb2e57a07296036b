// Picking through the wireframe view: selected objects first, every object under a pixel, near
// objects picked where they are drawn, and the accelerator's box test back on afterwards.
#include <gtest/gtest.h>

#include <cmath>

#include "WireframeFixture.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "render/CRayAccelerator.h"
#include "render/CRenderJob.h"
#include "scene/animation/CPointTrack.h"

namespace {

class WireframePick : public WireframeStage {
 protected:
  C3dObject* AddCube(const C3dVector& at, double size) {
    C3dObject* cube = Add(C3dCube::Create());
    Place(*cube, at, size);
    return cube;
  }
  // The job as the document window readies it for picking.
  void ReadyJob() {
    job.objects = &table;
    ASSERT_TRUE(job.BuildAccelerator());
  }
  // A position track of two linear keys: a straight trajectory from a to b.
  static void AddKeys(C3dObject& object, const C3dVector& a, const C3dVector& b) {
    ASSERT_EQ(object.CreateTrack(C3dObject::kParamPosition), 0);
    auto* track = static_cast<CSplineTrack*>(object.Tracks().GetTrack(C3dObject::kParamPosition));
    const C3dVector points[] = {a, b};
    for (int i = 0; i < 2; ++i) {
      CAnimKey* key = track->AddKeyAt(double(i));
      key->flags = CAnimKey::kLinear;
      static_cast<CPointKey*>(key)->value.SetPosition(points[i]);
    }
  }
  CRenderJob job{SamplingPlan{}, 6, CRenderJob::kBspTree};
};

TEST_F(WireframePick, SelectedObjectsAreFoundFirst) {
  // Two cubes straight ahead on the middle pixel's ray: the near one at 5, the far one at 8.
  C3dObject* nearCube = AddCube({0.0, 0.5, -5.0}, 1.0);
  C3dObject* farCube = AddCube({0.0, 0.5, -2.0}, 1.0);
  ReadyJob();
  Redraw();
  using Order = CWireframeView::PickOrder;
  const struct {
    const char* what;
    Order order;
    bool nearSelected, farSelected;
    C3dObject* expected;
    double depth;  // of the hit face
  } cases[] = {
      {"nothing selected: the nearer", Order::kSelectedFirst, false, false, nearCube, -5.5},
      {"the far one selected: it, behind the other", Order::kSelectedFirst, false, true, farCube, -2.5},
      {"the near one selected", Order::kSelectedFirst, true, false, nearCube, -5.5},
      {"both selected: the nearer", Order::kSelectedFirst, true, true, nearCube, -5.5},
      // Over filled surfaces the press means what is drawn in front, selected or not.
      {"front first, nothing selected", Order::kFrontmost, false, false, nearCube, -5.5},
      {"front first, the far one selected: still the near one", Order::kFrontmost, false, true, nearCube,
       -5.5},
      {"front first, the near one selected", Order::kFrontmost, true, false, nearCube, -5.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    nearCube->SetFlags(C3dObject::kSelected, c.nearSelected);
    farCube->SetFlags(C3dObject::kSelected, c.farSelected);
    C3dVector point(0.0);
    EXPECT_EQ(view.PickObject(job, 100, 50, point, false, c.order), c.expected);
    EXPECT_NEAR(point.z, c.depth, 1e-6);
    EXPECT_EQ(job.Accelerator()->BoxTest(), 1) << "the box test is on again";
  }
  C3dVector point(0.0);
  EXPECT_EQ(view.PickObject(job, 5, 5, point), nullptr) << "nothing under the corner";
  EXPECT_EQ(job.Accelerator()->BoxTest(), 1);
  table.Clear();
  EXPECT_EQ(view.PickObject(job, 100, 50, point), nullptr) << "an empty list";
}

TEST_F(WireframePick, PickAllListsEveryObjectUnderThePixel) {
  C3dObject* farCube = AddCube({0.0, 0.5, -2.0}, 1.0);
  C3dObject* nearCube = AddCube({0.0, 0.5, -5.0}, 1.0);
  C3dObject* aside = AddCube({3.0, 0.5, -5.0}, 1.0);
  C3dObject* locked = AddCube({0.0, 0.5, 3.0}, 1.0);
  locked->SetFlags(C3dObject::kLocked, true);
  ReadyJob();
  Redraw();
  CDynArray<C3dObject*> hits(CDynParms(0, 8));
  C3dObject* junk = aside;
  ASSERT_TRUE(hits.Append(&junk, 1));  // emptied first
  C3dVector point(0.0);
  EXPECT_EQ(view.PickAllObjects(job, 100, 50, point, hits), nearCube);
  EXPECT_NEAR(point.z, -5.5, 1e-6);
  ASSERT_EQ(hits.Count(), 2u);
  EXPECT_EQ(hits[0], farCube);
  EXPECT_EQ(hits[1], nearCube);
  EXPECT_EQ(job.Accelerator()->BoxTest(), 1);
  EXPECT_EQ(view.PickAllObjects(job, 5, 5, point, hits), nullptr);
  EXPECT_EQ(hits.Count(), 0u);
}

TEST_F(WireframePick, NearObjectsArePickedWhereTheyAreDrawn) {
  // A wide film puts the projection's eye about 2.2 behind the camera. Small cubes close to the
  // camera and off the middle are picked at the pixel their centre projects to.
  camera->SetFilmScale(1.0e5);
  const C3dVector centres[] = {{0.6, 0.7, -9.2}, {-0.5, 0.2, -9.0}, {0.3, 0.9, -8.5}};
  for (const C3dVector& at : centres) AddCube(at, 0.2);
  ReadyJob();
  view.SetShadows(false);
  view.SetHideUnderground(false);
  Redraw();
  for (uint32_t i = 0; i < table.Count(); ++i) {
    SCOPED_TRACE(i);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(view.IsInFront(centres[i]));
    view.ProjectPoint(centres[i], x, y);
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight);
    C3dVector point(0.0);
    EXPECT_EQ(view.PickObject(job, x, y, point), table.At(i));
  }
}

TEST_F(WireframePick, RibbonOfAShownTrajectoryIsPickedAndMarked) {
  // An object the middle pixel's ray passes through without hitting its shape, with a trajectory
  // that crosses that ray 10 ahead of the camera.
  WireSegmentsObject* object = Add(new WireSegmentsObject);
  Place(*object, C3dVector(0.5, 0.5, 0.0), 1.0);
  AddKeys(*object, {-3.0, 0.5, 0.0}, {4.0, 0.5, 0.0});
  ReadyJob();
  Redraw();
  C3dVector origin, direction;
  view.PixelToRay(100, 50, origin, direction);
  const double length = std::sqrt(direction.LengthSq());

  const struct {
    const char* what;
    uint32_t flags;
    bool hit;
  } cases[] = {
      {"trajectory not shown", 0, false},
      {"shown while selected, not selected", C3dObject::kTrajectoryWhenSelected, false},
      {"shown while selected, selected", C3dObject::kTrajectoryWhenSelected | C3dObject::kSelected, true},
      {"always shown", C3dObject::kTrajectoryAlways, true},
  };
  const uint32_t mask =
      C3dObject::kTrajectoryWhenSelected | C3dObject::kTrajectoryAlways | C3dObject::kSelected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    object->SetFlags(mask, false);
    object->SetFlags(c.flags, true);
    CRay ray(origin, direction * (1.0 / length), length, 1e30);
    ray.pick = 1;
    EXPECT_EQ(object->IntersectRibbon(ray), c.hit);
    if (c.hit) {
      EXPECT_NEAR(ray.hitPoint.z, 0.0, 0.06);
    }

    object->SetRibbonHit(!c.hit);
    CDynArray<C3dObject*> hits(CDynParms(0, 8));
    C3dVector point(0.0);
    EXPECT_EQ(view.PickAllObjects(job, 100, 50, point, hits), c.hit ? object : nullptr);
    EXPECT_EQ(object->RibbonHit(), c.hit) << "marked by a ribbon hit, cleared otherwise";
    if (c.hit) {
      EXPECT_NEAR(point.z, 0.0, 0.06);
    }
    object->SetRibbonHit(!c.hit);
    EXPECT_EQ(view.PickObject(job, 100, 50, point), c.hit ? object : nullptr);
    EXPECT_EQ(object->RibbonHit(), c.hit);
  }
}

TEST_F(WireframePick, PickAllFindsARibbonBeyondItsObjectsBox) {
  C3dObject* cube = AddCube({4.0, 0.5, 0.0}, 0.2);
  AddKeys(*cube, {-3.0, 0.5, 0.0}, {4.0, 0.5, 0.0});
  cube->SetFlags(C3dObject::kTrajectoryAlways, true);
  ReadyJob();
  Redraw();
  CDynArray<C3dObject*> hits(CDynParms(0, 8));
  C3dVector point(0.0);
  EXPECT_EQ(view.PickAllObjects(job, 100, 50, point, hits), cube);
  EXPECT_TRUE(cube->RibbonHit());
}

TEST_F(WireframePick, IntoGroupsThePickFindsTheMemberBehindTheGroupsBox) {
  C3dObject* member = AddCube({0.0, 0.5, -5.0}, 1.0);
  C3dObject* group = Add(C3dGroupType::Create());
  ASSERT_EQ(group->Link().AttachChild(member), 0);
  ReadyJob();
  Redraw();
  const struct {
    bool intoGroups;
    C3dObject* expected;
  } cases[] = {{false, group}, {true, member}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intoGroups ? "into groups" : "groups whole");
    C3dVector point(0.0);
    EXPECT_EQ(view.PickObject(job, 100, 50, point, c.intoGroups), c.expected);
    CDynArray<C3dObject*> hits(CDynParms(0, 4));
    EXPECT_EQ(view.PickAllObjects(job, 100, 50, point, hits, c.intoGroups), c.expected);
  }
  group->DetachChild(member);
}

}  // namespace
