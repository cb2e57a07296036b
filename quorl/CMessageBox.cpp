#include "quorl/CMessageBox.h"

#include <algorithm>

#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CFoStyle.h"

namespace {
constexpr int32_t kWidth = 360, kHeight = 110;
constexpr uint32_t kFace = 0xFFF4F5F7u, kEdge = 0xFF6E7882u, kText = 0xFF1E2328u;

QRect Centred(CConsole* c) {
  const int32_t x = std::max(0, (c->Width() - kWidth) / 2), y = std::max(0, (c->Height() - kHeight) / 2);
  return {x, y, x + kWidth, y + kHeight};
}
}  // namespace

CMessageBox::CMessageBox(const std::string& message, CConsole* console, const std::string& caption)
    : CCanvas("error box", Centred(console), console), message_(message), caption_(caption) {
  SetBkColor(kFace);
  Invalidate();
}

QRect CMessageBox::OkRect() const { return {kWidth - 90, kHeight - 36, kWidth - 14, kHeight - 12}; }

void CMessageBox::Draw(const QRect& area) {
  CCanvas::Draw(area);
  CDeviceContext dc(&Destination());
  dc.FrameRect(Local(), CDeviceContext::Brush::Solid(kEdge));
  CFoStyle text;
  text.size = 13;
  text.color = kText;
  if (caption_.empty()) {
    text.Draw(Destination(), message_, {16, 14, kWidth - 16, 50}, area);
  } else {
    text.bold = true;
    text.Draw(Destination(), caption_, {16, 8, kWidth - 16, 28}, area);
    text.bold = false;
    text.Draw(Destination(), message_, {16, 30, kWidth - 16, 62}, area);
  }
  dc.FillRect(OkRect(), CDeviceContext::Brush::Solid(0xFFE1E5EAu));
  dc.FrameRect(OkRect(), CDeviceContext::Brush::Solid(kEdge));
  text.align = CFoStyle::kCentre;
  text.bold = true;
  text.Draw(Destination(), "OK", OkRect(), area);
}

void CMessageBox::Run() {
  CConsole& c = *Console();
  int32_t answer = 0;
  if (c.Backend().TakeScriptedAnswer(answer)) return;
  Show();
  ToFront();
  for (;;) {
    c.Poll();
    CEvent ev;
    while (c.TakeEvent(CEvent::kAllMask, ev)) {
      if (ev.kind == CEvent::kKeyDown && (ev.key == kVkReturn || ev.key == kVkEscape)) return;
      if (ev.kind == CEvent::kQuit || ev.kind == CEvent::kTerminate) {
        c.Post(ev);  // the box closes, and the program still quits
        return;
      }
      if (ev.kind == CEvent::kButtonUp && QContains(OkRect(), QuorlDesktopToLocal(ev.where))) return;
    }
    if (c.Backend().InputExhausted() && c.QueuedEvents() == 0) return;
    c.Update();
    c.Backend().Idle(10);
  }
}
