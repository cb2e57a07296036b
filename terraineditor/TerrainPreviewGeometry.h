#pragma once
// The arithmetic of the terrain editor's two previews, kept apart from the canvas so that each
// rule can be checked alone: where a pointer lands on the grid, which crop handle it grabs, how a
// Shift stroke is straightened, how the 3D view turns, and when the self-turning view steps.
#include <cstdint>
#include <vector>

#include "quorl/CSpoolGrid.h"
#include "quorl/QGeometry.h"
#include "terrain/TerrainGridOps.h"

namespace terrainpreview {

// The self-turning view advances at most once per this many ticks, by this many radians.
constexpr uint32_t kSpinStepTicks = 5;
constexpr double kSpinStepYaw = 0.15714;
// Radians of turn per pixel of pointer motion; the pitch turns a third as fast.
constexpr double kTurnPerPixel = 0.017495556;
constexpr double kPitchLowest = 0.1;
constexpr double kPitchHighest = 1.4746;
// The smallest height scale and zoom a 3D drag leaves.
constexpr double kViewFloor = 0.1;
constexpr double kDragScaleStep = 0.5;
constexpr double kDragZoomStep = 0.02;
constexpr double kDragYawStep = 0.31428;
// Grids up to this side are always drawn whole; larger ones are resampled to it while dragging.
constexpr int32_t kFastSide = 128;
// The width in pixels the 2D preview's crop rectangle is measured in.
constexpr int32_t kCropSpace = 256;
// A stroke stamps again once the pointer moved this far (squared pixels).
constexpr int32_t kStrokeStepSquared = 17;
// A pointer within this many pixels of a crop side grabs it.
constexpr int32_t kCropGrab = 5;

// The heartbeat looks at the pointer at most once per this many ticks.
constexpr uint32_t kIdleIntervalTicks = 1;

// Cursors of the 2D preview.
constexpr int32_t kCursorMoveFrame = 108;
constexpr int32_t kCursorBrush = 118;
constexpr int32_t kCursorLevelPick = 119;
constexpr int32_t kCursorCorner = 124;

// Whether the self-turning view may step: the tick counter wraps, so only the unsigned difference
// is meaningful.
inline bool SpinStepDue(uint32_t nowTicks, uint32_t lastStepTicks) {
  return uint32_t(nowTicks - lastStepTicks) >= kSpinStepTicks;
}

// The grid cell under a point of a preview w pixels wide showing an n x n grid: column n x / w and
// row n - n y / w (rows counted from the bottom), both kept inside the grid.
struct GridCell {
  int32_t column = 0;
  int32_t row = 0;
};
GridCell CellUnderPoint(QPoint point, int32_t previewWidth, int32_t n);

// The brush level picked from a height: its own height, or the inverse with Alt.
int32_t PickedBrushLevel(uint16_t height, bool alt);

// The crop handle a point grabs and the cursor it shows: 1 a side (move the frame), 2 to 5 the
// bottom-right, top-right, top-left and bottom-left corners, 0 inside away from the sides; -1
// outside the rectangle (right and bottom inclusive, as the frame is drawn).
struct CropGrab {
  int32_t handle = -1;
  int32_t cursor = kCursorBrush;
};
CropGrab CropHandleAt(QPoint point, const CiRect& crop);

// The square grid region of a crop rectangle given in preview pixels.
TerrainRegion CropRectToGrid(const CiRect& crop, int32_t n);

// Straightens the pointer of a Shift stroke that started at start: the first move (last equal
// to start) chooses horizontal (|dy| <= 2), vertical (|dx| <= 2) or the diagonal through the
// start; later moves keep the direction the last point lies on. current is moved onto the line.
void ConstrainStroke(QPoint start, QPoint last, QPoint& current);

// The view values of the 3D preview that a drag changes.
struct PreviewView {
  double heightScale = 1.5;
  double zoom = 0.5;
  double yaw = 0.0;
  double pitch = 0.2;
};

// Turns the view by a pointer motion: the yaw always (unless kept), the pitch only while it stays
// inside its limits.
void TurnView(PreviewView& view, QPoint from, QPoint to, bool keepYaw, bool keepPitch);

// One pass of the 3D drag with the modifiers held: press point, last and current pointer. Returns
// what the pass renders: whether it turns, and whether the pitch follows the pointer.
struct DragPass {
  bool render = false;
  bool keepYaw = true;
  bool keepPitch = true;
};
DragPass Drag3DPass(PreviewView& view, bool control, bool shift, QPoint press, QPoint last, QPoint current);

// Whether the 3D view draws the terrain at its own side rather than a fast resampled copy.
bool RendersFullResolution(bool fullQualityAsked, bool controlHeld, bool livePreview, int32_t n,
                           bool colorMapLoaded);

}  // namespace terrainpreview

namespace terrainpreview {

// The opening spin: the yaw runs from pi to below 2 pi + pi / 4 in steps of pi / 30 (single
// precision), each step raising the height scale by a fortieth of its final value s.
struct SpinStep {
  double yaw = 0.0;
  double heightScale = 0.0;
};
constexpr double kIntroPitch = 0.5235987755982;
constexpr double kIntroScaleStep = 0.025;
std::vector<SpinStep> IntroSpinSteps(double finalHeightScale);

}  // namespace terrainpreview
