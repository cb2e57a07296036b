// The time room's ruler: how clock time maps to pixels, the three arrows on it (current time and
// the working range) with the scrubber line, the scale indicator that zooms it, the drags of the
// arrows and of the ruler itself, and the ruler's picture.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "docwindow/CHiddenPointer.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CTimeRoom.h"
#include "timeroom/RulerSteps.h"

// Turns clock times into pixels on the ruler and pointer drags back into clock times. PlaceAtTime
// does the mapping for the arrows from SecondsPerPixel_ and ScrollX_, and may itself change
// ScrollX_ to keep a followed arrow in view. The drags change the clock, the scale or the scroll
// first and then have the arrows, scrubber line and key strips placed from that state.
// DrawTimescale reads the same scale and scroll, so a change to either must also invalidate the
// ruler's picture.
int32_t CTimeRoom::PlaceAtTime(CElement* element, double time, bool follow, double fraction, bool redraw) {
  if (!element || SecondsPerPixel_ <= 0.0f) return kResultOK;
  const QRect r = element->Location();
  const QRect& bounds = TimescaleBounds_;
  const int32_t w = r.Width();
  // The part of the width added before rounding and taken off again when the element is placed. At
  // 0.01 seconds per pixel, time 2, scroll 50 and width 11, h is 5 and x is 155, so the arrow
  // spans 150 to 161 with its middle column on 155.
  const int32_t h = int32_t(w * fraction);
  // Rounded half up also left of the ruler, where truncation would round the other way; held to
  // pixels a ruler can have, whatever the time.
  const double at = std::floor(time / double(SecondsPerPixel_) + 0.5 + h - ScrollX_);
  int32_t x = int32_t(std::clamp(at, -double(kRulerPixelLimit), double(kRulerPixelLimit)));
  if (follow) {
    // The arrow's right edge is x - h + w. If it lies 10 pixels past the bounds, the ruler scrolls
    // 10 further and the arrow comes back by the same 10.
    if (x + (w - h) > bounds.right) {
      ScrollX_ += x + w - h - bounds.right;
      x = bounds.right - (w - h);
    } else if (x - h < bounds.left) {
      // The ruler never scrolls left of time 0 (only a negative time could ask for that).
      const int32_t scroll = std::max(ScrollX_ + (x - h - bounds.left), 0);
      // Moved by what the ruler really scrolled, which is less than asked for when the scroll
      // stops at 0.
      x += ScrollX_ - scroll;
      ScrollX_ = scroll;
    }
  }
  element->SetLocation({x - h, r.top, x - h + w, r.bottom}, redraw);
  const QRect placed = element->Location();
  // An element that is partly off the ruler is hidden whole, unless it is being followed.
  if ((placed.left >= bounds.left && placed.right <= bounds.right) || follow)
    element->Show(redraw);
  else
    element->Hide(redraw);
  return kResultOK;
}

int32_t CTimeRoom::PlaceTimescaleArrows(bool place, int32_t follow, bool redraw) {
  CTimeContext* clock = Clock_;
  if (place && clock) {
    // The current time goes first, so that when it is followed and scrolls the ruler, the two
    // range arrows are placed by the new ScrollX_.
    PlaceAtTime(TimescaleSelectionArrow_, clock->clockTime, follow == kFollowCurrent, 0.5, redraw);
    PlaceAtTime(TimescaleArrowLeft_, clock->rangeStartSeconds, follow == kFollowStart, 0.5, redraw);
    PlaceAtTime(TimescaleArrowRight_, clock->rangeEndSeconds, follow == kFollowEnd, 0.5, redraw);
    // Following the current time means that it has moved, so a lit time dot no longer stands for
    // it. TimeDotMessage sets SelectedTimeDot_ aside during a recall to get past this.
    if (follow == kFollowCurrent && SelectedTimeDot_) {
      if (auto* dot = dynamic_cast<CImElement*>(SelectedTimeDot_)) dot->SetIndex(0, redraw);
      SelectedTimeDot_ = nullptr;
    }
  }
  // Done even when place is false, which lines the scrubber line up with the arrow where it
  // already stands.
  if (!TimescaleSelectionArrow_ || !ScrubberLine_) return kResultOK;
  const QRect arrow = TimescaleSelectionArrow_->PhLocation();
  int32_t x = arrow.left + (arrow.Width() >> 1);
  // The arrow was measured on the canvas, while SetLocation takes a place within the line's
  // parent.
  if (CElement* parent = ScrubberLine_->Parent()) x -= parent->PhLocation().left;
  const QRect line = ScrubberLine_->Location();
  const int32_t left = x - (line.Width() >> 1);
  ScrubberLine_->SetLocation({left, line.top, left + line.Width(), line.bottom}, redraw);
  if (TimescaleSelectionArrow_->IsShown())
    ScrubberLine_->Show(redraw);
  else
    ScrubberLine_->Hide(redraw);
  return kResultOK;
}

// Shifting the key strips is left out unless following the arrow really changed the scroll.
int32_t CTimeRoom::PlaceArrowsAndScroll(int32_t follow) {
  const int32_t before = ScrollX_;
  PlaceTimescaleArrows(true, follow, true);
  if (ScrollX_ == before) return kResultOK;
  if (TimescaleImage_) TimescaleImage_->Invalidated();
  return ScrollKeyStrips();
}

void CTimeRoom::InitTimescaleArrows() {
  // One more than half the width; DrawTimescale takes the 1 off again to find the arrow's middle
  // column. A width of 11 gives 6 here and 5 there.
  if (TimescaleSelectionArrow_) ArrowHalfWidth_ = (TimescaleSelectionArrow_->Location().Width() >> 1) + 1;
  for (CImElement* arrow : {TimescaleSelectionArrow_, TimescaleArrowLeft_, TimescaleArrowRight_}) {
    if (!arrow) continue;
    // Any pixel of an arrow takes a click.
    arrow->SetUserData(0, 0);
    // Half opacity is the resting look; DragTimescaleArrow raises it to 1 and puts the old value
    // back on release.
    arrow->SetImOpacity(0.5, false);
  }
}

// The fourth power makes the arrow fine near the left end and coarse near the right: halfway
// along, e is 0.5 and just 0.0625 of the range is added to the minimum. BindElements holds the
// inverse, so the two must change together.
int32_t CTimeRoom::SetTimeScale(int32_t position, bool redraw) {
  const int32_t travel = std::max(ScaleIndicatorWidth_ - ScaleArrowWidth_, 1);
  const int32_t p = std::clamp(position, 0, travel);
  const double e = double(p) / travel;
  SecondsPerPixel_ = float(kMinSecondsPerPixel + kSecondsPerPixelRange * e * e * e * e);
  // Frame drags of the arrows move by the scale now shown.
  if (Clock_) FramesPerPixel_ = float(double(SecondsPerPixel_) * Clock_->framesPerSecond);
  if (redraw) {
    if (int32_t err = PlaceArrowsAndScroll(kFollowCurrent)) return err;
    // Needed although PlaceArrowsAndScroll may have done it: that call redraws the ruler on a
    // changed scroll, while a new scale changes the picture even at the same scroll.
    if (TimescaleImage_) TimescaleImage_->Invalidated();
    SpanShownRows();
  }
  if (ScaleIndicatorArrow_) {
    const QRect r = ScaleIndicatorArrow_->Location();
    // The arrow goes to the clamped position, so a drag beyond either end stops there.
    ScaleIndicatorArrow_->SetLocation({p, r.top, p + r.Width(), r.bottom}, redraw);
  }
  return kResultOK;
}

void CTimeRoom::SpanShownRows() {
  if (!TimelineArea_ || !Clock_) return;
  const double f = 1.0 / double(SecondsPerPixel_);
  // Spans are in the animation's own time; dividing by this factor gives clock time. A factor of 0
  // is taken as 1 to keep the division valid.
  const double scale = Clock_->timeScale != 0.0 ? Clock_->timeScale : 1.0;
  for (CElement* element : TimelineArea_->Descendency()) {
    // Stops at the first hidden row, so this relies on the shown rows standing together at the
    // front of the list.
    if (!element || !element->IsShown()) break;
    const auto* row = reinterpret_cast<const TrackRow*>(element->UserData(0));
    CElement* strip = KeyStripOf(element);
    if (!row || !strip) continue;
    double start = 0.0, end = 0.0;
    if (row->track) {
      start = row->track->StartTime();
      end = row->track->EndTime();
    } else if (row->element) {
      start = row->element->SpanStart();
      end = row->element->SpanEnd();
    }
    // The scroll is carried by the strip's origin, so the spans and markers inside it are in
    // unscrolled pixels.
    strip->SetOrigin({ScrollX_, 0}, false);
    // An element without keys has an empty span (its start beyond its end): nothing is drawn.
    if (start > end) {
      SetStripSpan(strip, kEmptySpanStart, kEmptySpanEnd, false, true);
      continue;
    }
    // Held to the integer's range first, since converting a larger double is undefined in C++.
    auto pixel = [](double x) { return int32_t(std::clamp(x, double(INT32_MIN), double(INT32_MAX))); };
    // The end is rounded and given two pixels more. At 0.01 seconds per pixel and factor 1, a span
    // of 1 to 3 seconds becomes 100 to 302; with factor 2 it becomes 50 to 152.
    SetStripSpan(strip, pixel(f * start / scale + 0.5), pixel(f * end / scale + 2.5), false, true);
  }
}

// Zooms the ruler while the indicator is dragged, or with Option goes straight to
// kStartScalePosition. The key markers are hidden for the drag, because SetTimeScale refits the
// strips' spans but not the markers, which get their new places once on release.
int32_t CTimeRoom::DragScaleIndicator() {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  if (!appl || !console || !ScaleIndicatorArrow_) return kResultHandled;
  CHiddenPointer hidden(*appl);
  ScaleIndicatorArrow_->SetIndex(1, true);
  if (appl->OptionDown()) {
    SetTimeScale(kStartScalePosition, true);
    ScaleIndicatorArrow_->SetIndex(0, true);
    return kResultHandled;
  }
  for (auto* markers : {&UnselectedMarkers_, &SelectedMarkers_})
    for (CElement* marker : *markers)
      if (marker) marker->Hide(false);
  if (TimelineArea_)
    for (CElement* element : TimelineArea_->Descendency()) {
      if (!element || !element->IsShown()) break;
      const auto* row = reinterpret_cast<const TrackRow*>(element->UserData(0));
      if (row && !row->track && row->element) {
        double start = 0.0, end = 0.0;
        row->element->GetAnimationSpan(start, end);
      }
    }
  const QPoint start = console->PointerLoc();
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    if (now.x == start.x) continue;
    // The pointer is put back after each step, so the difference is added to where the arrow
    // stands now. Movement past an end is dropped and needn't be undone on the way back.
    SetTimeScale(ScaleIndicatorArrow_->Location().left + (now.x - start.x), true);
    console->MoveCursorTo(start);
    UpdateIfVisible();
  }
  for (auto* markers : {&UnselectedMarkers_, &SelectedMarkers_})
    for (CElement* marker : *markers) {
      if (!marker) continue;
      const double t = std::max(double(MarkerTime(marker)), 0.0);
      const QRect r = marker->Location();
      // Times before 0 stand at pixel 0, and the limit applies before the conversion so that a
      // distant key can't overflow it. ScrollX_ is not taken off, as the strip's origin already
      // carries it.
      const int32_t x = int32_t(std::min(t / double(SecondsPerPixel_) + 0.5, double(kRulerPixelLimit)));
      marker->SetLocation({x, 0, x + r.Width(), r.Height()}, false);
      marker->Show(true);
    }
  ScaleIndicatorArrow_->SetIndex(0, true);
  // The pointer was held at its starting point, so it is moved onto the arrow, where the user
  // expects it on release.
  const QRect arrow = LocalToQuorlDesktopRect(ScaleIndicatorArrow_->PhLocation());
  console->MoveCursorTo({(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2});
  return kResultHandled;
}

// Gives null for another name as well as for an arrow that the layout lacks; DragTimescaleArrow
// treats both as handled.
CImElement* CTimeRoom::RulerArrow(const CElementMessage& message) const {
  if (message.NameIs("timescale selection arrow")) return TimescaleSelectionArrow_;
  if (message.NameIs("timescale arrow left")) return TimescaleArrowLeft_;
  if (message.NameIs("timescale arrow right")) return TimescaleArrowRight_;
  return nullptr;
}

// One loop serves all three arrows: it writes the new time into the clock, then places the arrows
// from the clock. Seconds and frames are kept side by side for the range ends, so each branch that
// sets the seconds directly also sets the frame.
int32_t CTimeRoom::DragTimescaleArrow(CElementMessage& message) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  CTimeContext* clock = Clock_;
  CImElement* arrow = RulerArrow(message);
  if (!appl || !console || !clock || !arrow) return kResultHandled;
  const bool current = arrow == TimescaleSelectionArrow_, isEnd = arrow == TimescaleArrowRight_;
  const double rate = clock->framesPerSecond;
  CHiddenPointer hidden(*appl);
  // Option resets a range end without a drag, the right arrow to the clock's duration and the left
  // one to 0. The current time has no such reset and is dragged as usual.
  if (!current && appl->OptionDown()) {
    if (isEnd) {
      clock->rangeEndSeconds = clock->clockDuration;
      clock->rangeEndFrame = uint32_t(clock->clockDuration * rate);
    } else {
      clock->rangeStartSeconds = 0.0;
      clock->rangeStartFrame = 0;
    }
    PlaceAtTime(arrow, isEnd ? clock->rangeEndSeconds : 0.0, false, 0.5, true);
    return kResultHandled;
  }
  const int32_t follow = current ? kFollowCurrent : isEnd ? kFollowEnd : kFollowStart;
  auto shownTime = [&] {
    return current ? clock->clockTime : isEnd ? clock->rangeEndSeconds : clock->rangeStartSeconds;
  };
  if (!current) ShowTimeInSmpte(shownTime());
  const double opacity = arrow->ImOpacity();
  const int32_t priority = arrow->Priority();
  arrow->SetImOpacity(1.0, false);
  arrow->SetPriority(priority + kDragPriorityRaise, false);
  if (arrow->PictureCount() > 1) arrow->SetIndex(1, false);
  arrow->Invalidated();
  const QPoint start = console->PointerLoc();
  // Where in the arrow it was grabbed, so that the pointer can return to the same spot on the
  // arrow after the drag.
  const QPoint grab = arrow->ParentToLocal(QuorlDesktopToLocal(start));
  int32_t remainder = 0;
  int32_t result = kResultOK;
  while (ButtonStillHeld(console)) {
    const int32_t dx = console->PointerLoc().x - start.x;
    if (dx == 0) continue;
    console->MoveCursorTo(start);
    // Shift reverses the setting: it gives frame steps when they are off and smooth movement when
    // they are on.
    const bool frames = appl->ShiftDown() != DragByFrames();
    int32_t n = 0;
    if (frames) {
      // Pixels are saved up until they make a whole frame. At 0.3 frame per pixel, three pixels
      // give 0.9 and no step; the fourth gives 1.2, moves one frame and starts the count again
      // from 0.
      remainder += dx;
      n = int32_t(remainder * double(FramesPerPixel_));
      if (n != 0) remainder = 0;
    }
    const double move = dx * double(SecondsPerPixel_);
    // The current time is held at 0 or above but may leave the working range during the drag; on
    // release it is brought back if the room is playing.
    if (current) {
      if (!frames)
        clock->SetClockTime(std::max(clock->clockTime + move, 0.0), false);
      else if (n != 0)
        clock->SetFrame(uint32_t(std::max<int64_t>(int64_t(clock->currentFrame) + n, 0)));
    } else if (isEnd) {
      if (!frames) {
        // The upper limit is raised to the range's start if the duration is shorter, because
        // std::clamp needs its limits in order.
        clock->rangeEndSeconds = std::clamp(clock->rangeEndSeconds + move, clock->rangeStartSeconds,
                                            std::max(clock->rangeStartSeconds, clock->clockDuration));
        clock->rangeEndFrame = uint32_t(clock->rangeEndSeconds * rate);
      } else if (n != 0) {
        // The sum is made in signed 64 bits, since a step back from an unsigned frame would wrap
        // round instead of stopping at the lower limit.
        clock->SetRangeEnd(
            uint32_t(std::clamp<int64_t>(int64_t(clock->rangeEndFrame) + n, clock->rangeStartFrame,
                                         std::max(clock->rangeStartFrame, clock->durationFrames))));
      }
    } else if (!frames) {
      clock->rangeStartSeconds = std::clamp(clock->rangeStartSeconds + move, 0.0, clock->rangeEndSeconds);
      clock->rangeStartFrame = uint32_t(clock->rangeStartSeconds * rate);
    } else if (n != 0) {
      clock->SetRangeStart(
          uint32_t(std::clamp<int64_t>(int64_t(clock->rangeStartFrame) + n, 0, clock->rangeEndFrame)));
    }
    // Leaves the loop instead of returning, so that the arrow's look, its priority and the pointer
    // are restored before the error is passed on.
    if ((result = PlaceArrowsAndScroll(follow)) != kResultOK) break;
    ShowTimeInSmpte(shownTime());
    if (current && LivePreview()) {
      DrawCurveArea();
      if ((result = RefreshPreview(true, true)) != kResultOK) break;
    }
    UpdateIfVisible();
  }
  arrow->SetImOpacity(opacity, false);
  arrow->SetPriority(priority, false);
  if (arrow->PictureCount() > 1) arrow->SetIndex(0, false);
  arrow->Invalidated();
  const QRect placed = LocalToQuorlDesktopRect(arrow->PhLocation());
  console->MoveCursorTo({placed.left + grab.x, placed.top + grab.y});
  if (result != kResultOK) return result;
  // While playing, the time has to lie within the range; otherwise the preview is refreshed for
  // the time where the arrow was dropped.
  if (current && Playing()) {
    clock->SetClockTime(std::clamp(clock->clockTime, clock->rangeStartSeconds,
                                   std::max(clock->rangeStartSeconds, clock->rangeEndSeconds)),
                        false);
    PlaceArrowsAndScroll(kFollowCurrent);
  } else if (current) {
    if (int32_t err = RefreshPreview(!LivePreview(), false)) return err;
    // Without the live preview the curve picture wasn't drawn during the drag, so it is brought up
    // to date once here.
    if (!LivePreview()) {
      DrawCurveArea();
      if (CurveArea_) CurveArea_->Invalidated();
    }
  }
  // A drag of a range arrow showed that arrow's time in the display; this puts the current time
  // back.
  ShowCurrentTimeInSmpte();
  return kResultHandled;
}

int32_t CTimeRoom::PanTimeline() {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  if (!appl || !console) return kResultOK;
  CHiddenPointer hidden(*appl);
  const QPoint start = console->PointerLoc();
  while (ButtonStillHeld(console)) {
    const int32_t dx = console->PointerLoc().x - start.x;
    if (dx == 0) continue;
    console->MoveCursorTo(start);
    // Dragging right brings earlier times into view, and the scroll stops at time 0.
    ScrollX_ = std::max(ScrollX_ - dx, 0);
    if (TimescaleImage_) TimescaleImage_->Invalidated();
    // Following none of the arrows matters here: a followed one would scroll the ruler back to
    // itself and undo the pan.
    PlaceTimescaleArrows(true, kFollowNone, true);
    if (int32_t err = ScrollKeyStrips()) return err;
    UpdateIfVisible();
  }
  return kResultOK;
}

int32_t CTimeRoom::DrawTimescale(CElement* element, CImage& dest, const QRect& area) {
  CTimeRoom* room = Of(element);
  if (!room || !dest.IsValid() || room->SecondsPerPixel_ <= 0.0f) return kResultOK;
  const QRect box = element->PhLocation();
  const QRect clip = QIntersect(QIntersect(area, box), dest.Bounds());
  if (QIsEmpty(clip)) return kResultOK;
  const CFoStyle& style = room->TimescaleStyle_;
  const uint32_t ink = 0xFF000000u | (style.color & 0x00FFFFFFu);
  const double perPixel = room->SecondsPerPixel_;
  // Time t stands under the centre of an arrow placed at t: `first` pixels in, less the scroll.
  const int32_t first = room->ArrowHalfWidth_ - 1;
  const int32_t scroll = room->ScrollX_;
  const RulerSteps steps = RulerSteps::At(perPixel, kRulerLabelStep, kRulerTickStep / 2);
  auto pixelOf = [&](double t) { return first + int32_t(std::floor(t / perPixel + 0.5)) - scroll; };
  // Each time on the ruler from the left end to the right, a step apart.
  auto forEachTime = [&](double step, const auto& at) {
    if (!(step > 0.0)) return;
    // The time under the ruler's left end, or 0 if that is later. With scroll 105, first 5 and
    // 0.01 second per pixel it is 1.0, so a step of 0.25 starts at k = 4.
    const double from = std::max(0.0, (scroll - first) * perPixel);
    const double to = (scroll - first + box.Width()) * perPixel;
    // Each time is a whole multiple of the step, so rounding errors don't build up along the
    // ruler. The small allowances keep a time that falls right on either end.
    for (double k = std::ceil(from / step - 1e-9); k * step <= to + 1e-9; k += 1.0) at(k * step);
  };
  // From the finest to the coarsest, each level taller by kRulerTickRowsPerStep. Where times
  // coincide, the taller tick covers the shorter one.
  const double levels[kRulerTickSteps] = {steps.minor, steps.mid, steps.label};
  for (int32_t level = 0; level < kRulerTickSteps; ++level)
    forEachTime(levels[level], [&](double t) {
      const int32_t x = box.left + pixelOf(t);
      if (x < clip.left || x >= clip.right) return;
      for (int32_t y = box.bottom - (level + 1) * kRulerTickRowsPerStep; y < box.bottom; ++y)
        if (y >= clip.top && y < clip.bottom) dest.SetPixel(x, y, ink);
    });
  forEachTime(steps.label, [&](double t) {
    const std::string label = steps.Label(t);
    const QRect size = style.Bounds(label.c_str());
    // The label starts kRulerLabelLeft pixels in from the left edge that an arrow at this time
    // would have, not from the tick itself.
    const int32_t x = pixelOf(t) - (first - kRulerLabelLeft);
    // A label that would be cut by either end of the ruler is left out rather than shown in part.
    if (x < 0 || x + size.Width() > box.Width()) return;
    const QRect at{box.left + x, box.top, box.left + x + size.Width(), box.top + size.Height()};
    style.Draw(dest, label.c_str(), at, clip);
  });
  return kResultOK;
}
