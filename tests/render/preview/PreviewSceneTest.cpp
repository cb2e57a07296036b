/*
 * Renders 64 by 48 previews and checks them at single pixels, mostly found by projecting world
 * points, or compares two pictures pixel by pixel. A test sets up the renderer, builds the scene,
 * gives it a material or a light, then resets the ray tree, restarts and renders. Render returns
 * kResultCancelled when the interrupt stops it, and calling it again without a restart carries the
 * same frame on until kResultOK.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PreviewSceneFixture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CImage.h"
#include "render/preview/CPreviewScene.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "render/ScriptedInterrupt.h"

using namespace preview_test;

namespace {

constexpr int32_t kSceneWidth = 64;
constexpr int32_t kSceneHeight = 48;
const QRect kSceneWhole{0, 0, kSceneWidth, kSceneHeight};

// A user who stops at every k-th question, on a clock that moves one tick a look.
struct SceneSliceInterrupt : ScriptedInterrupt {
  explicit SceneSliceInterrupt(int32_t every = 0) : ScriptedInterrupt(every, 1) {}
};

// The scene of an owner that previews a material on the shape of the (empty) selection.
struct MaterialPreview {
  explicit MaterialPreview(const PreviewKind& kind = kMaterialEditor) {
    EXPECT_TRUE(scene.IsValid());
    SetUpRenderer(scene, kind);
    // An ASSERT returns from its function and so cannot stand in a constructor; a failed build is
    // recorded here and the test runs on.
    EXPECT_EQ(scene.Build(kSceneWidth, kSceneHeight, true, true, CPreviewScene::kCurrent), kResultOK);
  }
  // The owner's restart after a change, then the whole frame.
  int32_t Restart() {
    // The result is that of the first Render alone: with an interrupt set it may be
    // kResultCancelled, and the caller then has to go on rendering.
    EXPECT_TRUE(scene.Renderer().ResetRayTree());
    scene.Renderer().Restart(true);
    return scene.Render(nullptr, kSceneWhole);
  }
  uint32_t At(const C3dVector& p) {
    int32_t x = 0, y = 0;
    EXPECT_TRUE(PixelOf(scene, p, x, y));
    return scene.Picture()->Pixel(x, y);
  }
  // Members are destroyed in reverse order, so the application has to stand before the scene to
  // outlive it.
  CAppl appl;  // the terrain keeps its heights in the application's spooled memory
  CPreviewScene scene;
};

// With the radius of 1.25 the sphere's lowest point is at y = 0.01, just clear of the plane y = 0
// that holds the two ground points.
const C3dVector kShownCentre(0.0, 1.26, 0.0);
// The sun shines from +x, 45 degrees up: the shown sphere's shadow lies towards -x.
const C3dVector kInShadow(-1.5, 0.0, -0.6);
// The mirror image of kInShadow about the vertical axis. A line from kInShadow towards the sun
// passes 0.62 from the sphere's centre, within the radius of 1.25; from here it passes at 2.04 and
// misses.
const C3dVector kLitGround(1.5, 0.0, 0.6);

// Both pictures must have the same size, as the loops follow the first one. The ASSERT ends the
// comparison at the first differing pixel, so a bad frame gives one message and not thousands.
void ExpectSameScenePictures(const CImage& a, const CImage& b, const char* what) {
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << what << " at " << x << ", " << y;
}

}  // namespace

TEST(PreviewScene, ObjectPreviewsShowTheLitShapeTheSkyAndTheShadow) {
  for (const auto& kind : {kMaterialEditor, kNanoPreview, kPresetLibrary}) {
    MaterialPreview preview(kind);
    CPreviewScene& scene = preview.scene;
    ASSERT_NE(scene.ShownObject(), nullptr);
    EXPECT_EQ(scene.ShownObject()->GetKind(), MakeFourCC("sphr")) << kind.name;  // nothing selected
    scene.SetMaterial(Matte(0.9f, 0.1f, 0.1f));
    ASSERT_EQ(preview.Restart(), kResultOK) << kind.name;
    EXPECT_FALSE(scene.Renderer().Pending());

    const uint32_t object = preview.At(kShownCentre);
    EXPECT_GT(Red(object), 100) << kind.name;
    // The material reflects nine times as much red as green; a factor of 3 leaves room for the
    // colour of the light.
    EXPECT_GT(Red(object), 3 * Green(object)) << kind.name;
    const uint32_t sky = scene.Picture()->Pixel(kSceneWidth / 2, 1);
    EXPECT_GT(Blue(sky), Red(sky) + 40) << kind.name;
    const uint32_t shadow = preview.At(kInShadow), lit = preview.At(kLitGround);
    EXPECT_LT(2 * Brightness(shadow), Brightness(lit)) << kind.name;
    // The neutral ground keeps its grey.
    EXPECT_LT(std::abs(Red(lit) - Blue(lit)), 24) << kind.name;
  }
}

TEST(PreviewScene, SkyPresetsShowASmallShapeInTheSkyWithoutGround) {
  CPreviewScene scene;
  SetUpRenderer(scene, kSkyPresets);
  ASSERT_EQ(scene.Build(kSceneWidth, kSceneHeight, true, false, CPreviewScene::kSphere), kResultOK);
  ASSERT_EQ(scene.SetupSkyPreview(), kResultOK);
  scene.SetMaterial(Matte(0.9f, 0.1f, 0.1f));
  ASSERT_TRUE(scene.Renderer().ResetRayTree());
  scene.Renderer().Restart(true);
  ASSERT_EQ(scene.Render(nullptr, kSceneWhole), kResultOK);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PixelOf(scene, C3dVector(0.0, 0.8, 0.0), x, y));
  const uint32_t object = scene.Picture()->Pixel(x, y);
  EXPECT_GT(Red(object), 3 * Green(object));
  // Where the ground would carry the shadow, the sky below the horizon shows.
  ASSERT_TRUE(PixelOf(scene, C3dVector(-0.4, 0.0, 0.0), x, y));
  // A shadowed ground would be dark here, so the brightness limit below tells the sky from a
  // ground that was left in.
  const uint32_t below = scene.Picture()->Pixel(x, y);
  EXPECT_GT(Blue(below), Red(below));
  EXPECT_GT(Brightness(below), 200);
}

TEST(PreviewScene, LightPreviewIsLitOnlyByThePreviewedLight) {
  CPreviewScene scene;
  SetUpRenderer(scene, kLightEditor);
  CObjectTable documentObjects;
  // Pointing the job at a foreign table first gives the check below its meaning: it passes only if
  // the setup puts the scene's own table back.
  scene.Job().objects = &documentObjects;
  ASSERT_EQ(scene.Build(kSceneWidth, kSceneHeight, false, true, CPreviewScene::kCurrent), kResultOK);
  ASSERT_EQ(scene.SetupLightPreview(), kResultOK);
  EXPECT_EQ(scene.Job().objects, &scene.Objects());
  ASSERT_TRUE(scene.Renderer().ResetRayTree());
  scene.Renderer().Restart(true);
  ASSERT_EQ(scene.Render(nullptr, kSceneWhole), kResultOK);
  // The preview sun is black and so is the sky.
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PixelOf(scene, C3dVector(0.0, 0.0, 0.0), x, y));
  // The mask drops the top byte, so that only the three colour channels have to be zero.
  EXPECT_EQ(scene.Picture()->Pixel(x, y) & 0xFFFFFFu, 0u);
  EXPECT_EQ(scene.Picture()->Pixel(kSceneWidth / 2, 1) & 0xFFFFFFu, 0u);

  std::unique_ptr<C3dObject> light(C3dSphereLight::Create());
  auto* l = static_cast<C3dLight*>(light.get());
  l->SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
  l->SetIntensity(1.0);
  l->SetRenderFlags(C3dLight::kRenderIsLight, true);
  ASSERT_EQ(scene.SetPreviewObject(CPreviewScene::kLight, light.get()), kResultOK);
  ASSERT_EQ(scene.Lights().Count(), 2u);
  EXPECT_EQ(scene.Lights().At(1), scene.Clone());
  // No restart is asked for here. The last frame was finished and black, so the checks below hold
  // only if SetPreviewObject itself makes the renderer begin again.
  ASSERT_EQ(scene.Render(nullptr, kSceneWhole), kResultOK);
  // Uses the x and y still held from the origin's projection, so it has to come before the next
  // PixelOf overwrites them.
  const uint32_t below = scene.Picture()->Pixel(x, y);
  ASSERT_TRUE(PixelOf(scene, C3dVector(-20.0, 0.0, 20.0), x, y));
  const uint32_t far = scene.Picture()->Pixel(x, y);
  EXPECT_GT(Brightness(below), 60);
  EXPECT_GT(Brightness(below), Brightness(far));
  EXPECT_EQ(scene.Picture()->Pixel(kSceneWidth / 2, 1) & 0xFFFFFFu, 0u);
}

TEST(PreviewScene, AFrameRenderedInSlicesEqualsOneRenderedInOneGo) {
  // The two kinds have opposite block settings, 4 with an initial 1 and 1 with an initial 4, so
  // both ways of filling the picture are interrupted.
  for (const auto& kind : {kMaterialEditor, kPresetLibrary}) {
    MaterialPreview whole(kind);
    whole.scene.SetMaterial(Matte(0.2f, 0.7f, 0.3f));
    ASSERT_EQ(whole.Restart(), kResultOK);

    MaterialPreview sliced(kind);
    sliced.scene.SetMaterial(Matte(0.2f, 0.7f, 0.3f));
    SceneSliceInterrupt user(9);
    sliced.scene.Renderer().SetInterrupt(&user);
    // The count starts at 1 because Restart has already rendered the first slice.
    int32_t result = sliced.Restart(), slices = 1;
    // The limit turns a frame that never finishes into a failed check instead of an endless loop.
    for (; result == kResultCancelled && slices < 100000; ++slices)
      result = sliced.scene.Render(nullptr, kSceneWhole);
    ASSERT_EQ(result, kResultOK) << kind.name;
    // Guards against an interrupt that hardly ever stops the renderer, which would make the
    // comparison prove nothing.
    EXPECT_GT(slices, 10) << kind.name;
    ExpectSameScenePictures(*sliced.scene.Picture(), *whole.scene.Picture(), kind.name);
  }
}

TEST(PreviewScene, AnotherMaterialChangesOnlyThePixelsOfTheShownObject) {
  MaterialPreview preview;
  CPreviewScene& scene = preview.scene;
  scene.SetMaterial(Matte(0.9f, 0.1f, 0.1f));
  ASSERT_EQ(preview.Restart(), kResultOK);
  // The scene draws into the same picture again, so the first frame has to be copied out.
  CImage before(kSceneWidth, kSceneHeight);
  ASSERT_EQ(before.CopyIVs(*scene.Picture()), kResultOK);

  scene.SetMaterial(Matte(0.1f, 0.3f, 0.9f));
  ASSERT_EQ(preview.Restart(), kResultOK);
  // A pixel may change only where a ray through it meets the sphere, or, filled from the corners
  // of its adaptive block, one through a pixel of the same block.
  auto seesSphere = [&](int32_t x, int32_t y) {
    C3dVector d;
    double distance = 0.0;
    scene.Renderer().PixelRay(x, y, d, distance);
    const C3dVector o = scene.Renderer().Eye() - kShownCentre;
    // With d of unit length, the ray's line meets the sphere when b * b - c is not negative. From
    // an eye 5 away, c = 25 - 1.5625 = 23.4375: aimed at the centre, b * b = 25 hits; at right
    // angles, b = 0 misses.
    const double b = Dot(o, d), c = Dot(o, o) - 1.25 * 1.25;
    return b * b - c >= 0.0;
  };
  int32_t changed = 0;
  for (int32_t y = 0; y < kSceneHeight; ++y)
    for (int32_t x = 0; x < kSceneWidth; ++x) {
      if (before.Pixel(x, y) == scene.Picture()->Pixel(x, y)) continue;
      ++changed;
      bool near = false;
      // Rounds down to the block's first pixel, so (13, 6) belongs to the block at (12, 4). The
      // loops include 4 because the far corners, here x = 16 and y = 8, are the next blocks' first
      // pixels. The mask must match the material editor's block size of 4.
      const int32_t bx = x & ~3, by = y & ~3;
      for (int32_t j = 0; j <= 4 && !near; ++j)
        for (int32_t i = 0; i <= 4 && !near; ++i) near = seesSphere(bx + i, by + j);
      EXPECT_TRUE(near) << x << ", " << y << std::hex << " " << before.Pixel(x, y) << " "
                        << scene.Picture()->Pixel(x, y);
    }
  // At least an eighth of the picture, 384 of 3072 pixels, has to change; two equal pictures would
  // pass the loop above unnoticed.
  EXPECT_GT(changed, kSceneWidth * kSceneHeight / 8);
  const uint32_t object = preview.At(kShownCentre);
  EXPECT_GT(Blue(object), 2 * Red(object));
}

TEST(PreviewScene, HundredRestartsOverShapesMaterialsAndSkiesEndInTheRightPicture) {
  MaterialPreview preview;
  CPreviewScene& scene = preview.scene;
  SceneSliceInterrupt user(7);
  scene.Renderer().SetInterrupt(&user);
  const FourCC codes[] = {CPreviewScene::kBox,    CPreviewScene::kCylinder, CPreviewScene::kCone,
                          CPreviewScene::kTorus,  CPreviewScene::kPyramid,  CPreviewScene::kSquare,
                          CPreviewScene::kDisk,   CPreviewScene::kGround,   CPreviewScene::kSphere,
                          CPreviewScene::kTerrain};
  for (int32_t i = 0; i < 100; ++i) {
    const FourCC code = codes[i % 10];
    if (i % 3 == 0) scene.SetMaterial(Matte(float(i % 7) / 7.0f, 0.5f, float(i % 5) / 5.0f));
    if (i % 17 == 0) {
      ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kNeutralGround), kResultOK);
    }
    // Steps 0, 46 and 92 choose the normal view, 23 and 69 the close-up.
    if (i % 23 == 0) {
      ASSERT_EQ(scene.ChooseMenuCode(i % 2 ? CPreviewScene::kCloseUp : CPreviewScene::kNormalView),
                kResultOK);
    }
    // The choice has to restart the frame by itself, dropping the one the previous step left
    // unfinished.
    ASSERT_EQ(scene.ChooseMenuCode(code), kResultOK) << i;
    EXPECT_EQ(scene.Render(nullptr, kSceneWhole), kResultCancelled) << i;  // a few slices only
  }
  // Back to the start: the sphere, the normal view, the neutral ground, one material.
  if (!scene.NeutralGround()) {
    // This menu code switches the ground over, so it is chosen only when the neutral ground is
    // off.
    ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kNeutralGround), kResultOK);
  }
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kNormalView), kResultOK);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kBox), kResultOK);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kSphere), kResultOK);
  scene.SetMaterial(Matte(0.2f, 0.7f, 0.3f));
  // Without an interrupt the restart below renders the whole frame in one call.
  scene.Renderer().SetInterrupt(nullptr);
  ASSERT_EQ(preview.Restart(), kResultOK);

  // A scene without that history, showing the sphere because nothing is selected; any state left
  // over from the restarts appears as a differing pixel.
  MaterialPreview fresh;
  fresh.scene.SetMaterial(Matte(0.2f, 0.7f, 0.3f));
  ASSERT_EQ(fresh.Restart(), kResultOK);
  ExpectSameScenePictures(*scene.Picture(), *fresh.scene.Picture(), "after 100 restarts");
}
