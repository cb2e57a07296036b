/*
 * Turns changes to a canvas into redraws of its backing picture and notices to the console. dirty_
 * holds, in local coordinates, what must be drawn again; the console is told in desktop
 * coordinates what must be shown again. Invalidate only adds to dirty_, DrawDirty empties it,
 * draws and reports through Drawn, and ComposeOnto copies finished pixels to the screen picture.
 */
#include "quorl/CCanvas.h"

#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CEditControl.h"
#include "quorl/QuorlResults.h"

CCanvas::CCanvas(const std::string& name, const QRect& desktop, CConsole* console)
    : name_(name), console_(console ? console : CConsole::Console()), location_(desktop) {
  // Sizes are raised to at least 1; if the picture cannot be made, the canvas never joins the
  // console.
  if (backing_.Create(std::max(desktop.Width(), 1), std::max(desktop.Height(), 1)) != 0) return;
  backing_.SetIVs(background_);
  dirty_ = Local();
  if (console_) console_->AddCanvas(this);
}

CCanvas::~CCanvas() {
  if (console_) console_->RemoveCanvas(this);
}

void CCanvas::Show() {
  if (visible_) return;
  visible_ = true;
  if (console_) console_->InvalidateDesktop(location_);
}

void CCanvas::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (console_) console_->InvalidateDesktop(location_);
}

void CCanvas::SetStacking(Stacking stacking) {
  stacking_ = stacking;
  if (console_) console_->Restack();
}

void CCanvas::ToFront() {
  if (console_) console_->BringToFront(this);
}

void CCanvas::MoveTo(int32_t left, int32_t top) {
  SetLocation({left, top, left + location_.Width(), top + location_.Height()});
}

void CCanvas::Resize(int32_t width, int32_t height) {
  SetLocation({location_.left, location_.top, location_.left + width, location_.top + height});
}

void CCanvas::SetLocation(const QRect& desktop) {
  if (desktop.Width() <= 0 || desktop.Height() <= 0) return;
  // The old place is reported before location_ changes, so that what lay beneath is shown again.
  if (visible_ && console_) console_->InvalidateDesktop(location_);
  const bool resized = desktop.Width() != location_.Width() || desktop.Height() != location_.Height();
  location_ = desktop;
  if (resized) {
    backing_.Resize(desktop.Width(), desktop.Height());
    Invalidate();
  }
  if (visible_ && console_) console_->InvalidateDesktop(location_);
}

void CCanvas::Invalidate(const QRect* local) {
  dirty_ = QUnion(dirty_, QIntersect(local ? *local : Local(), Local()));
}

void CCanvas::Repaint(const QRect* local) {
  Invalidate(local);
  DrawDirty();
  if (console_) console_->Update();
}

void CCanvas::Erase(const QRect* local) {
  const QRect r = QIntersect(local ? *local : Local(), Local());
  backing_.SetIVs(background_, &r);
  Drawn(r);
}

void CCanvas::Drawn(const QRect& local) {
  // A hidden canvas reports nothing; Show later invalidates its whole location.
  if (visible_ && console_)
    console_->InvalidateDesktop(QOffset(QIntersect(local, Local()), location_.left, location_.top));
}

CDeviceContext& CCanvas::DrawingDest() {
  if (!dc_) dc_ = std::make_unique<CDeviceContext>(this);
  return *dc_;
}

int32_t CCanvas::HandleButtonDown(const CEvent&) { return kResultOK; }
int32_t CCanvas::HandleKeyDown(const CEvent&) { return kResultOK; }
int32_t CCanvas::HandlePointer(const CEvent&) { return kResultOK; }
int32_t CCanvas::Notification(CElement*, int32_t, void*) { return kResultOK; }

void CCanvas::DrawDirty() {
  if (QIsEmpty(dirty_)) return;
  const QRect area = dirty_;
  // Cleared before drawing, so an Invalidate made during Draw survives for the next pass.
  dirty_ = {};
  Draw(area);
  // Edit controls lie over whatever the canvas draws.
  CEditControl::DrawControls(this, backing_, area);
  Drawn(area);
}

void CCanvas::ComposeOnto(CImage& screen, const QRect& desktop) {
  // With the canvas at (100, 50), desktop point (120, 60) is read from (20, 10) in the picture.
  screen.Blit(backing_, QOffset(desktop, -location_.left, -location_.top), desktop.left, desktop.top);
}

void CCanvas::Draw(const QRect& area) { backing_.SetIVs(background_, &area); }
