// The palette's hover: the element under the pointer, its cursor and its help line, the pulse of
// the buttons that glow, the tabs' flash, and the heartbeat that follows the pointer while no
// button is down. The sky mode's colour strip tells which colour each of its parts sets.
#include "app/ButtonBehaviours.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "palettes/CControlPalette.h"
#include "palettes/CEditPalette.h"
#include "palettes/CSkyFogPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// Help lines of the sky mode's colour strip.
enum : int32_t {
  kStripTitle = 0,
  kStripLeft = 1,
  kStripMiddle = 2,
  kStripRight = 3,
  kOffTitle = 4,
  kOffHint = 5
};
}  // namespace

int32_t SkyFogPlainHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  return self ? self->PlainPointer(element, where) : 0;
}

int32_t SkyFogPulseHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  return self ? self->PulsePointer(element, where, false) : 0;
}

int32_t SkyFogTabHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  return self ? self->TabTextPointer(element, where) : 0;
}

int32_t SkyFogLibraryHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  return self ? self->LibraryPointer(element, where) : 0;
}

int32_t CSkyFogPalette::HeartbeatProc(void* palette, CCFEntryParms* parms) {
  auto* self = static_cast<CSkyFogPalette*>(palette);
  if (self->IgnoresHeartbeat(parms)) return 0;
  return self->Heartbeat();
}

int32_t CSkyFogPalette::Heartbeat() {
  const uint32_t now = QuorlClock::Ticks();
  if (now - lastBeat_ < CEditPalette::kHeartbeatTicks) return 0;
  lastBeat_ = now;
  CConsole* console = Console();
  if (!console || !Root()) return 0;
  const QPoint pointer = console->PointerLoc();
  const bool over = PointerOver(*this, pointer);
  if (!over) {
    // Only the end of the hover is told: every beat would wipe the help of the other palettes.
    if (hovered_ || helpFor_) {
      EndHover();
      SetCursorKind(kCursorArrow, false);
      ShowHelp();
    }
    return 0;
  }
  if (console->IsKeyDown(kVkSpace)) {
    EndHover();
    SetCursorKind(CEditPalette::kCursorSpaceDrag, false);
    return 0;
  }
  if (!hovered_) SetCursorKind(kCursorArrow, false);
  CEvent e;
  e.kind = CEvent::kPointerMove;
  e.where = pointer;
  const QPoint local = QuorlDesktopToLocal(pointer);
  CElement* hit = Root()->HitTest(local, CElement::kWithPointer);
  if (hovered_ && hovered_ != hit && hovered_->PointerProc()) {
    CElement* outElement = hovered_;
    hovered_->PointerProc()(hovered_, &outElement, local, e);
  }
  RunPointerProc(hit, pointer, local);
  ShowHelp();
  return 0;
}

int32_t CSkyFogPalette::SkyModePickerHelpLine() const {
  if (record_.skyMode != kSkyModeCustom) return kStripLeft;
  const CElement* picker = swatches_[kSkyModePicker];
  CConsole* console = Console();
  if (!picker || !console) return kStripRight;
  const QPoint p = QuorlDesktopToLocal(console->PointerLoc());
  const QRect r = picker->PhLocation();
  const int32_t x = p.x - r.left, w = r.Width();
  if (p.y <= r.top || p.y >= r.bottom - 1) return kStripRight;
  if (x > 0 && x < w / 3) return kStripLeft;
  if (x > w / 3 && x < 2 * w / 3) return kStripMiddle;
  return kStripRight;
}

void CSkyFogPalette::ShowHelp() {
  const CElement* picker = swatches_[kSkyModePicker];
  if (hovered_ && hovered_ == picker) {
    // The strip's help follows the pointer across its parts on every beat.
    if (record_.skyMode == kSkyModeOff)
      ShowHoverHelp(this, hovered_->Name().c_str(), kOffTitle, kOffHint);
    else
      ShowHoverHelp(this, hovered_->Name().c_str(), kStripTitle, SkyModePickerHelpLine());
    helpFor_ = hovered_;
    return;
  }
  if (hovered_ == helpFor_) return;
  if (!hovered_) {
    CElementMessage clear(CElementMessage::kHelpLine, nullptr, nullptr, nullptr, CElementMessage::kBroadcast);
    Function().Broadcast(clear);
  } else {
    ShowHoverHelp(this, hovered_->Name().c_str(), 0, 1);
  }
  helpFor_ = hovered_;
}
