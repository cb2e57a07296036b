// The sun and moon control: the shaded ball with the sun's reflection, its drag that rolls the
// sun across the sky and over the horizon, the sun / moon swap and the ball's hover.
#include <cmath>

#include "app/ButtonBehaviours.h"
#include "app/Cursors.h"
#include "palettes/CSkyFogPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

// Sizes the ball to the control's rectangle. The ramps are built even without a control, since
// they need only the record's colour.
void CSkyFogPalette::InitSunControl() {
  if (sunControl_) {
    const QRect r = sunControl_->PhLocation();
    ball_.Init(r.Width(), r.Height());
  }
  BuildSunRamps();
}

// The ramps are derived from the disc colour alone, so whatever changes that colour in the record
// must call this again before the next draw, as reading, undo and the random sky do.
void CSkyFogPalette::BuildSunRamps() { ball_.BuildRamps(record_.colours[SkyFogSettings::kDiscColour]); }

// Paints into the control's own picture 0 and marks it for redrawing; a loop that holds the
// button, such as DragSun, must call Update itself to show it.
void CSkyFogPalette::DrawSunControl() {
  CImage* picture = sunControl_ ? sunControl_->Pictures().Image(0) : nullptr;
  if (!picture) return;
  ball_.Draw(*picture, record_.sunDirection);
  sunControl_->SetIndex(0, false);
  sunControl_->Invalidated();
}

void CSkyFogPalette::MoveSun(int32_t dx, int32_t dy) {
  record_.sunDirection = CSunBall::Move(record_.sunDirection, dx, dy);
  // A sun exactly on the horizon (y of 0) counts as below it. The button's picture changes only
  // when the sun crosses: 0 for above, 1 for below.
  const uint8_t above = record_.sunDirection.y > 0.0 ? 1 : 0;
  if (above != record_.sunAboveHorizon) {
    record_.sunAboveHorizon = above;
    ShowPicture(sunMoon_, above ? 0 : 1);
  }
}

void CSkyFogPalette::SwapSunAndMoon() {
  record_.sunAboveHorizon = record_.sunAboveHorizon ? 0 : 1;
  C3dVector& d = record_.sunDirection;
  // The opposite direction puts the moon where the sun was. The button's picture is left alone,
  // because SunMoonButtonDown has already switched it.
  d = {-d.x, -d.y, -d.z};
  DrawSunControl();
}

// Returns 1 when the press is not taken, either for want of a control or because it fell outside
// the ball, and kResultOK once a drag has run.
int32_t CSkyFogPalette::DragSun(QPoint press) {
  CConsole* console = Console();
  CAppl* appl = CAppl::Appl();
  if (!console || !appl || !sunControl_) return 1;
  const QRect r = sunControl_->PhLocation();
  const QPoint local = QuorlDesktopToLocal(press);
  if (!ball_.Contains({local.x - r.left, local.y - r.top})) return 1;
  // The pointer stays pinned where it was pressed; each poll's offset moves the sun.
  const QPoint pin = press;
  bool changed = false;
  const bool wasHidden = appl->PointerHidden();
  while (ButtonStillHeld(console)) {
    if (!appl->PointerHidden()) appl->HidePointer();
    const QPoint now = console->PointerLoc();
    const int32_t dx = now.x - pin.x, dy = now.y - pin.y;
    if (dx == 0 && dy == 0) continue;
    MoveSun(dx, dy);
    DrawSunControl();
    console->Update();
    changed = true;
    // Offsets count from the pin, so the pointer must go back after each step. Otherwise a move of
    // 5 followed by 2 more would add 5 and then 7, turning the sun by 12 instead of 7.
    console->MoveCursorTo(pin);
  }
  console->MoveCursorTo(pin);
  if (!wasHidden) appl->ShowPointer();
  ResetLevel();
  // A press without movement leaves the document unwritten.
  if (changed) WriteAndRefresh();
  return kResultOK;
}

int32_t SunControlHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  if (!self) return 0;
  const QRect r = element->PhLocation();
  const int64_t dx = where.x - (r.left + r.right) / 2, dy = where.y - (r.top + r.bottom) / 2;
  // Only the disc answers, not the corners of its rectangle: the distance from the centre is held
  // against half the width.
  if (CSunBall::IntegerSqrt(dx * dx + dy * dy) > r.Width() / 2) return 0;
  if (self->Hovered() != element) self->Hover(element);
  SetCursorKind(ElementCursor(element), false);
  return kResultHandled;
}

// Previews the other picture while the pointer is over the button and puts the first one back when
// it leaves. Releasing outside cancels without a message.
int32_t SunMoonButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  CConsole* console = self ? self->Console() : nullptr;
  if (!console || !im) return 0;
  const int32_t start = im->Index();
  const int32_t other = start == 0 ? 1 : 0;
  auto inside = [&]() {
    const QPoint p = self->QuorlDesktopToLocal(console->PointerLoc());
    const QRect r = element->PhLocation();
    const int32_t x = p.x - r.left, y = p.y - r.top;
    return x > 0 && x < r.Width() && y > 0 && y < r.Height();
  };
  bool in = true;
  CSkyFogPalette::ShowPicture(im, other);
  while (ButtonStillHeld(console)) {
    const bool now = inside();
    if (now != in) CSkyFogPalette::ShowPicture(im, now ? other : start);
    in = now;
  }
  if (!inside()) {
    CSkyFogPalette::ShowPicture(im, start);
    return 0;
  }
  // The button keeps its other picture: it shows what the ball now holds.
  CElementMessage m(CElementMessage::kUsed, element, 0);
  return element->Notification(m.kind, &m);
}
