// The real-time view's drawing in a real kernel picture (OSMesa, off screen): a red cube, the red
// edges and handle points of a selection box, and outlines in the wire colour.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeDrawState.h"
#include "docwindow/realtime/CRealtimeFrame.h"
#include "docwindow/realtime/CRealtimeGeometry.h"
#include "docwindow/realtime/CRealtimeLights.h"
#include "docwindow/realtime/CRealtimeObjectDrawer.h"
#include "docwindow/realtime/CRealtimeSelectionMarks.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "ostrum/COSMesaContext.h"
#include "ostrum/COptCamera.h"
#include "ostrum/COptLight.h"
#include "ostrum/COptVertexSet.h"
#include "ostrum/COstrum.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"

namespace {

// A 200 x 100 picture through a kernel camera 10 units before the origin, looking along +z, lit
// from behind the camera; a 2 x 2 x 2 cube at the origin.
class RealtimePicture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200, kHeight = 100;

  // Builds from the bottom up: kernel and current document, then context, camera and light, then
  // the cube with its transform and material. The geometry is built last, from the finished cube.
  void SetUp() override {
    ASSERT_EQ(COstrum::Initialize(1), 0);
    CDocumentModel::SetCurrent(&document);
    context = COSMesaContext::Create(kWidth, kHeight);
    ASSERT_NE(context, nullptr);
    // The corner test counts the pixels of a 4 x 4 point and depends on this size.
    context->SetPointSize(4.0f);
    context->SetClearColor(whiteC);
    camera = std::make_unique<COptCamera>(*context, COptRect{0, 0, kWidth, kHeight}, 0.5f, 2000.0f, 0.8f, 0,
                                          1, zeroI4);
    // The cube's front face is at z = -1, so it lies 9 units from the eye.
    camera->Transform().SetPosition(CPosition{0, 0, -10});
    // The frustum is applied before its projection is handed to the context.
    ASSERT_TRUE(camera->Frustum().ApplyFrustum());
    context->ResetProjection(camera->Frustum().Projection());
    CRender& render = camera->Render();
    render.SetShowMaterial(1);
    // The one light shines along +z onto the front face, white and without ambient light, so a
    // face pixel shows the material's diffuse colour almost unchanged.
    COptLight* light = render.GetLight(CRealtimeLights::kSunLight);
    light->Enable(true);
    light->SetDirection(CVector{0, 0, 1});
    light->SetDiffuse(whiteC);
    light->Apply();
    render.SetAmbientLight(blackC);
    frame.context = context.get();
    frame.render = &render;

    cube = C3dCube::Create();
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(table.Append(cube, 1));
    C3dMatrix m;
    m.SetIdentity();
    m.Scale(2.0, 2.0, 2.0);
    cube->Transform().SetLocalMatrix(m);
    material = C3dBaseMaterial::Create();
    ASSERT_NE(material, nullptr);
    cube->SetMaterial(material);
    ASSERT_EQ(geometry.RebuildFromDocument(&table, &wire), 0);
  }
  // The geometry goes first, while the context and the cube it was built from still exist. The
  // fixture holds the cube by a plain pointer, so it is released and deleted by hand, and the null
  // check covers a SetUp that stopped early.
  void TearDown() override {
    geometry.FreeGeometry();
    if (cube) cube->ReleaseReferences();
    delete cube;
    CDocumentModel::SetCurrent(nullptr);
  }
  // Ambient and specular are set to zero so that only the diffuse colour reaches the pixels. Value
  // channels are numbered from 0 after the colour channels, hence the subtraction.
  void Diffuse(float r, float g, float b) {
    float* c = material->ColorChannel(C3dBaseMaterial::kDiffuseColor).value;
    c[0] = r, c[1] = g, c[2] = b;
    material->ValueChannel(C3dBaseMaterial::kAmbient - C3dBaseMaterial::kColorChannels).value = 0.0f;
    material->ValueChannel(C3dBaseMaterial::kSpecular - C3dBaseMaterial::kColorChannels).value = 0.0f;
  }
  // The objects of one full frame, then (with box) the selection box of the cube's world box.
  void Frame(bool box = false) {
    camera->BeginRender(1);
    drawer.BeginFrame();
    // The objects are drawn before the selection box, and EndFrame comes last, before a test reads
    // pixels.
    ASSERT_EQ(drawer.DrawObjects(table, wire, false), 0);
    if (box) {
      std::unique_ptr<COptVertexSet> set = context->CreateVertexSet(CRealtimeSelectionMarks::kBoxVertices);
      ASSERT_NE(set, nullptr);
      marks.DrawSelectionBox(cube, *context, cube->GetWorldBounds(), *set, true);
    }
    camera->EndRender(1);
    context->EndFrame();
  }
  // Compares the three low bytes one by one, with a tolerance of 40 for shading and rounding: 217
  // against 255 differs by 38 and passes, 214 differs by 41 and fails. The top byte is ignored.
  static bool Near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
      const int a = int((pixel >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
      if (a - b > 40 || b - a > 40) return false;
    }
    return true;
  }
  // Walks the whole picture, so a count of 0 means that the colour appears nowhere.
  int Count(uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += Near(context->PixelAt(x, y), rgb);
    return n;
  }

  CDocumentModel document;
  std::unique_ptr<COSMesaContext> context;
  std::unique_ptr<COptCamera> camera;
  // The parts below keep to this one draw state and frame, and each takes the parts declared above
  // it, so the declaration order matters. SetUp fills in the frame's context and render later.
  CRealtimeDrawState draw;
  CRealtimeFrame frame;
  CRealtimeGeometry geometry{draw, frame};
  CRealtimeObjectDrawer drawer{draw, frame, geometry};
  CRealtimeSelectionMarks marks{draw, frame, drawer};
  CObjectTable table;
  CWireframeView wire{nullptr};
  C3dObject* cube = nullptr;
  C3dBaseMaterial* material = nullptr;
};

TEST_F(RealtimePicture, ARedOpaqueCubeGivesARedCentrePixel) {
  Diffuse(1.0f, 0.0f, 0.0f);
  Frame();
  EXPECT_TRUE(Near(context->PixelAt(kWidth / 2, kHeight / 2), 0xFF0000))
      << std::hex << context->PixelAt(kWidth / 2, kHeight / 2);
  // The front face reaches only about 13 pixels from the centre (100, 50), so this corner is clear
  // of it.
  EXPECT_TRUE(Near(context->PixelAt(2, 2), 0xFFFFFF)) << "the background around it";
}

TEST_F(RealtimePicture, ASelectedCubeShowsRedBoxEdgesAndBlackCornerPoints) {
  // The cube is green so that red can come only from the box.
  Diffuse(0.0f, 1.0f, 0.0f);
  cube->Select();
  Frame();
  // Selecting alone draws no red here; this is the baseline for the frame with the box.
  EXPECT_EQ(Count(0xFF0000), 0);
  EXPECT_TRUE(Near(context->PixelAt(kWidth / 2, kHeight / 2), 0x00FF00));
  Frame(true);
  EXPECT_GT(Count(0xFF0000), 40) << "the box's edges";
  // The grey is 0.3 of 255, about 77 or 0x4D. The front face's centre lies on the view axis, so
  // its point covers the centre pixel.
  EXPECT_TRUE(Near(context->PixelAt(kWidth / 2, kHeight / 2), 0x4D4D4D)) << "the front face's grey point";
  EXPECT_TRUE(Near(context->PixelAt(kWidth / 2 + 6, kHeight / 2 - 5), 0x00FF00)) << "the face stays green";
  // A corner nearest the camera, (1, 1, -1) at 9 units: its point is a black 4 x 4 square.
  const float f = (kHeight / 2) / std::tan(0.4f);
  // The field of view is 0.8 radians, so f is 50 / tan(0.4), about 118.3. One unit at distance 9
  // is then about 13.1 pixels, which puts the corner near (113, 36).
  const int x = int(kWidth / 2 + f / 9.0f), y = int(kHeight / 2 - f / 9.0f);
  int black = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) black += Near(context->PixelAt(x + dx, y + dy), 0x000000);
  // The point should fill 16 of the 49 pixels searched; 9 to 25 leaves room for rounding at its
  // edges.
  EXPECT_GE(black, 9) << "near " << x << ", " << y;
  EXPECT_LE(black, 25);
}

TEST_F(RealtimePicture, AnUnselectedCubesOutlineShowsItsWireColour) {
  cube->SetWireColor(0x000000FF);
  draw.lineMode = true;
  context->SetPolygonMode(CContextBase::kOutlines, 0);
  context->SetPolygonMode(CContextBase::kOutlines, 1);
  // SetUp switched the sun on, and this test does not call SetupLights, so it turns all eight
  // lights off itself as line mode does. Apply follows each change to pass it on.
  for (int i = 0; i < 8; ++i) {
    camera->Render().GetLight(i)->Enable(false);
    camera->Render().GetLight(i)->Apply();
  }
  Frame();
  EXPECT_GT(Count(0x0000FF), 40) << "blue edges";
  // Off the faces' diagonals: inside the outline, not filled.
  EXPECT_TRUE(Near(context->PixelAt(kWidth / 2 + 6, kHeight / 2 - 1), 0xFFFFFF))
      << "the faces are not filled";
}

}  // namespace
