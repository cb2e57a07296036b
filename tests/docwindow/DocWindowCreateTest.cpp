// The creation commands of the create palette, driven through the window's element messages in
// the program on the headless backend: class, placement (at the world centre and in view), size,
// turn, family and name of every kind, the creation undo, and the faces made for a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "app/CElementMessage.h"
#include "docwindow/CFamilyTable.h"
#include "editing/CUndoRing.h"
#include "files/CPrefsFile.h"
#include "math/C3dMatrix.h"
#include "objects/C3dBaseCamera.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"

namespace {

// Creates objects by sending a palette name and variant to the window, then reads the result from
// the selection, which a creation leaves holding just the new object. One table of kinds gives the
// expected class, place, size, turn, family and name for both placements, the world centre and in
// view. The placement comes from the preferences file, so a test writes that before its first
// creation. Other tests take single rows of the table by index, or call the window's creation
// methods and the path command directly.
constexpr double kInView = 11.31370849898;

// The first two fields are what is sent; the others are what must come out.
struct KindCase {
  const char* name;
  // Tells a plane (0) from a slab (1) for water, cloud and ground; the other kinds are sent with
  // 0.
  int32_t variant;
  const char* cls;
  C3dVector position;
  // Height relative to the point in front of the camera, where position holds the full place at
  // the world centre. A water slab thus belongs 2 below that point.
  double inViewY;
  int32_t jitter;  // which way the height is jittered: 1 up, -1 down (strictly below), 0 none
  C3dVector size;  // x < 0: not checked (computed from the object)
  int32_t upAxis;  // the world axis the object's own y axis ends along
  // Checked twice: as the object's naming kind and, through CFamilyTable, as the source of its
  // wire colour.
  int32_t family;
  // Follows the class and not the palette name: an ellipsoid is called "Sphere " and something
  // after it, which is left unchecked.
  const char* namePrefix;
};

// Solids stand on the ground, so y is half the upright size: 1 for the cube of 2, 2 for the
// stretched cube of 4. With upAxis 2 the object's z stands upright, hence 0.5 for the squashed
// sphere of depth 1. Tests below pick rows 0, 6, 9, 17 and 31 by number, so new rows belong at the
// end.
const KindCase kCases[] = {
    {"water plane", 0, "C3dPlane", {0, 1, 0}, -1, -1, {8, 0, 8}, 1, 2, "Plane "},
    {"water plane", 1, "C3dSlab", {0, 0, 0}, -2, -1, {8, 2, 8}, 1, 2, "Slab "},
    {"cloud plane", 0, "C3dPlane", {0, 4, 0}, 1, 1, {8, 0, 8}, 1, 8, "Plane "},
    {"cloud plane", 1, "C3dSlab", {0, 5, 0}, 2, 1, {8, 2, 8}, 1, 8, "Slab "},
    {"ground plane", 0, "C3dPlane", {0, 0.0009765625, 0}, -1.5, 1, {16, 0, 16}, 1, 0, "Plane "},
    {"ground plane", 1, "C3dSlab", {0, -0.9990234375, 0}, -2.5, 1, {16, 2, 16}, 1, 0, "Slab "},
    {"terrain", 0, "C3dHeightField", {0, 1, 0}, 0, 0, {8, 2, 8}, 1, 0, "Terrain "},
    {"stone", 0, "C3dTriMeshType2", {0, -1, 0}, 0, 0, {-1, 0, 0}, 1, 20, "Stone "},
    {"sym lattice", 0, "C3dHeightField", {0, 1, 0}, 0, 0, {2, 2, 2}, 1, 0, "Symmetric Terrain "},
    {"sphere", 0, "C3dSphere", {0, 1, 0}, 0, 0, {2, 2, 2}, 1, 0, "Sphere "},
    {"ellipsoid", 0, "C3dSphere", {0, 2, 0}, 0, 0, {2, 4, 2}, 1, 0, "Sphere "},
    {"squashed sphere", 0, "C3dSphere", {0, 0.5, 0}, 0, 0, {2, 2, 1}, 2, 0, "Sphere "},
    {"torus", 0, "C3dTorusType", {0, 1, 0}, 0, 0, {2, 0.5, 2}, 2, 0, "Torus "},
    {"tuboid", 0, "C3dCylinder", {0, 0.25, 0}, 0, 0, {0.5, 4, 0.5}, 0, 0, "Cylinder "},
    {"cylinder", 0, "C3dCylinder", {0, 1, 0}, 0, 0, {2, 2, 2}, 1, 0, "Cylinder "},
    {"squashed cylinder", 0, "C3dCylinder", {0, 0.25, 0}, 0, 0, {2, 0.5, 2}, 1, 0, "Cylinder "},
    {"stretched cylinder", 0, "C3dCylinder", {0, 2, 0}, 0, 0, {2, 4, 1}, 1, 0, "Cylinder "},
    {"cube", 0, "C3dCube", {0, 1, 0}, 0, 0, {2, 2, 2}, 1, 0, "Cube "},
    {"brickoid", 0, "C3dCube", {0, 0.25, 0}, 0, 0, {0.5, 0.5, 2}, 1, 0, "Cube "},
    {"stretched cube", 0, "C3dCube", {0, 2, 0}, 0, 0, {1, 4, 2}, 1, 0, "Cube "},
    {"pyramid", 0, "C3dPyramid", {0, 1, 0}, 0, 0, {2, 2, 2}, 1, 0, "Pyramid "},
    {"squashed pyramid", 0, "C3dPyramid", {0, 0.25, 0}, 0, 0, {2, 0.5, 2}, 1, 0, "Pyramid "},
    {"stretched pyramid", 0, "C3dPyramid", {0, 2, 0}, 0, 0, {1, 4, 2}, 1, 0, "Pyramid "},
    {"cone", 0, "C3dCone", {0, 1, 0}, 0, 0, {2, 2, 2}, 1, 0, "Cone "},
    {"stretched cone", 0, "C3dCone", {0, 2, 0}, 0, 0, {1, 4, 2}, 1, 0, "Cone "},
    {"squashed cone", 0, "C3dCone", {0, 0.5, 0}, 0, 0, {1, 4, 1}, 2, 0, "Cone "},
    {"2d Hdisk", 0, "C3dCircle", {0, 0.25, 0}, -1, 0, {2, 0, 2}, 1, 0, "Disk "},
    {"2d Vdisk", 0, "C3dCircle", {0, 1, 0}, 0, 0, {2, 0, 2}, 2, 0, "Disk "},
    {"2d Hface", 0, "C3dSquare", {0, 0.25, 0}, -1, 0, {2, 0, 2}, 1, 0, "Square "},
    {"2d Vface", 0, "C3dSquare", {0, 1, 0}, 0, 0, {2, 0, 2}, 2, 0, "Square "},
    {"radial light", 0, "C3dSphereLight", {0, 3, 0}, 0, 0, {2, 2, 2}, 1, 3, "Radial Light "},
    {"spotlight", 0, "C3dConeLight", {0, 3, 0}, 0, 0, {2, 2, 2}, 1, 3, "Spotlight "},
    {"square spotlight", 0, "C3dPyrLightType", {0, 3, 0}, 0, 0, {2, 2, 2}, 1, 3, "Square Spotlight "},
    {"parallel light", 0, "C3dCubeLight", {0, 3, 0}, 0, 0, {2, 2, 2}, 1, 3, "Parallel Light "},
};

// Sizes apply about the world box's centre: the square and parallel lights, whose shape hangs
// below their origin, end a quarter higher than the place they were put.
double SizeShift(const KindCase& c) {
  // A parallel light put at y = 3 is therefore expected at 3.25, and a radial light at 3. The
  // shift is the same in both placements.
  return std::strcmp(c.name, "square spotlight") == 0 || std::strcmp(c.name, "parallel light") == 0 ? 0.25
                                                                                                    : 0.0;
}

class DocCreate : public DocWindowTest {
 protected:
  // The setting reaches the window through the preferences file. A failed write ends only this
  // function, not the test that called it.
  static void SetObjectsInView(bool on) {
    CPrefsFile prefs;
    prefs.SetWord(CPrefsFile::kNewObjectsInView, on ? 1 : 0);
    ASSERT_TRUE(prefs.Write());
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The result is
  // null unless exactly one object is selected, so callers check it before use.
  static C3dObject* Create(CDocWindow& w, const KindCase& c) {
    CElementMessage m(CElementMessage::kUsed, c.name, nullptr, "create palette", 0);
    m.SetVariant(c.variant);
    EXPECT_EQ(w.HandleElementMessage(m), kResultHandled) << c.name;
    EXPECT_EQ(w.Selection().Count(), 1u) << c.name;
    return Selected(w);
  }
  static C3dObject* Selected(CDocWindow& w) {
    uint32_t cursor = 0;
    return w.Selection().Count() == 1 ? w.Selection().Next(cursor) : nullptr;
  }
  // A parameter without a track counts as having no keys, which lets callers compare with 0.
  static uint32_t Keys(C3dObject* o, int32_t parameter) {
    CAnimTrack* track = o->Tracks().GetTrack(parameter);
    return track ? track->KeyCount() : 0;
  }
  static C3dVector Position(C3dObject* o) {
    C3dVector p;
    o->GetWorldPosition(p);
    return p;
  }
  static C3dVector Size(C3dObject* o) {
    C3dVector s;
    o->GetSize(s);
    return s;
  }
  static void ExpectNear(const C3dVector& got, const C3dVector& want, double tolerance,
                         const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
  }
  // Lifted by up to 0.001, or lowered by more than nothing and up to 0.001.
  static void ExpectJittered(double y, double made, int32_t jitter, const std::string& what) {
    // Any jitter that is not above 0 is taken as downwards, so callers must leave out kinds with
    // 0. A cloud plane made at 4 may lie from 4 to 4.001; a water plane made at 1 from 0.999 to
    // just under 1.
    if (jitter > 0) {
      EXPECT_GE(y, made - 1e-9) << what;
      EXPECT_LE(y, made + 0.001 + 1e-9) << what;
    } else {
      EXPECT_LT(y, made - 1e-9) << what;
      EXPECT_GE(y, made - 0.001 - 1e-9) << what;
    }
  }
  // The world axis along which the object's own y axis points.
  static int32_t UpAxis(C3dObject* o) {
    // Row 1 of the world matrix is the object's y axis. Only the size of a component counts, so an
    // object standing on its head gives the same answer, and a tie goes to the lower axis.
    const C3dMatrix& m = o->Transform().WorldMatrix();
    int32_t best = 0;
    for (int32_t i = 1; i < 3; ++i)
      if (std::fabs(m.m[1][i]) > std::fabs(m.m[1][best])) best = i;
    return best;
  }
  static C3dVector InFront(C3dBaseCamera* camera) {
    C3dVector p;
    camera->GetWorldPosition(p);
    const C3dMatrix& m = camera->Transform().WorldMatrix();
    // Goes along row 2, the direction the camera looks in. The row is not normalised here, so the
    // distance is kInView only while its length is one.
    return p + C3dVector(m.m[2][0], m.m[2][1], m.m[2][2]) * kInView;
  }
};

// Runs through the whole table with the in-view setting off. A kind that yields no object is
// reported by Create and skipped, so the remaining kinds are still checked.
TEST_F(DocCreate, EveryKindAtTheWorldCentre) {
  RunWithWindow([&](CDocWindow& w) {
    SetObjectsInView(false);
    for (const KindCase& c : kCases) {
      C3dObject* o = Create(w, c);
      if (!o) continue;
      EXPECT_STREQ(o->GetClassName(), c.cls) << c.name;
      C3dVector p = Position(o);
      if (c.jitter != 0) {
        // Once the jittered height has passed its range it is replaced by the nominal one, so the
        // strict comparison below still covers x and z.
        ExpectJittered(p.y, c.position.y, c.jitter, c.name);
        p.y = c.position.y;
      }
      if (std::strcmp(c.name, "stone") == 0) {
        // A random stone: twice its own box, lifted above the ground.
        C3dVector extent = o->GetLocalBounds().max - o->GetLocalBounds().min;
        // The shape differs from stone to stone, so the expected size is worked out from the
        // object's own local box and not taken from the table.
        ExpectNear(Size(o), extent * 2.0, 1e-6, c.name);
        EXPECT_GT(p.y, 0.0);
        EXPECT_TRUE(o->RenderFlags() & C3dObject::kRenderStone);
      } else {
        ExpectNear(p, c.position + C3dVector(0.0, SizeShift(c), 0.0), 1e-9, c.name);
      }
      if (c.size.x >= 0) ExpectNear(Size(o), c.size, 1e-6, c.name);
      EXPECT_EQ(UpAxis(o), c.upAxis) << c.name;
      EXPECT_EQ(o->NamingKind(), c.family) << c.name;
      EXPECT_EQ(o->WireColor(), CFamilyTable::Shared().Color(c.family)) << c.name;
      // Has to stop here on null, because the next line builds a std::string from the name.
      ASSERT_NE(o->Name(), nullptr);
      // rfind with start 0 can match only at the very beginning, so 0 means the name starts with
      // the prefix.
      EXPECT_EQ(std::string(o->Name()).rfind(c.namePrefix, 0), 0u) << c.name << ": " << o->Name();
    }
  });
}

// Through the main camera, objects appear in front of it; through the top camera they appear in
// front of the director instead. The table is run once for each of the two views.
TEST_F(DocCreate, InViewInFrontOfTheMainCameraOrTheDirector) {
  RunWithWindow([&](CDocWindow& w) {
    SetObjectsInView(true);
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    C3dBaseCamera* director = w.Camera(CDocWindow::kDirectorCamera);
    ASSERT_TRUE(main && director);
    // The director stands elsewhere, looking along another axis.
    director->SetWorldPosition(C3dVector(5.0, 6.0, 7.0));
    director->SetWorldRotation(C3dVector(0.3, 1.1, 0.0));
    // The two target points must lie clearly apart, or an object placed before the wrong camera
    // would pass.
    ASSERT_GT(std::fabs(InFront(main).x - InFront(director).x), 1.0);
    for (int32_t view : {CDocWindow::kMainCamera, CDocWindow::kTopCamera}) {
      w.SetViewCamera(w.Camera(view));
      const C3dVector front = InFront(view == CDocWindow::kMainCamera ? main : director);
      for (const KindCase& c : kCases) {
        // A stone's height depends on its random shape, so there is no fixed place to compare
        // with.
        if (std::strcmp(c.name, "stone") == 0) continue;
        C3dObject* o = Create(w, c);
        if (!o) continue;
        const std::string what = std::string(c.name) + " through view " + std::to_string(view);
        C3dVector p = Position(o);
        // The offsets are added along the world's y and not the camera's up axis: a ground slab
        // belongs 2.5 straight below the point, however the camera is tilted.
        const C3dVector want = front + C3dVector(0.0, c.inViewY + SizeShift(c), 0.0);
        if (c.jitter != 0) {
          ExpectJittered(p.y, want.y, c.jitter, what);
          p.y = want.y;
        }
        ExpectNear(p, want, 1e-6, what);
      }
    }
  });
}

TEST_F(DocCreate, TwoWaterPlanesDifferByAtMostTheJitter) {
  RunWithWindow([&](CDocWindow& w) {
    SetObjectsInView(false);
    C3dObject* a = Create(w, kCases[0]);
    C3dObject* b = Create(w, kCases[0]);
    ASSERT_TRUE(a && b && a != b);
    // Both lie below the same height by no more than 0.001, so they cannot be further apart than
    // that. Equal heights are allowed.
    EXPECT_LE(std::fabs(Position(a).y - Position(b).y), 0.001);
    EXPECT_NE(std::string(a->Name()), std::string(b->Name()));
  });
}

TEST_F(DocCreate, VerticalFaceTakesThePictureAspect) {
  RunWithWindow([&](CDocWindow& w) {
    SetObjectsInView(false);
    struct {
      double aspect;
      C3dVector size;
    } const faces[] = {{300.0 / 150.0, {4, 0, 2}}, {150.0 / 300.0, {2, 0, 4}}, {1.0, {2, 0, 2}}};
    for (const auto& f : faces) {
      ASSERT_EQ(w.CreateVerticalFace(f.aspect), 0);
      ASSERT_EQ(w.Selection().Count(), 1u);
      ExpectNear(Size(Selected(w)), f.size, 1e-6, "aspect " + std::to_string(f.aspect));
    }
  });
}

TEST_F(DocCreate, ACreationIsUndoneInOneStepAndOtherNamesPassBy) {
  RunWithWindow([&](CDocWindow& w) {
    SetObjectsInView(false);
    const uint32_t before = w.ObjectTable().Count();
    C3dObject* cube = Create(w, kCases[17]);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(w.ObjectTable().Count(), before + 1);
    EXPECT_EQ(w.EditBuffer().Ring().Undo(), 0);
    // The object table is brought up to date by this rebuild after the undo, so the count is read
    // only afterwards.
    EXPECT_EQ(w.RebuildObjectLists(true), 0);
    EXPECT_EQ(w.ObjectTable().Count(), before);
    // A name that is no creation is left to the other handlers.
    CElementMessage other(CElementMessage::kUsed, "no such kind", nullptr, "create palette", 0);
    // Only the object count is checked, not the answer, since another handler may take the name.
    w.HandleElementMessage(other);
    EXPECT_EQ(w.ObjectTable().Count(), before);
  });
}

// The pointer must return to the state it had and not simply to ready, so each kind is made once
// from a ready and once from a busy pointer.
TEST_F(DocCreate, ACreationPutsThePointerBackAsItWas) {
  // A sphere, a terrain (its fractal made first), a shaped light; -1: the path command.
  const int32_t kinds[] = {9, 6, 31, -1};
  RunWithWindow([&](CDocWindow& w) {
    SetObjectsInView(false);
    for (const bool busyBefore : {false, true}) {
      for (const int32_t kind : kinds) {
        const std::string what = std::string(kind < 0 ? "path" : kCases[kind].name) +
                                 (busyBefore ? ", busy before" : ", ready before");
        if (busyBefore)
          appl.SetPointerBusy();
        else
          appl.SetPointerReady();
        if (kind < 0) {
          // With nothing selected the command makes one default path; otherwise it would work from
          // the object created just before.
          w.Selection().Clear();
          EXPECT_EQ(appl.Controller().DoCommand(MakeFourCC("crep")), kResultHandled) << what;
        } else {
          ASSERT_NE(Create(w, kCases[kind]), nullptr) << what;
        }
        // The application's own flag and the cursor shown by the console are checked separately,
        // as one could be put back without the other.
        EXPECT_EQ(appl.PointerBusy(), busyBefore) << what;
        EXPECT_EQ(headless->CursorKind(), busyBefore ? CConsole::kBusy : CConsole::kArrow) << what;
      }
    }
  });
}

// With automatic keys off a sphere gets no key for parameter 2, and with them on it gets one. A
// terrain has one key in each of parameters 7 to 11 even when they are off.
TEST_F(DocCreate, AutoKeyKeysTheNewObjectAndATerrainIsKeyedAnyway) {
  RunWithWindow([&](CDocWindow& w) {
    SetObjectsInView(false);
    w.Model().Clock().autoKey = false;
    C3dObject* terrain = Create(w, kCases[6]);
    C3dObject* sphere = Create(w, kCases[9]);
    ASSERT_TRUE(terrain && sphere);
    for (int32_t p = 7; p <= 11; ++p) EXPECT_EQ(Keys(terrain, p), 1u) << p;
    EXPECT_EQ(Keys(sphere, 2), 0u);
    // Must be set before the creation; the sphere made earlier stays without keys.
    w.Model().Clock().autoKey = true;
    C3dObject* keyed = Create(w, kCases[9]);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(Keys(keyed, 2), 1u);
  });
}

// Covers both uses of the command: a default path when nothing is selected, and one path for each
// selected object with a keyed movement.
TEST_F(DocCreate, CreatePathFromNothingOrFromEachKeyedObject) {
  RunWithWindow([&](CDocWindow& w) {
    SetObjectsInView(false);
    w.Model().Clock().autoKey = false;
    // Nothing selected: one default path.
    w.Selection().Clear();
    const uint32_t before = w.ObjectTable().Count();
    EXPECT_EQ(appl.Controller().DoCommand(MakeFourCC("crep")), kResultHandled);
    C3dObject* path = Selected(w);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path->GetClassName(), "C3dPath");
    EXPECT_EQ(std::string(path->Name()).rfind("Path ", 0), 0u) << path->Name();
    EXPECT_EQ(w.ObjectTable().Count(), before + 1);
    // Three objects whose positions are keyed twice, and one with a single key.
    std::vector<C3dObject*> keyed;
    for (int32_t i = 0; i < 4; ++i) {
      C3dObject* cube = Create(w, kCases[17]);
      ASSERT_NE(cube, nullptr);
      bool changed = false;
      cube->SetWorldPosition(C3dVector(double(i), 1.0, 0.0));
      // First and last parameter are the same, so only the position is keyed. The first three
      // cubes get a second key at time 1 with z = 5, which gives them a movement to trace.
      ASSERT_EQ(cube->SetKeyRange(0.0, changed, C3dObject::kParamPosition, C3dObject::kParamPosition), 0);
      if (i < 3) {
        cube->SetWorldPosition(C3dVector(double(i), 1.0, 5.0));
        ASSERT_EQ(cube->SetKeyRange(1.0, changed, C3dObject::kParamPosition, C3dObject::kParamPosition), 0);
        keyed.push_back(cube);
      }
    }
    // Each creation changed the selection, so it is built anew from the three cubes with two keys;
    // the fourth is not in it.
    w.Selection().Clear();
    for (C3dObject* o : keyed) w.Selection().Add(o, false);
    const uint32_t objects = w.ObjectTable().Count();
    EXPECT_EQ(appl.Controller().DoCommand(MakeFourCC("crep")), kResultHandled);
    // Three more objects and not the same number: the cubes stay, and the new paths take their
    // place in the selection.
    EXPECT_EQ(w.ObjectTable().Count(), objects + 3);
    EXPECT_EQ(w.Selection().Count(), 3u);
    uint32_t cursor = 0;
    while (C3dObject* o = w.Selection().Next(cursor)) EXPECT_STREQ(o->GetClassName(), "C3dPath");
    // One undo takes back all three.
    EXPECT_EQ(w.EditBuffer().Ring().Undo(), 0);
    EXPECT_EQ(w.RebuildObjectLists(true), 0);
    EXPECT_EQ(w.ObjectTable().Count(), objects);
  });
}

TEST_F(DocCreate, EveryNewLightShinesWhiteAtIntensityFiveAndIsMarkedAsALight) {
  using Make = int32_t (CDocWindow::*)();
  // Calls the creation methods directly, which also reaches the cylinder light, a kind without a
  // row in the table above.
  const std::pair<const char*, Make> lights[] = {
      {"radial", &CDocWindow::CreateRadialLight},          {"spot", &CDocWindow::CreateSpotlight},
      {"square spot", &CDocWindow::CreateSquareSpotlight}, {"parallel", &CDocWindow::CreateParallelLight},
      {"cylinder", &CDocWindow::CreateCylinderLight},
  };
  constexpr uint32_t kLightFlags = C3dLight::kRenderIsLight | C3dLight::kRenderShapedLight;
  RunWithWindow([&](CDocWindow& w) {
    for (const auto& [kind, make] : lights) {
      (w.*make)();
      // A cast of null gives null, so this also catches a call that left no single object
      // selected.
      auto* light = dynamic_cast<C3dLight*>(Selected(w));
      ASSERT_NE(light, nullptr) << kind;
      EXPECT_EQ(light->Color().r, 1.0f) << kind;
      EXPECT_EQ(light->Color().g, 1.0f) << kind;
      EXPECT_EQ(light->Color().b, 1.0f) << kind;
      EXPECT_EQ(light->Intensity(), 5.0) << kind;
      EXPECT_EQ(light->Radius(), 1.0) << kind;
      // Both bits must be set; masking first lets the light carry other render flags as well.
      EXPECT_EQ(light->RenderFlags() & kLightFlags, kLightFlags) << kind;
    }
  });
}

}  // namespace
