// Where the document's picture sits in the window, what is painted around it, the switch between
// the scene view and the render display, and the two zooms (the render image's and the view
// camera's).
#include <algorithm>
#include <cmath>
#include <new>

#include "docwindow/CDocWindow.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "docwindow/CWireframeView.h"
#include "editing/CCameraUndo.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CDeviceContext.h"
#include "quorl/QuorlResults.h"

namespace {

// The image zoom's scale at a level: 1, 2|L| magnified below 0, 1 / 2L reduced above.
double ZoomScale(int32_t level) {
  if (level == 0) return 1.0;
  // Level -2 gives 4, so a render pixel covers four display pixels each way; level 2 gives a
  // quarter. Zero must be taken out first, since it would divide by 0 here.
  return level < 0 ? 2.0 * double(-level) : 1.0 / (2.0 * double(level));
}

// The two camera factors are reciprocals, so a step in followed by a step out returns to the same
// zoom but for rounding. A smaller camera zoom value is the closer view.
constexpr double kZoomInFactor = 2.0 / 3.0;
constexpr double kZoomOutFactor = 1.5;
constexpr double kLargestCameraZoom = 100.0;
constexpr double kSmallestCameraZoom = 0.01;

}  // namespace

void CDocWindow::SetViewArea(const QRect& area) {
  viewArea_ = area;
  if (displayMode_ & kRenderDisplay) {
    // ZoomImage returns early when the level does not change, so the level is put at 1 first. The
    // step in from there lands on 0, actual size, and recomputes the displayed size and the source
    // for the new area.
    zoomLevel_ = 1;
    ZoomView(true, false);
  }
}

int32_t CDocWindow::CenterImage(bool resetScroll) {
  if (!docImage_) return 13;
  QPoint shown = viewImage_ ? QPoint{viewImage_->Width(), viewImage_->Height()} : QPoint{0, 0};
  bool overflowX = false, overflowY = false;
  const int32_t aw = viewArea_.Width(), ah = viewArea_.Height();
  if (displayMode_ & kRenderDisplay) {
    const QPoint render = RenderSize();
    // A side that fits the area has nothing to scroll, so its source goes back to the full render.
    // A side that overflows keeps its scroll position.
    if (resetScroll && (docFlags_ & kDocDesktopWide)) {
      if (displayed_.x < aw) source_.left = 0, source_.right = render.x;
      if (displayed_.y < ah) source_.top = 0, source_.bottom = render.y;
    }
    // The element is capped at the area; what lies beyond it is reached through source_, which
    // DrawDocImage reads.
    shown = {std::min(displayed_.x, aw), std::min(displayed_.y, ah)};
    overflowX = displayed_.x > aw;
    overflowY = displayed_.y > ah;
  }
  // The scene view does not scroll: a view picture larger than the area shows its middle, where
  // the camera looks, not its top-left corner (empty sky for a large document). The render
  // display scrolls its source instead and starts at the area's corner.
  const int32_t left = overflowX ? viewArea_.left : viewArea_.left + aw / 2 - shown.x / 2;
  // With an area 800 high and a view picture 1000 high, the top is 400 - 500 = -100 from the
  // area's top, so 100 rows are cut off at either end.
  const int32_t top = overflowY ? viewArea_.top : viewArea_.top + ah / 2 - shown.y / 2;
  docImage_->SetLocation({left, top, left + shown.x, top + shown.y});
  if ((displayMode_ & kSceneView) && !(displayMode_ & kRenderDisplay))
    CRealtimeView::SetArea(DocImageDesktopRect());
  Invalidate();
  return 0;
}

int32_t CDocWindow::ToggleImageMode() {
  hoverInfoShown_ = false;
  if (displayMode_ & kRenderDisplay) {
    TurnToScene();
    CenterImage(false);
    ResumeRealtimeView();
  } else {
    SuspendRealtimeView();
    // The mode bits must change before ZoomView, which picks the image zoom or the camera zoom by
    // kRenderDisplay.
    displayMode_ = (displayMode_ & ~kSceneView) | kRenderDisplay;
    HideChiclets();
    zoomLevel_ = 1;
    ZoomView(true, false);
  }
  Invalidate();
  return kResultHandled;
}

int32_t CDocWindow::ZoomView(bool zoomIn, bool reset) {
  return (displayMode_ & kRenderDisplay) ? ZoomImage(zoomIn, reset) : ZoomCamera(zoomIn, reset);
}

int32_t CDocWindow::ZoomImage(bool zoomIn, bool reset) {
  // Zooming in lowers the level and zooming out raises it. At either end the clamp gives back the
  // current level, and the request counts as handled with nothing changed.
  int32_t level = reset ? 0 : std::clamp(zoomLevel_ + (zoomIn ? -1 : 1), kMinZoomLevel, kMaxZoomLevel);
  if (level == zoomLevel_) return kResultHandled;
  const QPoint render = RenderSize();
  const double scale = ZoomScale(level);
  const QPoint displayed{int32_t(render.x * scale), int32_t(render.y * scale)};
  // This refusal comes before the first member is written, so the old level, displayed size and
  // source still agree with each other.
  if (displayed.x < kMinDisplayedSide || displayed.y < kMinDisplayedSide) return kResultHandled;
  displayed_ = displayed;
  const double aw = viewArea_.Width(), ah = viewArea_.Height();
  const double W = render.x, H = render.y;
  // ix and iy turn the visible extents into render pixels: the source is ix * visW by iy * visH.
  // The branches that already work in render pixels set both to 1.
  double ix = 1.0 / scale, iy = ix;
  double visW = W, visH = H;
  const bool fitsX = aw >= displayed.x, fitsY = ah >= displayed.y;
  if (fitsX && fitsY) {
    source_.left = source_.top = 0;
    if (aw > displayed.x && ah > displayed.y) ix = iy = 1.0;
  } else if (!fitsX && !fitsY) {
    visW = aw < W && ah < H ? aw : W;
    visH = aw < W && ah < H ? ah : H;
    const double r = ah / aw;
    // The source takes the area's proportions so that stretching does not distort it. A 1000 x 800
    // render at scale 2 in a 600 x 400 area has visW 600 and visH 400, halved by ix and iy to a
    // source of 300 x 200.
    if (r != H / W) {
      if (r > 1.0)
        visW = visH / r;
      else
        visH = r * visW;
    } else if (ix == 1.0 && iy == 1.0) {
      visW = aw;
      visH = ah;
    }
  } else if (fitsX) {
    // Overflows only in height.
    ix = iy = 1.0;
    // The full width shows and the height is cut. A 400 x 1000 render at scale 2 is 800 wide; in
    // an area 900 x 600 it shows 600 * 400 / 800 = 300 rows.
    visH = ah * W / displayed.x;
  } else {
    // Overflows only in width: the height case turned on its side.
    ix = iy = 1.0;
    visH = H;
    visW = aw * H / displayed.y;
  }
  // Keeps the middle of the old range, then shifts the new one inside the render. A range of 800
  // to 1000 with extent 400 and limit 1000 first gives 700 to 1100, then 600 to 1000. An extent
  // above the limit ends as the whole side.
  auto recentre = [](int32_t& lo, int32_t& hi, double extent, int32_t limit) {
    int32_t a = int32_t(lo + (hi - lo) * 0.5 - extent * 0.5);
    a = std::max(a, 0);
    int32_t b = int32_t(a + extent);
    if (b > limit) {
      b = limit;
      a = int32_t(limit - extent);
    }
    lo = std::max(a, 0);
    hi = std::min(b, limit);
  };
  recentre(source_.left, source_.right, ix * visW, render.x);
  recentre(source_.top, source_.bottom, iy * visH, render.y);
  zoomLevel_ = level;
  if (patch_) patch_->Hide(false);
  Invalidate();
  // CenterImage places the element from displayed_, so it has to run after that is set; false
  // leaves the source just computed alone.
  CenterImage(false);
  return kResultHandled;
}

int32_t CDocWindow::ZoomCamera(bool zoomIn, bool reset) {
  C3dBaseCamera* camera = ViewCamera();
  if (!camera) return 1;
  std::unique_ptr<CCameraUndo> undo;
  // The director's camera is a working view and gets no undo. For the others the undo is made
  // before the zoom changes and completed by CaptureAfter once it has, and running out of memory
  // leaves the camera untouched.
  if (camera != Camera(kDirectorCamera)) {
    undo.reset(new (std::nothrow) CCameraUndo(camera, &model_.Clock()));
    if (!undo) return kResultOutOfMemory;
  }
  const double oldX = camera->ZoomX(), oldY = camera->ZoomY();
  double zx = oldX, zy = oldY;
  if (reset) {
    zx = zy = 1.0;
  } else {
    const double factor = zoomIn ? kZoomInFactor : kZoomOutFactor;
    zx *= factor;
    zy *= factor;
    // A step past a limit is dropped, not clamped: 80 zoomed out would be 120, so it stays 80.
    // Both axes are refused together, which keeps their ratio.
    const bool refused = zoomIn ? (zx < kSmallestCameraZoom || zy < kSmallestCameraZoom)
                                : (zx > kLargestCameraZoom || zy > kLargestCameraZoom);
    if (refused) {
      zx = oldX;
      zy = oldY;
    } else if (!zoomIn) {
      // Pan times zoom is held constant, so the picture's shift on screen stays the same: pan 0.3
      // at zoom 0.5 becomes 0.2 at 0.75. Above zoom 1 the view is centred again.
      const double panX = zx > 1.0 ? 0.0 : camera->PanX() * oldX / zx;
      const double panY = zy > 1.0 ? 0.0 : camera->PanY() * oldY / zy;
      camera->SetPan(panX, panY);
    }
  }
  camera->SetZoom(zx, zy);
  if (undo) {
    undo->CaptureAfter();
    if (int32_t err = PushUndo(std::move(undo))) return err;
  }
  RedrawView(true);
  UpdateViewProjection();
  // With auto key on, the main camera's new zoom is also stored as a key at the current document
  // time; otherwise its animation would not hold the change.
  if (camera == Camera(kMainCamera) && model_.Clock().autoKey) {
    bool changed = false;
    if (int32_t err = camera->SetKey(model_.Clock().documentTime, changed, -1)) return err;
    model_.Clock().ExtendDuration();
    AddedKey();
  }
  AnnounceChange(kChangeView);
  return kResultHandled;
}

void CDocWindow::Repaint() { CCanvas::Repaint(); }

// Around the picture: the bands outside the view area (or the whole canvas in the desktop-wide
// layout while the palettes show) and the one-pixel frame.
void CDocWindow::PaintAround(CImage& dest, const QRect& area) {
  if (!docImage_) return;
  const uint32_t flags = DocumentFlags();
  const bool wide = (flags & kDocDesktopWide) && !(flags & kPalettesHidden);
  const QRect outer = wide ? Local() : viewArea_;
  const QRect image = docImage_->Location();
  // One pixel outside the picture on each side, so the frame lines cover none of it.
  const QRect frame{image.left - 1, image.top - 1, image.right + 1, image.bottom + 1};
  const uint32_t background = 0xFF000000u | (BkColor() & 0xFFFFFF);
  auto fill = [&](const QRect& r, uint32_t color) {
    const QRect clipped = QIntersect(QIntersect(r, area), dest.Bounds());
    if (clipped.Width() > 0 && clipped.Height() > 0) dest.SetIVs(color, &clipped);
  };
  if (image.top > outer.top || image.left > outer.left) {
    // The top and bottom bands run the full width and the side bands just the frame's height, so
    // the four do not overlap. All stop at the frame's outer edge.
    fill({outer.left, outer.top, outer.right, frame.top}, background);
    fill({outer.left, frame.bottom, outer.right, outer.bottom}, background);
    fill({outer.left, frame.top, frame.left, frame.bottom}, background);
    fill({frame.right, frame.top, outer.right, frame.bottom}, background);
    const uint32_t line = 0xFF000000u | kFrameColor;
    fill({frame.left, frame.top, frame.right, frame.top + 1}, line);
    fill({frame.left, frame.bottom - 1, frame.right, frame.bottom}, line);
    fill({frame.left, frame.top, frame.left + 1, frame.bottom}, line);
    fill({frame.right - 1, frame.top, frame.right, frame.bottom}, line);
  }
}

void CDocWindow::Draw(const QRect& area) {
  CPaletteCanvas::Draw(area);
  // The surround goes on after the canvas has drawn its elements, over whatever they left there.
  PaintAround(Destination(), area);
}

int32_t CDocWindow::DrawPatchFrame(CElement* element, CImage& dest, const QRect& area) {
  const QRect r = element->PhLocation();
  const uint32_t line = 0xFF000000u | kFrameColor;
  // Unlike the document's frame, these lines lie inside the element's own rectangle; right and
  // bottom are exclusive, hence the - 1.
  const QRect sides[] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom},
                         {r.right - 1, r.top, r.right, r.bottom}};
  for (const QRect& side : sides) {
    const QRect clipped = QIntersect(QIntersect(side, area), dest.Bounds());
    if (clipped.Width() > 0 && clipped.Height() > 0) dest.SetIVs(line, &clipped);
  }
  return 0;
}

int32_t CDocWindow::DrawDocImage(CElement* element, CImage& dest, const QRect& area) {
  // The element's first user value must hold the window's pointer, as the cast cannot check it;
  // with null nothing is drawn.
  auto* window = reinterpret_cast<CDocWindow*>(element->UserData(0));
  if (!window) return 0;
  const QRect at = element->PhLocation();
  CDeviceContext dc(&dest);
  dc.SetClipRect(&area);
  if (window->displayMode_ & kRenderDisplay) {
    if (const CImage* picture = window->renderImage_.get()) {
      const QRect& s = window->source_;
      // Equal sizes are copied pixel for pixel, others are stretched to the element. An empty
      // source draws nothing.
      if (s.Width() == at.Width() && s.Height() == at.Height())
        dc.Blit(*picture, s, {at.left, at.top});
      else if (s.Width() > 0 && s.Height() > 0)
        dc.StretchDIB(*picture, s, at);
    }
  } else if (const CImage* picture = window->viewImage_.get()) {
    dc.Blit(*picture, picture->Bounds(), {at.left, at.top});
  }
  dc.SetClipRect(nullptr);
  return 0;
}
