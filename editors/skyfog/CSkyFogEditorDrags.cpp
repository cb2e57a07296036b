// The value drags of the sky and fog editor and the moon phase control: each press pins the
// hidden pointer and turns its movement into steps of the fields it edits.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "app/CPinnedPointer.h"
#include "app/ButtonBehaviours.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CIxImage.h"
#include "quorl/CResourceEnv.h"

// Each pass adds the pointer's offset to the current values: horizontal movement goes to one axis,
// upward movement to the other. An axis without a value, as `{}` gives, ignores its movement. The
// call returns only when the button is up, so callers may pass pointers to their own locals.
void CSkyFogEditor::ValueDrag(const DragAxis& horizontal, const DragAxis& vertical,
                              const std::function<void()>& step) {
  CConsole* console = Console();
  if (!console) return;
  CPinnedPointer pointer(*console, console->PointerLoc());
  while (ButtonStillHeld(console)) {
    const QPoint d = pointer.Offset();
    if (d.x == 0 && d.y == 0) continue;
    bool changed = false;
    auto apply = [&](const DragAxis& axis, int32_t delta) {
      if (!axis.value || delta == 0) return;
      // Held to the range at every step: with a maximum of 100, 95 moved by 10 becomes 100, and a
      // further move right changes nothing and skips both `step` and the repaint.
      const int32_t next = std::clamp(*axis.value + delta, axis.minimum, axis.maximum);
      if (next == *axis.value) return;
      *axis.value = next;
      changed = true;
      if (axis.field) ShowField(axis.field);
    };
    apply(horizontal, d.x);
    apply(vertical, -d.y);  // up raises the value
    if (!changed) continue;
    // Runs once per pass, after both axes are stored, so it sees the new pair of values.
    if (step) step();
    // The loop keeps the event loop from painting: the values show as they change.
    Repaint();
  }
}

void CSkyFogEditor::DragItem(const char* name) {
  // A null name becomes an empty string, which matches no branch, so nothing is dragged.
  const std::string n = name ? name : "";
  SkyFogSettings& w = working_;
  if (n == "cloud dir scrubber") {
    if (CConsole* console = Console()) DragWindDirection(console->PointerLoc());
  } else if (n == "cloud dir speed" || n == "speed well") {
    ValueDrag({&w.windSpeed, 0, 100, "cloud text speed"}, {}, [this] { SizeWindBars(); });
  } else if (n == "cloud dir turbulence" || n == "turbulence well") {
    ValueDrag({&w.windTurbulence, 0, 100, "cloud text turbulence"}, {}, [this] { SizeWindBars(); });
  } else if (n == "illusion item" && w.growAtHorizon) {
    ValueDrag({&w.illuminationScale, 1, 100, "illusion a text"}, {}, [this] { ShowIllusion(); });
  } else if (n == "ring item" && w.rings) {
    ValueDrag({&w.ringIntensity, 0, 100, "ring a text"}, {&w.ringWidth, 1, 100, "ring r text"}, nullptr);
  } else if ((n == "earthshine slider" || n == "softness slider") && w.moonPhase) {
    // The slider shows full while it is dragged.
    CImElement* slider = Check(name);
    // Kept so that the slider returns to its earlier opacity once the drag ends; `ValueDrag`
    // blocks until then.
    const double opacity = slider ? slider->ImOpacity() : 1.0;
    if (slider) slider->SetImOpacity(1.0, Visible());
    if (n == "earthshine slider")
      ValueDrag({&w.moonPhaseES, 0, 100, "phase e text"}, {}, [this] { DrawMoon(); });
    else
      ValueDrag({&w.moonPhaseHardness, 1, 100, "phase s text"}, {}, [this] {
        // `DrawMoon` does not build the ramp itself, so a new hardness needs it rebuilt before the
        // redraw.
        moon_.BuildRamp(working_.moonPhaseHardness);
        DrawMoon();
      });
    if (slider) slider->SetImOpacity(opacity, Visible());
  } else if (n == "moon phase control") {
    // The press in the control's own coordinates.
    CConsole* console = Console();
    if (!console || !moonControl_) return;
    // The pointer comes in desktop coordinates; it is made local first, then relative to the
    // control's corner, because `DragPhase` tests the press against the disc from there.
    const QPoint local = QuorlDesktopToLocal(console->PointerLoc());
    const QRect r = moonControl_->PhLocation();
    DragPhase({local.x - r.left, local.y - r.top});
  } else if (n == "atmos item rainbows" && w.rainbow) {
    ValueDrag({&w.rainbowWidth, 0, 100, "atmos text radius"},
              {&w.rainbowVisibility, 0, 100, "atmos text opacity"}, nullptr);
  } else if (n == "atmos item vol" && CheckOn("atmos check vol")) {
    ValueDrag({&w.airDensity, 1, 100, "atmos text density"}, {}, nullptr);
  } else if (n == "atmos item blend" && CheckOn("atmos check blend")) {
    // The blends are bytes in the record: dragged as whole numbers, written back after.
    int32_t colour = w.linkColourBlend, luminance = w.linkValueBlend;
    // The axes name no field because `ValueDrag` would show it before the bytes are written back,
    // and the old number would appear. The step stores both bytes first and then shows them. The
    // range 0 to 100 fits a byte.
    ValueDrag({&colour, 0, 100, nullptr}, {&luminance, 0, 100, nullptr}, [&] {
      w.linkColourBlend = uint8_t(colour);
      w.linkValueBlend = uint8_t(luminance);
      ShowField("atmos text color");
      ShowField("atmos text luminance");
    });
  }
}

// Turns the pointer's direction from the dial's centre into whole degrees, 0 right and 90 up, and
// keeps the pointer on the knob's circle. The first pass runs without any movement, so a plain
// press already sets the direction.
void CSkyFogEditor::DragWindDirection(QPoint press) {
  CConsole* console = Console();
  CElement* dial = FindInTabs("cloud dir active");
  if (!console || !dial) return;
  constexpr double kDegrees = 57.29577951308232;
  // Desktop coordinates, to match the pointer positions compared with it below.
  const QRect d = LocalToQuorlDesktopRect(dial->PhLocation());
  const QPoint centre{(d.left + d.right) / 2, (d.top + d.bottom) / 2};
  // Hidden for the drag; back at the press afterwards.
  CPinnedPointer pointer(*console, press);
  QPoint last = press;
  bool first = true;
  while (ButtonStillHeld(console)) {
    const QPoint at = console->PointerLoc();
    // Only a movement turns the knob: the pointer put on the circle is not one.
    if (!first && at.x == last.x && at.y == last.y) continue;
    first = false;
    const double dx = at.x - centre.x, dy = at.y - centre.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    last = at;
    // The exact centre has no direction, and dividing by the length would fail; the old direction
    // stays until the pointer moves.
    if (length == 0) continue;
    const double ux = dx / length, uy = dy / length;
    // The angle is measured from straight down, mirrored for the left half, then turned back a
    // quarter. Pointer straight up: uy is -1, acos gives 180, less 90 is 90. Pointer left: 90
    // becomes 270, less 90 is 180. Straight down gives -90, which wraps to 270.
    double a = std::acos(std::clamp(uy, -1.0, 1.0)) * kDegrees;
    if (ux < 0) a = 360.0 - a;
    a -= 90.0;
    if (a < 0) a += 360.0;
    working_.windDirection = int32_t(std::floor(a));
    const QPoint onCircle{centre.x + int32_t(std::floor(kWindKnobRadius * ux)),
                          centre.y + int32_t(std::floor(kWindKnobRadius * uy))};
    if (onCircle.x != at.x || onCircle.y != at.y) console->MoveCursorTo(onCircle);
    // Remembers the position just set, not the one read, so that the next pass does not take the
    // cursor's own jump for a movement.
    last = onCircle;
    PlaceWindKnob(ux, uy);
    Repaint();
  }
}

void CSkyFogEditor::PlaceWindKnob(double ux, double uy) {
  CElement* dial = FindInTabs("cloud dir active");
  CElement* knob = FindInTabs("cloud dir scrubber");
  if (!dial || !knob) return;
  // The dial and the knob share the clouds tab as their parent.
  const QRect d = dial->Location();
  const QRect k = knob->Location();
  // Floor rounds towards the left and top on both sides of the centre: with the centre at 40, ux =
  // 1 gives 40 + 19 - 7 = 52 and ux = -1 gives 40 - 20 - 7 = 13.
  const int32_t left = (d.left + d.right) / 2 + int32_t(std::floor(kWindKnobRadius * ux)) - kWindKnobLeft;
  const int32_t top = (d.top + d.bottom) / 2 + int32_t(std::floor(kWindKnobRadius * uy)) - kWindKnobTop;
  knob->SetLocation({left, top, left + (k.right - k.left), top + (k.bottom - k.top)}, Visible());
  if (Visible() && Root()) Root()->Invalidated();
}

void CSkyFogEditor::PlaceWindKnobAt(int32_t degrees) {
  // 0 right, 90 up; the rounding dust of a quarter turn would put the knob a pixel off.
  constexpr double kRadians = 0.017453292519943295;
  // At 180 degrees the sine is a tiny positive number; negated and floored it would become -1
  // instead of 0.
  auto clean = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
  PlaceWindKnob(clean(std::cos(degrees * kRadians)), clean(-std::sin(degrees * kRadians)));
}

void CSkyFogEditor::DragPhase(QPoint press) {
  if (!moonControl_ || !working_.moonPhase) return;
  const QRect r = moonControl_->PhLocation();
  // The press is relative to the control's corner, and the control's width gives the disc's size.
  if (!CMoonShade::PressOnDisc(press.x, press.y, r.right - r.left)) return;
  CConsole* console = Console();
  if (!console) return;
  CPinnedPointer pointer(*console, console->PointerLoc());
  while (ButtonStillHeld(console)) {
    const QPoint d = pointer.Offset();
    if (d.x == 0 && d.y == 0) continue;
    MovePhase(d.x, d.y);
    // The loop keeps the event loop from painting: the disc turns with the pointer.
    Repaint(&r);
  }
}

// Changes only the direction in `phase_`; the working settings are left as they are.
void CSkyFogEditor::MovePhase(int32_t dx, int32_t dy) {
  phase_ = CMoonShade::MovePhaseVector(phase_, dx, dy);
  DrawMoon();
}

// A read error is returned with the earlier pictures kept. A missing or invalid picture is no
// error: its slot becomes empty, and `DrawMoon` then leaves the control unchanged for it.
int32_t CSkyFogEditor::LoadMoonPictures(CResourceEnv& env) {
  CCanvasResources resources;
  if (int32_t err = resources.ReadFrom(env)) return err;
  const CIxImage* set = resources.PictureSet("moon image");
  for (int32_t i = 0; i < 2; ++i) {
    const CImage* found = set && set->Count() > i ? set->Image(i) : nullptr;
    // Copied because `resources` ends with this call, while the pictures are needed at each
    // redraw.
    moonPictures_[size_t(i)].reset(found && found->IsValid() ? new (std::nothrow) CImage(*found) : nullptr);
  }
  return 0;
}

void CSkyFogEditor::DrawMoon() {
  if (!moonControl_) return;
  const CImage* moon = moonPictures_[working_.moonPicture ? 1 : 0].get();
  if (!moon) return;
  if (!working_.moonPhase) {
    moonControl_->SetImage(*moon, Visible());
    return;
  }
  // Made at the first draw with the phase on and then reused; a failed one is dropped, so the next
  // draw tries again.
  if (!moonMask_) {
    moonMask_.reset(new (std::nothrow) CImage(moon->Width(), moon->Height()));
    if (moonMask_ && !moonMask_->IsValid()) moonMask_.reset();
    if (!moonMask_) return;
  }
  moon_.DrawMask(*moonMask_, phase_);
  // The shading goes into a fresh copy, so the stored picture stays unshaded and successive draws
  // do not darken it further.
  CImage shown(*moon);
  if (!shown.IsValid()) return;
  CMoonShade::BlendThroughMask(shown, *moon, *moonMask_, working_.moonPhaseES);
  moonControl_->SetImage(shown, Visible());
}
