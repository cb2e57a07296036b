// The real-time view's selection marks in the running program's document window: the red box
// and its points, the type-2 handle squares painted after the picture, the camera's chiclets on
// its world box, the family chiclet's value, the column's place, and frames that leave them out.
#include <gtest/gtest.h>

#include <memory>

#include "DocWindowFixture.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeDrawState.h"
#include "docwindow/realtime/CRealtimeFrame.h"
#include "docwindow/realtime/CRealtimeGeometry.h"
#include "docwindow/realtime/CRealtimeObjectDrawer.h"
#include "docwindow/realtime/CRealtimeSelectionMarks.h"
#include "docwindow/tools/CToolHandle.h"
#include "docwindow/tools/CTransformTool.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "ostrum/COptVertexSet.h"
#include "ostrum/COstrum.h"
#include "ostrum/CRecordingContext.h"
#include "ostrum/CRender.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImElement.h"
#include "scene/animation/CPointTrack.h"

namespace {

// Draws the real-time selection marks over a running document window and checks three results: the
// draws recorded by the context, the pixels painted into an off-screen image, and the window's own
// chiclets. Tests select their objects and then build a MarksStage, whose context type decides
// whether handles are kernel points or painted squares. Its Frame hides the chiclets, draws the
// objects, forgets those draws, then draws the selection and the end-of-frame marks. The stage
// must end while the window still exists, since its destructor detaches the window's objects.
class MarksContext : public CRecordingContext {
 public:
  explicit MarksContext(int32_t type) { SetContextType(type); }
};

// The real-time view's drawing parts over the document window, drawing into a recording context.
struct MarksStage {
  MarksStage(CDocWindow& window, int32_t type) : w(window), context(type) {
    // The frame points at members of this same stage, so a stage has to stay where it was built.
    frame.context = &context;
    frame.render = &render;
    render.SetShowMaterial(1);
    boxSet = context.CreateVertexSet(CRealtimeSelectionMarks::kBoxVertices);
    // The picture has the view's size, so handle rectangles in view coordinates can be read
    // straight from it, and it starts white so that painted marks stand out.
    picture.Create(w.ViewImage()->Width(), w.ViewImage()->Height());
    picture.SetIVs(0xFFFFFFFFu);
    // The wireframe view's projection serves the picture (its own drawing shows the chiclets,
    // which the real-time view does not rely on: they are hidden before every frame below).
    w.RedrawView(true);
    EXPECT_EQ(w.UpdateView(false), 0);
  }
  // The window's objects outlive the stage. The geometry is freed while the context member still
  // exists, then the objects are detached from it.
  ~MarksStage() {
    geometry.FreeGeometry();
    CRealtimeGeometry::DetachObjects(&w.ObjectTable());
  }
  // A full or interactive frame's objects and selection; the recording holds only the selection.
  void Frame(bool interactive = false) {
    // A chiclet found shown after the frame was therefore shown by the frame.
    w.HideChiclets();
    CWireframeView& wire = *w.WireframeView();
    // Built once per stage; later frames use the same geometry again.
    if (!geometry.Ready()) {
      ASSERT_EQ(geometry.RebuildGeometry(&w.ObjectTable(), 16, 8, 32), 0);
    }
    drawer.BeginFrame();
    ASSERT_EQ(drawer.DrawObjects(w.ObjectTable(), wire, interactive), 0);
    context.Forget();
    EXPECT_EQ(marks.DrawSelection(w, wire, boxSet.get()), 0);
    // These marks go through a device context onto the image, not through the recording context,
    // so their effect is found in the pixels and not in the recorded draws.
    CDeviceContext dc(&picture);
    marks.DrawEndOfFrameMarks(w, dc);
  }
  // A full selection box gives 12, one line draw for each edge.
  int RedLines() const {
    int n = 0;
    for (const CRecordedDraw& d : context.Draws())
      n += d.kind == CRecordedDraw::kLine && d.state.color == redC;
    return n;
  }
  // Takes a single mask bit and turns it into the chiclet's index by counting shifts: 0x20 takes
  // five, so it asks for chiclet 5. A chiclet that does not exist counts as not shown.
  bool ChicletShown(uint32_t bit) const {
    int32_t i = 0;
    while (bit > 1) bit >>= 1, ++i;
    return w.Chiclet(i) && w.Chiclet(i)->IsShown();
  }

  CDocWindow& w;
  MarksContext context;
  // Render, geometry, drawer and marks take references to members declared above them, so this
  // order must be kept.
  CRender render{context};
  CRealtimeDrawState draw;
  CRealtimeFrame frame;
  CRealtimeGeometry geometry{draw, frame};
  CRealtimeObjectDrawer drawer{draw, frame, geometry};
  CRealtimeSelectionMarks marks{draw, frame, drawer};
  std::unique_ptr<COptVertexSet> boxSet;
  CImage picture;
};

class RealtimeMarks : public DocWindowTest {
 protected:
  // Adds a cube 2 units wide to the document, rebuilds the object lists and only then selects it.
  // With alone false it joins the objects already selected, which gives a mixed selection.
  static C3dObject* SelectedCube(CDocWindow& w, const C3dVector& at, uint32_t wire, bool alone = true) {
    C3dObject* cube = C3dCube::Create();
    EXPECT_EQ(w.AddMadeElement(cube), 0);
    cube->SetSize(C3dVector(2.0, 2.0, 2.0));
    cube->SetWorldPosition(at);
    cube->SetWireColor(wire);
    EXPECT_EQ(w.RebuildObjectLists(true), 0);
    w.Selection().Add(cube, alone);
    return cube;
  }
};

TEST_F(RealtimeMarks, ASelectedCubeShowsRedBoxEdgesAndItsHandlePointsOverEverything) {
  RunWithWindow([&](CDocWindow& w) {
    SelectedCube(w, C3dVector(0.0, 1.0, 0.0), 0x0000FF00);
    MarksStage s(w, COstrum::kContextPlain);
    s.Frame();
    EXPECT_EQ(s.RedLines(), 12);
    int grey = 0, black = 0;
    for (const CRecordedDraw& d : s.context.Draws()) {
      if (d.kind != CRecordedDraw::kPoint) continue;
      // With this depth test the points show even where the cube would hide them.
      EXPECT_EQ(d.state.depthFunction, CContextBase::kDepthAlways);
      grey += d.state.color == CRGBAColor(0.3f, 0.3f, 0.3f, 1.0f);
      black += d.state.color == blackC;
    }
    EXPECT_EQ(grey, 6) << "the face centres";
    EXPECT_EQ(black, 8) << "the corners";
    EXPECT_EQ(s.boxSet->LastListBits(), 32);
    // The usual depth test is back after the marks, so later drawing is not left painting over
    // everything.
    EXPECT_EQ(s.context.State().depthFunction, CContextBase::kDepthLessOrEqual);
    EXPECT_TRUE(w.WireframeView()->SelectionFrameValid());
    EXPECT_TRUE(s.ChicletShown(CTransformTool::kAttrChiclet));
    EXPECT_TRUE(s.ChicletShown(CTransformTool::kMatChiclet));
    // No window-painted squares for this type.
    const CToolHandle* handle = w.TransformTool()->Handle(0);
    EXPECT_NE(s.picture.Pixel(handle->rect.left, handle->rect.top), 0xFF000000u);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

TEST_F(RealtimeMarks, TypeTwoPaintsThreeByThreeBlackHandleSquaresAfterThePicture) {
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* cube = SelectedCube(w, C3dVector(0.0, 1.0, 0.0), 0x0000FF00);
    // The origin handle is wanted for the green square checked at the end.
    cube->SetFlags(C3dObject::kShowOrigin, true);
    MarksStage s(w, COstrum::kContextWindowMarks);
    s.Frame();
    EXPECT_EQ(s.RedLines(), 12);
    EXPECT_EQ(s.context.CountOf(CRecordedDraw::kPoint), 0u) << "the window paints the handles";
    for (int32_t kind = 0; kind < CTransformTool::kHandleCount; ++kind) {
      const CToolHandle* h = w.TransformTool()->Handle(kind);
      const int32_t x = h->rect.left, y = h->rect.top;
      // Squares that touch or cross the picture's edge are skipped, because not all of their nine
      // pixels could be read.
      if (x < 1 || y < 1 || x + 3 >= s.picture.Width() || y + 3 >= s.picture.Height()) continue;
      for (int32_t dy = 0; dy < 3; ++dy)
        for (int32_t dx = 0; dx < 3; ++dx)
          EXPECT_EQ(s.picture.Pixel(x + dx, y + dy), 0xFF000000u) << kind << " " << dx << "," << dy;
    }
    // Only the squares: the pixels around one are untouched unless another square is there.
    int black = 0;
    for (int32_t y = 0; y < s.picture.Height(); ++y)
      for (int32_t x = 0; x < s.picture.Width(); ++x) black += s.picture.Pixel(x, y) == 0xFF000000u;
    // Squares may overlap or fall outside the picture, so the full count is only an upper limit;
    // the lower one asks for a single whole square.
    EXPECT_LE(black, 9 * CTransformTool::kHandleCount);
    EXPECT_GE(black, 9);
    // The origin's green square goes over them.
    const CHandleRect& origin = cube->OriginHandle().rect;
    for (int32_t dy = 0; dy < 3; ++dy)
      for (int32_t dx = 0; dx < 3; ++dx)
        EXPECT_EQ(s.picture.Pixel(origin.left + dx, origin.top + dy), 0xFF00FF00u) << dx << "," << dy;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

TEST_F(RealtimeMarks, OneCameraShowsNoBoxAndItsChicletsOnItsWorldBox) {
  RunWithWindow([&](CDocWindow& w) {
    C3dBaseCamera* camera = w.Camera(CDocWindow::kMainCamera);
    ASSERT_NE(camera, nullptr);
    w.Selection().Add(camera, true);
    MarksStage s(w, COstrum::kContextPlain);
    s.Frame();
    // The camera does count as selected; only its box and points are left out.
    EXPECT_EQ(s.drawer.SelectedCount(), 1u);
    EXPECT_EQ(s.RedLines(), 0);
    EXPECT_EQ(s.context.CountOf(CRecordedDraw::kPoint), 0u);
    EXPECT_EQ(w.TransformTool()->Group().disabled, 1);
    const C3dBox& box = w.WireframeView()->SelectionBox();
    const C3dBox& world = camera->GetWorldBounds();
    // The comparison is exact because the selection box should be the camera's world box itself,
    // not one worked out anew.
    EXPECT_EQ(box.min.x, world.min.x);
    EXPECT_EQ(box.max.y, world.max.y);
    // The layout is the tool's on that box.
    QPoint anchor;
    int32_t count = 0;
    uint32_t mask = 0;
    // The box is already in world coordinates, so no object matrix is applied when the tool works
    // out the layout to compare with.
    C3dMatrix identity;
    identity.SetIdentity();
    w.TransformTool()->ComputeHandleLayout(*w.WireframeView(), identity, anchor, count, mask);
    EXPECT_EQ(s.marks.Layout().mask, mask);
    EXPECT_FALSE(mask & CTransformTool::kMatChiclet) << "a camera has no material";
    EXPECT_TRUE(s.ChicletShown(CTransformTool::kAttrChiclet));
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

TEST_F(RealtimeMarks, TheFamilyChicletShowsTheCommonWireColourOr256WithItsOwnSwatch) {
  RunWithWindow([&](CDocWindow& w) {
    // The cast is needed for the values and pictures, which the test reads through CImElement.
    auto* family = dynamic_cast<CImElement*>(w.Chiclet(5));
    ASSERT_NE(family, nullptr);
    SelectedCube(w, C3dVector(0.0, 1.0, 0.0), 0x00FF0000);
    {
      // The inner block ends this stage, and so detaches the objects, before the second cube is
      // added and another stage is built.
      MarksStage s(w, COstrum::kContextPlain);
      s.Frame();
      // The shared colour is stored as a plain number, here 0xFF0000 or 16711680.
      EXPECT_EQ(family->Value(0), double(0x00FF0000));
      const CImage* picture = family->Image();
      ASSERT_NE(picture, nullptr);
      // The points (3, 3) and (10, 10) lie inside the swatch and (2, 2) just outside it. The mask
      // drops the top byte, so only the colour is compared.
      EXPECT_EQ(picture->Pixel(3, 3) & 0xFFFFFF, 0xFF0000u) << "the swatch";
      EXPECT_EQ(picture->Pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
      EXPECT_NE(picture->Pixel(2, 2) & 0xFFFFFF, 0xFF0000u) << "only the swatch";
    }
    // A green cube joins the red one, so there is no common wire colour any more.
    SelectedCube(w, C3dVector(4.0, 1.0, 0.0), 0x0000FF00, false);
    w.PlaceChiclets({0, 0}, 1, CTransformTool::kFamilyChiclet);
    EXPECT_EQ(family->Image()->Pixel(3, 3) & 0xFFFFFF, 0x808080u) << "the wireframe's column drops the red";
    MarksStage s(w, COstrum::kContextPlain);
    s.Frame();
    EXPECT_EQ(s.drawer.SelectedCount(), 2u);
    // The value 256 stands for a mixed selection.
    EXPECT_EQ(family->Value(0), 256.0);
    EXPECT_EQ(family->Value(1), 0.0) << "no colour shared: the window's own drawing paints none";
    EXPECT_TRUE(s.ChicletShown(CTransformTool::kFamilyChiclet));
    // A mix shows the picture's own swatch, untouched by the red frame before.
    const uint32_t own = family->Pictures().Image(0)->Pixel(3, 3) & 0xFFFFFF;
    EXPECT_EQ(own, 0x808080u);
    ASSERT_NE(family->Image(), nullptr);
    EXPECT_EQ(family->Image()->Pixel(3, 3) & 0xFFFFFF, own);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

TEST_F(RealtimeMarks, AColumnNearTheBottomStartsHigher) {
  RunWithWindow([&](CDocWindow& w) {
    SelectedCube(w, C3dVector(0.0, 1.0, 0.0), 0x0000FF00);
    MarksStage s(w, COstrum::kContextPlain);
    s.Frame();
    const int32_t height = w.ViewImage()->Height();
    const int32_t chiclet = w.Chiclet(1)->Location().Height();
    struct Case {
      int32_t y, expectedTop;
    };
    // A column that would run over the bottom starts at the view height less the height of all its
    // chiclets: with chiclets 20 high in a view of 300, an anchor at 290 moves up to 240. The
    // anchor at 20 has room and stays.
    const Case cases[] = {{height - 10, height - 3 * chiclet}, {20, 20}};
    for (const Case& c : cases) {
      // The count is 3 although the mask has only two bits, and the expected top uses 3: the room
      // is reckoned from the count, not from the chiclets drawn.
      s.marks.SetLayout({QPoint{30, c.y}, 3, CTransformTool::kAttrChiclet | CTransformTool::kTargetChiclet});
      CDeviceContext dc(&s.picture);
      EXPECT_EQ(s.marks.DrawChiclets(w, dc), 0);
      EXPECT_EQ(w.Chiclet(1)->Location().top, c.expectedTop) << c.y;
      EXPECT_EQ(w.Chiclet(8)->Location().top, c.expectedTop + chiclet - 2) << "the next one overlaps by 2";
      EXPECT_FALSE(s.ChicletShown(CTransformTool::kFamilyChiclet)) << "not in the mask";
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

// A drag's frames keep the box, the handle squares and the chiclets with the selection;
// playback frames draw none of them.
TEST_F(RealtimeMarks, DragFramesKeepTheMarksAndPlaybackFramesDrawNone) {
  RunWithWindow([&](CDocWindow& w) {
    SelectedCube(w, C3dVector(0.0, 1.0, 0.0), 0x0000FF00);
    const struct {
      const char* what;
      bool interactive, playback;
      int redLines;
      bool marks;
    } cases[] = {{"a drag", true, false, 12, true}, {"playback", false, true, 0, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Each case gets a new stage, so its picture is white again and squares from the drag cannot
      // be counted for the playback.
      MarksStage s(w, COstrum::kContextWindowMarks);
      // Set before the frame is drawn, because the drawing parts read it from the shared frame.
      s.frame.playback = c.playback;
      s.Frame(c.interactive);
      EXPECT_EQ(s.RedLines(), c.redLines);
      int black = 0;
      for (int32_t y = 0; y < s.picture.Height(); ++y)
        for (int32_t x = 0; x < s.picture.Width(); ++x) black += s.picture.Pixel(x, y) == 0xFF000000u;
      if (c.marks) {
        EXPECT_GE(black, 9) << "handle squares";
      } else {
        EXPECT_EQ(black, 0) << "nothing painted";
      }
      EXPECT_EQ(s.ChicletShown(CTransformTool::kAttrChiclet), c.marks);
      // The loop condition lets this run only for the playback case, where no chiclet at all may
      // be shown.
      for (int32_t i = 0; i < CDocWindow::kChicletCount && !c.marks; ++i)
        EXPECT_FALSE(w.Chiclet(i)->IsShown()) << i;
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

// While dragging, type 2 paints the selected object's key markers beside its handle squares.
TEST_F(RealtimeMarks, InteractiveTypeTwoFramesStillPaintKeyMarkers) {
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* cube = SelectedCube(w, C3dVector(0.0, 1.0, 0.0), 0x0000FF00);
    ASSERT_EQ(cube->CreateTrack(C3dObject::kParamPosition), 0);
    auto* track = static_cast<CSplineTrack*>(cube->Tracks().GetTrack(C3dObject::kParamPosition));
    ASSERT_NE(track, nullptr);
    // Keys at times 0 and 1 are placed at x = 0 and x = 3, far enough apart for their markers not
    // to overlap.
    for (int i = 0; i < 2; ++i)
      static_cast<CPointKey*>(track->AddKeyAt(double(i)))->value.SetPosition(C3dVector(3.0 * i, 1.0, 0.0));
    // The flag and the handle update come after the keys have their positions, so the handles are
    // worked out from the finished track.
    cube->SetFlags(C3dObject::kTrajectoryAlways, true);
    ASSERT_EQ(cube->UpdateHandles(), 0);
    MarksStage s(w, COstrum::kContextWindowMarks);
    s.Frame(true);
    int blue = 0, black = 0;
    for (int32_t y = 0; y < s.picture.Height(); ++y)
      for (int32_t x = 0; x < s.picture.Width(); ++x) {
        blue += s.picture.Pixel(x, y) == 0xFF0000FFu;
        black += s.picture.Pixel(x, y) == 0xFF000000u;
      }
    // Exactly 18 pixels means that both markers are whole and that no handle square covers part of
    // them.
    EXPECT_EQ(blue, 2 * 9) << "two 3 x 3 key markers";
    EXPECT_GE(black, 9) << "the handle squares go with the drag";
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

// A family chiclet whose picture cannot be reached ends the column after the chiclets before it.
TEST_F(RealtimeMarks, AFamilyChicletWithoutItsPictureEndsTheColumn) {
  RunWithWindow([&](CDocWindow& w) {
    SelectedCube(w, C3dVector(0.0, 1.0, 0.0), 0x0000FF00);
    auto* family = dynamic_cast<CImElement*>(w.Chiclet(5));
    ASSERT_NE(family, nullptr);
    // An empty picture set takes the place of the chiclet's own, so there is no image to draw the
    // swatch on.
    family->SetPictures(CIxImage(), false);
    MarksStage s(w, COstrum::kContextPlain);
    s.Frame();
    s.marks.SetLayout(
        {QPoint{30, 20}, 4,
         CTransformTool::kAttrChiclet | CTransformTool::kFamilyChiclet | CTransformTool::kMatChiclet});
    // The frame above has already placed chiclets of its own; hiding them again makes sure that
    // those found shown come from the call below.
    w.HideChiclets();
    CDeviceContext dc(&s.picture);
    // The missing picture is reported as 1, where a complete column returns 0.
    EXPECT_EQ(s.marks.DrawChiclets(w, dc), 1);
    EXPECT_TRUE(s.ChicletShown(CTransformTool::kAttrChiclet));
    EXPECT_FALSE(s.ChicletShown(CTransformTool::kFamilyChiclet));
    // The material chiclet comes after the family chiclet in the column, so it is not reached
    // although its bit is in the mask.
    EXPECT_FALSE(s.ChicletShown(CTransformTool::kMatChiclet));
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

}  // namespace
