/*
 * Checks a context that draws nothing visible but keeps a list of drawings, each with the
 * positions, normals and settings in force when it was made. The tests change settings, draw, and
 * then read back both the list and the current state. They also fix how out-of-range settings are
 * refused or corrected, how the transform stack nests and unwinds, and which drawings are too
 * short to be recorded.
 */
#include <gtest/gtest.h>

#include "ostrum/CRecordingContext.h"

namespace {

CPosition Pos(float x, float y, float z) { return {x, y, z}; }

// A dotted viewing line, then a marker drawn on top of everything, the way an object marks its
// origin: each drawing keeps the settings it was made with.
TEST(CRecordingContext, RecordsEachDrawingWithItsSettings) {
  CRecordingContext c;
  const CRGBAColor grey{0.26666668f, 0.26666668f, 0.26666668f, 1};
  c.SetLineColor(grey);
  c.SetLineStipple(1, 0xAAAA);
  c.DrawLine(Pos(0, 0, 0), Pos(0, 0, 2));
  c.SetLineStipple(1, 0xFFFF);
  c.SetEmission(redC);
  // No line colour is set for this line: the emission set just before it becomes its colour.
  c.DrawLine(Pos(0, 0, 0), Pos(1, 2, 3));
  c.EndLines();
  ASSERT_TRUE(c.SetDepthFunction(CContextBase::kDepthAlways));
  c.SetEmission(greenC);
  c.DrawPoint(Pos(1, 2, 3));
  c.CommitMaterial();
  ASSERT_TRUE(c.SetDepthFunction(CContextBase::kDepthLessOrEqual));

  struct Expected {
    CRecordedDraw::Kind kind;
    CRGBAColor color;
    uint16_t pattern;
    uint32_t depth;
    // Compared with the drawing's last position: the far end of a line, or the point itself.
    CPosition last;
  } expected[] = {
      {CRecordedDraw::kLine, grey, 0xAAAA, 515, Pos(0, 0, 2)},
      {CRecordedDraw::kLine, redC, 0xFFFF, 515, Pos(1, 2, 3)},
      {CRecordedDraw::kPoint, greenC, 0xFFFF, 519, Pos(1, 2, 3)},
  };
  ASSERT_EQ(c.Draws().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const CRecordedDraw& d = c.Draws()[i];
    EXPECT_EQ(d.kind, expected[i].kind) << i;
    EXPECT_EQ(d.state.color, expected[i].color) << i;
    EXPECT_EQ(d.state.stippleFactor, 1) << i;
    EXPECT_EQ(d.state.stipplePattern, expected[i].pattern) << i;
    EXPECT_EQ(d.state.depthFunction, expected[i].depth) << i;
    EXPECT_EQ(d.positions.back(), expected[i].last) << i;
  }
  EXPECT_EQ(c.CountOf(CRecordedDraw::kLine), 2u);
  // One EndLines() closed both lines, so they count as one batch although stipple and colour
  // changed between them.
  EXPECT_EQ(c.LineBatches(), 1);
  EXPECT_EQ(c.Commits(), 1);
  EXPECT_EQ(c.State().depthFunction, 515u);

  c.Forget();
  EXPECT_TRUE(c.Draws().empty());
  EXPECT_EQ(c.Commits(), 0);
  EXPECT_EQ(c.State().material.emission, greenC);  // settings outlive the record
}

TEST(CRecordingContext, SettingsRefuseOrMendValuesOutsideTheirRange) {
  CRecordingContext c;
  // 511 and 520 lie just outside the accepted 512 to 519. The last value has the low bits of the
  // valid 0x203, so a test of those bits alone would let it through.
  for (uint32_t bad : {0u, 511u, 520u, 0x203u + 0x1000u}) {
    EXPECT_FALSE(c.SetDepthFunction(bad)) << bad;
    EXPECT_EQ(c.State().depthFunction, 515u) << bad;
  }
  for (uint32_t good : {512u, 513u, 518u, 519u}) EXPECT_TRUE(c.SetDepthFunction(good)) << good;

  struct {
    int32_t mode, face, back, front;
  } modes[] = {{1, 1, 2, 1}, {1, 0, 1, 1}, {2, 1, 1, 2}, {7, 0, 2, 2}};
  for (auto m : modes) {
    c.SetPolygonMode(m.mode, m.face);
    EXPECT_EQ(c.State().polygonMode[0], m.back) << m.mode << "," << m.face;
    EXPECT_EQ(c.State().polygonMode[1], m.front) << m.mode << "," << m.face;
    EXPECT_EQ(c.FillMode(), m.front);
  }

  // Factors are pulled to the nearer end of 1 to 256, so 0 becomes 1 and 1000 becomes 256.
  c.SetLineStipple(0, 0xCCCC);
  EXPECT_EQ(c.State().stippleFactor, 1);
  c.SetLineStipple(1000, 0xF0F0);
  EXPECT_EQ(c.State().stippleFactor, 256);
  c.SetLineWidth(-2);
  EXPECT_EQ(c.State().lineWidth, 1.0f);
}

TEST(CRecordingContext, LineColourIsTheLastOfLineColourAndEmission) {
  CRecordingContext c;
  c.SetLineColor(blueC);
  c.SetAmbient(redC);
  c.SetDiffuse(redC);
  c.SetSpecular(redC);
  c.SetShininess(0.5f);
  EXPECT_EQ(c.LineColor(), blueC);  // the shading colours leave it alone
  c.SetEmission(greenC);
  EXPECT_EQ(c.LineColor(), greenC);
  c.SetLineColor(whiteC);
  EXPECT_EQ(c.LineColor(), whiteC);
  EXPECT_EQ(c.Material().emission, greenC);
  COstrumMaterial m;
  m.emission = CRGBAColor(0.6f, 0.6f, 0.6f, 1);
  // A whole material brings its emission along, so it replaces the white line colour just as
  // SetEmission() would.
  c.SetMaterial(m);
  EXPECT_EQ(c.LineColor(), m.emission);
  EXPECT_EQ(c.Material(), m);
}

// The model matrix (kind 2) takes a point where the view will show it; nested placements apply
// the inner one first.
TEST(CRecordingContext, ModelStackPlacesDrawingsAndReadsBackAsKindTwo) {
  CRecordingContext c;
  // This is the depth that CleanToDesired() goes back to further down.
  c.ModelStack().SetDesiredDepth(0);
  ASSERT_TRUE(c.ModelStack().Push());
  c.ModelStack().Multiply(CMatrix::Translation(10, 0, 0));
  ASSERT_TRUE(c.ModelStack().Push());
  c.ModelStack().Multiply(CMatrix::Scale(2, 2, 2));
  c.DrawLine(Pos(0, 0, 0), Pos(1, 1, 1));

  CMatrix model;
  ASSERT_TRUE(c.GetMatrix(CContextBase::kModelMatrix, model));
  float v[3] = {1, 1, 1};
  model.ApplyTo(v, 1);
  // The inner scale acts first: x goes from 1 to 2 and then to 2 + 10 = 12.
  EXPECT_FLOAT_EQ(v[0], 12);
  EXPECT_FLOAT_EQ(v[1], 2);
  EXPECT_EQ(c.Draws()[0].WorldPosition(1), Pos(12, 2, 2));
  EXPECT_EQ(c.Draws()[0].WorldPosition(0), Pos(10, 0, 0));

  ASSERT_TRUE(c.ModelStack().Pop());
  c.DrawPoint(Pos(1, 1, 1));
  // With the scale popped, only the move by 10 is left.
  EXPECT_EQ(c.Draws()[1].WorldPosition(0), Pos(11, 1, 1));

  c.ModelStack().Push();
  c.ModelStack().Push();
  // One placement was still pushed after the Pop() above, and two more make 3.
  EXPECT_EQ(c.ModelStack().Depth(), 3);
  c.ModelStack().CleanToDesired();  // what the frame left pushed goes
  EXPECT_EQ(c.ModelStack().Depth(), 0);
  EXPECT_EQ(c.ModelStack().Top(), CMatrix());

  const CMatrix view = CMatrix::Translation(0, 0, 5), projection = CMatrix::Perspective(1, 1.5f, 0.5f, 2000);
  c.SetViewMatrix(view);
  c.ProjectionStack().Load(projection);
  CMatrix got;
  ASSERT_TRUE(c.GetMatrix(CContextBase::kViewMatrix, got));
  EXPECT_EQ(got, view);
  ASSERT_TRUE(c.GetMatrix(CContextBase::kProjectionMatrix, got));
  EXPECT_EQ(got, projection);
  // Kind 3 is none of the matrices, so the call fails and must not write to its output.
  EXPECT_FALSE(c.GetMatrix(3, got));
  EXPECT_EQ(got, projection);  // untouched
}

TEST(CRecordingContext, TransformStackHasAFixedDepth) {
  CTStack s;
  EXPECT_FALSE(s.Pop());  // the bottom entry stays
  s.Load(CMatrix::Translation(1, 2, 3));
  int pushes = 0;
  while (s.Push()) ++pushes;
  // The bottom entry takes one of the kMaxDepth places, which leaves room for one push fewer. The
  // loop ends because Push() returns false when the stack is full.
  EXPECT_EQ(pushes, CTStack::kMaxDepth - 1);
  EXPECT_EQ(s.Top(), CMatrix::Translation(1, 2, 3));  // every push copies the top
  s.SetDesiredDepth(2);
  s.CleanToDesired();
  EXPECT_EQ(s.Depth(), 2);
  // Unlike CleanToDesired(), this ignores the desired depth of 2 and also puts the identity back
  // in the bottom entry.
  s.Reset();
  EXPECT_EQ(s.Depth(), 0);
  EXPECT_EQ(s.Top(), CMatrix());
}

TEST(CRecordingContext, LightsAndSurfaces) {
  CRecordingContext c;
  COstrumLight sun;
  sun.enabled = true;
  sun.direction = {0, -1, 0};
  sun.diffuse = whiteC;
  EXPECT_TRUE(c.SetLight(0, sun));
  EXPECT_TRUE(c.SetLight(7, sun));
  // Lights are numbered 0 to 7, so 8 and -1 are the nearest numbers outside.
  EXPECT_FALSE(c.SetLight(8, sun));
  EXPECT_FALSE(c.SetLight(-1, sun));
  EXPECT_EQ(c.Light(0), sun);
  EXPECT_FALSE(c.Light(1).enabled);

  // The fifth point leaves two over after one whole triangle, which DrawTriangles() must drop.
  const CPosition quad[5] = {Pos(0, 0, 0), Pos(1, 0, 0), Pos(0, 1, 0), Pos(1, 1, 0), Pos(2, 2, 0)};
  const CVector up[5] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  c.DrawTriangleStrip(quad, up, 4);
  c.DrawTriangles(quad, nullptr, 5);  // one whole triangle
  c.DrawTriangles(quad, up, 2);       // none
  c.DrawTriangleStrip(quad, up, 2);   // none
  c.DrawTriangle(quad, up);
  ASSERT_EQ(c.Draws().size(), 3u);
  EXPECT_EQ(c.Draws()[0].kind, CRecordedDraw::kTriangleStrip);
  EXPECT_EQ(c.Draws()[0].positions.size(), 4u);
  EXPECT_EQ(c.Draws()[0].normals.size(), 4u);
  EXPECT_EQ(c.Draws()[1].positions.size(), 3u);
  EXPECT_TRUE(c.Draws()[1].normals.empty());
  EXPECT_EQ(c.Draws()[2].normals[2], up[2]);

  const CVector n = CContextBase::FaceNormal(Pos(0, 0, 0), Pos(2, 0, 0), Pos(0, 3, 0));
  // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which is brought to unit
  // length. The points on one line below have no normal and must give zeros rather than a division
  // by zero.
  EXPECT_EQ(n, (CVector{0, 0, 1}));
  EXPECT_EQ(CContextBase::FaceNormal(Pos(0, 0, 0), Pos(1, 1, 1), Pos(2, 2, 2)), (CVector{0, 0, 0}));
}

}  // namespace
