// The rubber band: a dotted outline drawn with XOR over the view while the button is down, so
// that drawing it again takes it away without redrawing the scene.
#include <algorithm>

#include "docwindow/CDocWindow.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CElement.h"
#include "quorl/QuorlClock.h"

namespace {

constexpr uint32_t kBandColor = 0xFFFFFF;
constexpr uint32_t kBandPollMs = 50;

}  // namespace

bool CDocWindow::TrackSelectionRect(QPoint start, QRect& out) {
  out = {};
  CAppl* appl = CAppl::Appl();
  if (!appl || !docImage_) return false;
  const QRect view = docImage_->PhLocation();
  CConsole* console = Console();
  // What is still to be drawn goes first, so that no redraw lands between drawing the outline
  // and taking it away.
  if (console) console->Update();
  auto outline = [&](const QRect& r) {
    // A fresh context each time starts the dots at the same phase, so the second pass erases.
    CDeviceContext dc(static_cast<CCanvas*>(this));
    dc.SetClipRect(&view);
    dc.SetPen(kBandColor, CDeviceContext::kDotPen, 1);
    dc.SetRasterOp(CDeviceContext::kXor);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
  };
  QRect band{start.x, start.y, start.x, start.y};
  QPoint last = start;
  bool drawn = false;
  while (appl->ButtonStillDown()) {
    const QPoint p = QuorlDesktopToLocal(appl->PointerLoc());
    if (p.x != last.x || p.y != last.y) {
      if (drawn) outline(band);
      band = {std::min(start.x, p.x), std::min(start.y, p.y), std::max(start.x, p.x), std::max(start.y, p.y)};
      outline(band);
      drawn = true;
      last = p;
      if (console) console->Update();
    }
    QuorlClock::SleepMilliseconds(kBandPollMs);
  }
  if (drawn) {
    outline(band);
    if (console) console->Update();
  }
  const QRect clipped = QIntersect(band, view);
  // A band drawn wholly outside the view is handed back as it was, answered false like a click.
  out = QOffset(QIsEmpty(clipped) ? band : clipped, -view.left, -view.top);
  return !QIsEmpty(clipped);
}
