// Converting objects into objects of another kind in the running document window: size and place,
// lights, excluded kinds, links, undo, shared materials, failures part-way and the selection walk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../docwindow/DocWindowFixture.h"
#include "editing/CConvertUndo.h"
#include "editing/CUndoRing.h"
#include "math/C3dMatrix.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSphere.h"
#include "palettes/CSelectionConverter.h"
#include "palettes/ObjectConverters.h"
#include "quorl/CAppl.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/CElementTable.h"

namespace {

using Make = int32_t (CDocWindow::*)();
// ValueChannel counts from the first channel after the colour channels, so the material-wide
// channel number has to be reduced by their count.
constexpr int32_t kConvTransValue = C3dBaseMaterial::kTrans - C3dBaseMaterial::kColorChannels;

// A sphere whose track copies fail (the shared attribute step of any conversion to another kind)
// or that stops being valid (the replacement's first test).
class FailingSphere : public C3dSphere {
 public:
  // The flag can only take validity away: with valid true the answer is still that of C3dSphere.
  bool IsValid() const override { return valid && C3dSphere::IsValid(); }
  // A nonzero trackFailure is returned as the error before anything is copied; zero leaves the
  // normal copy in place. The range version below does the same, so the failure comes whichever of
  // the two a conversion calls.
  int32_t CopyTracksTo(C3dAnimElement* to) const override {
    return trackFailure ? trackFailure : C3dSphere::CopyTracksTo(to);
  }
  int32_t CopyTrackRangeTo(C3dAnimElement* to, int32_t first, int32_t last) const override {
    return trackFailure ? trackFailure : C3dSphere::CopyTrackRangeTo(to, first, last);
  }
  bool valid = true;
  int32_t trackFailure = 0;
};

struct FailureCase {
  const char* what;
  int32_t trackFailure;
  bool valid;
  int32_t result;
};

class ObjectConversion : public ::testing::Test, public DocProgram {
 protected:
  // Makes an object through the window's creation command; it is the one selected object.
  static C3dObject* Made(CDocWindow& w, Make make) {
    // Gives null when the command fails or leaves anything but one object selected, so callers
    // test the pointer before they use it. The earlier selection is replaced by the new object,
    // which is why tests that need several objects select them again afterwards.
    if ((w.*make)() != 0 || w.Model().Selection().Count() != 1) return nullptr;
    return w.Model().Selection()[0];
  }
  // The object alone at the world origin, unturned, of its own box's size times the scale.
  static void PlaceAtOrigin(C3dObject& o, const C3dVector& scale) {
    // The scale goes into the origin matrix and the local matrix becomes identity, which drops
    // whatever place and turn the creation command gave. A sphere with a box of 2 x 2 x 2 and
    // scale {1, 2, 3} is then exactly 2 x 4 x 6 at the origin.
    C3dMatrix origin, local;
    origin.SetIdentity();
    origin.Scale(scale.x, scale.y, scale.z);
    local.SetIdentity();
    o.Transform().SetOriginMatrix(origin);
    o.Transform().SetLocalMatrix(local);
    // The matrices were set directly, so the object must be told that its transform changed; the
    // forced notice with a fresh serial makes it take the new values.
    o.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  }
  static void SelectOnly(CDocWindow& w, std::initializer_list<C3dObject*> objects) {
    w.Selection().Clear();
    for (C3dObject* o : objects) w.Selection().Add(o, false);
  }
  // An index past the end gives null, so a selection shorter than expected shows as a failed check
  // instead of a bad read.
  static C3dObject* Selected(CDocWindow& w, uint32_t i = 0) {
    return i < w.Model().Selection().Count() ? w.Model().Selection()[i] : nullptr;
  }
  // Reads the object's owning table, so the object must still exist. That holds for an object
  // converted with an undo, which keeps it outside the document, but not for one converted without
  // an undo, which is deleted.
  static bool InDocument(CDocWindow& w, const C3dObject* o) {
    return o && o->OwningTable() == &w.Model().Elements();
  }
  static void ExpectNear(const C3dVector& a, const C3dVector& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
  }
  static C3dVector WorldCentre(C3dObject& o) {
    // The box is marked dirty first so that the bounds are worked out anew and don't come from
    // before a move or a change of parent.
    o.SetFlags(C3dObject::kWorldBoxDirty, true);
    const C3dBox& box = o.GetWorldBounds();
    return (box.min + box.max) * 0.5;
  }
};

struct SizeCase {
  const char* what;
  Make make;
  C3dVector scale;  // the old object's origin scale from identity
  const char* convertTo;
  const char* newClass;
  C3dVector size;        // the new object's world size
  uint32_t renderFlags;  // set on the new object
};

// The expected sizes follow from the boxes at creation. A torus is 8 wide and 2 thick, so a sphere
// made from it takes the full width on all three axes. The other way, a 2 x 4 x 6 sphere gives
// width ratios 2/8 = 0.25 and 6/8 = 0.75; the smaller one scales the thickness, 2 * 0.25 = 0.5,
// hence {2, 0.5, 6}. The square keeps width and depth and has no height.
TEST_F(ObjectConversion, TheNewObjectTakesThePlaceAndSizeOfTheOld) {
  // clang-format off
  const SizeCase cases[] = {
      {"sphere 2 x 4 x 6 to cube", &CDocWindow::CreateSphere, {1, 2, 3}, "convert to cube", "C3dCube", {2, 4, 6}, 0},
      {"torus 8 wide 2 thick to sphere", &CDocWindow::CreateTorus, {1, 1, 1}, "convert to sphere", "C3dSphere", {8, 8, 8}, 0},
      {"unit cube 1 x 2 x 3 to a flat square", &CDocWindow::CreateCube, {1, 2, 3}, "convert to square", "C3dSquare", {1, 0, 3}, 0},
      {"sphere 2 x 4 x 6 to stone", &CDocWindow::CreateSphere, {1, 2, 3}, "convert to stone", "C3dTriMeshType2", {2, 4, 6}, 0x2040000},
      {"sphere 2 x 4 x 6 to terrain", &CDocWindow::CreateSphere, {1, 2, 3}, "convert to terrain", "C3dHeightField", {2, 4, 6}, 0},
      // A torus keeps its proportions: its thickness follows the smaller of the width ratios.
      {"sphere 2 x 4 x 6 to torus", &CDocWindow::CreateSphere, {1, 2, 3}, "convert to torus", "C3dTorusType", {2, 0.5, 6}, 0},
  };
  // clang-format on
  RunWithWindow([&](CDocWindow& w) {
    // One converter serves all the cases, so anything left in its table or its pending undo by one
    // conversion would reach the next. The last two checks in the loop guard that.
    CSelectionConverter converter;
    for (const SizeCase& c : cases) {
      C3dObject* old = Made(w, c.make);
      ASSERT_NE(old, nullptr) << c.what;
      PlaceAtOrigin(*old, c.scale);
      // Turned and moved, so that the place is more than the origin.
      C3dQuaternion turn;
      // The turn and move come after the scale was set, so the size compared below is that of the
      // object along its own axes and not that of a turned box.
      ASSERT_TRUE(turn.SetAxisAngle(C3dVector(0, 1, 0), 0.5));
      ASSERT_TRUE(old->Rotate(turn));
      ASSERT_TRUE(old->Translate(C3dVector(3, 1, -2)));
      C3dVector origin, madeOrigin;
      // Position and axis are read before the conversion, while the old object still stands in the
      // document, and serve as the expected values for the new one.
      old->GetPosition(origin);
      C3dVector axis, oldAxis;
      old->GetAxisX(oldAxis);
      ASSERT_EQ(converter.ConvertSelection(w, c.convertTo, false), 0) << c.what;
      C3dObject* made = Selected(w);
      ASSERT_NE(made, nullptr) << c.what;
      EXPECT_STREQ(made->GetClassName(), c.newClass) << c.what;
      // Compared under the mask, so other render flags may be set too; with a mask of 0 the check
      // passes for any object.
      EXPECT_EQ(made->RenderFlags() & c.renderFlags, c.renderFlags) << c.what;
      EXPECT_FALSE(InDocument(w, old)) << c.what << ": the old object left the document";
      C3dVector size;
      made->GetSize(size);
      ExpectNear(size, c.size, c.what);
      made->GetPosition(madeOrigin);
      ExpectNear(madeOrigin, origin, std::string(c.what) + ": where the geometry's origin is");
      made->GetAxisX(axis);
      ExpectNear(axis, oldAxis, std::string(c.what) + ": orientation");
      EXPECT_EQ(converter.ConversionTable()->Count(), 0u) << c.what << ": the new objects moved on";
      EXPECT_EQ(converter.PendingUndo(), nullptr) << c.what;
    }
  });
}

TEST_F(ObjectConversion, LightsAreWhiteOrKeepTheOldLightsValues) {
  RunWithWindow([&](CDocWindow& w) {
    CSelectionConverter converter;
    C3dObject* sphere = Made(w, &CDocWindow::CreateSphere);
    ASSERT_NE(sphere, nullptr);
    // A sphere has no light values to hand on, so the new light gets the defaults checked below:
    // white, intensity 5 and radius 1. Its material is made to glow with the trans value at 0.5.
    ASSERT_EQ(converter.ConvertSelection(w, "convert to spot light", false), 0);
    auto* spot = dynamic_cast<C3dLight*>(Selected(w));
    ASSERT_NE(spot, nullptr);
    EXPECT_STREQ(spot->GetClassName(), "C3dConeLight");
    EXPECT_EQ(spot->Color().r, 1.0f);
    EXPECT_EQ(spot->Color().g, 1.0f);
    EXPECT_EQ(spot->Color().b, 1.0f);
    EXPECT_EQ(spot->Intensity(), 5.0);
    EXPECT_EQ(spot->Radius(), 1.0);
    constexpr uint32_t kLightFlags = C3dLight::kRenderIsLight | C3dLight::kRenderShapedLight;
    EXPECT_EQ(spot->RenderFlags() & kLightFlags, kLightFlags);
    ASSERT_NE(spot->Material(), nullptr);
    EXPECT_TRUE(spot->Material()->Flags() & C3dBaseMaterial::kGlow);
    EXPECT_EQ(spot->Material()->ValueChannel(kConvTransValue).value, 0.5f);

    auto* radial = dynamic_cast<C3dLight*>(Made(w, &CDocWindow::CreateRadialLight));
    ASSERT_NE(radial, nullptr);
    // Each value differs from the defaults seen above (white, 5, 1), so a conversion that fell
    // back on them instead of copying would fail here.
    radial->SetColor(CRGBColor(0.2f, 0.4f, 0.6f));
    radial->SetIntensity(7.0);
    radial->SetRadius(2.5);
    radial->SetShadowAmbient(0.3);
    C3dBaseMaterial* lightMaterial = C3dBaseMaterial::Create();
    ASSERT_NE(lightMaterial, nullptr);
    radial->SetLightMaterial(lightMaterial);
    ASSERT_EQ(converter.ConvertSelection(w, "convert to spot light", false), 0);
    auto* kept = dynamic_cast<C3dLight*>(Selected(w));
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->GetClassName(), "C3dConeLight");
    EXPECT_EQ(kept->Color().r, 0.2f);
    EXPECT_EQ(kept->Color().b, 0.6f);
    EXPECT_EQ(kept->Intensity(), 7.0);
    EXPECT_EQ(kept->Radius(), 2.5);
    EXPECT_EQ(kept->ShadowAmbient(), 0.3);
    // The same material pointer is expected, so the light material is handed on and not
    // duplicated.
    EXPECT_EQ(kept->GetLightMaterial(), lightMaterial);
    EXPECT_STREQ(kept->Name(), "Spotlight 1") << "named anew by its kind";

    // A light made into a sphere leaves its glow behind.
    ASSERT_EQ(converter.ConvertSelection(w, "convert to sphere", false), 0);
    C3dObject* ball = Selected(w);
    ASSERT_NE(ball, nullptr);
    EXPECT_STREQ(ball->GetClassName(), "C3dSphere");
    EXPECT_FALSE(ball->Material()->Flags() & C3dBaseMaterial::kGlow);
    // The trans value goes back from the 0.5 of a light to 0 along with the glow, so that the
    // sphere is not left half see-through.
    EXPECT_EQ(ball->Material()->ValueChannel(kConvTransValue).value, 0.0f);
  });
}

// Every new light, made by any create command, shines white; converted into any other kind of
// light it hands that light on.
TEST_F(ObjectConversion, EveryNewLightConvertedToEveryLightKindShinesWhite) {
  const std::pair<const char*, Make> made[] = {
      {"radial", &CDocWindow::CreateRadialLight},          {"spot", &CDocWindow::CreateSpotlight},
      {"square spot", &CDocWindow::CreateSquareSpotlight}, {"parallel", &CDocWindow::CreateParallelLight},
      {"cylinder", &CDocWindow::CreateCylinderLight},
  };
  // Five kinds times four targets give 20 conversions. The cylinder light is a source only. Three
  // of the pairs name the same kind twice, such as radial to radial; there nothing is converted
  // and the checks read the light as it was made.
  const char* const targets[] = {"convert to radial light", "convert to spot light",
                                 "convert to square spot light", "convert to parallel light"};
  constexpr uint32_t kLightFlags = C3dLight::kRenderIsLight | C3dLight::kRenderShapedLight;
  RunWithWindow([&](CDocWindow& w) {
    CSelectionConverter converter;
    for (const auto& [kind, make] : made)
      for (const char* target : targets) {
        const std::string what = std::string(kind) + " light, " + target;
        ASSERT_NE(Made(w, make), nullptr) << what;
        ASSERT_EQ(converter.ConvertSelection(w, target, false), 0) << what;
        auto* light = dynamic_cast<C3dLight*>(Selected(w));
        ASSERT_NE(light, nullptr) << what;
        EXPECT_EQ(light->Color().r, 1.0f) << what;
        EXPECT_EQ(light->Color().g, 1.0f) << what;
        EXPECT_EQ(light->Color().b, 1.0f) << what;
        EXPECT_EQ(light->Intensity(), 5.0) << what;
        EXPECT_EQ(light->Radius(), 1.0) << what;
        EXPECT_EQ(light->RenderFlags() & kLightFlags, kLightFlags) << what;
      }
  });
}

// An excluded object is no error: the converter returns 0 and leaves the result pointer null. The
// converts field therefore decides which of the two outcomes is checked, not the return value.
struct ExcludedCase {
  const char* what;
  Make make;
  ObjectConverter converter;
  bool alt;
  bool converts;
};

TEST_F(ObjectConversion, ExcludedOldObjectsGiveNothing) {
  RunWithWindow([&](CDocWindow& w) {
    // The converters are called directly here, with this table to receive the new objects and null
    // in place of an undo. What ConvertSelection does around them, such as moving the new objects
    // into the document, is not part of this test.
    CElementTable table(nullptr, 8);
    // With Alt the plane converter makes a slab. Both ground kinds are then refused, even the
    // plane that would change kind, while without Alt a slab does become a plane.
    const ExcludedCase cases[] = {
        {"plane to plane", &CDocWindow::CreateGroundPlaneCommand, &ConvertToPlane, false, false},
        {"plane to slab with Alt", &CDocWindow::CreateGroundPlaneCommand, &ConvertToPlane, true, false},
        {"slab to slab with Alt", &CDocWindow::CreateGroundSlab, &ConvertToPlane, true, false},
        {"slab to plane", &CDocWindow::CreateGroundSlab, &ConvertToPlane, false, true},
        {"sphere to sphere", &CDocWindow::CreateSphere, &ConvertToSphere, false, false},
        {"radial light to sphere", &CDocWindow::CreateRadialLight, &ConvertToSphere, false, true},
        {"radial light to radial light", &CDocWindow::CreateRadialLight, &ConvertToRadialLight, false, false},
        {"cube to parallel light", &CDocWindow::CreateCube, &ConvertToParallelLight, false, true},
        {"parallel light to parallel light", &CDocWindow::CreateParallelLight, &ConvertToParallelLight, false,
         false},
        {"disk to disk", &CDocWindow::CreateHorizontalDisk, &ConvertToDisk, false, false},
        {"torus to torus", &CDocWindow::CreateTorus, &ConvertToTorus, false, false},
        {"terrain to terrain", &CDocWindow::CreateTerrain, &ConvertToTerrain, false, false},
        {"terrain to sym lattice", &CDocWindow::CreateTerrain, &ConvertToSymLattice, false, true},
        {"stone to stone", &CDocWindow::CreateStone, &ConvertToStone, false, false},
    };
    for (const ExcludedCase& c : cases) {
      C3dObject* old = Made(w, c.make);
      ASSERT_NE(old, nullptr) << c.what;
      // Counted after the old object was made, so it includes that object. A conversion then
      // lowers the count by one, because the new object goes into the table and not into the
      // document.
      const uint32_t before = w.Model().Elements().Count();
      C3dObject* made = nullptr;
      ASSERT_EQ(c.converter({w, &table, nullptr, c.alt}, old, made), 0) << c.what;
      EXPECT_EQ(made != nullptr, c.converts) << c.what;
      if (!c.converts) {
        EXPECT_TRUE(InDocument(w, old)) << c.what;
        EXPECT_EQ(w.Model().Elements().Count(), before) << c.what;
        EXPECT_EQ(table.Count(), 0u) << c.what;
      } else {
        // Without an undo the old object is deleted at once.
        EXPECT_EQ(w.Model().Elements().Count(), before - 1) << c.what;
        EXPECT_EQ(made->OwningTable(), &table) << c.what;
        // The table is emptied after a conversion, since the cases that convert nothing expect a
        // count of 0 in it.
        table.RemoveAll(true, false);
      }
    }

    // A group is never converted itself, by any converter.
    C3dObject* a = Made(w, &CDocWindow::CreateCube);
    C3dObject* b = Made(w, &CDocWindow::CreateCube);
    SelectOnly(w, {a, b});
    C3dObject* group = nullptr;
    ASSERT_EQ(w.GroupSelection(&group), 0);
    ASSERT_NE(group, nullptr);
    for (const char* name : {"convert to sphere", "convert to plane", "convert to radial light"}) {
      C3dObject* made = nullptr;
      // A group gives success with no new object, the same answer as for an excluded kind; its
      // members are handled by the selection walk and not by the converter.
      EXPECT_EQ(FindObjectConverter(name)({w, &table, nullptr, false}, group, made), 0) << name;
      EXPECT_EQ(made, nullptr) << name;
    }
    // An unknown name gives a null function, so a caller has to test the result before calling it,
    // unlike the loop above, which uses known names.
    EXPECT_EQ(FindObjectConverter("convert to nothing"), nullptr);
  });
}

// The object in the middle of a chain of three is converted, so the new one has to take over a
// link upwards and a link downwards in one step. The second half repeats the idea for a group,
// whose members hang from it without being links.
TEST_F(ObjectConversion, ParentChildrenAndGroupMembersAreKept) {
  RunWithWindow([&](CDocWindow& w) {
    CSelectionConverter converter;
    C3dObject* parent = Made(w, &CDocWindow::CreateCube);
    C3dObject* middle = Made(w, &CDocWindow::CreateSphere);
    C3dObject* child = Made(w, &CDocWindow::CreateCone);
    ASSERT_TRUE(parent && middle && child);
    ASSERT_TRUE(middle->Translate(C3dVector(2, 0, 0)));
    ASSERT_TRUE(child->Translate(C3dVector(0, 3, 0)));
    ASSERT_EQ(parent->AttachChild(middle), 0);
    ASSERT_EQ(middle->AttachChild(child), 0);
    // Both centres are measured after the attaching, so they hold the places that the conversion
    // has to keep.
    const C3dVector childCentre = WorldCentre(*child);
    const C3dVector middleCentre = WorldCentre(*middle);
    SelectOnly(w, {middle});
    ASSERT_EQ(converter.ConvertSelection(w, "convert to cylinder", false), 0);
    C3dObject* made = Selected(w);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "C3dCylinder");
    EXPECT_EQ(made->Parent(), parent);
    ASSERT_EQ(parent->ChildCount(), 1u);
    EXPECT_EQ(parent->Child(0), made);
    EXPECT_TRUE(made->RenderFlags() & C3dObject::kRenderLinked) << "a link stays a link";
    ASSERT_EQ(made->ChildCount(), 1u);
    EXPECT_EQ(made->Child(0), child);
    ExpectNear(WorldCentre(*made), middleCentre, "the new object where the old one was");
    ExpectNear(WorldCentre(*child), childCentre, "the child where it was");

    // A group's members change kind; the group stays and keeps them as members.
    C3dObject* a = Made(w, &CDocWindow::CreateCube);
    C3dObject* b = Made(w, &CDocWindow::CreateCube);
    SelectOnly(w, {a, b});
    C3dObject* group = nullptr;
    ASSERT_EQ(w.GroupSelection(&group), 0);
    SelectOnly(w, {group});
    // Only the group is selected, yet the conversion reaches its members: the walk goes into a
    // group and replaces what it holds.
    ASSERT_EQ(converter.ConvertSelection(w, "convert to pyramid", false), 0);
    ASSERT_EQ(group->ChildCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      EXPECT_STREQ(group->Child(i)->GetClassName(), "C3dPyramid") << i;
      // The linked flag is what tells an attached child from a group member. The new pyramids must
      // not gain it, or they would count as links.
      EXPECT_FALSE(group->Child(i)->RenderFlags() & C3dObject::kRenderLinked) << "a member, not a link";
      EXPECT_TRUE(InDocument(w, group->Child(i))) << i;
    }
    EXPECT_FALSE(InDocument(w, a));
  });
}

TEST_F(ObjectConversion, OneUndoBringsTheOldObjectsBack) {
  RunWithWindow([&](CDocWindow& w) {
    CSelectionConverter converter;
    C3dObject* sphere = Made(w, &CDocWindow::CreateSphere);
    C3dObject* torus = Made(w, &CDocWindow::CreateTorus);
    C3dObject* holder = Made(w, &CDocWindow::CreateCube);
    ASSERT_TRUE(sphere && torus && holder);
    ASSERT_EQ(holder->AttachChild(torus), 0);
    // Copied into a string, so that the comparison after the undo doesn't depend on the pointer
    // that Name() returned earlier.
    const std::string sphereName = sphere->Name();
    const C3dVector torusCentre = WorldCentre(*torus);
    SelectOnly(w, {sphere, torus});
    const uint32_t before = w.Model().Elements().Count();
    ASSERT_EQ(converter.ConvertSelection(w, "convert to cube", false), 0);
    ASSERT_EQ(w.Model().Selection().Count(), 2u);
    C3dObject* madeA = Selected(w, 0);
    C3dObject* madeB = Selected(w, 1);
    // Two objects left the document and two joined it, so the count stays the same. The old ones
    // are out of it but kept alive by the undo.
    EXPECT_EQ(w.Model().Elements().Count(), before);

    // The parent moves the new object along; undo puts the old one where the new one is.
    ASSERT_TRUE(holder->Translate(C3dVector(5, 0, 0)));
    // ToggleUndo serves both ways: the first call undoes the conversion and the next one redoes
    // it. The tests below rely on this strict alternation.
    ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0);
    EXPECT_TRUE(InDocument(w, sphere));
    EXPECT_TRUE(InDocument(w, torus));
    EXPECT_FALSE(InDocument(w, madeA));
    EXPECT_FALSE(InDocument(w, madeB));
    EXPECT_EQ(torus->Parent(), holder) << "the old object goes back under its parent";
    EXPECT_EQ(holder->ChildCount(), 1u);
    ExpectNear(WorldCentre(*torus), torusCentre + C3dVector(5, 0, 0), "the torus where the cube was");
    EXPECT_EQ(sphereName, sphere->Name());
    EXPECT_EQ(w.Model().Selection().Count(), 2u) << "the old objects are the selection again";
    EXPECT_TRUE(w.Selection().Contains(sphere));
    EXPECT_TRUE(w.Selection().Contains(torus));

    ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0) << "and redo";
    EXPECT_FALSE(InDocument(w, sphere));
    EXPECT_TRUE(InDocument(w, madeA));
    EXPECT_TRUE(InDocument(w, madeB));
    EXPECT_EQ(holder->ChildCount(), 1u);
    EXPECT_EQ(w.Model().Selection().Count(), 2u) << "the new objects are the selection again";
    EXPECT_TRUE(w.Selection().Contains(madeA));
    EXPECT_TRUE(w.Selection().Contains(madeB));

    // A group's old members come back as they were: members, not selected; the group selected.
    C3dObject* a = Made(w, &CDocWindow::CreateCube);
    C3dObject* b = Made(w, &CDocWindow::CreateCube);
    SelectOnly(w, {a, b});
    C3dObject* group = nullptr;
    ASSERT_EQ(w.GroupSelection(&group), 0);
    SelectOnly(w, {group});
    ASSERT_EQ(converter.ConvertSelection(w, "convert to cone", false), 0);
    ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0);
    ASSERT_EQ(group->ChildCount(), 2u);
    // The members may come back in either order, so both places are tried for each cube.
    EXPECT_TRUE(group->Child(0) == a || group->Child(1) == a);
    EXPECT_TRUE(group->Child(0) == b || group->Child(1) == b);
    ASSERT_EQ(w.Model().Selection().Count(), 1u);
    EXPECT_EQ(Selected(w), group);

    // Redo leaves the selection as the conversion did: the group alone, its new members not
    // selected beside it (an edit of such a selection would move each member on its own).
    for (int32_t round = 0; round < 2; ++round) {
      ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0) << "redo " << round;
      ASSERT_EQ(group->ChildCount(), 2u) << round;
      EXPECT_FALSE(InDocument(w, a)) << round;
      EXPECT_STREQ(group->Child(0)->GetClassName(), "C3dCone") << round;
      EXPECT_EQ(w.Model().Selection().Count(), 1u) << "redo " << round;
      EXPECT_EQ(Selected(w), group) << "redo " << round;
      for (uint32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(group->Child(i)->Flags() & C3dObject::kSelected) << "redo " << round << " member " << i;
      ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0) << "undo " << round;
      EXPECT_EQ(w.Model().Selection().Count(), 1u) << "undo " << round;
    }
  });
}

TEST_F(ObjectConversion, UndoAndRedoHandTheChildrenBackAndForth) {
  RunWithWindow([&](CDocWindow& w) {
    CSelectionConverter converter;
    C3dObject* parent = Made(w, &CDocWindow::CreateCube);
    C3dObject* old = Made(w, &CDocWindow::CreateSphere);
    C3dObject* first = Made(w, &CDocWindow::CreateCone);
    C3dObject* second = Made(w, &CDocWindow::CreatePyramid);
    ASSERT_TRUE(parent && old && first && second);
    // The three moves go along different axes, so swapped children or a lost offset would show in
    // the centres compared later.
    ASSERT_TRUE(old->Translate(C3dVector(2, 0, 0)));
    ASSERT_TRUE(first->Translate(C3dVector(0, 3, 0)));
    ASSERT_TRUE(second->Translate(C3dVector(0, 0, -4)));
    ASSERT_EQ(parent->AttachChild(old), 0);
    ASSERT_EQ(old->AttachChild(first), 0);
    ASSERT_EQ(old->AttachChild(second), 0);
    SelectOnly(w, {old});
    const uint32_t objects = w.Model().Elements().Count();
    ASSERT_EQ(converter.ConvertSelection(w, "convert to cylinder", false), 0);
    C3dObject* made = Selected(w);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->ChildCount(), 2u);

    // The parent moves everything along; each holder in turn must leave the children there.
    ASSERT_TRUE(parent->Translate(C3dVector(5, 0, 0)));
    // The expected centres are taken after the parent moved, so going back to the places from
    // before the conversion would fail as well.
    const C3dVector firstCentre = WorldCentre(*first);
    const C3dVector secondCentre = WorldCentre(*second);
    const C3dVector holderCentre = WorldCentre(*made);
    struct Step {
      const char* what;
      C3dObject* in;   // the holder in the document
      C3dObject* out;  // the holder out of it
    };
    // The steps use the same two pointers throughout: undo and redo exchange the objects that
    // exist and don't build new ones. The holder that is out must have no children, since a child
    // can hang from only one of them.
    const Step steps[] = {
        {"undo", old, made}, {"redo", made, old}, {"undo again", old, made}, {"redo again", made, old}};
    for (const Step& step : steps) {
      ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0) << step.what;
      EXPECT_TRUE(InDocument(w, step.in)) << step.what;
      EXPECT_FALSE(InDocument(w, step.out)) << step.what;
      EXPECT_EQ(w.Model().Elements().Count(), objects) << step.what;
      EXPECT_EQ(step.in->Parent(), parent) << step.what;
      ASSERT_EQ(parent->ChildCount(), 1u) << step.what;
      EXPECT_EQ(parent->Child(0), step.in) << step.what;
      ASSERT_EQ(step.in->ChildCount(), 2u) << step.what;
      // The order of the children is part of the check: the first attached stays the first through
      // each exchange.
      EXPECT_EQ(step.in->Child(0), first) << step.what;
      EXPECT_EQ(step.in->Child(1), second) << step.what;
      EXPECT_EQ(step.out->ChildCount(), 0u) << step.what;
      for (C3dObject* child : {first, second}) {
        EXPECT_TRUE(InDocument(w, child)) << step.what;
        EXPECT_EQ(child->Parent(), step.in) << step.what;
        EXPECT_TRUE(child->RenderFlags() & C3dObject::kRenderLinked) << step.what;
      }
      ExpectNear(WorldCentre(*step.in), holderCentre, std::string(step.what) + ": the holder");
      ExpectNear(WorldCentre(*first), firstCentre, std::string(step.what) + ": the first child");
      ExpectNear(WorldCentre(*second), secondCentre, std::string(step.what) + ": the second child");
      ASSERT_EQ(w.Model().Selection().Count(), 1u) << step.what;
      EXPECT_EQ(Selected(w), step.in) << step.what;
    }

    // A parent converted with its child: each new object holds the other's replacement.
    SelectOnly(w, {parent, made});
    // Parent and child are both replaced in one conversion. The old ones end up with no children,
    // and on undo they must be linked to each other again, not to the pyramids that took their
    // places.
    ASSERT_EQ(converter.ConvertSelection(w, "convert to pyramid", false), 0);
    ASSERT_EQ(parent->ChildCount(), 0u);
    ASSERT_EQ(made->ChildCount(), 0u);
    for (int32_t round = 0; round < 2; ++round) {
      ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0) << round;
      EXPECT_TRUE(InDocument(w, parent) && InDocument(w, made)) << round;
      ASSERT_EQ(parent->ChildCount(), 1u) << round;
      EXPECT_EQ(parent->Child(0), made) << round;
      ASSERT_EQ(made->ChildCount(), 2u) << round;
      EXPECT_EQ(made->Child(0), first) << round;
      ExpectNear(WorldCentre(*first), firstCentre, "the first child after the undo");
      ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0) << round;
      EXPECT_FALSE(InDocument(w, parent) || InDocument(w, made)) << round;
      // The pyramids were not kept in variables, so they are found by going up from the first
      // child, which was not converted: its parent is one pyramid and the next parent is the
      // other, which has nothing above it.
      C3dObject* holder = first->Parent();
      ASSERT_NE(holder, nullptr) << round;
      EXPECT_STREQ(holder->GetClassName(), "C3dPyramid") << round;
      EXPECT_TRUE(InDocument(w, holder)) << round;
      ASSERT_NE(holder->Parent(), nullptr) << round;
      EXPECT_STREQ(holder->Parent()->GetClassName(), "C3dPyramid") << round;
      EXPECT_EQ(holder->Parent()->Parent(), nullptr) << round;
      EXPECT_EQ(holder->ChildCount(), 2u) << round;
      ExpectNear(WorldCentre(*first), firstCentre, "the first child after the redo");
    }
    // The loop ends on a redo, and replacing two objects by two leaves the document with as many
    // as at the start.
    EXPECT_EQ(w.Model().Elements().Count(), objects);
  });
}

// Undo and redo put each object where its counterpart stands, with or without a parent: a new
// object moved after its conversion (by an edit that left no undo of its own) gives the old one
// its place on undo, beside the children it takes back, and the old one moved meanwhile gives
// the new one its place on redo.
TEST_F(ObjectConversion, UndoAndRedoPutEachObjectWhereTheOtherStands) {
  RunWithWindow([&](CDocWindow& w) {
    for (const bool withParent : {false, true}) {
      SCOPED_TRACE(withParent ? "with a parent" : "without a parent");
      CSelectionConverter converter;
      C3dObject* old = Made(w, &CDocWindow::CreateSphere);
      C3dObject* child = Made(w, &CDocWindow::CreateCone);
      C3dObject* parent = withParent ? Made(w, &CDocWindow::CreateCube) : nullptr;
      // The parent may be null only in the round without one. That null is also the expected value
      // of Parent() further down.
      ASSERT_TRUE(old && child && (parent || !withParent));
      ASSERT_TRUE(old->Translate(C3dVector(2, 0, 0)));
      ASSERT_TRUE(child->Translate(C3dVector(0, 3, 0)));
      if (parent) {
        ASSERT_EQ(parent->AttachChild(old), 0);
      }
      ASSERT_EQ(old->AttachChild(child), 0);
      SelectOnly(w, {old});
      ASSERT_EQ(converter.ConvertSelection(w, "convert to cylinder", false), 0);
      C3dObject* made = Selected(w);
      ASSERT_NE(made, nullptr);
      ASSERT_EQ(child->Parent(), made);

      // The object is moved directly, which records no undo, so the next ToggleUndo still acts on
      // the conversion. The child hangs from it and moves along, and its centre is therefore
      // measured after the move.
      ASSERT_TRUE(made->Translate(C3dVector(5, 0, -1)));
      const C3dVector madeCentre = WorldCentre(*made), childCentre = WorldCentre(*child);
      ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0);
      ASSERT_TRUE(InDocument(w, old));
      ExpectNear(WorldCentre(*old), madeCentre, "undo: the old object where the new one stood");
      EXPECT_EQ(child->Parent(), old);
      ExpectNear(WorldCentre(*child), childCentre, "undo: the child where it was");
      EXPECT_EQ(old->Parent(), parent);

      // The moves add up over the exchange. The new object went by (5, 0, -1), the old one took
      // that place and went on by (0, 4, 0), so after the redo the new object stands (5, 4, -1)
      // from where it was first made. Keeping the place from the time of the undo would miss the
      // 4.
      ASSERT_TRUE(old->Translate(C3dVector(0, 4, 0)));
      const C3dVector oldCentre = WorldCentre(*old), childAfter = WorldCentre(*child);
      ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0);
      ASSERT_TRUE(InDocument(w, made));
      ExpectNear(WorldCentre(*made), oldCentre, "redo: the new object where the old one stood");
      EXPECT_EQ(child->Parent(), made);
      ExpectNear(WorldCentre(*child), childAfter, "redo: the child where it was");
      EXPECT_EQ(made->Parent(), parent);
    }
  });
}

TEST_F(ObjectConversion, AMaterialSharedWithOthersIsCopiedBeforeItChanges) {
  RunWithWindow([&](CDocWindow& w) {
    CSelectionConverter converter;
    C3dObject* first = Made(w, &CDocWindow::CreateSphere);
    C3dObject* second = Made(w, &CDocWindow::CreateSphere);
    ASSERT_TRUE(first && second);
    // Both spheres now use one material, and the undo will keep the first sphere and its use of it
    // as well. The value 0.25 set below differs from the 0.5 of a light and the 0 of other
    // objects, so any write to the shared material would show.
    C3dBaseMaterial* shared = first->Material();
    second->SetMaterial(shared);
    shared->ValueChannel(kConvTransValue).value = 0.25f;
    SelectOnly(w, {first});
    ASSERT_EQ(converter.ConvertSelection(w, "convert to radial light", false), 0);
    C3dObject* light = Selected(w);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(second->Material(), shared);
    EXPECT_FALSE(shared->Flags() & C3dBaseMaterial::kGlow) << "the other sphere's material is unchanged";
    EXPECT_EQ(shared->ValueChannel(kConvTransValue).value, 0.25f);
    // The light must have a material of its own, as the glow and the 0.5 would otherwise appear on
    // the second sphere too.
    ASSERT_NE(light->Material(), shared);
    EXPECT_TRUE(light->Material()->Flags() & C3dBaseMaterial::kGlow);
    EXPECT_EQ(light->Material()->ValueChannel(kConvTransValue).value, 0.5f);

    // Nothing to change: the material stays shared.
    shared->ValueChannel(kConvTransValue).value = 0.0f;
    SelectOnly(w, {second});
    ASSERT_EQ(converter.ConvertSelection(w, "convert to cube", false), 0);
    EXPECT_EQ(Selected(w)->Material(), shared);
  });
}

// The converter is called without an undo here, so on failure it has to put back by itself what it
// had already moved over: the tracker, the material use, the name and the place in the document.
TEST_F(ObjectConversion, AFailedSharedStepLeavesDocumentAndTableAsTheyWere) {
  RunWithWindow([&](CDocWindow& w) {
    auto* failing = new FailingSphere();
    ASSERT_EQ(w.AddMadeElement(failing), 0);
    failing->SetMaterial(C3dBaseMaterial::Create());
    failing->SetName("Kept");
    C3dObject* watcher = Made(w, &CDocWindow::CreateCube);
    // The cube tracks the failing sphere, which gives the conversion a reference from outside that
    // it must hand over and, on an error, hand back.
    ASSERT_EQ(watcher->SetTrackTarget(failing), 0);
    C3dBaseMaterial* material = failing->Material();
    // The baseline for the material's uses; a new object that was dropped without giving up its
    // use would leave the count one higher.
    const int32_t uses = material->UseCount();
    const uint32_t before = w.Model().Elements().Count();
    CElementTable table(nullptr, 8);
    // The error of a failed track copy comes back unchanged, 9 for 9, while an object that is not
    // valid gives 1. In the second case trackFailure is 0, so validity alone stops the conversion.
    const FailureCase cases[] = {
        {"a track copy fails", 9, true, 9},
        {"the old object is not valid", 0, false, 1},
    };
    for (const FailureCase& c : cases) {
      failing->trackFailure = c.trackFailure;
      failing->valid = c.valid;
      C3dObject* made = nullptr;
      EXPECT_EQ(ConvertToCube({w, &table, nullptr, false}, failing, made), c.result) << c.what;
      // Validity is restored before the checks, so that they look at an ordinary object and not at
      // one that still reports itself invalid.
      failing->valid = true;
      EXPECT_EQ(made, nullptr) << c.what;
      EXPECT_EQ(table.Count(), 0u) << c.what << ": the new object is gone";
      EXPECT_EQ(w.Model().Elements().Count(), before) << c.what;
      EXPECT_TRUE(InDocument(w, failing)) << c.what;
      EXPECT_EQ(watcher->TrackTarget(), failing) << c.what << ": the tracker tracks the old object again";
      EXPECT_EQ(failing->TrackerCount(), 1u) << c.what;
      EXPECT_EQ(material->UseCount(), uses) << c.what;
      EXPECT_STREQ(failing->Name(), "Kept") << c.what;
    }
    // The last case left trackFailure at 0, so it has to be set again for the walk below to fail
    // at this sphere.
    failing->trackFailure = 9;

    // Within the selection walk, what was converted before the error joins the document.
    C3dObject* cone = Made(w, &CDocWindow::CreateCone);
    SelectOnly(w, {failing, cone});
    CSelectionConverter converter;
    // The walk returns the error of the sphere but still converts the cone. An error code from
    // ConvertSelection thus doesn't mean that the document is unchanged.
    EXPECT_EQ(converter.ConvertSelection(w, "convert to cube", false), 9);
    EXPECT_FALSE(InDocument(w, cone));
    ASSERT_EQ(w.Model().Selection().Count(), 2u) << "the failing sphere stays selected beside the new one";
    // The order of the two in the selection is not fixed by this test, so the cube is found as the
    // one that is not the sphere.
    C3dObject* cube = Selected(w, 0) == failing ? Selected(w, 1) : Selected(w, 0);
    EXPECT_STREQ(cube->GetClassName(), "C3dCube");
    EXPECT_TRUE(InDocument(w, cube));
    EXPECT_EQ(converter.ConversionTable()->Count(), 0u);
    EXPECT_EQ(converter.PendingUndo(), nullptr);
    ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0);
    EXPECT_TRUE(InDocument(w, cone)) << "the undo of what was converted was kept";
    EXPECT_FALSE(InDocument(w, cube));
  });
}

TEST_F(ObjectConversion, UnknownNamesCamerasAndPathsConvertNothing) {
  RunWithWindow([&](CDocWindow& w) {
    CSelectionConverter converter;
    C3dObject* cube = Made(w, &CDocWindow::CreateCube);
    ASSERT_NE(cube, nullptr);
    // Kept as a pointer to compare with later: the same last action after a call shows that no new
    // undo was recorded.
    CUndoAction* last = w.EditBuffer().Ring().LastAction();
    const uint32_t before = w.Model().Elements().Count();
    CAppl::Appl()->SetPointerReady();
    // A name without a converter counts as nothing to do and gives 0, not an error code.
    EXPECT_EQ(converter.ConvertSelection(w, "convert to teapot", false), 0);
    EXPECT_EQ(w.EditBuffer().Ring().LastAction(), last) << "no undo";
    EXPECT_EQ(converter.PendingUndo(), nullptr);
    EXPECT_FALSE(CAppl::Appl()->PointerBusy()) << "the pointer is put back";
    EXPECT_TRUE(InDocument(w, cube));
    EXPECT_EQ(Selected(w), cube);

    // An empty selection converts nothing.
    w.Selection().Clear();
    EXPECT_EQ(converter.ConvertSelection(w, "convert to cube", false), 0);
    EXPECT_EQ(w.Model().Elements().Count(), before);
    EXPECT_EQ(w.EditBuffer().Ring().LastAction(), last) << "nothing converted: the undo before stays";

    ASSERT_EQ(w.CreatePath(), 0);
    C3dObject* path = Selected(w);
    C3dObject* camera = w.Camera(CDocWindow::kDirectorCamera);
    ASSERT_TRUE(path && camera);
    SelectOnly(w, {path, camera});
    const uint32_t withPath = w.Model().Elements().Count();
    // Making the path adds exactly one element. The camera is the window's own and was there
    // before, so it is not counted again.
    ASSERT_EQ(before + 1, withPath);
    ASSERT_EQ(w.ForgetUndo(), 0);
    // Read again after ForgetUndo, because the earlier pointer may no longer be the last action in
    // the ring.
    CUndoAction* forgotten = w.EditBuffer().Ring().LastAction();
    CAppl::Appl()->SetPointerReady();
    EXPECT_EQ(converter.ConvertSelection(w, "convert to cube", false), 0);
    EXPECT_EQ(w.Model().Elements().Count(), withPath);
    EXPECT_TRUE(InDocument(w, path));
    EXPECT_EQ(w.EditBuffer().Ring().LastAction(), forgotten) << "an empty conversion records nothing";
    EXPECT_TRUE(w.Selection().Contains(path)) << "the selection rebuilt from the flags";
    EXPECT_FALSE(CAppl::Appl()->PointerBusy()) << "ready again after the busy walk";
    // The busy state from before the call is what has to come back. With a ready pointer this was
    // ready, and here the caller's busy pointer must not be cleared by the conversion.
    CAppl::Appl()->SetPointerBusy();
    EXPECT_EQ(converter.ConvertSelection(w, "convert to cube", false), 0);
    EXPECT_TRUE(CAppl::Appl()->PointerBusy()) << "a pointer busy before stays busy";
  });
}

// The document keeps one undo: a conversion that replaced nothing must not take the place of the
// edit before it.
TEST_F(ObjectConversion, AConversionThatReplacesNothingLeavesTheUndoBefore) {
  // Names what is selected for a case, since the objects themselves exist only once the window
  // runs.
  enum class Subject { kSameKind, kMainCamera, kNothing };
  const struct {
    const char* what;
    Subject subject;
    const char* convertTo;
  } cases[] = {
      {"a sphere into a sphere", Subject::kSameKind, "convert to sphere"},
      {"the main camera", Subject::kMainCamera, "convert to cube"},
      {"an empty selection", Subject::kNothing, "convert to cone"},
  };
  RunWithWindow([&](CDocWindow& w) {
    CSelectionConverter converter;
    for (const auto& c : cases) {
      C3dObject* cube = Made(w, &CDocWindow::CreateCube);
      ASSERT_NE(cube, nullptr) << c.what;
      // The creation of the cube is pushed by hand as the undo to be kept. It has to happen while
      // the cube is still the selection, which the branches below replace.
      ASSERT_EQ(w.EditBuffer().PushCreationOfSelection(), 0) << c.what;
      CUndoAction* before = w.EditBuffer().Ring().LastAction();
      ASSERT_NE(before, nullptr) << c.what;
      if (c.subject == Subject::kSameKind) {
        // Making this sphere comes after the push and must not record an undo itself, as the check
        // below expects the cube's action to be the last one still.
        C3dObject* sphere = Made(w, &CDocWindow::CreateSphere);
        ASSERT_NE(sphere, nullptr) << c.what;
        SelectOnly(w, {sphere});
      } else if (c.subject == Subject::kMainCamera) {
        SelectOnly(w, {w.Camera(CDocWindow::kMainCamera)});
      } else {
        w.Selection().Clear();
      }
      const uint32_t count = w.Model().Elements().Count();
      EXPECT_EQ(converter.ConvertSelection(w, c.convertTo, false), 0) << c.what;
      EXPECT_EQ(w.Model().Elements().Count(), count) << c.what;
      EXPECT_EQ(w.EditBuffer().Ring().LastAction(), before) << c.what;
      // The pointer check above shows that the action is still the last one; this one shows that
      // it still works, by taking the cube out of the document.
      ASSERT_EQ(w.EditBuffer().ToggleUndo(), 0) << c.what;
      EXPECT_FALSE(InDocument(w, cube)) << c.what << ": Undo still takes the cube's creation back";
    }
  });
}

}  // namespace
