// The randomize pair: the mode dial (its picture is the mode: bit 0 turns, bit 1 sizes, bit 2
// adds the upright axis to the scatter) and the strip whose sideways drag scatters the selection
// by the drawn directions, sizes and turns of one randomize operation.
#include "app/ButtonBehaviours.h"
#include "app/Cursors.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/CRandomizeOp.h"
#include "palettes/CEditPalette.h"
#include "palettes/EditPaletteDrags.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {
enum : int32_t { kTurnsBit = 0x1, kSizesBit = 0x2, kUprightBit = 0x4 };
}  // namespace

int32_t RandomizeDialPointer(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  if (!self || !QContains(element->PhLocation(), where)) return 0;
  if (self->Hovered() != element) {
    self->Hover(element);
    SetCursorKind(kCursorArrow, false);
  }
  SetCursorKind(
      self->ZoneAt(element, where) != 0 ? int32_t(CEditPalette::kCursorSlide) : int32_t(kCursorArrow), false);
  return kResultHandled;
}

int32_t RandomizeDialButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  auto* dial = dynamic_cast<CImElement*>(element);
  CConsole* console = self ? self->Console() : nullptr;
  if (!console || !dial || self->ZoneAt(element, where) == 0) return 0;
  SetCursorKind(CEditPalette::kCursorSlide, false);
  const int32_t last = dial->PictureCount() - 1;
  QPoint anchor = event.where;
  bool stepped = false;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    const int32_t offset = now.x - anchor.x;
    if (offset > -kDialStepPixels && offset < kDialStepPixels) continue;
    const int32_t next = dial->Index() + (offset < 0 ? -1 : 1);
    if (next >= 0 && next <= last) {
      CEditPalette::ShowPicture(dial, next);
      stepped = true;
    }
    // The anchor follows past either threshold, also at an end.
    anchor = now;
  }
  if (!stepped) CEditPalette::ShowPicture(dial, dial->Index() >= last ? 0 : dial->Index() + 1);
  return 0;
}

int32_t RandomizeDragButtonDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  CDocumentView* doc = self ? self->DocWindow() : nullptr;
  CTransformTool* tool = doc ? doc->TransformTool() : nullptr;
  CConsole* console = self ? self->Console() : nullptr;
  CAppl* appl = CAppl::Appl();
  if (!tool || !console || !appl) return 0;
  const int32_t mode = self->RandomizeMode();
  if (int32_t err = tool->BeginEdit()) return err;
  CRandomizeOp op(&tool->StartMatrices());
  op.rotateOff = !(mode & kTurnsBit);
  op.scaleOff = !(mode & kSizesBit);
  op.verticalOff = !(mode & kUprightBit);
  op.upwardOnly = appl->ControlDown() && appl->ShiftDown();
  if (int32_t err = op.Prepare()) {
    tool->EndEdit();
    return err;
  }
  SetCursorKind(CEditPalette::kCursorSlide, false);
  doc->SetInteractive(true);
  int32_t lastX = event.where.x;
  while (ButtonStillHeld(console)) {
    const int32_t x = console->PointerLoc().x;
    const int32_t dx = x - lastX;
    if (dx == 0) continue;
    op.amount = dx;
    op.accumulated += dx;
    // A refused object stays where the step before left it; the drag goes on.
    op.Apply(tool->Selected());
    doc->Redraw(true);
    doc->UpdateView(false);
    if (CEditPalette::LiveChanges(*doc)) doc->ObjInfoChanged(CEditedDocument::kChangeProperties);
    lastX = x;
    tool->MarkChanged();
  }
  tool->EndEdit();
  doc->SetInteractive(false);
  SetCursorKind(kCursorArrow, false);
  doc->Redraw(true);
  return 0;
}
