// Redraw only marks the view; the heartbeat draws once for any number of marks. A view too small
// is not drawn; the director zooms to a rectangle and no other camera does.
#include <gtest/gtest.h>

#include "DocWindowFixture.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dBaseCamera.h"
#include "editing/CNullUndo.h"
#include "quorl/CImage.h"

namespace {

using DocRedraw = DocWindowTest;

// The tests fill the view with this value, so a pixel that still holds it has not been written
// since the fill.
constexpr uint32_t kSentinel = 0xFF123456u;

// Each comparison adds 0 or 1. A result of 0 means every pixel was covered, and a result equal to
// width times height means none was.
size_t CountSentinel(const CImage& image) {
  size_t n = 0;
  for (int32_t i = 0; i < image.Width() * image.Height(); ++i) n += image.Pixels()[i] == kSentinel;
  return n;
}

TEST_F(DocRedraw, MarksAreSummedAndOneHeartbeatDrawsOnce) {
  // An ASSERT inside the lambda leaves only the lambda, so these locals start at values the final
  // checks reject. The scheduled callbacks also write to some of them, so they must outlive the
  // run.
  uint32_t marked = 0, afterDraw = 1;
  size_t untouchedAfterFirst = 0, untouchedAfterSecond = 0, total = 0;
  RunWithWindow(
      [&](CDocWindow& w) {
        ASSERT_EQ(w.UpdateView(false), 0);
        w.RedrawView(false);
        w.RedrawView(false);
        marked = w.RedrawView(true);
        CImage& view = *w.ViewImage();
        total = size_t(view.Width()) * view.Height();
        // The fill follows UpdateView and the three marks, so only a later draw can remove it.
        view.SetIVs(kSentinel);
        // The next heartbeat draws: the background covers the sentinel.
        headless->Schedule(QuorlClock::Milliseconds() + 60,
                           [&w, &untouchedAfterFirst, &afterDraw](CConsole&) {
                             untouchedAfterFirst = CountSentinel(*w.ViewImage());
                             afterDraw = w.DirtyBits();
                             // The view is filled again after the first count. Without this the
                             // second count would be 0 whether or not a later heartbeat drew.
                             w.ViewImage()->SetIVs(kSentinel);
                           });
        // Later heartbeats find nothing to draw.
        headless->Schedule(QuorlClock::Milliseconds() + 120, [&w, &untouchedAfterSecond](CConsole&) {
          untouchedAfterSecond = CountSentinel(*w.ViewImage());
        });
      },
      200);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  // 0x35 is 0x01 + 0x04 + 0x10 + 0x20. RedrawView(false) alone gives 0x31, as the next test
  // expects, so the call with true adds 0x04.
  EXPECT_EQ(marked, 0x35u) << "redraw, camera set-up, scene and blit";
  EXPECT_EQ(untouchedAfterFirst, 0u) << "drawn";
  EXPECT_EQ(afterDraw, 0u);
  EXPECT_EQ(untouchedAfterSecond, total) << "not drawn again";
}

TEST_F(DocRedraw, AViewEightPixelsWideIsNotDrawnAndKeepsItsMarks) {
  uint32_t dirty = 0;
  size_t untouched = 0, total = 1;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.SetDocumentSize({8, 100}, w.RenderSize()), 0);
    w.ViewImage()->SetIVs(kSentinel);
    // Clears whatever marks the resize left, so the bits read below come from RedrawView alone.
    w.SetDirtyBits(0);
    w.RedrawView(false);
    EXPECT_EQ(w.UpdateView(false), 0);
    dirty = w.DirtyBits();
    untouched = CountSentinel(*w.ViewImage());
    total = 8 * 100;
  });
  EXPECT_EQ(dirty, 0x31u);
  EXPECT_EQ(untouched, total);
}

TEST_F(DocRedraw, RedrawLeavesTheRenderDisplay) {
  uint32_t mode = 0;
  RunWithWindow([&](CDocWindow& w) {
    w.ToggleImageMode();
    ASSERT_TRUE(w.DisplayMode() & CDocWindow::kRenderDisplay);
    w.RedrawView(false);
    mode = w.DisplayMode();
  });
  // Masking with both bits checks two things at once: the scene bit is set and the render bit is
  // gone.
  EXPECT_EQ(mode & (CDocWindow::kRenderDisplay | CDocWindow::kSceneView), CDocWindow::kSceneView);
}

TEST_F(DocRedraw, ZoomDirectorToRect) {
  int32_t viaMain = 0, viaDirector = -1;
  double mainZoom = 0, zoom = 0, panX = 1, panY = 1;
  RunWithWindow([&](CDocWindow& w) {
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    C3dBaseCamera* director = w.Camera(CDocWindow::kDirectorCamera);
    w.SetViewCamera(main);
    viaMain = w.ZoomDirectorToRect({120, 90, 360, 270}, true);
    mainZoom = main->ZoomX();
    w.SetViewCamera(director);
    // The middle half of the 480 x 360 picture: zoom 1/2, no pan.
    viaDirector = w.ZoomDirectorToRect({120, 90, 360, 270}, true);
    // The rectangle is 240 of 480 wide and 180 of 360 high, both one half. Its centre (240, 180)
    // is the picture's centre, hence no pan.
    zoom = director->ZoomX();
    panX = director->PanX();
    panY = director->PanY();
  });
  EXPECT_EQ(viaMain, 9);
  EXPECT_EQ(mainZoom, 1.0) << "the main camera is left alone";
  EXPECT_EQ(viaDirector, 0);
  EXPECT_DOUBLE_EQ(zoom, 0.5);
  EXPECT_DOUBLE_EQ(panX, 0.0);
  EXPECT_DOUBLE_EQ(panY, 0.0);
}

TEST_F(DocRedraw, ForgetUndoDropsTheLastAction) {
  bool hadAction = false, undoable = true;
  RunWithWindow([&](CDocWindow& w) {
    w.SetViewCamera(w.Camera(CDocWindow::kMainCamera));
    ASSERT_EQ(w.ZoomView(true, false), 26);  // pushes a camera undo
    hadAction = w.EditBuffer().Ring().LastAction() != nullptr;
    ASSERT_EQ(w.ForgetUndo(), 0);
    CUndoAction* last = w.EditBuffer().Ring().LastAction();
    // Either no last action or a CNullUndo counts as nothing to undo.
    undoable = last && dynamic_cast<CNullUndo*>(last) == nullptr;
  });
  EXPECT_TRUE(hadAction);
  EXPECT_FALSE(undoable);
}

}  // namespace
