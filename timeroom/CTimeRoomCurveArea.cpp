// The time room's velocity curve area: the picture of the curve track's velocity curve, the
// cursor over it, and what a press does (insert, move, delete or smooth a point; zoom box, zoom
// back, pan, reset).
#include <algorithm>
#include <cmath>

#include "app/ButtonBehaviours.h"
#include "app/Cursors.h"
#include "docwindow/CHiddenPointer.h"
#include "math/CLinePen.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImNavigator.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/C3dObject.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CCurvePointEdits.h"
#include "timeroom/CTimeRoom.h"

namespace {
// Forces full alpha whatever the top byte held: 0x00123456 becomes 0xFF123456.
uint32_t CurveInk(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

// The pen draws only segments lying wholly inside the picture: the straight line runs corner to
// corner, key ticks start at the left edge, and a zoomed curve leaves the picture, so each is cut
// to the picture first.
void DrawCutLineAA(CLinePen& pen, float x0, float y0, float x1, float y1) {
  // ClipLine moves the end points in place, and the line is drawn only if it reports that
  // something is left.
  if (pen.ClipLine(&x0, &y0, &x1, &y1)) pen.DrawLineAA(x0, y0, x1, y1);
}

// Binds a pen to a picture for one drawing and restores the pen's colour and target afterwards.
class CurvePenBinding {
 public:
  // The pen's old values are saved in the initialiser list, before the body overwrites them.
  CurvePenBinding(CLinePen& pen, CImage& picture)
      : pen_(pen),
        navigator_(picture),
        savedImage_(pen.image),
        savedColour_(pen.colour),
        savedPitch_(pen.pixelsPerRow) {
    pen_.image = &navigator_;
    // The pen counts its row step in pixels of four bytes, so a row of 1600 bytes gives 400.
    pen_.pixelsPerRow = uint32_t(navigator_.RowBytes()) / 4;
  }
  // The navigator dies with this object, so the pen must not keep pointing at it.
  ~CurvePenBinding() {
    pen_.image = savedImage_;
    pen_.colour = savedColour_;
    pen_.pixelsPerRow = savedPitch_;
  }
  // A copy would restore the pen a second time, possibly in the middle of another drawing.
  CurvePenBinding(const CurvePenBinding&) = delete;
  CurvePenBinding& operator=(const CurvePenBinding&) = delete;

 private:
  CLinePen& pen_;
  CImNavigator navigator_;
  CNavigator* savedImage_;
  uint32_t savedColour_;
  uint32_t savedPitch_;
};
}  // namespace

// Null when no row is chosen or when the chosen row carries no track; callers test for it.
CAnimTrack* CTimeRoom::CurveTrack() const { return CurveRow_ ? CurveRow_->track : nullptr; }

// Brings the picture to the size of the curve area and tells whether it can be drawn on. An area
// without width or height, or a failed creation, gives false.
bool CTimeRoom::PrepareCurvePicture() {
  if (!CurveArea_) return false;
  const QRect r = CurveArea_->PhLocation();
  if (r.Width() <= 0 || r.Height() <= 0) return false;
  // The picture is made anew only when the size differs, so redraws during a drag reuse it.
  if (CurvePicture_.Width() != r.Width() || CurvePicture_.Height() != r.Height())
    if (CurvePicture_.Create(r.Width(), r.Height()) != kResultOK) return false;
  return CurvePicture_.IsValid();
}

// Only marks the area and its two scales for repainting. In the drag loops, UpdateIfVisible
// follows it.
void CTimeRoom::CurveAreaDrawn() {
  if (CurveArea_) CurveArea_->Invalidated();
  if (CurveScaleAreaTop_) CurveScaleAreaTop_->Invalidated();
  if (CurveScaleAreaRight_) CurveScaleAreaRight_->Invalidated();
}

// Copies the finished picture to the screen image; the curve itself is not drawn here. Only the
// part common to the asked area, the element and the destination is copied.
int32_t CTimeRoom::DrawCurvePicture(CElement* element, CImage& dest, const QRect& area) {
  CTimeRoom* room = Of(element);
  if (!room || !room->CurvePicture_.IsValid() || !dest.IsValid()) return kResultOK;
  const QRect box = element->PhLocation();
  const QRect clip = QIntersect(QIntersect(area, box), dest.Bounds());
  if (QIsEmpty(clip)) return kResultOK;
  // The clip is moved into picture coordinates: with the element at left 100 and the clip at left
  // 130, copying starts at picture column 30.
  const QRect source{clip.left - box.left, clip.top - box.top, clip.right - box.left, clip.bottom - box.top};
  dest.Blit(room->CurvePicture_, source, clip.left, clip.top);
  return kResultOK;
}

// Redraws the whole picture for one of three cases. A curve with a track is drawn in full, a track
// with at least two keys but no curve gets the straight line, and otherwise only the background
// remains. Later parts cover earlier ones: ticks, curve with its markers, time cursor, zoom box.
int32_t CTimeRoom::DrawCurveArea(CEaseCurve* shown) {
  if (!PrepareCurvePicture()) return kResultOK;
  CAnimTrack* track = CurveTrack();
  if (!shown || !track) {
    if (track && track->KeyCount() > 1) return DrawLinearCurve(nullptr);
    CurvePicture_.SetIVs(CurveInk(CurveColors_[0]));
    CurveAreaDrawn();
    return kResultOK;
  }
  CEaseCurve& curve = *shown;
  const int32_t w = CurvePicture_.Width(), h = CurvePicture_.Height();
  CurvePicture_.SetIVs(CurveInk(CurveColors_[0]));
  // Must stay in scope to the end of the drawing, since the helpers called below draw through
  // LinePen_ without binding it themselves.
  CurvePenBinding binding(LinePen_, CurvePicture_);
  DrawKeyTicks(*track);

  curve.ForgetSegment();
  if (curve.Count() > 0) {
    // Holds the pixel where the next line starts, carried from one segment to the next so that the
    // curve has no gaps.
    CEaseVec running = CurveView_.ToPixel(curve.Point(0).x, curve.Point(0).y, w, h);
    for (int32_t i = 0; i + 1 < curve.Count(); ++i) {
      curve.SetSegment(i);
      // The flag of a segment's first point decides whether its handles show. The four control
      // points are joined by three lines, the middle one in the bar colour.
      if (ShowCurveHandles_ && (curve.Point(i).flags & CEasePoint::kSmooth)) {
        CEaseVec p[4];
        for (int k = 0; k < 4; ++k)
          p[k] = CurveView_.ToPixel(curve.ControlPoint(k).x, curve.ControlPoint(k).y, w, h);
        const uint32_t colours[3] = {CCurveView::kHandleColour, CCurveView::kHandleBarColour,
                                     CCurveView::kHandleColour};
        for (int k = 0; k < 3; ++k) {
          LinePen_.colour = CurveInk(colours[k]);
          DrawCutLineAA(LinePen_, p[k].x, p[k].y, p[k + 1].x, p[k + 1].y);
        }
      }
      // Set again for each segment, because the handles and DrawPointMarker leave the pen in their
      // own colours.
      LinePen_.colour = CurveInk(CurveColors_[2]);
      const int32_t steps = CurveAsLines_ ? CCurveView::kLineSteps : CCurveView::kDotSteps;
      CEaseVec last = running;
      for (int32_t s = 1; s <= steps; ++s) {
        CEaseVec at;
        // With 4 steps the curve would be evaluated at 0.25, 0.5, 0.75 and 1.0, so the last step
        // lands on the segment's end.
        curve.EvalSegment(s == steps ? 1.0 : double(s) / steps, at);
        // Values are limited to 0 to 1 before the view is applied, so a curve that overshoots runs
        // along the limit.
        at = CurveView_.ToPixel(std::clamp(at.x, 0.0f, 1.0f), std::clamp(at.y, 0.0f, 1.0f), w, h);
        if (CurveAsLines_) {
          DrawCutLineAA(LinePen_, running.x, running.y, at.x, at.y);
          running = at;
        } else {
          const int32_t px = int32_t(at.x + 0.5f), py = int32_t(at.y + 0.5f);
          // In a zoomed view, points can fall outside the picture, and those are skipped.
          if (px >= 0 && px < w && py >= 0 && py < h) CurvePicture_.SetPixel(px, py, LinePen_.colour);
        }
        last = at;
      }
      if (!CurveAsLines_) running = last;
      // Each segment marks its end point, so the curve's first point needs a marker of its own.
      // Three points make two segments and three markers.
      if (i == 0) {
        const CEaseVec first = CurveView_.ToPixel(curve.Point(0).x, curve.Point(0).y, w, h);
        DrawPointMarker({int32_t(first.x), int32_t(first.y)});
      }
      DrawPointMarker({int32_t(std::lround(last.x)), int32_t(std::lround(last.y))});
    }
  }
  DrawTimeCursor(w, h, &curve);
  // Drawn last and inside this method, so each redraw during DragZoomBox erases the old box along
  // with the old picture.
  if (ZoomBoxShown_) {
    LinePen_.colour = CurveInk(CCurveView::kZoomBoxColour);
    const QRect& b = ZoomBox_;
    LinePen_.DrawLine(b.left, b.top, b.right, b.top);
    LinePen_.DrawLine(b.right, b.top, b.right, b.bottom);
    LinePen_.DrawLine(b.right, b.bottom, b.left, b.bottom);
    LinePen_.DrawLine(b.left, b.bottom, b.left, b.top);
  }
  CurveAreaDrawn();
  return kResultOK;
}

// Draws a short tick at the left edge for each key, at the row its time has in the current view.
// The pen must already be bound to CurvePicture_.
void CTimeRoom::DrawKeyTicks(const CAnimTrack& track) {
  const CurveSpan span = CCurvePointEdits::SpanOf(track);
  LinePen_.colour = CurveInk(CurveColors_[1]);
  for (int32_t k = 0; k < track.KeyCount(); ++k) {
    const float y =
        float(CCurvePointEdits::KeyTickRow(track.Key(k)->time, span, CurveView_, CurvePicture_.Height()));
    DrawCutLineAA(LinePen_, 0.0f, y, float(CCurveView::kTickRight), y);
  }
}

// Draws the straight line that stands for a track without a curve. Null means the curve area, with
// key ticks, time cursor and repainting. Given a picture, it draws just the line and its end
// markers, and no track is needed.
int32_t CTimeRoom::DrawLinearCurve(CImage* picture) {
  const bool area = picture == nullptr;
  if (area && !PrepareCurvePicture()) return kResultOK;
  CImage& target = area ? CurvePicture_ : *picture;
  if (!target.IsValid()) return kResultOutOfMemory;
  target.SetIVs(CurveInk(CurveColors_[0]));
  CAnimTrack* track = CurveTrack();
  // Past this test, drawing for the area implies a track, which the dereference for the ticks
  // relies on.
  if (track || !area) {
    const int32_t w = target.Width(), h = target.Height();
    CurvePenBinding binding(LinePen_, target);
    if (area) DrawKeyTicks(*track);
    // Rows count downwards, so the line rises from the bottom left corner (0, h) to the top right
    // corner (w, 0).
    DrawPointMarker({0, h});
    DrawPointMarker({w, 0});
    LinePen_.colour = CurveInk(CurveColors_[2]);
    DrawCutLineAA(LinePen_, 0.0f, float(h), float(w), 0.0f);
    if (area) DrawTimeCursor(w, h, nullptr);
  }
  if (area) CurveAreaDrawn();
  return kResultOK;
}

// Draws the outline of a 3 by 3 square and leaves the middle pixel as it was: around (10, 20) it
// covers columns 9 to 11 and rows 19 to 21. The pen keeps the marker colour afterwards.
void CTimeRoom::DrawPointMarker(QPoint pixel) {
  const float x = float(pixel.x), y = float(pixel.y);
  LinePen_.colour = CurveInk(CurveColors_[5]);
  LinePen_.DrawLine(x - 1, y - 1, x + 1, y - 1);
  LinePen_.DrawLine(x - 1, y + 1, x + 1, y + 1);
  LinePen_.DrawLine(x - 1, y - 1, x - 1, y + 1);
  LinePen_.DrawLine(x + 1, y - 1, x + 1, y + 1);
}

// Draws cross hairs where the document's time meets the curve, or the straight line when curve is
// null. Needs a bound pen, a track and a clock.
void CTimeRoom::DrawTimeCursor(int32_t w, int32_t h, CEaseCurve* curve) {
  CAnimTrack* track = CurveTrack();
  if (!track || !Clock_) return;
  const CurveSpan span = CCurvePointEdits::SpanOf(*track);
  const QPoint c = CCurvePointEdits::TimeCursor(Clock_->documentTime, curve, span, CurveView_, w, h);
  const float x = float(c.x), y = float(c.y);
  LinePen_.colour = CurveInk(CurveColors_[3]);
  // The four lines stop one pixel short of the crossing, so the curve stays visible there.
  LinePen_.DrawLine(0, y, x - 1, y);
  LinePen_.DrawLine(x + 1, y, float(w), y);
  LinePen_.DrawLine(x, float(h), x, y + 1);
  LinePen_.DrawLine(x, y - 1, x, 0);
  // Small arrowheads at the top and right ends, each widening from 1 to 3 to 5 pixels away from
  // its edge.
  LinePen_.colour = CurveInk(CurveColors_[4]);
  LinePen_.DrawLine(x, 1, x, 2);
  LinePen_.DrawLine(x - 1, 2, x + 1, 2);
  LinePen_.DrawLine(x - 2, 3, x + 2, 3);
  LinePen_.DrawLine(float(w - 2), y, float(w - 3), y);
  LinePen_.DrawLine(float(w - 3), y - 1, float(w - 3), y + 1);
  LinePen_.DrawLine(float(w - 4), y - 2, float(w - 4), y + 2);
}

// Takes a pixel relative to the curve area's corner. CurveOfRow_ may be null here, when the track
// has no curve.
bool CTimeRoom::HitCurve(QPoint pixel) {
  CAnimTrack* track = CurveTrack();
  if (!track || !CurveArea_) return false;
  const QRect r = CurveArea_->PhLocation();
  return CCurvePointEdits::HitCurve(CurveOfRow_, CCurvePointEdits::SpanOf(*track), CurveView_, pixel,
                                    r.Width(), r.Height());
}

// Picks the cursor that announces what a press would do, testing in the same order as
// PressCurveArea: point, curve, Shift, Space, then zoom box.
int32_t CTimeRoom::UpdateCurveCursor(QPoint desktop) {
  if (!CurveArea_) return kResultOK;
  const QRect r = LocalToQuorlDesktopRect(CurveArea_->PhLocation());
  const bool inside = desktop.x > r.left && desktop.x < r.right && desktop.y > r.top && desktop.y < r.bottom;
  if (!inside) {
    // The arrow is restored only if this area was the hovered one, so cursors set by other
    // elements are not disturbed.
    if (HoveredElement_ == CurveArea_) {
      SetCursorKind(::kCursorArrow, false);
      HoveredElement_ = nullptr;
    }
    return kResultOK;
  }
  if (HoveredElement_ != CurveArea_) {
    // The element left behind is repainted, as it no longer counts as hovered.
    if (HoveredElement_) HoveredElement_->Invalidated();
    HoveredElement_ = CurveArea_;
  }
  const QPoint local{desktop.x - r.left, desktop.y - r.top};
  const int32_t w = r.Width(), h = r.Height();
  if (CurveOfRow_) {
    const int32_t hit = CCurvePointEdits::HitPoint(*CurveOfRow_, CurveView_, local, w, h);
    if (hit >= 0) {
      // The first and last points get a cursor different from the points between them.
      const bool end = hit == 0 || hit == CurveOfRow_->Count() - 1;
      SetCursorKind(end ? kCursorCurveEnd : kCursorCurvePoint, false);
      return kResultOK;
    }
  } else {
    // Without a curve, only the ends of the straight line count as points. In an area of 200 by
    // 100, these are columns up to 2 with rows from 98, and columns from 198 with rows up to 2.
    const bool nearBottomLeft = local.x <= 2 && local.y >= h - 2;
    const bool nearTopRight = local.x >= w - 2 && local.y <= 2;
    if (nearBottomLeft || nearTopRight) {
      SetCursorKind(kCursorCurveEnd, false);
      return kResultOK;
    }
  }
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  if (HitCurve(local))
    SetCursorKind(kCursorOnCurve, false);
  else if (appl && appl->ShiftDown())
    SetCursorKind(kCursorZoomBack, false);
  else if (console && console->IsKeyDown(kVkSpace))
    SetCursorKind(kCursorRuler, false);
  else
    SetCursorKind(kCursorZoomBox, false);
  return kResultOK;
}

int32_t CTimeRoom::EditCurve(QPoint local) { return PressCurveArea(local); }

// Option alone switches the handles, and Option with Shift deletes the curve. Otherwise the place
// decides: on a point, Control deletes, Shift smooths and a plain press drags; on the curve a
// point is inserted and dragged; elsewhere Shift zooms back, Space pans and a plain press draws a
// zoom box.
int32_t CTimeRoom::PressCurveArea(QPoint press) {
  CAnimTrack* track = CurveTrack();
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  if (!track || !CurveArea_ || !appl || !console) return kResultOK;
  // A track still on the straight line gets a curve first, so CurveOfRow_ must be read again
  // before the branches below use it.
  if (int32_t err = CCurvePointEdits::EnsureCurve(*track)) return err;
  CurveOfRow_ = track->EaseCurve();
  const bool option = appl->OptionDown(), shift = appl->ShiftDown(), control = appl->ControlDown();
  const bool space = console->IsKeyDown(kVkSpace);
  if (option && !shift && !control) {
    ShowCurveHandles_ = ShowCurveHandles_ ? 0 : 1;
    return DrawCurveArea();
  }
  if (option && shift && !control) {
    ChangedWithoutUndo();
    track->DeleteEaseCurve();
    // The deleted curve must be forgotten before the redraw, which would otherwise use it.
    CurveOfRow_ = nullptr;
    CurveView_.Reset();
    return DrawCurveArea();
  }
  const QRect area = CurveArea_->PhLocation();
  const int32_t w = area.Width(), h = area.Height();
  CEaseCurve& curve = *CurveOfRow_;
  // Hides the pointer for the rest of the press, including the drag loops called below.
  CHiddenPointer hidden(*appl);
  int32_t result = kResultOK;
  const int32_t hit = CCurvePointEdits::HitPoint(curve, CurveView_, press, w, h);
  if (hit >= 0) {
    ChangedWithoutUndo();
    if (control) {
      if (CCurvePointEdits::DeletePoint(curve, hit)) result = DrawCurveArea();
    } else if (shift) {
      CCurvePointEdits::ToggleSmooth(curve, hit);
      result = DrawCurveArea();
    } else {
      // The distance from point to press is kept through the drag, so the point does not jump.
      // With the point at (50, 40) and the press at (52, 41), the grab is (2, 1).
      const CEaseVec at = CurveView_.ToPixel(curve.Point(hit).x, curve.Point(hit).y, w, h);
      result = DragCurvePoint(hit, {press.x - int32_t(at.x), press.y - int32_t(at.y)});
    }
  } else if (HitCurve(press)) {
    const CEaseVec at = CurveView_.FromPixel(press.x, press.y, w, h);
    // A press near the edge can map slightly outside the curve's range; 1.02 becomes 1.0.
    const double x = std::clamp(double(at.x), 0.0, 1.0), y = std::clamp(double(at.y), 0.0, 1.0);
    if (int32_t err = curve.SetPoint(x, y)) return err;
    ChangedWithoutUndo();
    bool exact;
    // SetPoint returns only an error code, so the new point's index is looked up by its x.
    const int32_t index = curve.FindPoint(x, exact);
    if (int32_t err = DrawCurveArea()) return err;
    // The new point lies under the pointer, so there is no grab distance.
    result = DragCurvePoint(index, {0, 0});
  } else if (shift) {
    CurveView_.ZoomBack();
    result = DrawCurveArea();
  } else if (space) {
    result = PanCurveView();
  } else {
    result = DragZoomBox(press);
  }
  CurveArea_->Invalidated();
  return result;
}

// Moves the view by the pointer's steps: positions 100, 104 and 109 pan by 4 and then 5. On
// release the pointer goes back to where the pan began.
int32_t CTimeRoom::PanCurveView() {
  CConsole* console = Console();
  if (!console) return kResultOK;
  const QPoint start = console->PointerLoc();
  QPoint last = start;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    if (now == last) continue;
    CurveView_.Pan(now.x - last.x, now.y - last.y);
    last = now;
    if (int32_t err = DrawCurveArea()) return err;
    UpdateIfVisible();
  }
  console->MoveCursorTo(start);
  return kResultOK;
}

// Only horizontal movement sizes the box. The zoom is applied after the release.
int32_t CTimeRoom::DragZoomBox(QPoint press) {
  CConsole* console = Console();
  if (!console || !CurveArea_) return kResultOK;
  const QRect area = CurveArea_->PhLocation();
  const int32_t w = area.Width(), h = area.Height();
  const QPoint start = console->PointerLoc();
  ZoomBoxShown_ = 1;
  ZoomBox_ = CCurveView::ZoomBoxAround(press, press.x, w, h);
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    // The pointer's desktop movement is added to the local press, so no conversion is needed: a
    // press at 40 moved by 15 gives 55.
    const QRect box = CCurveView::ZoomBoxAround(press, press.x + (now.x - start.x), w, h);
    if (box.left == ZoomBox_.left && box.top == ZoomBox_.top && box.right == ZoomBox_.right &&
        box.bottom == ZoomBox_.bottom)
      continue;
    ZoomBox_ = box;
    if (int32_t err = DrawCurveArea()) {
      ZoomBoxShown_ = 0;
      return err;
    }
    UpdateIfVisible();
  }
  // Cleared before the last redraw, so the zoomed picture no longer shows the box.
  ZoomBoxShown_ = 0;
  console->MoveCursorTo(start);
  CurveView_.ZoomToBox(press, ZoomBox_, w, h);
  return DrawCurveArea();
}

// Moves one point while the button is held, redrawing the curve and keeping the scene in step. The
// index must belong to CurveOfRow_, and grab is subtracted from each pointer position.
int32_t CTimeRoom::DragCurvePoint(int32_t index, QPoint grab) {
  CConsole* console = Console();
  CAnimTrack* track = CurveTrack();
  if (!console || !track || !CurveOfRow_ || !CurveArea_) return kResultOK;
  const QRect bounds = LocalToQuorlDesktopRect(CurveArea_->PhLocation());
  const int32_t w = bounds.Width(), h = bounds.Height();
  QPoint last = console->PointerLoc();
  while (ButtonStillHeld(console)) {
    QPoint now = console->PointerLoc();
    QPoint local{now.x - bounds.left, now.y - bounds.top};
    if (CurveView_.Zoomed()) {
      // At the edge of a zoomed view the view follows the pointer.
      const QPoint inside{std::clamp(local.x, 0, w), std::clamp(local.y, 0, h)};
      if (inside.x != local.x || inside.y != local.y) {
        // The further the pointer goes past the edge, the faster the view moves: 5 pixels beyond
        // the right edge shift the centre by five times the per-pixel amount.
        CurveView_.centreX += CCurveView::kEdgeScrollPerPixel * float(local.x - inside.x);
        CurveView_.centreY += CCurveView::kEdgeScrollPerPixel * float(local.y - inside.y);
        local = inside;
        // The pointer is put back on the edge, so the next pass measures only new movement beyond
        // it.
        console->MoveCursorTo({bounds.left + inside.x, bounds.top + inside.y});
      }
    }
    if (now != last) {
      last = now;
      if (int32_t err = CCurvePointEdits::DragPoint(*CurveOfRow_, CurveView_, index, local.x - grab.x,
                                                    local.y - grab.y, w, h))
        return err;
      if (int32_t err = DrawCurveArea()) return err;
      // While playing, the tick at the end of the loop takes over; otherwise the scene is
      // evaluated here at the current time.
      if (!Playing_) {
        if (int32_t err = EvaluateCurveTrack()) return err;
      }
      UpdateIfVisible();
    }
    // This loop holds control until the release, so playback has to be advanced from inside it,
    // even when the pointer rests.
    if (Playing_)
      if (int32_t err = PlaybackTick()) return err;
  }
  return Playing_ ? kResultOK : RefreshPreview(false, false);
}

// Evaluates only the parameter of the curve's track at the document's time, not the whole element.
int32_t CTimeRoom::EvaluateCurveTrack() {
  if (!CurveRow_ || !CurveRow_->element || !CurveRow_->track || !Clock_) return kResultOK;
  bool changed = false;
  if (int32_t err =
          CurveRow_->element->Evaluate(Clock_->documentTime, changed, CurveRow_->track->Parameter()))
    return err;
  // Elements that are not scene objects have no transform to announce and end here. For objects,
  // the preview is refreshed only when LivePreview_ is on.
  auto* object = dynamic_cast<C3dObject*>(CurveRow_->element);
  if (!object) return kResultOK;
  object->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  return LivePreview_ ? RefreshPreview(false, true) : kResultOK;
}
