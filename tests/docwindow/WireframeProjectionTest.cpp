// The wireframe view's projection against the formula: a cube's corners, seen through a turned
// and panned camera, land on the pixels the camera's view parameters give, and are drawn there.
#include <gtest/gtest.h>

#include <cmath>

#include "WireframeFixture.h"
#include "objects/C3dCube.h"

namespace {

class WireframeProjection : public WireframeStage {};

// The pixel of a world point by the projection formula: camera-space coordinates from the eye
// (f behind the camera along its view), scaled by f / z onto the view plane, then to pixels.
void WireFormulaPixel(C3dBaseCamera& camera, int32_t width, int32_t height, const C3dVector& world,
                      double& px, double& py) {
  C3dVector position, right, up, forward;
  camera.GetPosition(position);
  double f = 0.0;
  float film[2], offset[2];
  camera.GetViewParameters(position, right, up, forward, f, film, offset, width, height);
  const C3dVector eye = position - forward * f;
  const C3dVector d = world - eye;
  const double x = Dot(d, right), y = Dot(d, up), z = Dot(d, forward);
  px = width * 0.5 + (x * f / z) * width / film[0] + camera.PanX() * width;
  py = height * 0.5 - (y * f / z) * height / film[1] + camera.PanY() * height;
}

TEST_F(WireframeProjection, CubeCornersLandOnTheFormulasPixels) {
  const struct {
    const char* what;
    C3dVector at;
    double pitch, yaw, panX, panY, filmScale;
  } cameras[] = {
      {"level, straight ahead", {0.0, 0.5, -10.0}, 0.0, 0.0, 0.0, 0.0, 1.0},
      {"turned and panned", {3.0, 2.5, -8.0}, 0.15, -0.3, 0.04, -0.03, 1.0},
      {"wide film: the eye well behind the camera", {1.0, 1.5, -6.0}, 0.1, -0.1, 0.0, 0.0, 1.0e5},
  };
  C3dObject* cube = Add(C3dCube::Create());
  cube->SetFlags(C3dObject::kShowAsBox, true);  // drawn as its box: the twelve edges
  cube->SetWireColor(0x000000);
  Place(*cube, C3dVector(0.2, 1.0, 0.5), 2.0);
  view.SetShadows(false);
  view.SetHideUnderground(false);
  view.SetDepthCueStrength(0.0f);
  for (const auto& c : cameras) {
    SCOPED_TRACE(c.what);
    PlaceCamera(c.at, c.pitch, c.yaw);
    camera->SetPan(c.panX, c.panY);
    camera->SetFilmScale(c.filmScale);
    Redraw();
    const C3dBox& box = cube->GetLocalBounds();
    const C3dMatrix& world = cube->Transform().WorldMatrix();
    for (int corner = 0; corner < 8; ++corner) {
      SCOPED_TRACE(corner);
      const C3dVector local((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                            (corner & 4) ? box.max.z : box.min.z);
      C3dVector p;
      world.TransformPoint(local, p);
      double fx = 0.0, fy = 0.0;
      WireFormulaPixel(*camera, kWidth, kHeight, p, fx, fy);
      ASSERT_TRUE(fx > 2 && fx < kWidth - 3 && fy > 2 && fy < kHeight - 3) << "corner in view";
      int32_t x = 0, y = 0;
      ASSERT_TRUE(view.IsInFront(p));
      view.ProjectPoint(p, x, y);
      EXPECT_EQ(x, int32_t(fx));
      EXPECT_EQ(y, int32_t(fy));
      EXPECT_TRUE(InkedNear(x, y)) << "an edge ends there";
    }
  }
}

TEST_F(WireframeProjection, PixelRaysPassThroughWhatProjectsThere) {
  // A wide film puts the eye far behind the camera; a point near the camera must still lie on
  // the ray of the pixel it projects to.
  camera->SetFilmScale(1.0e5);
  PlaceCamera(C3dVector(0.0, 1.0, -3.0), 0.2, 0.4);
  AddSegment({-1, 1, 0}, {1, 1, 0});
  Redraw();
  const C3dVector points[] = {{0.0, 1.0, -2.0}, {0.5, 1.3, -1.5}, {-0.4, 0.6, 0.0}};
  for (const C3dVector& p : points) {
    ASSERT_TRUE(view.IsInFront(p));
    int32_t x = 0, y = 0;
    view.ProjectPoint(p, x, y);
    C3dVector origin, direction;
    view.PixelToRay(x, y, origin, direction);
    // Distance of p from the ray, against the size of a pixel at p's distance.
    const C3dVector unit = direction * (1.0 / std::sqrt(direction.LengthSq()));
    const C3dVector toP = p - origin;
    const C3dVector off = toP - unit * Dot(toP, unit);
    const double pixelSize = view.ViewPlaneWidth() / kWidth * Dot(toP, unit) / view.FocalDistance();
    EXPECT_LT(std::sqrt(off.LengthSq()), pixelSize);
  }
}

}  // namespace
