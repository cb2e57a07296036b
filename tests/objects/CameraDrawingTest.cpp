// The camera in a wireframe view: its aim line and the pixels it leaves for the aim-line pick,
// the look-at marker, the dotted viewing pyramid and the body, and the view settings it restores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CLinePen.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CNavigator.h"
#include "scene/CDocumentModel.h"
#include "support/DocumentMembers.h"
#include "support/RecordingWireView.h"

namespace {

// The recording view that also notes the perspective colour and the pen's dash mask of each line.
class PenRecordingView : public RecordingWireView {
 public:
  PenRecordingView() : nav_(pixels_.data(), 200, 200, 200 * 4, 4), pen_(&nav_) {
    SetLinePen(&pen_);
    SetPerspectiveLineColor(0x123456);
  }
  void DrawLine(const C3dVector& from, const C3dVector& to, bool inWorld) override {
    RecordingWireView::DrawLine(from, to, inWorld);
    perspective.push_back(PerspectiveLineColor());
    dashes.push_back(pen_.dashMask);
  }
  uint32_t Pixel(int x, int y) const { return pixels_[size_t(y) * 200 + x]; }
  std::vector<uint32_t> perspective;
  std::vector<uint32_t> dashes;

 private:
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(200 * 200, 0);
  CNavigator nav_;
  CLinePen pen_;
};

class CameraDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(C3dBaseCamera::CreatePreviewMeshes(), 0);
    ASSERT_EQ(C3dBaseCamera::BuildPreviewMeshes(16, 8, 32), 0);
  }
  void TearDown() override {
    C3dBaseCamera::DeletePreviewMeshes();
    CDocumentModel::SetCurrent(nullptr);
  }
};

TEST_F(CameraDrawingTest, AHiddenCameraDrawsNothingAndAnswersTrue) {
  C3dBaseCamera camera;
  camera.SetShown(false);
  PenRecordingView view;
  EXPECT_TRUE(camera.DrawWireframe(view, 1, false));
  EXPECT_TRUE(view.lines.empty());
}

TEST_F(CameraDrawingTest, TheAimLineLeavesItsPixelsForThePick) {
  C3dBaseCamera camera;
  camera.SetYaw(3.14159265358979323846 / 2);  // looking along +x
  camera.UpdateOrientation();
  PenRecordingView view;
  ASSERT_TRUE(camera.DrawWireframe(view, 1, false));
  ASSERT_EQ(view.lines.size(), 1u + 8u) << "the aim line and the body's eight edges";
  EXPECT_EQ(view.lines[0].from.z, 0.0);
  EXPECT_EQ(view.lines[0].to.z, 2.0);
  EXPECT_EQ(view.perspective[0], 0u) << "the camera draws black";
  EXPECT_EQ(view.PerspectiveLineColor(), 0x123456u) << "and puts the view's colour back";
  // One and two units ahead along +x: pixels (110, 100) and (120, 100).
  EXPECT_EQ(camera.AimLineStart()[0], 110);
  EXPECT_EQ(camera.AimLineEnd()[0], 120);
  EXPECT_TRUE(camera.HitTestAimLine(115, 102));
  EXPECT_FALSE(camera.HitTestAimLine(115, 103));

  C3dBaseCamera quiet;
  PenRecordingView overlaysOff;
  overlaysOff.SetNoOverlay(true);
  quiet.SetAimLine(1, 2, 3, 4);
  ASSERT_TRUE(quiet.DrawWireframe(overlaysOff, 1, false));
  EXPECT_EQ(quiet.AimLineEnd()[1], 4) << "no overlay: the positions stay";
}

TEST_F(CameraDrawingTest, TheLookAtMarkerIsFilledOrHollowBelowTheGround) {
  const struct {
    double y;
    bool cueing;
    bool hollow;
  } cases[] = {{2.0, true, false}, {-2.0, false, false}, {-2.0, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.cueing);
    C3dBaseCamera camera;
    camera.SetLookAtPoint(C3dVector(0.0, c.y, 5.0));
    camera.SetHasLookAtPoint(true);
    PenRecordingView view;
    view.SetGroundCueing(c.cueing);
    ASSERT_TRUE(camera.DrawWireframe(view, 1, false));
    const int32_t px = 100, py = int32_t(100 - 10 * c.y);
    EXPECT_EQ(camera.AimLineEnd()[0], px - 1);
    EXPECT_EQ(camera.AimLineEnd()[1], py - 2);
    // The line runs to the point, in the camera's own space: straight ahead of it.
    EXPECT_NEAR(view.lines[0].to.z, std::sqrt(25.0 + c.y * c.y), 1e-9);
    EXPECT_NEAR(view.lines[0].to.y, 0.0, 1e-9);
    // The block's middle row is drawn only when it is filled; the hollow one has side bars.
    EXPECT_EQ(view.Pixel(px + 1, py) != 0, !c.hollow);
    EXPECT_EQ(view.Pixel(px - 2, py + 1) != 0, true);
    EXPECT_EQ(view.Pixel(px, py - 2) != 0, true) << "the top line";
  }
}

TEST_F(CameraDrawingTest, TheViewingPyramidIsDottedGreyFromTheCamerasOwnEye) {
  CDocumentModel document;
  document.SetViewSize(400, 300);
  CDocumentModel::SetCurrent(&document);
  C3dBaseCamera main, other, loose;
  DocumentMembers members(document, {&main, &other});
  document.SetMainCamera(&main);
  main.Transform().MutableLocalMatrix().m[3][0] = 50.0;
  other.SetYaw(3.14159265358979323846);  // looking along -z
  other.UpdateOrientation();
  PenRecordingView view;
  ASSERT_TRUE(other.DrawWireframe(view, 1, false));
  ASSERT_EQ(view.lines.size(), 1u + 8u + 8u);
  for (size_t i = 1; i <= 8; ++i) {
    EXPECT_EQ(view.perspective[i], C3dBaseCamera::kPyramidColor);
    EXPECT_EQ(view.dashes[i], 1u);
  }
  EXPECT_EQ(view.dashes[9], 0u) << "the dash mask is reset afterwards";
  // In the camera's own frame: from (about) its eye, 25 units towards the film's corners, ahead
  // along its own z axis whichever way it is turned, with the film's 4 : 3 aspect.
  const double half = std::tan(0.4 * 3.14159265358979323846 / 3);
  for (size_t i = 1; i <= 4; ++i) {
    const C3dVector& a = view.lines[i].from;
    const C3dVector& b = view.lines[i].to;
    EXPECT_NEAR(std::sqrt(Dot(a, a)), 0.0, 1e-4);
    EXPECT_NEAR(std::sqrt(Dot(b - a, b - a)), 25.0, 1e-9);
    EXPECT_GT(b.z, 0.0);
    EXPECT_NEAR(std::fabs(b.x / b.z), half, 1e-6);
    EXPECT_NEAR(std::fabs(b.y / b.z), half * 0.75, 1e-6);
  }
  // The edges join the corners in order and close the loop.
  for (size_t i = 5; i <= 8; ++i) {
    const size_t next = i == 8 ? 5 : i + 1;
    EXPECT_EQ(view.lines[i].to.x, view.lines[next].from.x);
  }

  // A camera of no document has no view to show, whichever document is current.
  PenRecordingView looseView;
  ASSERT_TRUE(loose.DrawWireframe(looseView, 1, false));
  EXPECT_EQ(looseView.lines.size(), 1u + 8u);
}

}  // namespace
