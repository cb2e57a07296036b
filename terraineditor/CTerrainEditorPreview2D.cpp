// The 2D preview of the terrain editor: the brush circle and crop frame drawn over the picture,
// the pointer's level picking and crop handles, and painting strokes with the brush.
#include <cstdint>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/Cursors.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CEvent.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CSharedSpool.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainErosion.h"
#include "terraineditor/CHeightGridHolder.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/TerrainPreviewGeometry.h"

namespace tp = terrainpreview;

namespace {

constexpr int32_t kStrokeErosionPaths = 100;
constexpr int32_t kStrokeErosionDepthStep = 24;
// Value word of the preview element in which the hover leaves the crop handle under the pointer, 0
// when there is none to drag.
constexpr int32_t kHandleWord = 3;

}  // namespace

void CTerrainEditor::ConstrainStroke(QPoint start, QPoint last, QPoint& current) const {
  tp::ConstrainStroke(start, last, current);
}

int32_t CTerrainEditor::Preview2dWidth() const { return rect2d_.right - rect2d_.left; }

// The result counts in pixels from the preview's top left corner and isn't clamped, so during a
// drag it can be negative or lie past the far edge.
QPoint CTerrainEditor::PointerIn2d() const {
  CConsole* console = Console();
  if (!console) return QPoint{};
  const QPoint local = QuorlDesktopToLocal(console->PointerLoc());
  return QPoint{local.x - rect2d_.left, local.y - rect2d_.top};
}

// The marks go onto a temporary bitmap of the grid, never onto the grid itself, so the next call
// starts from an unmarked picture and needn't erase the old circle. With neither a point nor a
// crop it only invalidates the element.
void CTerrainEditor::DrawOverlay(const QPoint* brushPoint, const CiRect* crop, CIndexedImageGrid& grid,
                                 QPoint origin) {
  if (!brushPoint && !crop) {
    if (preview2d_) preview2d_->Invalidated();
    return;
  }
  CImage bitmap(int32_t(grid.Width()), int32_t(grid.Height()));
  if (!bitmap.IsValid() || !grid.DrawToImage(bitmap)) return;
  {
    // XOR keeps the frame and circle visible over any height.
    CDeviceContext dc(&bitmap);
    dc.SetPen(0xFFFFFFFFu, CDeviceContext::kDotPen, 0);
    dc.SetRasterOp(CDeviceContext::kXor);
    dc.SelectBrush(CDeviceContext::Brush::Hollow());
    if (brushPoint && showBrushCircle_) {
      // The radius is in preview pixels: a brush at 40,30 with radius 8 gets the box 32,22 to
      // 48,38.
      const int32_t r = brushRadiusPx_;
      dc.Ellipse(QRect{brushPoint->x - r, brushPoint->y - r, brushPoint->x + r, brushPoint->y + r});
    }
    if (crop) dc.Rectangle(QRect{crop->left, crop->top, crop->right, crop->bottom});
  }
  CDeviceContext screen(this);
  screen.Blit(bitmap, bitmap.Bounds(), origin);
  Drawn(QRect{origin.x, origin.y, origin.x + bitmap.Width(), origin.y + bitmap.Height()});
}

// Runs the whole stroke, from the press at a desktop point to the release. The undo copy is taken
// first, then the press stamps once unless the brush erodes, then the loop works on the held
// samples; panel, redraw and key follow when the button is up.
int32_t CTerrainEditor::PaintPreview(QPoint press) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !liveCopy_ || !undoCopy_) return kResultNotHandled;
  const QPoint local = QuorlDesktopToLocal(press);
  const QPoint p{local.x - rect2d_.left, local.y - rect2d_.top};
  const int32_t w = Preview2dWidth();
  if (w <= 0) return kResultNotHandled;
  appl->SetPointerBusy();
  edited_ = true;
  int32_t err = kResultOK;
  CSharedSpool& liveMap = liveCopy_->HeightMap();
  // A height map with two or more sharers is copied from its own block first, since the stroke
  // writes straight into the samples.
  if (liveMap.ShareCount() >= 2) err = liveMap.CopyFrom(liveMap.Block());
  // This has to come before the first stamp, so that undo returns to the terrain as it was at the
  // press.
  if (!err) err = CopyHeights(liveCopy_.get(), undoCopy_.get());
  appl->SetPointerReady();
  if (err) return err;
  {
    // The holder lives only in this block: the samples are let go before the panel refresh and the
    // key below use the live copy.
    CHeightGridHolder live(liveCopy_.get());
    if (!live.Held()) return kResultOutOfMemory;
    const int32_t n = live.Side();
    const bool erosion = brush_.Behavior() == CTerrainBrush::kErode;
    tp::GridCell lastCell = tp::CellUnderPoint(p, w, n);
    if (!erosion) {
      brush_.UpdateProfile(true);
      // A segment one cell long stamps once, at its start: the press point.
      brush_.Stamp(live.Samples(), n, CAppl::AltHeld(), lastCell.column + 1, lastCell.row, lastCell.column,
                   lastCell.row);
      if (DrawLiveTo2d()) return kResultOutOfMemory;
      Redraw(!spin_, !spin_, true, &p, nullptr);
    }
    QPoint last = p;
    while (ButtonStillHeld(CConsole::Console())) {
      UpdateBehaviorIcon(CAppl::AltHeld());
      QPoint current = PointerIn2d();
      const int32_t dx = current.x - last.x;
      const int32_t dy = current.y - last.y;
      bool moved = false;
      // Comparing squares avoids a root. A shorter motion leaves the last point alone, so slow
      // movement adds up until a step is due.
      if (dx * dx + dy * dy >= tp::kStrokeStepSquared) {
        if (appl->ShiftDown()) {
          const QPoint wanted = current;
          // With Shift the point is constrained from the press and the last step, and the pointer
          // is moved along when that changed it, so the next pass measures from where the stroke
          // really is.
          ConstrainStroke(p, last, current);
          if (!(wanted == current)) {
            const QPoint desktop{Location().left + rect2d_.left + current.x,
                                 Location().top + rect2d_.top + current.y};
            appl->MoveCursorTo(desktop);
          }
        }
        const tp::GridCell cell = tp::CellUnderPoint(current, w, n);
        if (erosion) {
          // Erosion takes a point in samples, not pixels: with 1024 samples across a preview 256
          // wide, x 64 becomes 256. The product is formed in 64 bits before the division.
          const ErosionNearPoint near{int16_t(int64_t(n) * current.x / w),
                                      int16_t(int64_t(n) * current.y / w)};
          ErodeTerrain(live.Samples(), n, &near, kStrokeErosionPaths, kStrokeErosionDepthStep, RangeLow(),
                       RangeHigh(), ErosionSediment::kLaidDown);
        } else {
          // The segment starts at the previous step's cell and ends at this one, which then
          // becomes the next start.
          brush_.Stamp(live.Samples(), n, CAppl::AltHeld(), cell.column, cell.row, lastCell.column,
                       lastCell.row);
        }
        if (DrawLiveTo2d()) return kResultOutOfMemory;
        lastCell = cell;
        last = current;
        moved = true;
      }
      // This runs on passes without a step too, so the 3D view can follow Control while the
      // pointer rests; the overlay is redrawn only after a step.
      const bool wantsLive = appl->ControlDown() || livePreview_;
      Redraw(wantsLive, false, moved, &last, nullptr);
    }
  }
  // The filtered preview or the pictures' first source take the painted terrain.
  if (int32_t err = RefreshShownPanel()) return err;
  if (int32_t err = Redraw(!spin_, !spin_, true, &p, nullptr)) return err;
  UpdateBehaviorIcon(CAppl::AltHeld());
  edited_ = true;
  return AutoKey(C3dHeightField::kParamHeightMap);
}

// A pointer procedure is handed only its element, so the editor is found through the element's
// canvas. Without an editor or a grid there is nothing to hover over and the result is plain OK.
int32_t CTerrainEditor::PreviewHover2D(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  (void)event;
  if (out) *out = element;
  auto* self = element ? dynamic_cast<CTerrainEditor*>(element->Canvas()) : nullptr;
  if (!self || !self->grid2d_) return kResultOK;
  return self->HoverOver2d(element, where);
}

// Takes a point local to the canvas. Leaving the picture is cleaned up first, then Space picks a
// level, and only then do icon, crop handles and circle get their turn. Inside the picture the
// event counts as handled.
int32_t CTerrainEditor::HoverOver2d(CElement* element, QPoint where) {
  const QRect r = element->PhLocation();
  const QPoint p{where.x - r.left, where.y - r.top};
  const bool inside = QContains(r, where);
  const bool alt = CAppl::AltHeld();
  const CiRect crop = CropRect();
  const CiRect* shownCrop = CropShown() ? &crop : nullptr;
  const QPoint origin{rect2d_.left, rect2d_.top};
  CConsole* console = Console();
  if (!inside) {
    const bool wasHere = hoverElement_ == element;
    if (wasHere) {
      SetCursorKind(0, false);
      hoverElement_ = nullptr;
    }
    if (wasHere || lastPoint2d_.x >= 0) {
      // The next move inside refreshes the brush icon whatever Alt is then.
      UpdateBehaviorIcon(false);
      altRemembered_ = !altRemembered_;
      DrawOverlay(nullptr, shownCrop, *grid2d_, origin);
      // No point inside the picture equals -1,-1, so the first move back in passes the comparison
      // below and draws, while further calls from outside find nothing left to clean up.
      lastPoint2d_ = QPoint{-1, -1};
    }
    return kResultOK;
  }
  hoverElement_ = element;
  if (console && console->IsKeyDown(kVkSpace)) {
    SetCursorKind(tp::kCursorLevelPick, false);
    if (liveCopy_) {
      const tp::GridCell cell = tp::CellUnderPoint(p, r.right - r.left, liveCopy_->Side());
      uint16_t height = 0;
      if (liveCopy_->GetSample(cell.column, cell.row, height) == kResultOK)
        brush_.level = tp::PickedBrushLevel(height, alt);
      // The fraction runs against the level: 0 gives 1.0, 65535 gives 0.0.
      brush_.levelFraction = 1.0 - brush_.level / 65535.0;
      UpdateBehaviorIcon(alt);
    }
    // The bare grid is drawn once when picking begins, which takes away circle and frame; the flag
    // keeps later passes from drawing it again.
    if (!levelPicked_) {
      CDeviceContext dc(this);
      grid2d_->DrawToDCAt(dc, origin);
      Drawn(QRect{origin.x, origin.y, origin.x + int32_t(grid2d_->Width()),
                  origin.y + int32_t(grid2d_->Height())});
    }
    levelPicked_ = true;
    return kResultHandled;
  }
  // Space was let go: the overlay is put back here because a resting pointer would return at the
  // comparison below without drawing.
  if (levelPicked_) {
    DrawOverlay(&p, shownCrop, *grid2d_, origin);
    levelPicked_ = false;
  }
  if (alt != altRemembered_) {
    UpdateBehaviorIcon(alt);
    altRemembered_ = alt;
  }
  // Tested after the Alt check, so that pressing Alt over a resting pointer still changes the
  // icon.
  if (p == lastPoint2d_) return kResultHandled;
  tp::CropGrab grab;
  if (shownCrop) grab = tp::CropHandleAt(p, crop);
  SetCursorKind(grab.cursor, false);
  // Over the map no button's help applies; over the frame the line says how it moves, since a
  // press inside it paints.
  ShowElevationHelp(grab.handle >= 0 ? cropItem_ : nullptr);
  // Only a positive handle can be dragged. Handle 0, inside the frame, and a negative one are both
  // stored as 0 and keep the brush circle.
  element->SetValue(kHandleWord, grab.handle > 0 ? grab.handle : 0);
  DrawOverlay(grab.handle <= 0 ? &p : nullptr, shownCrop, *grid2d_, origin);
  lastPoint2d_ = p;
  return kResultHandled;
}
