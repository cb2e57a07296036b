// The track list's scroll bar: dragging its knob (quick layouts while it moves, a full one once
// it rests) and paging by a press beside the knob.
#include <cmath>
#include <cstdlib>
#include <algorithm>

#include "app/ButtonBehaviours.h"
#include "docwindow/CHiddenPointer.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

// Turns a press on the scroll bar into a new ScrollRow_ and lays the rows out from it. The press
// is tested against the span of the knob's picture: inside it the drag loop follows the pointer
// until release, outside it PageScrollRows steps towards the pressed place. The knob's position is
// held as the negated vertical logical origin of its picture, so the hit test and the drag both
// start from that value. An error from LayoutRows ends either path at once.
int32_t CTimeRoom::ScrollBarPress(QPoint local) { return DragScrollKnob(local); }

int32_t CTimeRoom::DragScrollKnob(QPoint local) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  if (!ScrollKnob_ || !appl || !console) return kResultHandled;
  const CImage* picture = ScrollKnob_->Pictures().Image();
  const int32_t pictureHeight = picture ? picture->Height() : 0;
  int32_t offset = -ScrollKnob_->ImLogicalOrigin().y;
  if (local.y < offset || local.y >= offset + pictureHeight - kKnobSlack) return PageScrollRows(local);
  CHiddenPointer hidden(*appl);
  const int32_t travel = ScrollKnob_->Location().Height() + kKnobSlack - pictureHeight;
  // The test for travel guards the division when the picture fills the bar. With ScrollRowMax_ 50
  // and 200 pixels of travel a pixel is worth 0.25 row, so an offset of 101 gives int(25.25 + 0.5)
  // = row 25.
  const double rowsPerPixel = travel > 0 ? double(ScrollRowMax_) / double(travel) : 0.0;
  bool quick = false;
  uint32_t lastMove = QuorlClock::Milliseconds();
  const QPoint start = console->PointerLoc();
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    const int32_t dy = now.y - start.y;
    // The pointer goes back to its starting point after each reading, so dy is the movement since
    // the last pass and the drag can't run into the edge of the screen.
    if (dy != 0) console->MoveCursorTo(start);
    const int32_t moved = std::max(0, std::min(travel, offset + dy));
    if (moved != offset) {
      offset = moved;
      const QPoint at = ScrollKnob_->ImLogicalOrigin();
      ScrollKnob_->SetImLogicalOrigin({at.x, -offset}, ScrollKnob_->Canvas() != nullptr);
      const int32_t n = int32_t(offset * rowsPerPixel + 0.5);
      if (n != ScrollRow_) {
        ScrollRow_ = n;
        if (quick) {
          if (const int32_t err = LayoutRows(true, true, false)) return err;
        } else {
          // The markers stay hidden while rows fly by; the full layout brings them back.
          for (auto* markers : {&UnselectedMarkers_, &SelectedMarkers_})
            for (CElement* marker : *markers) marker->Hide(false);
          if (const int32_t err = LayoutRows(false, true, false)) return err;
          if (TimelineArea_ && TimelineArea_->Canvas()) TimelineArea_->Invalidated();
          quick = true;
        }
        lastMove = QuorlClock::Milliseconds();
      }
    } else if (quick && QuorlClock::Milliseconds() - lastMove > kKnobRestMs) {
      // Reached when the knob stood still on this pass and the row last changed more than
      // kKnobRestMs ago. Clearing quick makes the next row change hide the markers again.
      if (const int32_t err = LayoutRows(true, false, false)) return err;
      quick = false;
    }
    UpdateIfVisible();
  }
  // A release before the rest time has passed still owes the rows their full layout.
  if (quick)
    if (const int32_t err = LayoutRows(true, false, true)) return err;
  const QRect knob = ScrollKnob_->PhLocation();
  if (CCanvas* canvas = ScrollKnob_->Canvas())
    console->MoveCursorTo(
        canvas->LocalToQuorlDesktop({(knob.left + knob.right) / 2, knob.top + offset + pictureHeight / 2}));
  return kResultHandled;
}

int32_t CTimeRoom::PageScrollRows(QPoint local) {
  const int32_t rows = RowElementCount_;
  if (rows <= 0 || !ScrollKnob_) return kResultOK;
  const CImage* picture = ScrollKnob_->Pictures().Image();
  const int32_t pictureHeight = picture ? picture->Height() : 0;
  const double span = double(ScrollKnob_->Location().Height() - (pictureHeight >> 1) + kKnobSlack);
  const double target = span > 0 ? double(local.y) / span * double(ScrollRowMax_) : 0.0;
  // The distance in pages is worked off one step at a time. From row 0 with 10 rows and a target
  // of 25, pages is 2.5: the steps are 10, 10 and then 5. The first step is taken even if the
  // button is already up; the later ones need it held.
  double pages = (target - double(ScrollRow_)) / double(rows);
  CConsole* console = Console();
  do {
    int32_t step = 0;
    if (std::fabs(pages) > 1.0) {
      step = pages > 0 ? rows : -rows;
      pages += pages > 0 ? -1.0 : 1.0;
    } else {
      step = int32_t(pages * rows);
      pages = 0.0;
    }
    if (step != 0) {
      ScrollRow_ = std::max(0, std::min(ScrollRowMax_, ScrollRow_ + step));
      if (const int32_t err = LayoutRows(true, false, true)) return err;
      UpdateIfVisible();
    }
  } while (pages != 0.0 && console && ButtonStillHeld(console));
  return kResultOK;
}
