// The document clock moved with the scene after it, auto-key of the main camera with its "added
// key", and the director's and the orthographic views reset and centred.
#include <gtest/gtest.h>

#include "DocWindowFixture.h"
#include "app/CUICommandFunction.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"

namespace {

using DocTime = DocWindowTest;

// Records the element names carried by a window's messages, so that a test can count how often one
// was sent.
struct HeardNames {
  std::vector<std::string> names;
  static int32_t Proc(void* data, CCFEntryParms* parms) {
    // The cast is unchecked, so Proc may be registered only where the messages are of type
    // CElementMessage. The data pointer must be the HeardNames itself, as the cast below relies on
    // it.
    auto& m = *static_cast<CElementMessage*>(parms);
    if (m.elementName) static_cast<HeardNames*>(data)->names.push_back(m.elementName);
    return 0;
  }
  size_t Count(const std::string& name) const { return size_t(std::count(names.begin(), names.end(), name)); }
};

TEST_F(DocTime, SetTimeEvaluatesTheSceneAndTellsTheTimePalette) {
  HeardNames heard;
  C3dVector at0, at1;
  RunWithWindow([&](CDocWindow& w) {
    AddCommandMember(w.Function(), &heard, &HeardNames::Proc);
    C3dObject* cube = C3dCube::Create();
    ASSERT_EQ(w.Model().Elements().Add(cube), 0);
    ASSERT_EQ(w.RebuildObjectLists(true), 0);
    bool changed = false;
    // SetKey records the cube's present position, so each position is set before its key: x = 0 at
    // time 0 and x = 4 at time 1.
    cube->SetWorldPosition(C3dVector(0, 0, 0));
    ASSERT_EQ(cube->SetKey(0.0, changed, C3dObject::kParamPosition), 0);
    cube->SetWorldPosition(C3dVector(4, 0, 0));
    ASSERT_EQ(cube->SetKey(1.0, changed, C3dObject::kParamPosition), 0);
    ASSERT_EQ(w.SetTime(1.0), 0);
    cube->GetWorldPosition(at1);
    // The cube already stood at x = 4 after the last key, so the step to 1.0 alone would prove
    // little. Going back to 0.0 shows that the scene really is evaluated.
    ASSERT_EQ(w.SetTime(0.0), 0);
    cube->GetWorldPosition(at0);
    RemoveCommandMember(w.Function(), &heard);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_NEAR(at1.x, 4.0, 1e-9);
  EXPECT_NEAR(at0.x, 0.0, 1e-9);
  // One message for each of the two SetTime calls; setting the keys must not add any.
  EXPECT_EQ(heard.Count("time palette"), 2u);
}

TEST_F(DocTime, AutoKeyKeysTheMainCameraAndSaysSo) {
  HeardNames heard;
  bool keyedAt2 = false, keyedWithoutAutoKey = false;
  double duration = 0;
  RunWithWindow([&](CDocWindow& w) {
    AddCommandMember(w.Function(), &heard, &HeardNames::Proc);
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    CTimeContext& clock = w.Model().Clock();
    // The clock is set directly, not through the window's SetTime, and AutoKeyMainCamera is
    // expected to place its key at this time.
    clock.SetTime(2.0);
    ASSERT_EQ(w.AutoKeyMainCamera(-1), 0);
    // The track ending at exactly 2.0 shows that a key was written there. Auto-key is not switched
    // on by the test, so this relies on a new document having it on.
    keyedAt2 = main->GetTrackEnd(-1) == 2.0;
    duration = clock.documentDuration;
    clock.autoKey = false;
    clock.SetTime(3.0);
    // With auto-key off the call still returns 0 but must do nothing: the track may not end at
    // 3.0, and "added key" is heard once in all.
    ASSERT_EQ(w.AutoKeyMainCamera(-1), 0);
    keyedWithoutAutoKey = main->GetTrackEnd(-1) == 3.0;
    RemoveCommandMember(w.Function(), &heard);
  });
  EXPECT_TRUE(keyedAt2);
  EXPECT_GE(duration, 2.0) << "the animation grows to the key";
  EXPECT_FALSE(keyedWithoutAutoKey);
  EXPECT_EQ(heard.Count("added key"), 1u);
}

TEST_F(DocTime, DirectorResetAndOrthographicCentring) {
  RunWithWindow([&](CDocWindow& w) {
    C3dBaseCamera* director = w.Camera(CDocWindow::kDirectorCamera);
    w.SetViewCamera(director);
    // Position, zoom and name are all changed first, so the checks show that the reset restores
    // each of them.
    director->SetWorldPosition(C3dVector(50, 60, 70));
    director->SetZoom(3.0, 3.0);
    director->SetName("moved");
    ASSERT_EQ(w.ResetDirectorCamera(), 0);
    EXPECT_STREQ(director->Name(), "director");
    EXPECT_EQ(director->ZoomX(), 1.0);
    const C3dMatrix& m = director->Transform().WorldMatrix();
    EXPECT_NEAR(m.m[3][0], 10.0, 1e-3);
    EXPECT_NEAR(m.m[3][2], -10.0, 1e-3);

    struct Centring {
      int32_t view;
      int axisA, axisB;  // the coordinates taken from the point
    };
    const C3dVector point(7, 8, 9);
    // Each view takes two coordinates from the point and keeps its own third one. For the top view
    // that gives x = 7 and z = 9 with the old height.
    for (const Centring c : {Centring{CDocWindow::kTopCamera, 0, 2}, Centring{CDocWindow::kRightCamera, 1, 2},
                             Centring{CDocWindow::kFrontCamera, 0, 1}}) {
      C3dBaseCamera* camera = w.Camera(c.view);
      // The pan starts away from zero because centring must also clear it; a pan left over would
      // shift the point off the middle.
      camera->SetPan(0.3, 0.4);
      // The position is copied before the call, as the matrix is read again afterwards and the
      // untouched coordinate needs its old value.
      const C3dVector before(camera->Transform().LocalMatrix().m[3][0],
                             camera->Transform().LocalMatrix().m[3][1],
                             camera->Transform().LocalMatrix().m[3][2]);
      ASSERT_EQ(w.CentreOrthoViewOn(camera, point), 0);
      const C3dMatrix& local = camera->Transform().LocalMatrix();
      const double p[3] = {point.x, point.y, point.z}, b[3] = {before.x, before.y, before.z};
      for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(local.m[3][k], (k == c.axisA || k == c.axisB) ? p[k] : b[k])
            << c.view << " axis " << k;
      EXPECT_EQ(camera->PanX(), 0.0);
      EXPECT_EQ(camera->PanY(), 0.0);
    }
  });
  ASSERT_EQ(runResult, 0);
}

}  // namespace
