// One real-time frame: the window's place, the projection, the depth range, the camera and the
// order of drawing, and the finished picture copied into the window.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "docwindow/CDocWindow.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeLights.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "math/C3dBox.h"
#include "objects/C3dBaseCamera.h"
#include "ostrum/CContextBase.h"
#include "ostrum/COstrum.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"
#include "scene/RealtimeDrawing.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPiF = 1.5707964f;

}  // namespace

int32_t CRealtimeView::SetArea(const QRect& area) {
  CRealtimeView* view = Instance();
  return view ? view->DoSetArea(area) : kResultNotFound;
}

int32_t CRealtimeView::DoSetArea(const QRect& area) {
  // Dropped even when the rectangle is unchanged; until DoRenderFrame fetches the window's camera
  // again, UpdateProjection answers 6.
  viewCamera_ = nullptr;
  if (area == area_) return 0;
  MoveTo(area.left, area.top);
  Resize(area.Width(), area.Height());
  Invalidate();
  // The area is remembered only with a context. Without one the canvas still moves, and the same
  // rectangle given again after a context was made is not taken for unchanged, so the projection
  // gets its size.
  if (context_) {
    area_ = area;
    CDocWindow* window = DocWindow();
    viewCamera_ = window ? window->ViewCamera() : nullptr;
    DoUpdateProjection();
    if (contextType_ == COstrum::kContextWindowMarks && context_->ModeValue() != kWindowMarksModeValue)
      context_->SetModeValue(kWindowMarksModeValue);
  }
  MarkSceneDirty();
  return 0;
}

int32_t CRealtimeView::UpdateProjection() {
  CRealtimeView* view = Instance();
  return view ? view->DoUpdateProjection() : kResultNotFound;
}

// Runs the frustum through in a fixed order: rectangle and angle first, then ApplyFrustum, and
// only then is the matrix read. The depth planes must already be set, which is why DoRenderFrame
// calls SetDepthRange before it.
int32_t CRealtimeView::DoUpdateProjection() {
  if (!viewCamera_ || !camera_ || !context_) return kResultNotFound;
  const int32_t w = area_.Width(), h = area_.Height();
  CDocWindow* window = DocWindow();
  const CImage* dest = window && window->WireframeView() ? window->WireframeView()->Destination() : nullptr;
  const float destW = dest ? float(dest->Width()) : 0.0f, destH = dest ? float(dest->Height()) : 0.0f;
  // Pan is a share of the wireframe picture's size: 0.1 on a destination 800 wide shifts by 80.
  // Without a destination the shift is zero.
  context_->SetProjectionOffset(destW * float(viewCamera_->PanX()), destH * float(viewCamera_->PanY()));
  CFrustum& frustum = camera_->Frustum();
  frustum.SetFrustumRect({0, 0, w, h});
  // An empty area would divide by zero, so the old angle is kept. Otherwise, a field of view of
  // 1.0 radian is cut to 0.8; in an 800 by 600 area tan(0.4) = 0.423 times 0.75 is 0.317, giving a
  // vertical angle of about 0.614.
  if (w > 0 && h > 0) {
    // The camera's field of view is horizontal; the kernel takes the vertical angle.
    const double half = std::tan(viewCamera_->FieldOfView() * kFovShare / 2.0) * double(h) / double(w);
    frustum.SetViewAngle(float(2.0 * std::atan(half)));
  }
  frustum.ApplyFrustum();
  context_->ResetProjection(frustum.Projection());
  context_->ProjectionStack().Push();
  // The zoom acts as a divisor: 2 scales that axis by 0.5. Zero or a negative zoom counts as 1,
  // and depth is left unscaled.
  const double zx = viewCamera_->ZoomX(), zy = viewCamera_->ZoomY();
  context_->ProjectionStack().Multiply(
      CMatrix::Scale(zx > 0.0 ? float(1.0 / zx) : 1.0f, zy > 0.0 ? float(1.0 / zy) : 1.0f, 1.0f));
  return 0;
}

// Without depth cueing the fixed range 0.5 to 2000 is used. With it the range is fitted to the
// scene: the world boxes of the objects are merged and the eight corners of the result measured
// along the camera's z axis.
void CRealtimeView::SetDepthRange(CDocWindow& window) {
  CWireframeView& wire = *window.WireframeView();
  float nearPlane = kDefaultNear, farPlane = kDefaultFar;
  if (wire.DepthCue()) {
    CObjectTable& objects = window.ObjectTable();
    C3dBox scene;
    bool any = false;
    for (uint32_t i = 0; i < objects.Count(); ++i) {
      C3dObject* object = objects.At(i);
      if (!object) continue;
      C3dBox box;
      C3dBox::Transform(box, object->GetLocalBounds(), object->Transform().WorldMatrix());
      // The first box is taken over whole, so nothing of the default-made box gets into the merged
      // bounds.
      if (!any) {
        scene = box;
        any = true;
      } else {
        scene.Extend(box.min);
        scene.Extend(box.max);
      }
    }
    if (any) {
      const C3dMatrix& m = wire.WorldToCamera();
      double zMin = 0.0, zMax = 0.0;
      // The bits of k pick the corner: k = 5 takes the largest x, the smallest y and the largest
      // z.
      for (int k = 0; k < 8; ++k) {
        const double x = k & 1 ? scene.max.x : scene.min.x;
        const double y = k & 2 ? scene.max.y : scene.min.y;
        const double z = k & 4 ? scene.max.z : scene.min.z;
        const double c = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
        zMin = k == 0 ? c : std::min(zMin, c);
        zMax = k == 0 ? c : std::max(zMax, c);
      }
      // Half the nearest depth, but at least 0.5: depths from 10 to 40 give the range 5 to 40, and
      // depths from -3 to 40 give 0.5 to 40.
      const float n = std::max(kDefaultNear, float(0.5 * zMin));
      const float f = float(zMax);
      // A scene wholly behind the camera has no depth range of its own.
      if (f > n) {
        nearPlane = n;
        farPlane = f;
      }
    }
  }
  // Stored only; the planes take effect when DoUpdateProjection applies the frustum.
  camera_->Frustum().SetNearPlane(nearPlane);
  camera_->Frustum().SetFarPlane(farPlane);
}

void CRealtimeView::PlaceCamera(CDocWindow& window) {
  const CMatrix world = ToKernelMatrix(viewCamera_->Transform().WorldMatrix());
  // The document camera's matrix is taken apart into angles, scale and position. The scale is not
  // passed on, so the kernel camera only turns and moves.
  CVector angles, scale;
  CPosition position;
  world.GetInfo(angles, scale, position);
  // The straight back and bottom views sit where the decomposition may pick other angles.
  if (viewCamera_ == window.Camera(CDocWindow::kBackCamera))
    angles.Set(0.0f, kPi, 0.0f);
  else if (viewCamera_ == window.Camera(CDocWindow::kBottomCamera))
    angles.Set(-kHalfPiF, kPi, 0.0f);
  camera_->Transform().SetEuler(angles);
  camera_->Transform().SetPosition(position);
}

int32_t CRealtimeView::RenderFrame(bool interactive) {
  CRealtimeView* view = Instance();
  return view ? view->DoRenderFrame(interactive) : 0;
}

bool CRealtimeView::LastFrameCutShort() {
  CRealtimeView* view = Instance();
  return view && view->drawer_.Interrupted();
}

// Hidden views and views with neither geometry nor a requested rebuild answer 0 without drawing.
// Everything that can stop the frame early comes before BeginRender, so a begun render is always
// ended.
int32_t CRealtimeView::DoRenderFrame(bool interactive) {
  if (!Visible()) return 0;
  CDocWindow* window = DocWindow();
  if (!window || !window->WireframeView() || !context_ || !camera_) return kResultOutOfMemory;
  if (!geometry_.Ready() && !geometry_.RebuildRequested()) return 0;
  CWireframeView& wire = *window->WireframeView();
  CObjectTable& objects = window->ObjectTable();
  draw_.wireframe = &wire;

  SetDepthRange(*window);
  viewCamera_ = window->ViewCamera();
  if (!viewCamera_) return kResultOutOfMemory;
  DoUpdateProjection();
  // background_ remembers the colour last given to the context, so the clear colour is set again
  // only after a change.
  if (wire.BackgroundColor() != background_) {
    background_ = wire.BackgroundColor();
    SetClearColour(background_);
  }
  if (int32_t err = geometry_.RebuildRequestedGeometry(&objects, &wire)) return err;
  CRender& render = *frame_.render;
  CRealtimeLights::SetupLights(render, window->LightTable(), draw_.lineMode);
  CRealtimeLights::SetupAmbientAndSun(render, Visible(), objects, window->LightTable(), window->Sky(),
                                      window->Sun(), &window->Job().cameraMatrix);
  frame_.defaultSurface = draw_.lineMode ? unlitMaterial_ : litMaterial_;
  // No material exists before the first InitScene, hence the test.
  if (frame_.defaultSurface) context_->SetMaterial(*frame_.defaultSurface);
  frame_.playback = PlaybackMode();
  frame_.linkDrag = window->LinkDragActive();
  wire.UseCameraForProjection();
  PlaceCamera(*window);
  drawer_.BeginFrame();
  // A press may have brought the document window forward.
  if (CConsole* console = Console()) console->PlaceAbove(this, window);

  camera_->BeginRender(1);
  const int32_t drawn = drawer_.DrawObjects(objects, wire, interactive);
  marks_.DrawSelection(*window, wire, boxVertices_.get());
  // The render and the frame are closed before the drawing result is looked at, so a failed frame
  // leaves no open pair behind.
  camera_->EndRender(1);
  context_->EndFrame();
  if (drawn) {
    // A failed frame is not copied, so the canvas keeps its previous picture. With the geometry
    // marked not ready, further frames return at the top until a rebuild is requested or Start
    // sets the scene up again.
    geometry_.SetReady(false);
    return drawn;
  }
  // The copy has to come before the marks, which are painted on the canvas and would be
  // overwritten by it.
  CopyPicture();
  marks_.DrawEndOfFrameMarks(*window, DrawingDest());
  Drawn(Local());
  return 0;
}

void CRealtimeView::CopyPicture() {
  CImage& picture = Destination();
  const uint8_t* rgba = context_->Pixels();
  if (!rgba || !picture.IsValid()) return;
  // Context and canvas may differ in size, so only the part both cover is copied; each side steps
  // through its rows by its own width.
  const int32_t w = std::min(picture.Width(), int32_t(context_->Width()));
  const int32_t h = std::min(picture.Height(), int32_t(context_->Height()));
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* from = rgba + size_t(y) * size_t(context_->Width()) * 4;
    uint32_t* to = picture.Pixels() + size_t(y) * size_t(picture.Width());
    // Turns RGBA bytes into 0xAARRGGBB and forces full opacity: the bytes 0x10, 0x20, 0x30 become
    // 0xFF102030 whatever their alpha.
    for (int32_t x = 0; x < w; ++x, from += 4)
      to[x] = 0xFF000000u | uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | from[2];
  }
}

void CRealtimeView::CopyPictureInto(CImage& image) {
  CRealtimeView* view = Instance();
  if (!view || !image.IsValid()) return;
  const CImage& picture = view->Destination();
  // Copies only the common top left part, unscaled; pixels of a larger image beyond it keep their
  // content.
  const int32_t w = std::min(picture.Width(), image.Width()), h = std::min(picture.Height(), image.Height());
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(image.Pixels() + size_t(y) * size_t(image.Width()),
                picture.Pixels() + size_t(y) * size_t(picture.Width()), size_t(w) * 4);
}

// Uses the wireframe view's projection, not the kernel's matrices. Without a window or wireframe
// view the point comes out as (0, 0), which cannot be told from a real corner point.
void CRealtimeView::ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) {
  CDocWindow* window = DocWindow();
  if (window && window->WireframeView()) {
    window->WireframeView()->ProjectPoint(world, x, y);
    return;
  }
  x = y = 0;
}

// Without a window or wireframe view no point counts as in front.
bool CRealtimeView::IsInFront(const C3dVector& world) {
  CDocWindow* window = DocWindow();
  return window && window->WireframeView() && window->WireframeView()->IsInFront(world);
}
