// The zoned controls: which zone is under the pointer, the hover picture and cursor it shows, and
// the drag of each zone through the document window's transform tool. The tool saves the start
// matrices when the drag opens, each step sets the drag's total change, and the release closes
// the edit as one undo action.
#include "app/ButtonBehaviours.h"
#include "palettes/EditPaletteDrags.h"

#include "app/Cursors.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/tools/CTransformTool.h"
#include "palettes/CEditPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlResults.h"

namespace {
// A zone's cursor and what it drags: a resize mode, a rotation axis code or a move axis.
struct ZoneRow {
  int32_t cursor;
  int32_t what;
};
constexpr ZoneRow kResizeZones[] = {{CEditPalette::kCursorAllAxes, 14}, {CEditPalette::kCursorAxisX, 1},
                                    {CEditPalette::kCursorAxisX, 0},    {CEditPalette::kCursorAxisZ, 4},
                                    {CEditPalette::kCursorAxisZ, 5},    {CEditPalette::kCursorAxisY, 3},
                                    {CEditPalette::kCursorAxisY, 2}};
constexpr ZoneRow kRotateZones[] = {
    {CEditPalette::kCursorAxisY, 2}, {CEditPalette::kCursorAxisX, -1}, {CEditPalette::kCursorAxisZ, -3}};
constexpr ZoneRow kMoveZones[] = {{CEditPalette::kCursorAxisX, 0}, {CEditPalette::kCursorAxisX, 0},
                                  {CEditPalette::kCursorAxisY, 1}, {CEditPalette::kCursorAxisY, 1},
                                  {CEditPalette::kCursorAxisZ, 2}, {CEditPalette::kCursorAxisZ, 2}};
template <size_t N>
const ZoneRow* RowOf(const ZoneRow (&table)[N], int32_t zone) {
  return zone >= 1 && size_t(zone) <= N ? &table[size_t(zone - 1)] : nullptr;
}

// Pictures of a zone: the resize control lights both faces of an axis with Alt.
constexpr int32_t kResizeAltHover = 14, kResizeAltPressed = 17;
constexpr int32_t kResizePressed = 7, kRotatePressed = 3, kMovePressed = 6;

// A drag of one zone from the press to the release.
class ZoneDrag {
 public:
  ZoneDrag(CElement* element, int32_t zone) : zone_(zone) {
    palette_ = CEditPalette::Of(element);
    control_ = dynamic_cast<CImElement*>(element);
    doc_ = palette_ ? palette_->DocWindow() : nullptr;
    tool_ = doc_ ? doc_->TransformTool() : nullptr;
    console_ = palette_ ? palette_->Console() : nullptr;
  }
  bool Usable() const { return control_ && tool_ && console_; }
  CTransformTool& Tool() { return *tool_; }
  CConsole& Console() { return *console_; }
  int32_t Space() const { return doc_->EditSpace(); }
  bool Held() { return ButtonStillHeld(console_); }

  // The pressed picture, the sliding cursor, the interaction flag and the open edit.
  int32_t Begin(int32_t pressedPicture) {
    CEditPalette::ShowPicture(control_, pressedPicture);
    SetCursorKind(CEditPalette::kCursorSlide, false);
    CTimer::DelayTicks(CEditPalette::kPressTicks);
    doc_->SetInteractive(true);
    const int32_t err = tool_->BeginEdit();
    if (err) End();
    return err;
  }
  // After an operation step: the views follow; the view update's answer.
  int32_t Step() {
    doc_->Redraw(true);
    const int32_t result = doc_->UpdateView(false);
    if (CEditPalette::LiveChanges(*doc_))
      doc_->ObjInfoChanged(int32_t(CEditedDocument::kLiveChange | CEditedDocument::kChangeProperties));
    return result;
  }
  // One undo action for the whole drag; `pointerBack` is where the pointer shows again.
  void End(const QPoint* pointerBack = nullptr) {
    tool_->EndEdit();
    SetCursorKind(kCursorArrow, false);
    if (pointerBack) console_->MoveCursorTo(*pointerBack);
    console_->ShowPointer();
    doc_->SetInteractive(false);
    doc_->Redraw(true);
    doc_->UpdateView(false);
    doc_->ObjInfoChanged(CEditedDocument::kChangeProperties);
    palette_->ResetLevel();
    CEditPalette::ShowPicture(control_, zone_);
    control_->SetIndex(0, false);
    control_->SetValue(0, 0);
  }

 private:
  CEditPalette* palette_ = nullptr;
  CImElement* control_ = nullptr;
  CDocumentView* doc_ = nullptr;
  CTransformTool* tool_ = nullptr;
  CConsole* console_ = nullptr;
  int32_t zone_;
};

template <size_t N>
int32_t ZoneHover(CElement* element, QPoint where, const ZoneRow (&table)[N], bool resize) {
  CEditPalette* self = CEditPalette::Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  if (!self || !im) return 0;
  const QRect r = element->PhLocation();
  const bool inside = where.x >= r.left && where.x < r.right && where.y >= r.top && where.y < r.bottom;
  if (!inside) {
    if (self->Hovered() == element) {
      element->SetValue(0, 0);
      CEditPalette::ShowPicture(im, 0);
      self->EndHover();
      SetCursorKind(kCursorArrow, false);
    }
    return 0;
  }
  const int32_t zone = self->ZoneAt(element, where);
  if (self->Hovered() != element) {
    self->Hover(element);
    element->SetValue(0, 0);
    SetCursorKind(kCursorArrow, false);
  }
  if (const ZoneRow* row = RowOf(table, zone)) SetCursorKind(row->cursor, false);
  const int32_t wanted = resize && zone > 1 && CAppl::AltHeld() ? (zone >> 1) + kResizeAltHover : zone;
  const int32_t shown = int32_t(element->Value(0));
  if (wanted != shown) {
    self->ResetLevel();
    self->RestartTimers();
    CEditPalette::ShowPicture(im, wanted);
    im->SetIndex(0, false);
    if (wanted == 0) {
      SetCursorKind(kCursorArrow, false);
      self->EndHover();
    }
  } else if (wanted != 0 && self->PulseDue()) {
    self->HoverPulse(element, wanted);
  }
  element->SetValue(0, wanted);
  return 0;
}
}  // namespace

int32_t ResizePointer(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  return ZoneHover(element, where, kResizeZones, true);
}

int32_t RotatePointer(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  return ZoneHover(element, where, kRotateZones, false);
}

int32_t RepositionPointer(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  return ZoneHover(element, where, kMoveZones, false);
}

int32_t ResizeButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  const int32_t zone = self ? self->ZoneAt(element, where) : 0;
  const ZoneRow* row = RowOf(kResizeZones, zone);
  ZoneDrag drag(element, zone);
  if (!row || !drag.Usable()) return 0;
  const int32_t pressed =
      zone > 1 && CAppl::AltHeld() ? (zone >> 1) + kResizeAltPressed : zone + kResizePressed;
  if (int32_t err = drag.Begin(pressed)) return err;
  CConsole& console = drag.Console();
  // The pointer stays where it was pressed; the sideways offsets add up.
  const QPoint anchor = event.where;
  int32_t total = 0;
  while (drag.Held()) {
    const QPoint now = console.PointerLoc();
    if (now.x == anchor.x && now.y == anchor.y) continue;
    console.MoveCursorTo(anchor);
    if (now.x == anchor.x) continue;
    total += now.x - anchor.x;
    console.HidePointer();
    const double factor = 1.0 + kResizePerPixel * total;
    if (factor == 1.0) continue;
    const double factors[3] = {factor, factor, factor};
    // A refused step leaves the objects as the last one did; the drag goes on.
    drag.Tool().ResizeSelection(drag.Space(), row->what, factors);
    drag.Step();
  }
  drag.End();
  return 0;
}

int32_t RotateButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  const int32_t zone = self ? self->ZoneAt(element, where) : 0;
  const ZoneRow* row = RowOf(kRotateZones, zone);
  ZoneDrag drag(element, zone);
  CAppl* appl = CAppl::Appl();
  if (!row || !drag.Usable() || !appl) return 0;
  if (int32_t err = drag.Begin(zone + kRotatePressed)) return err;
  CConsole& console = drag.Console();
  const QPoint press = event.where;
  // With the command key the pointer roams: each poll turns by its whole offset from the press.
  const bool pinned = !appl->CommandDown();
  int32_t total = 0, lastIndex = 0;
  while (drag.Held()) {
    const QPoint now = console.PointerLoc();
    const int32_t dx = now.x - press.x;
    if (pinned && (now.x != press.x || now.y != press.y)) console.MoveCursorTo(press);
    total += dx;
    float angle = 0.0f, step = 0.0f;
    if (appl->ShiftDown()) {
      const int32_t index = total / kRotateShiftPixels;
      angle = float(index) * kRotateShiftStep;
      if (index != lastIndex) step = dx > 0 ? kRotateShiftStep : -kRotateShiftStep;
      lastIndex = index;
    } else if (appl->OptionDown()) {
      angle = float(total) * kRotateFinePerPixel;
      step = float(dx) * kRotateFinePerPixel;
    } else {
      angle = float(total) * kRotatePerPixel;
      step = float(dx) * kRotatePerPixel;
    }
    if (dx == 0) continue;
    console.HidePointer();
    drag.Tool().RotateSelection(drag.Space(), row->what, angle, step);
    if (int32_t err = drag.Step()) {
      drag.End(&press);
      return err;
    }
  }
  drag.End(&press);
  return 0;
}

int32_t RepositionButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  const int32_t zone = self ? self->ZoneAt(element, where) : 0;
  const ZoneRow* row = RowOf(kMoveZones, zone);
  ZoneDrag drag(element, zone);
  if (!row || !drag.Usable()) return 0;
  if (int32_t err = drag.Begin(zone + kMovePressed)) return err;
  CConsole& console = drag.Console();
  QPoint last = event.where;
  while (drag.Held()) {
    const QPoint now = console.PointerLoc();
    if (now.x == last.x && now.y == last.y) continue;
    // Only the sideways part moves: an upright movement moves by 0.
    console.HidePointer();
    drag.Tool().MoveSelectionAlongAxis(drag.Space(), row->what, kRepositionPerPixel * float(now.x - last.x));
    drag.Step();
    last = now;
  }
  drag.End();
  return 0;
}
