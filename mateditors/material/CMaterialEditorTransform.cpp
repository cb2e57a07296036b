// The texture transform panel of the material editor: the scale, rotation and offset of one
// tray's texture in nine number fields, three picture controls dragged by their parts, and four
// tray buttons that switch the panel to another tray.
#include <cstdint>
#include <cstring>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/widgets/CTextEditPopup.h"
#include "mateditors/material/CMaterialEditor.h"
#include "mateditors/material/TransformControls.h"
#include "mateditors/material/TransformFields.h"
#include "materials/C3dBaseTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr int32_t kPanelTrayButtons = 4;

// The panel's word holds a borrowed address: ShowTransformPanel writes it without adding a use,
// unlike the tray's binding. It therefore has to be written again whenever the tray's texture
// changes.
C3dBaseTexture* PanelTexture(const CElement* panel) {
  return panel ? reinterpret_cast<C3dBaseTexture*>(panel->UserData(CMaterialEditor::kTrayTextureWord))
               : nullptr;
}

// One comparison covers both ends: an entry of -1 turns into a huge size_t and fails the test, so
// it gives null like an entry past the end.
CElement* PanelEntry(const CElement* panel, int32_t entry) {
  return panel && size_t(entry) < panel->Descendency().size() ? panel->Descendency()[size_t(entry)] : nullptr;
}

// Does nothing when the entry is missing or is not a text element, so callers need not check the
// panel's layout first.
void ShowFieldNumber(CElement* panel, int32_t index, double number, bool redraw) {
  auto* text = dynamic_cast<CTxElement*>(PanelEntry(panel, TransformFieldAt(index).entry));
  if (!text) return;
  char shown[32];
  FormatShownNumber(number, shown, sizeof shown);
  SetElementLocalText(text, shown, redraw, 2);
}

// The fields drag with TrackDragButton and report as "proc edit text"; the tray buttons know
// their tray; the controls forward their presses and light their parts under the pointer.
void BindPanel(CElement* panel) {
  for (int32_t i = 0; i < kTransformFieldCount; ++i) {
    if (CElement* field = PanelEntry(panel, TransformFieldAt(i).entry)) {
      field->SetGroup(CMaterialEditor::kPanelTextGroup);
      field->SetButtonDownProc(TrackDragButton);
      const int32_t parameter = TransformFieldAt(i).parameter;
      field->SetValue(CMaterialEditor::kHelpValue,
                      parameter == kTextureScaleParameter      ? CMaterialEditor::kScaleFieldHelp
                      : parameter == kTextureRotationParameter ? CMaterialEditor::kTurnFieldHelp
                                                               : CMaterialEditor::kOffsetFieldHelp);
    }
  }
  // User data word 0 holds the button's tray number, which TraySelectorButtonDown and
  // TraySelectorPointer read back.
  for (int32_t t = 0; t < kPanelTrayButtons; ++t)
    if (CElement* button = PanelEntry(panel, CMaterialEditor::kFirstTrayButtonEntry + t))
      button->SetUserData(0, t);
  for (const char* name : {"scale control", "rotate control", "offset control"})
    BindSubElement(panel, name, ForwardEventAsMessage, CMaterialEditor::HotSpotPointer, nullptr);
  // The panel's own "ok" puts the panel away, not the editor.
  BindSubElement(panel, "ok", PressButtonDown, nullptr, nullptr);
  panel->SetButtonDownProc(CMaterialEditor::PanelDragButtonDown);
}

}  // namespace

bool CMaterialEditor::TransformPanelShown() const { return panel_ && panel_->IsShown(); }

C3dBaseTexture* CMaterialEditor::ShownPanelTexture() const { return PanelTexture(panel_); }

void CMaterialEditor::HideTransformPanel() {
  if (panel_) panel_->Hide(true);
}

// Points the panel at a tray and fills its fields, but does not make a hidden panel visible. It
// runs for every change of tray and, from EvaluateAtTime, for a change of time while the panel is
// open, so the binding work here has to be repeatable.
int32_t CMaterialEditor::ShowTransformPanel(int32_t tray, bool redraw) {
  if (!panel_ || !InRange(tray, kTrayCount)) return kResultNotFound;
  BindPanel(panel_);
  panelTray_ = tray;
  for (int32_t t = 0; t < kPanelTrayButtons; ++t) {
    CElement* button = PanelEntry(panel_, kFirstTrayButtonEntry + t);
    if (!button) return kResultNotFound;
    button->SetButtonDownProc(TraySelectorButtonDown);
    button->SetPointerProc(TraySelectorPointer);
    // The opacity marks the current tray: its button is fully drawn and the others are
    // transparent.
    if (auto* image = dynamic_cast<CImElement*>(button)) image->SetImOpacity(t == tray ? 1.0 : 0.0, true);
  }
  // The texture comes from the tray's binding, not from the channels, so the tray must be bound
  // before the panel is shown for it.
  CElement* trayElement = Tray(tray);
  auto* texture =
      trayElement ? reinterpret_cast<C3dBaseTexture*>(trayElement->UserData(kTrayTextureWord)) : nullptr;
  // Set even to none: the texture shown before may be gone with the tray's old binding.
  panel_->SetUserData(kTrayTextureWord, reinterpret_cast<intptr_t>(texture));
  if (!texture) return kResultOK;
  for (int32_t i = 0; i < kTransformFieldCount; ++i)
    ShowFieldNumber(panel_, i, TransformFieldNumber(*texture, panelAngles_, i), redraw);
  return kResultOK;
}

// Writes the first three fields again, which are scale x, y and z, and leaves rotation and offset
// alone.
int32_t CMaterialEditor::ShowScaleFields() {
  C3dBaseTexture* texture = PanelTexture(panel_);
  if (!texture) return kResultOK;
  for (int32_t i = 0; i < 3; ++i)
    ShowFieldNumber(panel_, i, TransformFieldNumber(*texture, panelAngles_, i), true);
  return kResultOK;
}

// Applies one step of a drag to the field named in the message and rewrites its text if the value
// changed. It sets no key and does not restart the preview: HandleFinalChange and DragControl do
// so when the drag is over.
int32_t CMaterialEditor::NudgeTransform(CElementMessage& message, bool fine) {
  C3dBaseTexture* texture = PanelTexture(panel_);
  const int32_t index = FindTransformField(message.elementName);
  if (index < 0) return kResultNotFound;
  if (!texture) return kResultOK;
  double shown = 0.0;
  bool changed = false;
  NudgeTransformValue(*texture, panelAngles_, message.elementName, message.point2.x, fine, shown, changed);
  if (changed) ShowFieldNumber(panel_, index, shown, true);
  return kResultOK;
}

int32_t CMaterialEditor::EditTransformField(int32_t entry, int32_t) {
  CElement* field = PanelEntry(panel_, entry);
  C3dBaseTexture* texture = PanelTexture(panel_);
  CPaletteCanvas* popup = controller_.Canvas(kWordTextEditPopup);
  // Turns the panel entry back into a position in the field table, undoing the addition in
  // HandlePressMessage. The range test also refuses entries that are not number fields.
  const int32_t index = entry - kFirstFieldEntry;
  if (!field || !popup || index < 0 || index >= kTransformFieldCount) return kResultNotFound;
  if (int32_t err = popup->EnsureSetUp()) return err;
  const double number = texture ? TransformFieldNumber(*texture, panelAngles_, index) : 0.0;
  ShowTextEditPopup(field, number, TransformFieldAt(index).name, this);
  return kResultCancelled;  // the popup took the press: no drag follows
}

// Takes the typed number for the field found by name. The value is stored first, then keyed, and
// the field is filled by reading the texture again, so it shows what was stored rather than what
// was typed. Without a texture or a matching field the message is left unhandled.
int32_t CMaterialEditor::HandlePanelPopupValue(CElementMessage& message) {
  const int32_t index = FindTransformField(message.elementName);
  C3dBaseTexture* texture = PanelTexture(panel_);
  if (index < 0 || !texture) return 0;
  SetTransformFieldNumber(*texture, panelAngles_, index, TextEditPopupValue(Console()));
  KeyElement(texture, TransformFieldAt(index).parameter);
  ShowFieldNumber(panel_, index, TransformFieldNumber(*texture, panelAngles_, index), true);
  RestartPreview();
  return kResultHandled;
}

namespace {

// A horizontal drag of one control: each pixel away from the press point goes to the fields of
// the part pressed; the pointer goes back after each step.
int32_t DragControl(CMaterialEditor& editor, CElement* element, TransformControl control, QPoint desktop) {
  auto* picture = dynamic_cast<CImElement*>(element);
  CAppl* appl = CAppl::Appl();
  C3dBaseTexture* texture = PanelTexture(editor.TransformPanel());
  if (!picture || !appl) return kResultOK;
  // The pointer is shown again at the end just when this function hid it, so a caller that had
  // already hidden it finds it still hidden.
  const bool wasHidden = appl->PointerHidden();
  if (!wasHidden) appl->HidePointer();
  const CImage* base = picture->Pictures().Image(0);
  if (!base || !base->IsValid()) {
    if (!wasHidden) appl->ShowPointer();
    return kResultOutOfMemory;
  }
  const QRect at = picture->PhLocation();
  const QPoint local = editor.QuorlDesktopToLocal(desktop);
  // The part is looked up in picture 0 at the press, measured from the picture's top left corner.
  // A code of kNoControlPart or more means no part: the field count stays 0 and the drag loop is
  // skipped.
  const uint32_t code = ControlPartAt(*base, local.x - at.left, local.y - at.top);
  if (code < kNoControlPart) picture->SetIndex(PressedControlPicture(control, code), true);
  int32_t fields[3] = {0, 0, 0};
  const int32_t count = code < kNoControlPart ? ControlPartFields(control, code, fields) : 0;
  bool changed = false;
  if (count > 0 && texture) {
    while (appl->ButtonStillDown()) {
      const QPoint now = appl->PointerLoc();
      // Vertical movement alone is no step, so the loop goes on reading until the pointer's x
      // differs from the press or the button is released.
      if (now.x == desktop.x) continue;
      const int32_t dx = now.x - desktop.x;
      // Returning to the press point makes dx the step since the last round, and the screen's edge
      // does not stop a long drag. Pressed at 500, a reading of 507 gives 7; back at 500, a
      // reading of 497 gives -3.
      appl->MoveCursorTo(desktop);
      for (int32_t i = 0; i < count; ++i) {
        // Builds the same kind of message that a dragged number field sends, so both ways of
        // dragging share NudgeTransform. Shift is read at every step, so the fine step can be
        // switched during the drag.
        CElementMessage step(CElementMessage::kUsed, TransformFieldAt(fields[i]).name, "",
                             CMaterialEditor::kPanelTextGroup, 0);
        step.point2 = {dx, 0};
        editor.NudgeTransform(step, appl->ShiftDown());
      }
      changed = true;
    }
  }
  // One key and one preview restart serve the whole drag. The key uses the parameter of the part's
  // first field.
  if (changed) {
    editor.RestartPreview();
    editor.KeyElement(texture, TransformFieldAt(fields[0]).parameter);
  }
  picture->SetIndex(0, true);
  if (!wasHidden) appl->ShowPointer();
  return kResultOK;
}

}  // namespace

int32_t CMaterialEditor::DragScaleControl(QPoint desktop) {
  return DragControl(*this, scaleControl_, TransformControl::kScale, desktop);
}

int32_t CMaterialEditor::DragRotateControl(QPoint desktop) {
  return DragControl(*this, rotateControl_, TransformControl::kRotate, desktop);
}

int32_t CMaterialEditor::DragOffsetControl(QPoint desktop) {
  return DragControl(*this, offsetControl_, TransformControl::kOffset, desktop);
}

// Drags the whole panel, holding control until the button is released.
int32_t CMaterialEditor::PanelDragButtonDown(CElement* element, CElement**, QPoint, const CEvent&) {
  CAppl* appl = CAppl::Appl();
  if (!element || !appl) return 0;
  const QPoint grab = appl->PointerLoc();
  const QRect start = element->Location();
  while (appl->ButtonStillDown()) {
    const QPoint now = appl->PointerLoc();
    const int32_t dx = now.x - grab.x, dy = now.y - grab.y;
    const QRect r = element->Location();
    if (r.left == start.left + dx && r.top == start.top + dy) continue;
    // The place is worked out from the starting rectangle and the total movement, so steps cannot
    // add up to an error. Grabbed at x = 100 with its left edge at 40, the panel has its left edge
    // at 70 when the pointer is at 130.
    element->SetLocation(QOffset(start, dx, dy), true);
  }
  return kResultHandled;
}

int32_t CMaterialEditor::TraySelectorButtonDown(CElement* element, CElement**, QPoint, const CEvent&) {
  CMaterialEditor* editor = Of(element);
  if (!editor) return 0;
  const int32_t tray = int32_t(element->UserData(0));
  CElement* trayElement = editor->Tray(tray);
  // An empty tray is given a procedural texture first, so that ShowTransformPanel has one to read
  // when it looks at the tray's binding.
  if (trayElement && !trayElement->UserData(kTrayTextureWord)) editor->UseProceduralTexture(tray);
  editor->ShowTransformPanel(tray, true);
  return kResultHandled;
}

int32_t CMaterialEditor::TraySelectorPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CMaterialEditor* editor = Of(element);
  auto* button = dynamic_cast<CImElement*>(element);
  if (!editor || !button) return 0;
  const QRect r = button->PhLocation();
  const bool inside = QContains(r, where);
  // The highlight is for trays one could switch to, so the tray already shown keeps picture 0 even
  // under the pointer.
  const int32_t index = inside && int32_t(element->UserData(0)) != editor->PanelTray() ? 1 : 0;
  if (button->Index() != index) button->SetIndex(index, true);
  return 0;
}

// Lights the part of a control that lies under the pointer by using the part's code as the picture
// number. Outside the control it goes back to picture 0.
int32_t CMaterialEditor::HotSpotPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  auto* control = dynamic_cast<CImElement*>(element);
  if (!control) return 0;
  // Parts are read from picture 0 whichever picture is showing, as DragControl does, so lighting
  // one part does not alter the lookup.
  const CImage* base = control->Pictures().Image(0);
  const QRect r = control->PhLocation();
  const bool inside = QContains(r, where);
  int32_t index = 0;
  if (inside && base) {
    const uint32_t code = ControlPartAt(*base, where.x - r.left, where.y - r.top);
    // Inside the control but on no part, the current picture stays, so crossing a gap between
    // parts does not make the highlight flicker.
    index = code < kNoControlPart ? int32_t(code) : control->Index();
  }
  if (index != control->Index()) control->SetIndex(index, true);
  return 0;
}
