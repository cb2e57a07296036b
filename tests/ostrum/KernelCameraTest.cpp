/*
 * Checks the path from a camera's placement and frustum to finished pixels. The first tests need
 * no picture: they take matrices apart and rebuild them, and read settings back from the render
 * and a recording context. The frustum test shows that applying a frustum sizes the picture and
 * that a refused one changes nothing. The last tests draw a unit cube off-screen and judge it by
 * its red pixels, with the glow alone, lit, as outlines and with an offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ostrum/COSMesaContext.h"
#include "ostrum/COptCamera.h"
#include "ostrum/COptNode.h"
#include "ostrum/COstrum.h"
#include "ostrum/CRecordingContext.h"

namespace {

CMatrix WithScale(const CMatrix& m, float sx, float sy, float sz) {
  // The scale is the first factor, so it acts along the object's own axes before the turn and the
  // move, and leaves the translation untouched.
  return CMatrix::Product(CMatrix::Scale(sx, sy, sz), m);
}

TEST(KernelMatrixInfo, GetInfoUndoesTheTransformsComposition) {
  struct {
    CVector angles, scale;
    CPosition position;
  } cases[] = {
      {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
      {{0.3f, -0.7f, 1.2f}, {2, 4, 1}, {1, -2, 3}},
      {{-1.5f, 2.5f, -0.4f}, {0.5f, 0.5f, 0.5f}, {-7, 0, 9}},
      {{0, 3.1415927f, 0}, {1, 1, 1}, {0, 5, -5}},  // the back view's turn comes back as itself
  };
  for (const auto& c : cases) {
    CTransform t;
    t.SetEuler(c.angles);
    t.SetPosition(c.position);
    const CMatrix m = WithScale(t.Matrix(), c.scale.x, c.scale.y, c.scale.z);
    CVector angles, scale;
    CPosition position;
    m.GetInfo(angles, scale, position);
    EXPECT_NEAR(scale.x, c.scale.x, 1e-5f);
    EXPECT_NEAR(scale.y, c.scale.y, 1e-5f);
    EXPECT_NEAR(scale.z, c.scale.z, 1e-5f);
    // Exact equality is possible because the position is read back without passing through the
    // angles or the scale.
    EXPECT_EQ(position, c.position);
    // The angles may differ by a full turn or an equivalent triple; the placements must not.
    CTransform back;
    back.SetEuler(angles);
    back.SetPosition(position);
    const CMatrix again = WithScale(back.Matrix(), scale.x, scale.y, scale.z);
    // Comparing the rebuilt matrix accepts a different triple of angles as long as it places
    // things in the same way.
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(again.m[r][k], m.m[r][k], 1e-4f) << r << "," << k;
  }
  // Straight up or down the y turn is pi/2 and what remains is one angle.
  CTransform up;
  // With the y turn at a quarter circle, the x and z turns act about the same axis, so only their
  // combination can be recovered. That is why the whole rotation is compared below, with a wider
  // tolerance than in the cases above.
  up.SetEuler({0.4f, 1.5707964f, 0.0f});
  CVector angles, scale;
  CPosition position;
  up.Matrix().GetInfo(angles, scale, position);
  EXPECT_NEAR(angles.y, 1.5707964f, 1e-3f);
  CTransform back;
  back.SetEuler(angles);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.Matrix().m[r][k], up.Matrix().m[r][k], 2e-3f);
}

TEST(KernelMatrixInfo, ATransformsInverseTakesItBack) {
  CTransform t;
  t.SetEuler({0.2f, -1.1f, 2.0f});
  t.SetPosition({3, -4, 5});
  // The product is the identity only if the inverse undoes the turn as well as the move, and in
  // the right order.
  const CMatrix p = CMatrix::Product(t.Matrix(), t.InverseMatrix());
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p.m[r][k], r == k ? 1.0f : 0.0f, 1e-5f);
}

// Every setting of the render and the context reads back.
TEST(KernelReadBack, RenderAndContextSettings) {
  CRecordingContext context;
  COptCamera camera(context, COptRect{0, 0, 100, 100}, 0.5f, 2000.0f, 0.78f, 0, 1, zeroI4);
  CRender& render = camera.Render();
  EXPECT_EQ(camera.Frustum().NearPlane(), 0.5f);
  EXPECT_EQ(camera.Frustum().FarPlane(), 2000.0f);
  EXPECT_EQ(camera.Frustum().ViewAngle(), 0.78f);
  EXPECT_EQ(camera.Frustum().FrustumRect(), (COptRect{0, 0, 100, 100}));
  EXPECT_EQ(camera.Frustum().ProjectionEnum(), 1);
  EXPECT_EQ(camera.Offsets(), zeroI4);

  render.SetShowMaterial(1);
  EXPECT_TRUE(render.ShowMaterial());
  render.SetPolyFill(1);
  EXPECT_EQ(render.PolyFill(), 1);
  // One fill mode given to the render reaches both the back and the front entry of the context.
  EXPECT_EQ(context.State().polygonMode[0], 1);
  EXPECT_EQ(context.State().polygonMode[1], 1);
  render.SetPolyShading(0);
  EXPECT_EQ(render.PolyShading(), 0);
  EXPECT_FALSE(context.State().smoothShading);
  render.SetAmbientLight({0.25f, 0.5f, 0.75f, 1});
  EXPECT_EQ(render.AmbientLight(), (CRGBAColor{0.25f, 0.5f, 0.75f, 1}));
  render.SetSmoothing(CRender::kSmoothLines, true, CRender::kHintFastest);
  EXPECT_TRUE(context.State().lineSmooth);
  EXPECT_EQ(context.State().lineSmoothHint, 0x1101);
  // An unknown hint falls back to 0x1100 instead of being stored, and the hint is updated even
  // while smoothing is being switched off.
  render.SetSmoothing(CRender::kSmoothLines, false, 12345);
  EXPECT_FALSE(context.State().lineSmooth);
  EXPECT_EQ(context.State().lineSmoothHint, 0x1100);

  // The render has lights 0 to 7 and answers other numbers with null.
  EXPECT_EQ(render.GetLight(8), nullptr);
  EXPECT_EQ(render.GetLight(-1), nullptr);
  COptLight* spot = render.GetLight(3);
  ASSERT_NE(spot, nullptr);
  spot->Enable(true);
  spot->SetDiffuse(redC);
  spot->SetPosition({1, 2, 3});
  spot->SetDirection({0, -1, 0});
  spot->SetPositional(true);
  spot->SetCutoff(0.245f);
  spot->SetExponent(12.8f);
  spot->SetAttenuation(1, 1, 0);
  // The setters change the light object alone; the context sees nothing until Apply() hands over
  // the settings together.
  EXPECT_FALSE(context.Light(3).enabled);  // not applied yet
  spot->Apply();
  EXPECT_EQ(context.Light(3), spot->Settings());
  EXPECT_EQ(context.Light(3).cutoff, 0.245f);
  EXPECT_EQ(context.Light(3).attenuation[1], 1.0f);

  EXPECT_TRUE(context.SetOption(CContextBase::kOptionRoundPoints, true));
  EXPECT_TRUE(context.Option(CContextBase::kOptionRoundPoints));
  EXPECT_TRUE(context.SetOption(CContextBase::kOptionDither, false));
  EXPECT_FALSE(context.Option(CContextBase::kOptionDither));
  // An unknown option is refused when set and reads as off.
  EXPECT_FALSE(context.SetOption(99, true));
  EXPECT_FALSE(context.Option(99));
  context.SetModeValue(3);
  EXPECT_EQ(context.ModeValue(), 3);
  context.SetProjectionOffset(12.5f, -4);
  EXPECT_EQ(context.ProjectionOffsetX(), 12.5f);
  EXPECT_EQ(context.ProjectionOffsetY(), -4.0f);

  COstrumMaterial* m = context.CreateMaterial();
  ASSERT_NE(m, nullptr);
  // The new material is counted by the context, and the test does not delete the pointer.
  EXPECT_EQ(context.MaterialCount(), 1);
  m->diffuse = {0.6f, 0.6f, 0.6f, 1};
  context.SetMaterial(*m);
  EXPECT_EQ(context.Material(), *m);
}

TEST(KernelFrustum, ApplyingSizesThePictureAndRefusesWhatHasNoProjection) {
  ASSERT_EQ(COstrum::Initialize(COstrum::kModeDefault), 0);
  // The starting size differs from the rectangle below, so 400 by 300 can only come from
  // ApplyFrustum().
  std::unique_ptr<COSMesaContext> c = COSMesaContext::Create(10, 10);
  ASSERT_NE(c, nullptr);
  CFrustum f(*c, 1);
  f.SetFrustumRect({0, 0, 400, 300});
  f.SetViewAngle(1.0f);
  f.SetNearPlane(0.5f);
  f.SetFarPlane(2000.0f);
  ASSERT_TRUE(f.ApplyFrustum());
  EXPECT_EQ(c->Width(), 400);
  EXPECT_EQ(c->Height(), 300);
  EXPECT_EQ(f.Projection(), CMatrix::Perspective(1.0f, 400.0f / 300.0f, 0.5f, 2000.0f));
  const CMatrix kept = f.Projection();
  struct {
    COptRect rect;
    // Each row spoils one thing: no width, no view angle, a near plane at 0, near and far planes
    // that coincide, and a picture 9000 pixels wide.
    float angle, nearPlane, farPlane;
  } refused[] = {{{0, 0, 0, 300}, 1, 0.5f, 2000},
                 {{0, 0, 400, 300}, 0, 0.5f, 2000},
                 {{0, 0, 400, 300}, 1, 0, 2000},
                 {{0, 0, 400, 300}, 1, 5, 5},
                 {{0, 0, 9000, 300}, 1, 0.5f, 2000}};
  for (const auto& r : refused) {
    f.SetFrustumRect(r.rect);
    f.SetViewAngle(r.angle);
    f.SetNearPlane(r.nearPlane);
    f.SetFarPlane(r.farPlane);
    EXPECT_FALSE(f.ApplyFrustum()) << r.rect.right << " " << r.angle << " " << r.nearPlane;
    // A refusal must leave both the last good projection and the picture's size in place.
    EXPECT_EQ(f.Projection(), kept);
    EXPECT_EQ(c->Width(), 400);
  }
}

// The kernel camera 5 units before a unit cube sees it in the middle of its picture; the
// projection offset moves the picture by whole pixels.
class KernelPicture : public ::testing::Test {
 protected:
  static constexpr int kW = 80, kH = 60;
  void SetUp() override {
    ASSERT_EQ(COstrum::Initialize(COstrum::kModeDefault), 0);
    // The 4 by 4 size is a placeholder; ApplyFrustum() below enlarges the picture to the camera's
    // rectangle.
    context = COSMesaContext::Create(4, 4);
    ASSERT_NE(context, nullptr);
    camera =
        std::make_unique<COptCamera>(*context, COptRect{0, 0, kW, kH}, 0.5f, 2000.0f, 0.78f, 0, 1, zeroI4);
    // The camera looks along +z and the cube is centred on the origin, so the face towards it lies
    // at z = -0.5, 4.5 units away.
    camera->Transform().SetPosition({0, 0, -5});
    ASSERT_TRUE(camera->Frustum().ApplyFrustum());
    // This must follow ApplyFrustum(), which works out the projection handed over here.
    context->ResetProjection(camera->Frustum().Projection());
    context->SetClearColor(blackC);
    const float unit[3] = {1, 1, 1};
    cube = context->CreateNode();
    cube->SetOptGeo(context->CreateFixedGeo(18, 0, unit));
    cube->OptGeo()->Prepare();
    cube->Prepare();
  }
  // Draws one whole frame. The cube's two drawing steps belong between BeginRender() and
  // EndRender(), and the tests read pixels after EndFrame().
  void Frame() {
    camera->BeginRender(1);
    cube->Draw(camera->Render(), *context);
    cube->AfterDraw(camera->Render(), *context);
    camera->EndRender(1);
    context->EndFrame();
  }
  int RedPixelsInRow(int y) {
    int n = 0;
    // The mask drops the alpha byte, so only pure red counts, whatever its opacity.
    for (int x = 0; x < kW; ++x) n += (context->PixelAt(x, y) & 0xFFFFFF) == 0xFF0000;
    return n;
  }
  // Declared before the camera, so it is destroyed after the camera that was built on it.
  std::unique_ptr<COSMesaContext> context;
  std::unique_ptr<COptCamera> camera;
  std::unique_ptr<COptNode> cube;
};

TEST_F(KernelPicture, ARedCubeBeforeTheCameraFillsTheCentre) {
  camera->Render().SetShowMaterial(0);  // the glow alone
  context->SetEmission(redC);
  Frame();
  EXPECT_EQ(context->PixelAt(kW / 2, kH / 2), 0xFFFF0000u);
  EXPECT_EQ(context->PixelAt(2, 2), 0xFF000000u);
  // About 1 unit across at 4.5 units with a vertical angle of 0.78: a fifth of the height.
  const int across = RedPixelsInRow(kH / 2);
  // The expected width is 60 / (9 * tan 0.39), about 16 pixels, give or take 2.
  EXPECT_NEAR(across, int(kH * 1.0 / (2 * 4.5 * std::tan(0.39))), 2);

  // Lit from the camera's side, the face towards it is red too; lit from behind, it is dark.
  camera->Render().SetShowMaterial(1);
  // The glow has to go, or the face would stay red without the light and the dark case below could
  // not show.
  context->SetEmission(blackC);
  context->SetDiffuse(redC);
  COptLight* sun = camera->Render().GetLight(0);
  sun->Enable(true);
  sun->SetDiffuse(whiteC);
  // The direction is the way the light travels: +z leads from the camera into the picture and
  // meets the near face head on, giving the full red.
  sun->SetDirection({0, 0, 1});
  sun->Apply();
  context->SetAmbientLight(blackC);
  Frame();
  EXPECT_EQ(context->PixelAt(kW / 2, kH / 2), 0xFFFF0000u);
  // Now the light reaches the cube from behind. With black ambient light and no glow, nothing is
  // left to colour the near face, so the pixel is exactly black.
  sun->SetDirection({0, 0, -1});
  sun->Apply();
  Frame();
  EXPECT_EQ(context->PixelAt(kW / 2, kH / 2), 0xFF000000u);
}

// Seen face on, the cube's outline is a square: no diagonal crosses its middle.
TEST_F(KernelPicture, OutlinesDrawTheFacesEdgesWithoutDiagonals) {
  camera->Render().SetShowMaterial(0);
  camera->Render().SetPolyFill(1);
  context->SetEmission(redC);
  Frame();
  EXPECT_EQ(context->PixelAt(kW / 2, kH / 2), 0xFF000000u);
  // A second sample a little off the centre catches a diagonal that just misses the middle pixel.
  EXPECT_EQ(context->PixelAt(kW / 2 + 3, kH / 2 + 2), 0xFF000000u);
  EXPECT_GT(RedPixelsInRow(kH / 2), 1);  // the left and right edges
  // Up to 4 pixels leave room for the side edges of the near face and those of the far face, which
  // perspective draws further in.
  EXPECT_LT(RedPixelsInRow(kH / 2), 5);
}

TEST_F(KernelPicture, TheProjectionOffsetMovesThePictureByPixels) {
  camera->Render().SetShowMaterial(0);
  context->SetEmission(redC);
  Frame();
  // Stays -1 if the row has no red. If both searches failed, the comparison would be -1 against 9,
  // so an empty picture cannot pass.
  int left = -1;
  for (int x = 0; x < kW && left < 0; ++x)
    if ((context->PixelAt(x, kH / 2) & 0xFFFFFF) == 0xFF0000) left = x;
  // The cube covers roughly rows 22 to 38 before the move, so red found in row 42 shows that a
  // positive y offset moves the picture down.
  context->SetProjectionOffset(10, 12);
  Frame();
  int shifted = -1;
  for (int x = 0; x < kW && shifted < 0; ++x)
    if ((context->PixelAt(x, kH / 2 + 12) & 0xFFFFFF) == 0xFF0000) shifted = x;
  EXPECT_EQ(shifted, left + 10);
  EXPECT_EQ(context->PixelAt(left, kH / 2 - 12), 0xFF000000u);
}

}  // namespace
