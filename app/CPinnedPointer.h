#pragma once
// A value drag's pointer: hidden and pinned at the press for the drag's life, each poll answering
// its offset from the pin and putting it back, so a drag never runs out of screen.
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/QGeometry.h"

class CPinnedPointer {
 public:
  CPinnedPointer(CConsole& console, QPoint pin) : console_(console), pin_(pin) {
    CAppl* appl = CAppl::Appl();
    hid_ = appl && !appl->PointerHidden();
    if (hid_) appl->HidePointer();
  }
  ~CPinnedPointer() {
    console_.MoveCursorTo(pin_);
    if (CAppl* appl = CAppl::Appl(); appl && hid_) appl->ShowPointer();
  }
  CPinnedPointer(const CPinnedPointer&) = delete;
  CPinnedPointer& operator=(const CPinnedPointer&) = delete;

  QPoint Offset() {
    const QPoint now = console_.PointerLoc();
    const QPoint d{now.x - pin_.x, now.y - pin_.y};
    if (d.x != 0 || d.y != 0) console_.MoveCursorTo(pin_);
    return d;
  }

 private:
  CConsole& console_;
  QPoint pin_;
  bool hid_ = false;
};
