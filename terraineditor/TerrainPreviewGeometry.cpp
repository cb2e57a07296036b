/*
 * Computes where pointers land on the previews and how drags change a stroke or the 3D view, from
 * the arguments alone. A 3D drag has two stages: Drag3DPass steps the view for held modifiers and
 * returns keep flags, which are the ones TurnView takes when it applies the pointer motion.
 * CropHandleAt's codes 1 to 5 match cropframe::Part.
 */
#include "terraineditor/TerrainPreviewGeometry.h"

#include <cstdlib>

#include "math/CMath.h"

namespace terrainpreview {

namespace {
int32_t Sign(int32_t v) { return v < 0 ? -1 : 1; }
}  // namespace

GridCell CellUnderPoint(QPoint point, int32_t previewWidth, int32_t n) {
  GridCell cell;
  if (previewWidth <= 0 || n <= 0) return cell;
  // The row formula reaches n for the topmost pixels: keep it on the grid.
  const int64_t column = int64_t(n) * point.x / previewWidth;
  // With n = 128 and a width of 256, y = 64 gives row 96, and y = 0 gives 128, which is cut to
  // 127.
  const int64_t row = n - int64_t(n) * point.y / previewWidth;
  cell.column = int32_t(column < 0 ? 0 : (column > n - 1 ? n - 1 : column));
  cell.row = int32_t(row < 0 ? 0 : (row > n - 1 ? n - 1 : row));
  return cell;
}

int32_t PickedBrushLevel(uint16_t height, bool alt) {
  const double fraction = alt ? height / 65535.0 : (65535 - height) / 65535.0;
  // Gives the height back, or 65535 minus it with Alt (10000 becomes 55535); the 0.5 rounds away
  // the error of the division.
  return int32_t((1.0 - fraction) * 65535.0 + 0.5);
}

CropGrab CropHandleAt(QPoint p, const CiRect& crop) {
  CropGrab grab;
  if (p.x < crop.left || p.x > crop.right || p.y < crop.top || p.y > crop.bottom) return grab;
  const bool nearLeft = p.x - crop.left <= kCropGrab;
  const bool nearRight = crop.right - p.x <= kCropGrab;
  const bool nearTop = p.y - crop.top <= kCropGrab;
  const bool nearBottom = crop.bottom - p.y <= kCropGrab;
  // Corners come first because a point near one is also near a side; where opposite sides are both
  // near, top and left win.
  if ((nearLeft || nearRight) && (nearTop || nearBottom)) {
    grab.cursor = kCursorCorner;
    if (nearTop)
      grab.handle = nearLeft ? 4 : 3;
    else
      grab.handle = nearLeft ? 5 : 2;
  } else if (nearLeft || nearRight || nearTop || nearBottom) {
    grab.cursor = kCursorMoveFrame;
    grab.handle = 1;
  } else {
    grab.cursor = kCursorBrush;
    grab.handle = 0;
  }
  return grab;
}

TerrainRegion CropRectToGrid(const CiRect& crop, int32_t n) {
  TerrainRegion region;
  region.left = crop.left * n / kCropSpace;
  region.right = crop.right * n / kCropSpace;
  // Rows of the grid count from the bottom of the picture.
  region.top = n - crop.bottom * n / kCropSpace;
  region.bottom = n - crop.top * n / kCropSpace;
  const int32_t width = region.right - region.left;
  const int32_t height = region.bottom - region.top;
  // Each edge truncates alone, so a square crop can come out one cell off: left 1, right 102, top
  // 0, bottom 101 with n = 128 gives 51 x 50, and right drops by one.
  if (width > height)
    region.right -= 1;
  else if (height > width)
    region.bottom -= 1;
  return region;
}

void ConstrainStroke(QPoint start, QPoint last, QPoint& current) {
  int32_t dx = current.x - start.x;
  int32_t dy = current.y - start.y;
  bool horizontal = false;
  bool vertical = false;
  int32_t diagonalSign = 1;
  if (last == start) {
    horizontal = std::abs(dy) <= 2;
    vertical = !horizontal && std::abs(dx) <= 2;
    diagonalSign = Sign(dx) * Sign(dy);
  } else {
    // The direction is read off the last point, which must therefore be already straightened; a
    // stroke back on start chooses anew.
    horizontal = last.y == start.y;
    vertical = !horizontal && last.x == start.x;
    diagonalSign = Sign(last.x - start.x) * Sign(last.y - start.y);
  }
  if (horizontal) {
    current.y = start.y;
  } else if (vertical) {
    current.x = start.x;
  } else {
    // Onto the diagonal: the mean of the two offsets along it.
    const int32_t along = (dx + diagonalSign * dy) / 2;
    // From start (0, 0), the point (10, 6) has a mean of 8 and lands on (8, 8).
    current.x = start.x + along;
    current.y = start.y + diagonalSign * along;
  }
}

void TurnView(PreviewView& view, QPoint from, QPoint to, bool keepYaw, bool keepPitch) {
  if (!keepYaw) view.yaw += (to.x - from.x) * kTurnPerPixel;
  if (!keepPitch) {
    const double pitch = view.pitch + (to.y - from.y) * kTurnPerPixel / 3.0;
    const bool lowering = pitch < view.pitch;
    // A step past the limit is dropped whole, not cut to it, and only the limit being approached
    // is tested, so a pitch outside the range can still come back.
    if (lowering ? pitch >= kPitchLowest : pitch <= kPitchHighest) view.pitch = pitch;
  }
}

DragPass Drag3DPass(PreviewView& view, bool control, bool shift, QPoint press, QPoint last, QPoint current) {
  DragPass pass;
  // The modifier branches step on each call by the pointer's side of the press point, so holding
  // it still keeps the view changing.
  if (control && shift) {
    view.heightScale += current.y <= press.y ? kDragScaleStep : -kDragScaleStep;
    if (view.heightScale < kViewFloor) view.heightScale = kViewFloor;
    pass.render = true;
  } else if (control) {
    view.yaw += current.x > press.x ? kDragYawStep : -kDragYawStep;
    pass.render = true;
    pass.keepPitch = false;
  } else if (shift) {
    view.zoom += current.y > press.y ? kDragZoomStep : -kDragZoomStep;
    if (view.zoom < kViewFloor) view.zoom = kViewFloor;
    pass.render = true;
  } else if (!(current == last)) {
    pass.render = true;
    pass.keepYaw = false;
    pass.keepPitch = false;
  }
  return pass;
}

bool RendersFullResolution(bool fullQualityAsked, bool controlHeld, bool livePreview, int32_t n,
                           bool colorMapLoaded) {
  return (fullQualityAsked && !controlHeld && !livePreview) || n <= kFastSide || colorMapLoaded;
}

}  // namespace terrainpreview

namespace terrainpreview {

std::vector<SpinStep> IntroSpinSteps(double finalHeightScale) {
  constexpr float kPi = float(CMath::pi_);
  std::vector<SpinStep> steps;
  double scale = 0.0;
  // Gives 38 yaws, pi + k x pi / 30 for k = 0 to 37; the last height scale is 38 x 0.025 = 0.95 of
  // the final one.
  for (float yaw = kPi; yaw < 2.0f * kPi + kPi / 4.0f; yaw += kPi / 30.0f) {
    scale += finalHeightScale * kIntroScaleStep;
    steps.push_back({yaw, scale});
  }
  return steps;
}

}  // namespace terrainpreview
