// Undo actions that keep a before and an after state: camera drags (placement and view values),
// materials and torus radii; each object gets its own state back on Undo and on Redo.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "materials/C3dBaseMaterial.h"
#include "objects/C3dBaseCamera.h"
#include "editing/CCameraUndo.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/CDocumentModel.h"
#include "editing/CMaterialCopier.h"
#include "editing/CMaterialUndo.h"
#include "math/CRay.h"
#include "objects/C3dTorusType.h"
#include "objects/CTorusShape.h"
#include "editing/CTorusUndo.h"
#include "editing/CUndoRing.h"
#include "support/FakeEditServices.h"
#include "support/TestObject.h"

namespace {

// Takes cameras, materials and tori through an edit, an undo and a redo, and checks that each
// object returns to its own values. An action records the before state when it is built or when an
// object is added, so that must happen ahead of the edit. The camera action is told explicitly
// when to take the after state; the material and torus actions need no such call from the tests.
// Some tests run an action through a ring, others call it directly and then set its undone mark
// themselves. The camera tests also install a local document as the current one and reset it to
// null before it goes out of scope.
TEST(CameraUndo, UndoAndRedoRestorePlacementAndViewValues) {
  CDocumentModel document;
  CDocumentModel::SetCurrent(&document);
  document.Clock().autoKey = false;
  C3dBaseCamera camera;
  camera.SetFieldOfView(0.5);
  camera.SetPan(1, 2);
  camera.SetZoom(3, 4);
  C3dMatrix before = camera.Transform().LocalMatrix();
  // The constructor takes the before state, so it comes after the setup and before the first
  // change of the drag.
  CCameraUndo undo(&camera, &document.Clock());
  ASSERT_EQ(undo.Count(), 1u);
  // The drag.
  C3dMatrix moved = before;
  moved.m[3][2] += 5.0;
  camera.Transform().SetLocalMatrix(moved);
  camera.SetFieldOfView(0.9);
  camera.SetPan(-1, -2);
  camera.SetZoom(0.5, 0.25);
  // Redo returns to what is read here, so this has to follow the last change of the drag.
  undo.CaptureAfter();

  ASSERT_EQ(undo.Undo(), 0);
  // Exact comparison is fine: the values are stored and put back, not recomputed.
  EXPECT_EQ(camera.FieldOfView(), 0.5);
  EXPECT_EQ(camera.PanY(), 2.0);
  EXPECT_EQ(camera.ZoomX(), 3.0);
  EXPECT_EQ(camera.Transform().LocalMatrix().m[3][2], before.m[3][2]);
  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_EQ(camera.FieldOfView(), 0.9);
  EXPECT_EQ(camera.PanX(), -1.0);
  EXPECT_EQ(camera.ZoomY(), 0.25);
  EXPECT_EQ(camera.Transform().LocalMatrix().m[3][2], moved.m[3][2]);
  CDocumentModel::SetCurrent(nullptr);
}

TEST(CameraUndo, UnderAutoKeyTheTurnComesBackAndIsKeyed) {
  CDocumentModel document;
  CDocumentModel::SetCurrent(&document);
  document.Clock().autoKey = true;
  C3dBaseCamera camera;
  camera.SetYaw(0.25);
  camera.SetPitch(-0.5);
  camera.SetBank(0.125);
  // Brings the orientation in line with the three angles before the action records them.
  camera.UpdateOrientation();
  CCameraUndo undo(&camera, &document.Clock());
  // A trackball drag and a bank drag.
  camera.AddYaw(1.0);
  camera.AddPitch(0.5);
  camera.UpdateOrientation();
  camera.SetBank(0.75);
  camera.ApplyBank();
  undo.CaptureAfter();

  ASSERT_EQ(undo.Undo(), 0) << "a camera's orientation is keyed through its angles";
  EXPECT_EQ(camera.Yaw(), 0.25);
  EXPECT_EQ(camera.Pitch(), -0.5);
  EXPECT_EQ(camera.Bank(), 0.125);
  CAnimTrack* angles = camera.Tracks().GetTrack(C3dBaseCamera::kParamCraOrient);
  ASSERT_NE(angles, nullptr);
  // The test sets no key itself; with auto key on, the restored angles are expected as a key at
  // the document's current time.
  EXPECT_TRUE(angles->HasKeyAt(document.Clock().documentTime));
  ASSERT_EQ(undo.Redo(), 0);
  // The start value 0.25 plus the 1.0 added by the drag gives 1.25, whereas the bank was set
  // outright to 0.75.
  EXPECT_EQ(camera.Yaw(), 1.25);
  EXPECT_EQ(camera.Bank(), 0.75);
  CDocumentModel::SetCurrent(nullptr);
}

// Copies the diffuse colour; fails on request.
class FakeCopier : public CMaterialCopier {
 public:
  C3dBaseMaterial* NewMaterial() override { return failNew ? nullptr : C3dBaseMaterial::Create(); }
  // A nonzero copyResult is returned before the target is touched, but the call is counted all the
  // same.
  int32_t CopyMaterial(C3dBaseMaterial& to, const C3dBaseMaterial& from) override {
    ++copies;
    if (copyResult) return copyResult;
    for (int k = 0; k < 3; ++k) to.ColorChannel(0).value[k] = from.DiffuseColor()[k];
    return 0;
  }
  bool failNew = false;
  int32_t copyResult = 0;
  int copies = 0;
};

class MaterialUndoTest : public ::testing::Test {
 protected:
  // Sets just the red component, which is the value the tests use to tell the materials apart.
  TestObject* Make(float red) {
    objects.push_back(std::make_unique<TestObject>());
    TestObject* o = objects.back().get();
    C3dBaseMaterial* m = C3dBaseMaterial::Create();
    m->ColorChannel(0).value[0] = red;
    o->SetMaterial(m);
    return o;
  }
  // Reads through DiffuseColor while SetRed writes channel 0; the tests rely on both reaching the
  // same colour.
  static float Red(const C3dObject* o) { return o->Material()->DiffuseColor()[0]; }
  static void SetRed(C3dObject* o, float r) { o->Material()->ColorChannel(0).value[0] = r; }

  FakeCopier copier;
  std::vector<std::unique_ptr<TestObject>> objects;
};

TEST_F(MaterialUndoTest, EachObjectGetsItsOwnMaterialBackOnUndoAndRedo) {
  TestObject* a = Make(0.1f);
  TestObject* b = Make(0.2f);
  TestObject* c = Make(0.3f);
  CUndoRing ring(1);
  // The raw pointer is kept so that objects can be added; ownership passes to the ring at Push.
  auto* undo = new CMaterialUndo(&copier);
  for (TestObject* o : {a, b, c}) ASSERT_EQ(undo->AddObject(o), 0);
  // The edit leaves the three materials different from each other.
  SetRed(a, 0.7f);
  SetRed(b, 0.8f);
  SetRed(c, 0.9f);
  ring.Push(std::unique_ptr<CUndoAction>(undo));
  ASSERT_EQ(ring.Undo(), 0);
  EXPECT_EQ(Red(a), 0.1f);
  EXPECT_EQ(Red(b), 0.2f);
  EXPECT_EQ(Red(c), 0.3f);
  ASSERT_EQ(ring.Redo(), 0);
  EXPECT_EQ(Red(a), 0.7f);
  EXPECT_EQ(Red(b), 0.8f);
  EXPECT_EQ(Red(c), 0.9f);
  // A second Undo shows that the Redo did not use up or overwrite the stored before state.
  ASSERT_EQ(ring.Undo(), 0);
  EXPECT_EQ(Red(b), 0.2f);
}

TEST_F(MaterialUndoTest, UndoWhileUndoneAndRedoWhileDoneChangeNothing) {
  TestObject* a = Make(0.1f);
  CMaterialUndo undo(&copier);
  undo.AddObject(a);
  SetRed(a, 0.5f);
  EXPECT_EQ(undo.Redo(), 0);  // not undone yet
  EXPECT_EQ(Red(a), 0.5f);
  ASSERT_EQ(undo.Undo(), 0);
  // No ring runs this action, so the test sets the mark that a ring would set after a successful
  // Undo. With it set, the next Undo leaves the 0.6 alone.
  undo.SetUndone(true);
  SetRed(a, 0.6f);
  EXPECT_EQ(undo.Undo(), 0);
  EXPECT_EQ(Red(a), 0.6f);
}

TEST_F(MaterialUndoTest, FailuresAreReportedAndRecordNothing) {
  TestObject* a = Make(0.1f);
  TestObject bare;  // no material: nothing to record, not a failure
  CMaterialUndo undo(&copier);
  EXPECT_EQ(undo.AddObject(&bare), 0);
  EXPECT_EQ(undo.AddObject(nullptr), 0);
  copier.copyResult = 9;
  EXPECT_EQ(undo.AddObject(a), 9);
  copier.copyResult = 0;
  copier.failNew = true;
  // The fake's null material turns into a 9 here, since copyResult is back at 0 and cannot be its
  // source.
  EXPECT_EQ(undo.AddObject(a), 9);
  // Four calls have been made: two had nothing to record and two failed, and none of them left an
  // entry.
  EXPECT_EQ(undo.Count(), 0u);
  // A failing copy during Undo is returned.
  copier.failNew = false;
  ASSERT_EQ(undo.AddObject(a), 0);
  copier.copyResult = 5;
  EXPECT_EQ(undo.Undo(), 5);
}

TEST_F(MaterialUndoTest, WithoutACopierTheActionIsNotValid) {
  CMaterialUndo undo(nullptr);
  EXPECT_FALSE(undo.IsValid());
  CUndoRing ring(1);
  CMaterialUndo* pushed = new CMaterialUndo(nullptr);
  ring.Push(std::unique_ptr<CUndoAction>(pushed));
  // The ring answers 1 for an action that is not valid.
  EXPECT_EQ(ring.Undo(), 1);
}

// A torus that says it is not valid, which no real torus does once made: undo must pass it by.
class BrokenTorus : public CTorusShape {
 public:
  bool IsValidTorus() const override { return false; }
  double MajorRadius() const override { return major; }
  double MinorRadius() const override { return minor; }
  // Stores the radii without any check, so a write by the undo would be visible in the two fields.
  void SetRadii(double newMajor, double newMinor) override {
    major = newMajor;
    minor = newMinor;
  }
  void SetLocalBox(const C3dBox&) override {}
  double major = 3.0, minor = 1.0;
};

std::unique_ptr<C3dTorusType> MakeTorus(double major, double minor) {
  std::unique_ptr<C3dTorusType> torus(static_cast<C3dTorusType*>(C3dTorusType::Create()));
  torus->SetShape(major, minor);
  return torus;
}

// Where a ray along -x from x = 10 first meets the torus.
double OuterHit(C3dTorusType& torus) {
  // The direction has unit length, so hitT is a distance. Radii 2.0 and 0.5 reach out to x = 2.5,
  // which gives 10 - 2.5 = 7.5; a miss gives -1.
  CRay ray(C3dVector(10, 0, 0), C3dVector(-1, 0, 0), 0.0, 1e300);
  return torus.FirstHit(ray) ? ray.hitT : -1.0;
}

TEST(TorusUndo, EachTorusGetsItsOwnRadiiAndAFittingBox) {
  auto t1 = MakeTorus(1.0, 0.25);
  auto t2 = MakeTorus(2.0, 0.5);
  BrokenTorus broken;
  CTorusUndo undo;
  // The casts are needed because a braced list in a range-for must have a single element type, and
  // these pointers differ.
  for (CTorusShape* t : {static_cast<CTorusShape*>(t1.get()), static_cast<CTorusShape*>(t2.get()),
                         static_cast<CTorusShape*>(&broken)})
    ASSERT_EQ(undo.AddTorus(t), 0);
  // The edit, as the torus editor makes it.
  t1->SetShape(1.5, 0.3);
  t2->SetShape(4.0, 1.0);
  // If the undo wrote to this torus, major would fall back to 3.0 instead of staying at 9.0.
  broken.SetRadii(9.0, 9.0);
  EXPECT_DOUBLE_EQ(OuterHit(*t2), 5.0);
  ASSERT_EQ(undo.Undo(), 0);
  undo.SetUndone(true);
  EXPECT_EQ(t1->MajorRadius(), 1.0);
  EXPECT_EQ(t1->MinorRadius(), 0.25);
  EXPECT_EQ(t2->MinorRadius(), 0.5);
  EXPECT_EQ(broken.major, 9.0) << "an invalid torus is skipped";
  const C3dBox& box = t2->GetLocalBounds();
  // The ring lies in the xz plane: x and z reach 2.0 + 0.5 = 2.5, while y reaches just the minor
  // radius, 0.5.
  EXPECT_EQ(box.max.x, 2.5);
  EXPECT_EQ(box.min.y, -0.5);
  EXPECT_EQ(box.min.z, -2.5);
  EXPECT_DOUBLE_EQ(OuterHit(*t2), 7.5) << "the ray test sees the restored ring";
  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_EQ(t1->MajorRadius(), 1.5);
  EXPECT_EQ(t1->MinorRadius(), 0.3);
  EXPECT_EQ(t2->MajorRadius(), 4.0);
  EXPECT_EQ(t2->GetLocalBounds().max.z, 5.0);
  EXPECT_EQ(t2->GetLocalBounds().max.y, 1.0);
  EXPECT_DOUBLE_EQ(OuterHit(*t2), 5.0);
  // The outer edge is at 1.5 + 0.3 = 1.8.
  EXPECT_DOUBLE_EQ(OuterHit(*t1), 10.0 - 1.8);
}

}  // namespace
