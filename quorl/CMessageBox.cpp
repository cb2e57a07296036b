#include "quorl/CMessageBox.h"

#include <algorithm>

#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CFoStyle.h"
#include "quorl/DialogColors.h"

namespace {
constexpr int32_t kBoxWidth = 360, kBoxHeight = 110;

QRect BoxRect(CConsole* c) {
  const int32_t x = std::max(0, (c->Width() - kBoxWidth) / 2),
                y = std::max(0, (c->Height() - kBoxHeight) / 2);
  return {x, y, x + kBoxWidth, y + kBoxHeight};
}
}  // namespace

CMessageBox::CMessageBox(const std::string& message, CConsole* console, const std::string& caption)
    : CCanvas("error box", BoxRect(console), console), message_(message), caption_(caption) {
  SetBkColor(kDialogFace);
  Invalidate();
}

QRect CMessageBox::OkRect() const {
  return {kBoxWidth - 90, kBoxHeight - 36, kBoxWidth - 14, kBoxHeight - 12};
}

QRect CMessageBox::NoRect() const {
  const QRect ok = OkRect();
  return {ok.left - 86, ok.top, ok.left - 10, ok.bottom};
}

void CMessageBox::Draw(const QRect& area) {
  CCanvas::Draw(area);
  CDeviceContext dc(&Destination());
  dc.FrameRect(Local(), CDeviceContext::Brush::Solid(kDialogEdge));
  CFoStyle text;
  text.size = 13;
  text.color = kWindowText;
  if (caption_.empty()) {
    text.Draw(Destination(), message_, {16, 14, kBoxWidth - 16, 50}, area);
  } else {
    text.bold = true;
    text.Draw(Destination(), caption_, {16, 8, kBoxWidth - 16, 28}, area);
    text.bold = false;
    text.Draw(Destination(), message_, {16, 30, kBoxWidth - 16, 62}, area);
  }
  text.align = CFoStyle::kCentre;
  text.bold = true;
  auto button = [&](const QRect& r, const std::string& label) {
    dc.FillRect(r, CDeviceContext::Brush::Solid(0xFFE1E5EAu));
    dc.FrameRect(r, CDeviceContext::Brush::Solid(kDialogEdge));
    text.Draw(Destination(), label, r, area);
  };
  button(OkRect(), yes_);
  if (!no_.empty()) button(NoRect(), no_);
}

void CMessageBox::Run() {
  int32_t answer = 0;
  if (Console()->Backend().TakeScriptedAnswer(answer)) return;
  Loop();
}

bool CMessageBox::Ask(const std::string& yes, const std::string& no) {
  yes_ = yes;
  no_ = no;
  Invalidate();
  int32_t answer = 0;
  if (Console()->Backend().TakeScriptedAnswer(answer)) return answer != 0;
  return Loop() != 0;
}

int32_t CMessageBox::Loop() {
  CConsole& c = *Console();
  const bool question = !no_.empty();
  Show();
  ToFront();
  for (;;) {
    c.Poll();
    CEvent ev;
    while (c.TakeEvent(CEvent::kAllMask, ev)) {
      if (ev.kind == CEvent::kKeyDown && ev.key == kVkReturn) return 1;
      if (ev.kind == CEvent::kKeyDown && ev.key == kVkEscape) return question ? 0 : 1;
      if (ev.kind == CEvent::kQuit || ev.kind == CEvent::kTerminate) {
        c.Post(ev);  // the box closes, and the program still quits
        return question ? 0 : 1;
      }
      if (ev.kind == CEvent::kButtonUp) {
        const QPoint at = QuorlDesktopToLocal(ev.where);
        if (QContains(OkRect(), at)) return 1;
        if (question && QContains(NoRect(), at)) return 0;
      }
    }
    if (c.Backend().InputExhausted() && c.QueuedEvents() == 0) return question ? 0 : 1;
    c.Update();
    c.Backend().Idle(10);
  }
}
