// Select by kind: the kind of every class, and the cycler's steps over the document's objects
// (through the selection, with hidden objects never seen).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DocWindowFixture.h"
#include "docwindow/CKindCycler.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dPlane.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSquare.h"
#include "objects/C3dSunLight.h"
#include "objects/C3dTorusType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "terrain/C3dHeightField.h"

namespace {

using KindCycler = DocWindowTest;

// The two mesh rows of the table below differ by this render flag alone: a C3dTriMeshType2 with it
// set is expected as kind 3, the same class without it as 18.
constexpr uint32_t kStoneBit = 0x40000;

// Has the signature of the classes' Create functions, so it can stand in the table as a make
// pointer. A failed Create is passed on as null and stopped by the table loop's ASSERT_NE.
C3dObject* Stone() {
  C3dObject* mesh = C3dTriMeshType2::Create();
  if (mesh) mesh->SetRenderFlags(kStoneBit, true);
  return mesh;
}

// Works on single objects, with no window and no document. Kinds 0 to 16 have one row each, while
// 18 is shared by five rows: the mesh without the stone bit, the cylinder light, the camera, the
// group and the sun. A new class needs a row here, and its number must agree with the kinds the
// cycler tests below step through.
TEST(KindIndex, EveryClass) {
  struct Case {
    const char* what;
    C3dObject* (*make)();
    int32_t kind;
  };
  const Case cases[] = {
      {"slab", &C3dSlab::Create, 0},
      {"plane", &C3dPlane::Create, 1},
      {"terrain", &C3dHeightField::CreatePlain, 2},
      {"stone", &Stone, 3},
      {"symmetric lattice", &C3dHeightField::CreateSymmetric, 4},
      {"sphere", &C3dSphere::Create, 5},
      {"torus", &C3dTorusType::Create, 6},
      {"cylinder", &C3dCylinder::Create, 7},
      {"cube", &C3dCube::Create, 8},
      {"pyramid", &C3dPyramid::Create, 9},
      {"cone", &C3dCone::Create, 10},
      {"disk", &C3dCircle::Create, 11},
      {"square", &C3dSquare::Create, 12},
      {"radial light", &C3dSphereLight::Create, 13},
      {"spotlight", &C3dConeLight::Create, 14},
      {"square spotlight", &C3dPyrLightType::Create, 15},
      {"parallel light", &C3dCubeLight::Create, 16},
      {"mesh, not a stone", &C3dTriMeshType2::Create, 18},
      {"cylinder light", &C3dCylLight::Create, 18},
      {"camera", &C3dBaseCamera::Create, 18},
      {"group", &C3dGroupType::Create, 18},
      {"sun", &C3dSunLight::Create, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing else takes this object over, so it is freed at the end of each pass; objects passed
    // to Add below go into the window's model instead.
    std::unique_ptr<C3dObject> object(c.make());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(KindIndex(*object), c.kind);
  }
}

// Puts the object among the model's elements and stores its family, which the cycler later reports
// through Family(). The object must not be null, as the EXPECT does not stop the call before it is
// used. The window's object table does not have it yet: RebuildObjectLists must run before the
// cycler can list it.
C3dObject* Add(CDocWindow& w, C3dObject* object, int32_t family = 0) {
  EXPECT_EQ(w.Model().Elements().Add(object), 0);
  object->SetNamingKind(family);
  return object;
}

// Every caller sets the flag before RebuildObjectLists, so the lists are made with the object
// already hidden.
void Hide(C3dObject* object) { object->SetFlags(C3dObject::kInactive, true); }

// Collects the selection in its own order by calling Next until it gives null. The tests compare
// whole vectors, so the order in which objects were added to the selection counts as well as the
// members.
std::vector<C3dObject*> Selected(CDocWindow& w) {
  std::vector<C3dObject*> out;
  uint32_t cursor = 0;
  while (C3dObject* o = w.Selection().Next(cursor)) out.push_back(o);
  return out;
}

// Nothing of any kind shown (the ground hidden, a camera and the sun have no kind).
TEST_F(KindCycler, NoShownObjectsOfAnyKind) {
  RunWithWindow([&](CDocWindow& w) {
    CKindCycler& cycler = w.KindCycler();
    // A new document already holds objects, the ground among them. Any shown one that has a kind
    // would give the steps below a place to stop, so these are hidden; objects without a kind can
    // stay.
    for (uint32_t i = 0; i < w.ObjectTable().Count(); ++i) {
      C3dObject* o = w.ObjectTable().At(i);
      if (KindIndex(*o) != CKindCycler::kNoKind) Hide(o);
    }
    // With this cube kind 8 has a member but no shown one, which must count the same as a kind
    // with no members.
    C3dObject* hiddenCube = Add(w, C3dCube::Create());
    Hide(hiddenCube);
    ASSERT_EQ(w.RebuildObjectLists(false), 0);
    // Each direction must come to an end by itself when no kind has a shown object, return 0 and
    // leave the kind as it was.
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(forward ? "next" : "previous");
      const int32_t before = cycler.Kind();
      EXPECT_EQ(forward ? cycler.NextKind() : cycler.PrevKind(), 0);
      EXPECT_EQ(cycler.Kind(), before);
      EXPECT_EQ(cycler.KindList().Count(), 0u);
      EXPECT_TRUE(Selected(w).empty());
      EXPECT_FALSE(hiddenCube->IsSelected());
      EXPECT_EQ(cycler.NextObject(), 0) << "an empty list does nothing";
    }
  });
  // A fatal ASSERT inside the lambda leaves only the lambda, so this check still runs; it catches
  // a run that failed before or around the test body.
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

TEST_F(KindCycler, StepsThroughKindsAndObjectsSkippingHiddenOnes) {
  RunWithWindow([&](CDocWindow& w) {
    CKindCycler& cycler = w.KindCycler();
    // Added before the other cubes, so a list that took hidden objects would begin with it and
    // count 3 instead of 2.
    C3dObject* hidden = Add(w, C3dCube::Create());
    Hide(hidden);
    C3dObject* cube1 = Add(w, C3dCube::Create());
    C3dObject* cube2 = Add(w, C3dCube::Create());
    C3dObject* sphere = Add(w, C3dSphere::Create());
    C3dObject* light = Add(w, C3dCubeLight::Create());
    ASSERT_EQ(w.RebuildObjectLists(false), 0);

    // From the sphere (5) onwards: cubes (8) next, the hidden one never first.
    ASSERT_EQ(w.Selection().Add(sphere, true), 0);
    // Nobody told the cycler about the sphere: it takes its kind from the selection. Passing true
    // to Selection().Add starts a new selection, false adds to the present one.
    EXPECT_EQ(cycler.Kind(), 5);
    // Kinds 6 and 7 have no object in this document, so the step from 5 passes them and stops at
    // 8.
    EXPECT_EQ(cycler.NextKind(), 0);
    EXPECT_EQ(cycler.Kind(), 8);
    EXPECT_EQ(Selected(w), std::vector<C3dObject*>{cube1});
    EXPECT_EQ(cycler.KindList().Count(), 2u);
    EXPECT_EQ(cycler.NextObject(), 0);
    EXPECT_EQ(Selected(w), std::vector<C3dObject*>{cube2});
    EXPECT_EQ(cycler.ListIndex(), 1);
    // The list is {cube1, cube2}: from index 1 the step goes round to 0, and the PrevObject after
    // it goes from 0 back to 1.
    EXPECT_EQ(cycler.NextObject(), 0);
    EXPECT_EQ(Selected(w), std::vector<C3dObject*>{cube1}) << "wraps past the hidden cube";
    EXPECT_EQ(cycler.PrevObject(), 0);
    EXPECT_EQ(Selected(w), std::vector<C3dObject*>{cube2});
    // The parallel light is the last kind; after it the kinds wrap to the ground plane (1).
    EXPECT_EQ(cycler.NextKind(), 0);
    EXPECT_EQ(cycler.Kind(), 16);
    EXPECT_EQ(Selected(w), std::vector<C3dObject*>{light});
    // After 16 the search starts again at 0, finds no slab there and stops at 1. PrevKind takes
    // the same way back, from 1 past 0 to 16.
    EXPECT_EQ(cycler.NextKind(), 0);
    EXPECT_EQ(cycler.Kind(), 1);
    EXPECT_EQ(cycler.PrevKind(), 0);
    EXPECT_EQ(cycler.Kind(), 16);
    EXPECT_FALSE(hidden->IsSelected());

    // A rebuilt object table restarts the list: a shown cube more is listed.
    Add(w, C3dCube::Create());
    // The new cube is in the model but not yet in the object table, so the list made here still
    // has 2 entries. The kind was 16 until now, hence the explicit request for 8.
    cycler.BuildKindList(8);
    EXPECT_EQ(cycler.KindList().Count(), 2u);
    ASSERT_EQ(w.Selection().Add(cube1, true), 0);
    // The rebuild alone brings the cycler's list up to date, from 2 cubes to 3.
    ASSERT_EQ(w.RebuildObjectLists(false), 0);
    EXPECT_EQ(cycler.KindList().Count(), 3u);
    EXPECT_EQ(cycler.ListIndex(), 0);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

TEST_F(KindCycler, SelectionEdgeCases) {
  RunWithWindow([&](CDocWindow& w) {
    CKindCycler& cycler = w.KindCycler();
    C3dObject* cube = Add(w, C3dCube::Create(), 3);
    C3dObject* cube2 = Add(w, C3dCube::Create(), 3);
    C3dObject* sphere = Add(w, C3dSphere::Create(), 4);
    C3dObject* torus = Add(w, C3dTorusType::Create(), 5);
    C3dObject* mesh = Add(w, C3dTriMeshType2::Create(), 7);
    ASSERT_EQ(w.RebuildObjectLists(false), 0);

    // A kind whose first object is already selected: nothing changes, the others stay selected.
    ASSERT_EQ(w.Selection().Add(torus, true), 0);
    ASSERT_EQ(w.Selection().Add(cube, false), 0);
    ASSERT_EQ(w.Selection().Add(sphere, false), 0);
    // The object added last decides the kind: the sphere gives 5, although the torus (6) and the
    // cube (8) are selected too.
    EXPECT_EQ(cycler.Kind(), 5);
    ASSERT_EQ(cycler.NextKind(), 0);  // spheres (5) -> tori (6)
    EXPECT_EQ(cycler.Kind(), 6);
    EXPECT_EQ(Selected(w), (std::vector<C3dObject*>{torus, cube, sphere}));

    // A mesh that is not a stone: the cycler keeps kind and list and takes its family.
    ASSERT_EQ(w.Selection().Add(cube, true), 0);
    // The state the mesh must not disturb is kind 8 with two cubes listed. Family 3 is checked
    // first so that the change to 7 shows.
    ASSERT_EQ(cycler.Kind(), 8);
    ASSERT_EQ(cycler.Family(), 3);
    ASSERT_EQ(w.Selection().Add(mesh, false), 0);
    EXPECT_EQ(cycler.Kind(), 8);
    EXPECT_EQ(cycler.KindList().Count(), 2u);
    EXPECT_EQ(cycler.Family(), 7);

    // One object of its kind: stepping returns to it and, as it is selected, does nothing more.
    ASSERT_EQ(w.Selection().Add(torus, true), 0);
    ASSERT_EQ(w.Selection().Add(cube2, false), 0);
    ASSERT_EQ(w.Selection().Add(sphere, false), 0);
    // The sphere was added last, so the list holds the only sphere and a step either way goes from
    // index 0 to 0. Selecting it afresh would drop the torus and cube2, which the comparison in
    // the loop would show.
    ASSERT_EQ(cycler.KindList().Count(), 1u);
    for (const bool forward : {true, false}) {
      EXPECT_EQ(forward ? cycler.NextObject() : cycler.PrevObject(), 0);
      EXPECT_EQ(cycler.ListIndex(), 0);
      EXPECT_EQ(Selected(w), (std::vector<C3dObject*>{torus, cube2, sphere}));
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

// Families run from 0 to 25 in a ring. Family 25 mixes a hidden cube with two shown spheres, so a
// step must select all shown members and no others; 24 holds the torus alone.
TEST_F(KindCycler, StepsThroughFamilies) {
  RunWithWindow([&](CDocWindow& w) {
    CKindCycler& cycler = w.KindCycler();
    C3dObject* zero = Add(w, C3dCube::Create(), 0);
    C3dObject* hidden = Add(w, C3dCube::Create(), 25);
    Hide(hidden);
    C3dObject* a = Add(w, C3dSphere::Create(), 25);
    C3dObject* b = Add(w, C3dSphere::Create(), 25);
    C3dObject* torus = Add(w, C3dTorusType::Create(), 24);
    ASSERT_EQ(w.RebuildObjectLists(false), 0);

    ASSERT_EQ(w.Selection().Add(zero, true), 0);
    ASSERT_EQ(cycler.Family(), 0);
    EXPECT_EQ(cycler.PrevFamily(), 0);
    EXPECT_EQ(cycler.Family(), 25) << "from 0 backwards, 25 comes first";
    EXPECT_EQ(Selected(w), (std::vector<C3dObject*>{a, b}));
    EXPECT_FALSE(hidden->IsSelected());
    EXPECT_EQ(cycler.PrevFamily(), 0);
    EXPECT_EQ(cycler.Family(), 24);
    EXPECT_EQ(Selected(w), std::vector<C3dObject*>{torus});
    EXPECT_EQ(cycler.NextFamily(), 0);
    EXPECT_EQ(cycler.Family(), 25);
    EXPECT_EQ(cycler.NextFamily(), 0);
    EXPECT_EQ(cycler.Family(), 0) << "past 25 the families wrap to 0";
    // Asks for single objects instead of comparing the whole selection, so other members of family
    // 0 in the document do not matter.
    EXPECT_TRUE(zero->IsSelected());
    EXPECT_FALSE(a->IsSelected() || b->IsSelected() || torus->IsSelected());

    // The first shown member already selected: the torus stays, the other member joins it.
    ASSERT_EQ(w.Selection().Add(torus, true), 0);
    ASSERT_EQ(w.Selection().Add(a, false), 0);
    // Starts at a value no count can have, so the 2 below must have been written by the call.
    int32_t count = -1;
    EXPECT_EQ(cycler.SelectFamily(25, count), 0);
    EXPECT_EQ(count, 2) << "the hidden member is not counted";
    EXPECT_EQ(Selected(w), (std::vector<C3dObject*>{torus, a, b}));

    // A table that cannot be walked: 9, and the selection stays as it was.
    cycler.SetObjectTable(nullptr);
    // The count is still written on failure: it goes from 2 to 0 along with the result 9.
    EXPECT_EQ(cycler.SelectFamily(24, count), 9);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cycler.NextFamily(), 9);
    EXPECT_EQ(cycler.NextKind(), 9);
    EXPECT_EQ(cycler.Refresh(), 9);
    EXPECT_EQ(Selected(w), (std::vector<C3dObject*>{torus, a, b}));
    // The cycler belongs to the window, which goes on after this lambda, so it gets its table
    // back.
    cycler.SetObjectTable(&w.ObjectTable());
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

}  // namespace
