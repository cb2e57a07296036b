// The real-time view's drawing of the objects, read back from a recording context: the opaque
// and blended passes, box mode after slow frames, hidden parents, playback, the surfaces of
// objects with and without a material, outlines, light shapes and origin marks.
#include "RealtimeStage.h"

#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSunLight.h"
#include "support/TestObject.h"

namespace {

// Given to Add, this becomes the diffuse colour of the object's material; an object added without
// a colour has no material. The tests also use the red part of 1 to recognise a cube's batches
// among the recorded draws.
constexpr float kRed[3] = {1.0f, 0.0f, 0.0f};

// The tests share one order of work: Add fills the table, Build makes the geometry for it, Frame
// draws into the recording context, and the checks read the recorded draws back. Flags, selection
// and the frame's settings may change between two frames without another Build.
class RealtimeDrawing : public RealtimeStage {
 protected:
  void SetUp() override {
    RealtimeStage::SetUp();
    // Material display is on for every test here, as many of them compare the diffuse colours that
    // reach the context.
    render.SetShowMaterial(1);
  }
  // One frame's objects, the recording emptied first.
  int32_t Frame(bool interactive = false) {
    // Without this the counts would add up over frames, and a test that draws twice could not tell
    // its second frame from the first. BeginFrame has to come before DrawObjects.
    context.Forget();
    drawer.BeginFrame();
    return drawer.DrawObjects(table, wire, interactive);
  }
  // Counts recorded line draws, not vertices: a box drawn edge by edge gives 12. The cast lets the
  // tests compare with plain int literals.
  int Lines() const { return int(context.CountOf(CRecordedDraw::kLine)); }
};

// The limit is 1/128 = 0.0078125, which a float holds exactly, so the second row tests the limit
// itself and 0.008 lies just above it. The plane row shows that the second pass can run without
// moving the opaque cube into it.
TEST_F(RealtimeDrawing, OpaqueObjectsDrawOnePassAndAPlaneOrATransparentMaterialAddsTheBlendedOne) {
  struct Case {
    const char* what;
    float trans;
    bool plane;
    int passes;
    bool blendedCube;
  };
  const Case cases[] = {
      {"opaque", 0.0f, false, 1, false},
      {"exactly 1/128 is opaque", 0.0078125f, false, 1, false},
      {"0.008 is transparent", 0.008f, false, 2, true},
      {"a plane asks for the second pass", 0.0f, true, 2, false},
  };
  for (const Case& c : cases) {
    // Each row starts from an empty table; a transparent cube left from the row before would add a
    // pass to the plane's row.
    table.Clear();
    Add<C3dCube>(C3dVector(0.0), kRed, c.trans);
    if (c.plane) Add<C3dPlane>(C3dVector(0.0, -2.0, 0.0), kRed);
    Build();
    ASSERT_EQ(Frame(), 0) << c.what;
    EXPECT_EQ(drawer.PassesDrawn(), c.passes) << c.what;
    // The cube is drawn once, in the pass of its transparency.
    int cubeBatches = 0;
    for (const CRecordedDraw* d : Triangles()) {
      if (d->state.material.diffuse.r != 1.0f) continue;  // the plane's wire colours
      ++cubeBatches;
      EXPECT_EQ(d->state.blending, c.blendedCube) << c.what;
      // The alpha follows the material even in the opaque pass: at 1/128 it is 0.9921875 while
      // blending stays off.
      EXPECT_FLOAT_EQ(d->state.material.diffuse.a, 1.0f - c.trans) << c.what;
    }
    // The checks in the loop pass when no batch matches, so this makes sure that the cube was
    // drawn at all.
    EXPECT_GT(cubeBatches, 0) << c.what;
    EXPECT_FALSE(context.State().blending) << "blending is off after the frame";
  }
  EXPECT_NEAR(1.0f - 0.008f, 0.992f, 1e-6f);
}

TEST_F(RealtimeDrawing, SlowFullFramesTurnBoxModeOnForTheInteractiveFrames) {
  // The time of a full frame is scaled to the interactive detail, and boxes come on above 60
  // ticks. 240 * 8 / 32 = 60 is still allowed, 244 * 8 / 32 = 61 is not, and 61 ticks at 8 / 16
  // count as 122.
  struct Rule {
    uint32_t ticks;
    int32_t full, interactive;
    bool boxes;
  };
  const Rule rules[] = {
      {90, 32, 8, false},  // 22.5 ticks at the interactive detail
      {300, 32, 8, true},  // 75
      {240, 32, 8, false}, {244, 32, 8, true}, {61, 8, 8, true}, {60, 8, 8, false}, {61, 8, 16, true},
  };
  for (const Rule& r : rules)
    EXPECT_EQ(CRealtimeObjectDrawer::SlowFrameBoxMode(r.ticks, r.full, r.interactive), r.boxes)
        << r.ticks << " ticks at " << r.full << " / " << r.interactive;

  // Frames of 90 and 300 ticks (the cube's one triangle batch takes the time).
  Add<C3dCube>(C3dVector(0.0), kRed);
  // Full 32, selected 16, interactive 8: the same 32 to 8 as in the first rules, so the two frames
  // below repeat their results.
  wire.SetDetails(32, 16, 8);
  Build();
  // A tick is 1/60 second: 1500 ms are 90 ticks, or 22.5 at the interactive detail, and the 5000
  // ms below are 300 ticks, or 75.
  context.drawingMs = 1500;
  ASSERT_EQ(Frame(), 0);
  EXPECT_FALSE(drawer.BoxMode());
  context.drawingMs = 5000;
  ASSERT_EQ(Frame(), 0);
  EXPECT_TRUE(drawer.BoxMode());
  context.drawingMs = 0;
  // Box mode was decided by the slow full frame before; this interactive frame only uses it, and
  // being fast does not stop it from drawing the twelve edges of the cube's box.
  ASSERT_EQ(Frame(true), 0);
  EXPECT_TRUE(Triangles().empty()) << "an interactive frame in box mode draws boxes";
  EXPECT_EQ(Lines(), 12);
  EXPECT_TRUE(drawer.SavedBoxMode());
  ASSERT_EQ(Frame(), 0);
  EXPECT_FALSE(drawer.BoxMode()) << "a fast full frame clears it";
  EXPECT_FALSE(Triangles().empty()) << "full frames never draw boxes";
  // Each matrix pushed for an object or a box must have been popped again, or later frames would
  // draw at the wrong place.
  EXPECT_EQ(context.ModelStack().Depth(), 0);
}

// The flag is tested on the parent, and its whole branch goes with it, though the child is not
// hidden itself. On the attached child the flag has no effect: both cubes are drawn.
TEST_F(RealtimeDrawing, AHiddenParentHidesItsChildrenAndAHiddenChildIsDrawn) {
  C3dObject* parent = Add<C3dCube>(C3dVector(0.0), kRed);
  C3dObject* child = Add<C3dCube>(C3dVector(3.0, 0.0, 0.0), kRed);
  ASSERT_EQ(parent->AttachChild(child), 0);
  Build();
  parent->SetFlags(C3dObject::kInactive, true);
  ASSERT_EQ(Frame(), 0);
  EXPECT_TRUE(Triangles().empty());
  parent->SetFlags(C3dObject::kInactive, false);
  child->SetFlags(C3dObject::kInactive, true);
  ASSERT_EQ(Frame(), 0);
  ASSERT_EQ(Triangles().size(), 2u);
  EXPECT_FLOAT_EQ(Triangles()[1]->model.m[3][0], 3.0f) << "the child at its own place";
}

// The same scene is drawn twice. Editing gives three triangle batches, two lines and one point;
// playback leaves one batch, because the second cube has the render flag and the light's shape
// counts as a mark.
TEST_F(RealtimeDrawing, PlaybackLeavesOutRenderFlagOneAndEveryMark) {
  C3dObject* shown = Add<C3dCube>(C3dVector(0.0), kRed);
  C3dObject* left = Add<C3dCube>(C3dVector(3.0, 0.0, 0.0), kRed);
  left->SetRenderFlags(C3dObject::kRenderHidden, true);
  auto* cone = static_cast<C3dConeLight*>(Add<C3dConeLight>(C3dVector(0.0, 5.0, 0.0)));
  shown->Select();
  shown->SetFlags(C3dObject::kShowOrigin, true);
  Build();
  ASSERT_EQ(Frame(), 0);
  const size_t editingBatches = Triangles().size();
  EXPECT_EQ(editingBatches, 3u) << "both cubes and the light's shape";
  EXPECT_EQ(Lines(), 2) << "the light's direction and the origin line";
  EXPECT_EQ(context.CountOf(CRecordedDraw::kPoint), 1u) << "the green origin point";

  frame.playback = true;
  ASSERT_EQ(Frame(), 0);
  ASSERT_EQ(Triangles().size(), 1u);
  // The x of the translation tells the cubes apart: 0 is the shown one, 3 the one left out.
  EXPECT_FLOAT_EQ(Triangles()[0]->model.m[3][0], 0.0f);
  EXPECT_EQ(Lines(), 0);
  EXPECT_EQ(context.CountOf(CRecordedDraw::kPoint), 0u);
  // The selection is still counted in playback, only its marks are not drawn.
  EXPECT_EQ(drawer.SelectedCount(), 1u);
  (void)cone;
}

TEST_F(RealtimeDrawing, AnObjectWithoutAMaterialTakesTheFramesDefaultSurface) {
  Add<C3dCube>(C3dVector(0.0), kRed);
  // Drawn after the red cube, so colours left in the context by the first would show up on this
  // one.
  Add<C3dCube>(C3dVector(3.0, 0.0, 0.0));
  Build();
  ASSERT_EQ(Frame(), 0);
  ASSERT_EQ(Triangles().size(), 2u);
  EXPECT_FLOAT_EQ(Triangles()[0]->state.material.diffuse.r, 1.0f);
  EXPECT_TRUE(Triangles()[1]->state.material == lit) << "not the red cube's colours";
}

TEST_F(RealtimeDrawing, OutlinesShowTheWireColourOpaqueAndRedWhenSelected) {
  C3dObject* cube = Add<C3dCube>(C3dVector(0.0), kRed);
  // The colour is laid out as 0x00RRGGBB: green here, and 0x000000FF is blue in the light test
  // below. Its top byte is 0, yet the outline must come out opaque, so that byte cannot serve as
  // alpha.
  cube->SetWireColor(0x0000FF00);
  Build();
  draw.lineMode = true;
  ASSERT_EQ(Frame(), 0);
  ASSERT_EQ(Triangles().size(), 1u);
  const COstrumDrawState& s = Triangles()[0]->state;
  EXPECT_TRUE(s.color == greenC) << "the family's wire colour, opaque";
  EXPECT_TRUE(s.material.emission == greenC);
  EXPECT_TRUE(s.blending) << "outlines are blended";
  EXPECT_FALSE(s.depthTest);
  // Blending is switched on for the outlines within the one pass; it does not bring the second
  // pass with it.
  EXPECT_EQ(drawer.PassesDrawn(), 1);
  cube->Select();
  ASSERT_EQ(Frame(), 0);
  EXPECT_TRUE(Triangles()[0]->state.color == redC);
}

TEST_F(RealtimeDrawing, LightShapesWithTheirDirectionAndNothingForTheSun) {
  Add<C3dConeLight>(C3dVector(0.0, 5.0, 0.0))->SetWireColor(0x000000FF);
  Add<C3dSunLight>(C3dVector(0.0));
  Build();
  ASSERT_EQ(Frame(), 0);
  ASSERT_EQ(Triangles().size(), 1u);
  EXPECT_TRUE(Triangles()[0]->state.material.emission == blueC);
  ASSERT_EQ(Lines(), 1);
  // The direction is drawn after the light's shape, so it is the last record. Its end is 2 below
  // the light in local coordinates, and with the light at y = 5 that is 3 in the world.
  const CRecordedDraw& line = context.Draws().back();
  EXPECT_FLOAT_EQ(line.positions[1].y, -2.0f);
  EXPECT_FLOAT_EQ(line.WorldPosition(1).y, 3.0f) << "in the light's coordinates";
}

TEST_F(RealtimeDrawing, ASelectedObjectShowsItsOriginOverEverythingInFullFrames) {
  C3dObject* cube = Add<C3dCube>(C3dVector(1.0, 0.0, 0.0), kRed);
  C3dMatrix origin;
  origin.SetIdentity();
  origin.m[3][1] = 2.0;  // the geometry 2 above the pivot
  cube->Transform().SetOriginMatrix(origin);
  cube->SetFlags(C3dObject::kShowOrigin, true);
  cube->Select();
  Build();
  ASSERT_EQ(Frame(), 0);
  ASSERT_EQ(Lines(), 1);
  ASSERT_EQ(context.CountOf(CRecordedDraw::kPoint), 1u);
  const CRecordedDraw& line = context.Draws()[1];
  EXPECT_TRUE(line.state.color == redC);
  EXPECT_FLOAT_EQ(line.WorldPosition(1).y, 0.0f) << "from the geometry's origin to the pivot";
  EXPECT_FLOAT_EQ(line.WorldPosition(1).x, 1.0f);
  const CRecordedDraw& point = context.Draws()[2];
  EXPECT_TRUE(point.state.color == greenC);
  // The point ignores depth so that the cube cannot cover it. The normal depth function has to be
  // back afterwards, or objects drawn later would show through nearer ones.
  EXPECT_EQ(point.state.depthFunction, CContextBase::kDepthAlways);
  EXPECT_EQ(context.State().depthFunction, CContextBase::kDepthLessOrEqual);
  EXPECT_FLOAT_EQ(context.Material().diffuse.r, 1.0f) << "the cube's colours back";
  ASSERT_EQ(Frame(true), 0);
  EXPECT_EQ(context.CountOf(CRecordedDraw::kPoint), 0u) << "no point while dragging";
  EXPECT_EQ(Lines(), 1);
}

// Both the object's highlight flag and the frame's linkDrag are needed. Lights, shading and fill
// mode are changed for the target alone and must be restored, as the context keeps its state from
// one object to the next; with linkDrag off the same flagged cube is drawn normally.
TEST_F(RealtimeDrawing, ALinkTargetShowsAsUnlitBlueOutlinesAndTheContextComesBack) {
  C3dObject* target = Add<C3dCube>(C3dVector(0.0), kRed);
  target->SetFlags(C3dObject::kHighlighted, true);
  Build();
  frame.linkDrag = true;
  ASSERT_EQ(Frame(), 0);
  ASSERT_EQ(Triangles().size(), 1u);
  const COstrumDrawState& s = Triangles()[0]->state;
  EXPECT_TRUE(s.material.emission == blueC);
  EXPECT_TRUE(s.material.diffuse == blackC);
  EXPECT_FALSE(s.lightsOn);
  EXPECT_FALSE(s.smoothShading);
  EXPECT_EQ(s.polygonMode[1], CContextBase::kOutlines);
  EXPECT_TRUE(context.State().lightsOn);
  EXPECT_TRUE(context.State().smoothShading);
  EXPECT_EQ(context.FillMode(), CContextBase::kFilled);
  frame.linkDrag = false;
  ASSERT_EQ(Frame(), 0);
  EXPECT_FLOAT_EQ(Triangles()[0]->state.material.diffuse.r, 1.0f) << "without a link drag: its material";
}

// The object is highlighted during a link drag, so outline mode would be due for it. Having no
// shape it must be left before that mode is set, before its selection is counted and before its
// child is reached, although the child is a cube that could be drawn.
TEST_F(RealtimeDrawing, AKindWithoutAShapeDrawsNeitherItselfNorItsChildren) {
  auto* shapeless = new TestObject;
  owned.emplace_back(shapeless);
  ASSERT_TRUE(table.Append(shapeless, 1));
  shapeless->SetFlags(C3dObject::kHighlighted, true);
  C3dObject* child = Add<C3dCube>(C3dVector(3.0, 0.0, 0.0), kRed);
  ASSERT_EQ(shapeless->AttachChild(child), 0);
  shapeless->Select();
  Build();
  frame.linkDrag = true;
  ASSERT_EQ(Frame(), 0);
  EXPECT_TRUE(context.Draws().empty());
  EXPECT_EQ(drawer.SelectedCount(), 0u);
  EXPECT_EQ(context.FillMode(), CContextBase::kFilled) << "no outline mode left behind";
}

}  // namespace
