/*
 * Turns a chain of calls into steps that the headless backend runs at set times. The waits only
 * advance at_, while each input call schedules a step at the current at_ and leaves it unchanged.
 * Events are stamped and posted when their step runs, not when the script is built. The pixel
 * readers act at once, so the scripted steps must have run before they are called.
 */
#include "quorl/CScriptDriver.h"

#include "quorl/CConsole.h"
#include "quorl/QuorlClock.h"
#include "quorl/CHoCanvas.h"

CScriptDriver::CScriptDriver(CConsole& console, CHeadlessBackend& backend)
    : console_(console), backend_(backend), at_(QuorlClock::Milliseconds() + 1) {}

// A tick is 50/3 ms, rounded up: 1 tick gives 17 ms, 3 give 50 and 60 give 1000.
CScriptDriver& CScriptDriver::Wait(uint32_t ticks) { return WaitMs((ticks * 50 + 2) / 3); }

CScriptDriver& CScriptDriver::WaitMs(uint32_t ms) {
  at_ += ms;
  return *this;
}

CScriptDriver& CScriptDriver::Post(CEvent event) {
  backend_.Schedule(at_, [event](CConsole& c) {
    CEvent e = event;
    e.when = QuorlClock::Milliseconds();
    // Moves and presses bring their own place; other events take the pointer's place at the time
    // the step runs.
    if (e.kind != CEvent::kPointerMove && e.kind != CEvent::kButtonDown) e.where = c.PointerLoc();
    c.Post(e);
  });
  return *this;
}

CScriptDriver& CScriptDriver::PressAt(QPoint desktop, int32_t button) {
  CEvent e;
  e.kind = CEvent::kButtonDown, e.where = desktop, e.button = button;
  return Post(e);
}

CScriptDriver& CScriptDriver::PressAt(CHoCanvas& canvas, const std::string& element, int32_t button) {
  // The canvas is captured by reference and must outlive the step; the element's name is copied.
  backend_.Schedule(at_, [&canvas, element, button](CConsole& c) {
    CElement* el = nullptr;
    if (canvas.FindByName(element, &el) != 0) return;  // the test sees the missing event
    const QRect r = el->PhLocation();
    CEvent e;
    e.kind = CEvent::kButtonDown, e.button = button, e.when = QuorlClock::Milliseconds();
    e.where = canvas.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    c.Post(e);
  });
  return *this;
}

CScriptDriver& CScriptDriver::Release(int32_t button) {
  CEvent e;
  e.kind = CEvent::kButtonUp, e.button = button;
  return Post(e);
}

CScriptDriver& CScriptDriver::MoveTo(QPoint desktop) {
  CEvent e;
  e.kind = CEvent::kPointerMove, e.where = desktop;
  return Post(e);
}

CScriptDriver& CScriptDriver::MoveBy(int32_t dx, int32_t dy) {
  backend_.Schedule(at_, [dx, dy](CConsole& c) {
    CEvent e;
    e.kind = CEvent::kPointerMove, e.when = QuorlClock::Milliseconds();
    e.where = {c.PointerLoc().x + dx, c.PointerLoc().y + dy};
    c.Post(e);
  });
  return *this;
}

CScriptDriver& CScriptDriver::KeyDown(int32_t vk, uint32_t character, uint32_t modifiers) {
  CEvent e;
  e.kind = CEvent::kKeyDown, e.key = vk, e.character = character, e.modifiers = modifiers;
  return Post(e);
}

CScriptDriver& CScriptDriver::KeyUp(int32_t vk, uint32_t modifiers) {
  CEvent e;
  e.kind = CEvent::kKeyUp, e.key = vk, e.modifiers = modifiers;
  return Post(e);
}

CScriptDriver& CScriptDriver::Key(int32_t vk, uint32_t character, uint32_t modifiers) {
  // Both steps get the same time, so down before up relies on the backend keeping the order of
  // scheduling. For a held key, call KeyDown, Wait and KeyUp instead.
  KeyDown(vk, character, modifiers);
  return KeyUp(vk, modifiers);
}

CScriptDriver& CScriptDriver::Drop(const std::string& path) {
  CEvent e;
  e.kind = CEvent::kDropFile, e.path = path;
  return Post(e);
}

CScriptDriver& CScriptDriver::Quit() {
  CEvent e;
  e.kind = CEvent::kQuit;
  return Post(e);
}

CScriptDriver& CScriptDriver::Terminate() {
  CEvent e;
  e.kind = CEvent::kTerminate;
  return Post(e);
}

CScriptDriver& CScriptDriver::Then(CHeadlessBackend::Step step) {
  backend_.Schedule(at_, std::move(step));
  return *this;
}

CScriptDriver& CScriptDriver::AnswerNext(int32_t answer, int32_t submenuAnswer) {
  // Queued during this call and not at at_, so a Wait before it does not delay the answer.
  backend_.QueueAnswer(answer, submenuAnswer);
  return *this;
}

uint32_t CScriptDriver::CanvasPixel(CHoCanvas& canvas, QPoint local) {
  // Pending drawing is done first, so that the pixel shows the canvas's present state.
  canvas.DrawDirty();
  return canvas.Destination().Pixel(local.x, local.y);
}

uint32_t CScriptDriver::ConsolePixel(QPoint desktop) const {
  console_.Update();
  return console_.ReadPixel(desktop);
}
