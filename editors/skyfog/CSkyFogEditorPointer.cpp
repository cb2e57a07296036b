// The sky and fog editor's heartbeat: the cloud previews' slices, then, every few ticks, the
// pointer handed to the procedures of the element under it, which set the drag elements' cursors.
#include <cstring>

#include "app/Cursors.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

int32_t CSkyFogEditor::HeartbeatCallback(void* data, CCFEntryParms* parms) {
  auto* self = static_cast<CSkyFogEditor*>(data);
  if (self->IgnoresHeartbeat(parms)) return 0;
  self->Heartbeat();
  return 0;
}

void CSkyFogEditor::Heartbeat() {
  RenderCloudPreviews();
  const uint32_t now = QuorlClock::Ticks();
  if (now - lastPointerBeat_ < kPointerBeatTicks) return;
  lastPointerBeat_ = now;
  FollowPointer();
}

void CSkyFogEditor::FollowPointer() {
  CConsole* console = Console();
  if (!console || !Root()) return;
  const QPoint pointer = console->PointerLoc();
  const QPoint local = QuorlDesktopToLocal(pointer);
  CElement* hit =
      console->CanvasAt(pointer) == this ? Root()->HitTest(local, CElement::kWithPointer) : nullptr;
  // The element left behind sees the pointer outside, so that it can give back the arrow.
  if (lastPointerHit_ && lastPointerHit_ != hit) RunPointerProc(lastPointerHit_, pointer, local);
  lastPointerHit_ = hit;
  RunPointerProc(hit, pointer, local);
}

int32_t CSkyFogEditor::SkyItemPointer(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  auto* self = element ? dynamic_cast<CSkyFogEditor*>(element->Canvas()) : nullptr;
  return self ? self->ItemPointer(element, where) : 0;
}

int32_t CSkyFogEditor::ItemPointer(CElement* element, QPoint where) {
  if (QContains(element->PhLocation(), where)) {
    if (hovered_ != element) {
      hovered_ = element;
      SetCursorKind(ElementCursor(element), false);
    }
    return kResultHandled;
  }
  if (hovered_ == element) {
    hovered_ = nullptr;
    if (ElementCursor(element) != kCursorArrow) SetCursorNamed(nullptr, false);
  }
  return 0;
}
