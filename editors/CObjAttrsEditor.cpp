/*
 * Runs the dialog that edits the attributes of the selected objects. Set-up binds the controls and
 * creates the text fields, which opening then needs for its focus. Opening reads the selection
 * into the shared state_, and closing with apply or dismissing writes state_ back, both through
 * SyncWithSelection with its flag turned round. Reading, merging and writing are left to
 * ObjAttrsRecord; the code here supplies the document window, shows the result and resets the
 * dialog afterwards.
 */
#include "editors/CObjAttrsEditor.h"

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CEditedDocument.h"
#include "app/CenterOnConsole.h"
#include "editors/CheckAndRadioProcedures.h"
#include "editors/ObjAttrsControls.h"
#include "editors/PlaceAtPointer.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

CObjAttrsEditor::CObjAttrsEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller) {}

// The fields go here, while the canvas is still whole: its base class is destroyed only after this
// body.
CObjAttrsEditor::~CObjAttrsEditor() {
  fieldsA_.DeleteAll();
  fieldsB_.DeleteAll();
}

// Looked up on each call rather than stored, so callers check for null each time.
CEditedDocument* CObjAttrsEditor::Window() const { return CEditedDocument::Of(controller_); }

CElement* CObjAttrsEditor::Named(const char* name) const { return FindSubElement(Root(), name); }
// Null both for a missing element and for one of another kind.
CImElement* CObjAttrsEditor::Image(const char* name) const { return dynamic_cast<CImElement*>(Named(name)); }
CTxElement* CObjAttrsEditor::Text(const char* name) const { return dynamic_cast<CTxElement*>(Named(name)); }

int32_t CObjAttrsEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // A set-up tried again starts from no fields.
  fieldsA_.DeleteAll();
  fieldsB_.DeleteAll();
  // A retry after a failed binding finds the canvas already loaded, so it keeps its place and only
  // the steps below run again.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  for (int32_t i = 0; i < 3; ++i) {
    const std::string name = "tab " + std::to_string(i + 1) + " container";
    // Names count from 1 and slots from 0: "tab 1 container" goes to slot 0.
    tabContainers_[size_t(i)] = FindSubElement(Root(), name);
    if (!tabContainers_[size_t(i)]) return kResultNotFound;
  }
  if (int32_t err = BindControls()) return err;
  if (int32_t err = CreateFields()) return err;
  // One tab at a time from the start, even before a selection was read.
  ShowTab(tab_);
  return kResultOK;
}

// Stops at the first control that fails, leaving the later ones unbound; SetupFromResource passes
// the error on.
int32_t CObjAttrsEditor::BindControls() {
  if (int32_t err = BindElement(this, "ok", PressButtonDown, nullptr, PressOnReturnKey)) return err;
  if (int32_t err = BindElement(this, "cancel", PressButtonDown, nullptr, PressOnEscapeKey)) return err;
  for (const char* name : ObjAttrsControls::kBooleanRadios)
    if (int32_t err = BindElement(this, name, RadioButtonDown, nullptr, nullptr)) return err;
  for (const ObjAttrsControls::Check& c : ObjAttrsControls::kChecks)
    if (int32_t err = BindElement(this, c.name, CheckButtonDown, nullptr, nullptr)) return err;
  for (const char* name : {"transfer check", "constrain lock", "link check constrain"})
    if (int32_t err = BindElement(this, name, CheckButtonDown, nullptr, nullptr)) return err;
  for (const char* name : ObjAttrsControls::kPressedElements)
    if (int32_t err = BindElement(this, name, ForwardEventAsMessage, nullptr, nullptr)) return err;
  return kResultOK;
}

int32_t CObjAttrsEditor::CreateFields() {
  CTextFieldSet::FieldParms name;
  name.name = "object name";
  // A key that fills a field sends no notice, so one more place lets the character past the
  // longest name reach the cut (and its beep) instead of showing a name that is not applied.
  name.maxLength = ObjAttrsControls::kNameFieldLength + 1;
  name.arrowSteps = false;
  CElement* nameElement = nullptr;
  if (int32_t err = fieldsA_.Create(this, name, &nameElement)) return err;
  fieldsA_.SetRemembered(nameElement);
  for (const char* vector : ObjAttrsControls::kVectorNames)
    for (const char* axis : {" x", " y", " z"}) {
      // Holds the joined name, such as "offset x", until Create returns, because parms.name only
      // points into it. The rfind test at position 0 matches beginnings only.
      const std::string field = std::string(vector) + axis;
      CTextFieldSet::FieldParms parms;
      parms.name = field.c_str();
      parms.numeric = true;
      // Lengths step in interface units with the command modifier.
      parms.lengthSteps = field.rfind("offset", 0) == 0 || field.rfind("size", 0) == 0;
      if (int32_t err = fieldsA_.Create(this, parms)) return err;
    }
  CTextFieldSet::FieldParms pos;
  pos.name = "link text pos on path";
  pos.numeric = true;
  pos.noticeClass = "";
  CElement* posElement = nullptr;
  if (int32_t err = fieldsB_.Create(this, pos, &posElement)) return err;
  // A repeated set-up deletes the old field, so path_ has to be given the new one here.
  path_.SetField(ElementEditField(posElement));
  return kResultOK;
}

void CObjAttrsEditor::FocusRememberedField() {
  CElement* remembered = fieldsA_.Remembered() ? fieldsA_.Remembered() : fieldsA_.Element(0);
  CEditField* field = ElementEditField(remembered);
  if (!field) return;
  DefocusTextEdits(remembered->Parent());
  // A disabled field cannot take the focus, so it is handed on to another one under the same
  // parent.
  if (!field->Enabled()) {
    FocusNextTextEdit(remembered->Parent(), true);
    return;
  }
  field->Focus(true);
  field->SetSelection(0, CEditField::kSelectAll);
}

// The focus is set even when the read failed; the error is returned afterwards. Showing the canvas
// is left to the caller.
int32_t CObjAttrsEditor::Open() {
  const int32_t err = SyncWithSelection(true);
  fieldsA_.SetRemembered(fieldsA_.Element(0));
  FocusRememberedField();
  return err;
}

void CObjAttrsEditor::PlaceAtPointer(int32_t x, int32_t y, bool show) {
  ::PlaceAtPointer(*this, {x, y}, show);
}

// Opens the dialog at the pointer and, if the button is still down after the delay, carries on as
// a quick edit. A press released sooner leaves the dialog open as a modal one.
int32_t CObjAttrsEditor::OpenAtPointer(CElementMessage&) {
  if (int32_t err = EnsureSetUp()) return err;
  if (int32_t err = SyncWithSelection(true)) return err;
  fieldsA_.SetRemembered(fieldsA_.Element(0));
  // The chiclet's message carries its own coordinates; the pointer is where the press was.
  CAppl* appl = CAppl::Appl();
  const QPoint pointer = appl ? appl->PointerLoc() : QPoint{};
  // Placed while still hidden, so that it comes up in its final position.
  PlaceAtPointer(pointer.x, pointer.y, false);
  BringUpModal(false);
  FocusRememberedField();
  CTimer::DelayTicks(kQuickEditDelayTicks);
  if (!ButtonStillHeld(Console())) return kResultHandled;
  return QuickEdit();
}

// Answers kResultHandled even if the apply failed. The check for visibility keeps a second call
// from applying again.
int32_t CObjAttrsEditor::Close(bool apply) {
  if (!Visible()) return kResultHandled;
  EndModal();
  // A failure of the apply is told there, once.
  if (apply) SyncWithSelection(false);
  ResetAfterClose();
  return kResultHandled;
}

int32_t CObjAttrsEditor::Dismiss() {
  if (!Visible()) return 0;
  Hide();
  // What was typed or ticked is kept, as the release of a quick edit keeps it: a press beside the
  // dialog is no cancel. A failure of the apply is told there, once.
  SyncWithSelection(false);
  ResetAfterClose();
  return kResultOK;
}

// Has to follow the apply, because it changes the coordinate mode in the very record that the
// apply writes from.
void CObjAttrsEditor::ResetAfterClose() {
  state_.record.coordinateMode = CObjAttrs::kWorldCoordinates;
  ShowHierarchyText();
  parentMenu_.Drop();
  trackMenu_.Drop();
  hierarchyMenu_.reset();
}

// A used message named after the canvas but sent from another group opens the dialog, so it is
// tested before the visibility check. Answers of 0 from HandleOwnMessage fall through to the base
// class.
int32_t CObjAttrsEditor::HandleElementMessage(CElementMessage& message) {
  if (message.kind == CElementMessage::kUsed && message.NameIs(kCanvasName) && !message.GroupIs(kCanvasName))
    return OpenAtPointer(message);
  if (!Visible()) return 0;
  if (message.kind != CElementMessage::kUsed || !message.GroupIs(kCanvasName))
    return CPaletteCanvas::HandleElementMessage(message);
  const int32_t answer = HandleOwnMessage(message);
  return answer ? answer : CPaletteCanvas::HandleElementMessage(message);
}

int32_t CObjAttrsEditor::ReadAttributes(CObjAttrs& record, C3dObject* object) {
  // Reading for an undo must not change the dialog's lock.
  return ObjAttrsRecord::ReadAttributes(record, object, Window(), nullptr);
}

void CObjAttrsEditor::MergeAttributes(C3dObject* object) { ObjAttrsRecord::MergeAttributes(state_, object); }

// Without a document the fields are still rewritten, from what state_ already holds.
void CObjAttrsEditor::RereadTransform() {
  if (CEditedDocument* window = Window()) ObjAttrsRecord::RereadTransform(state_, *window);
  ShowFieldValues();
}

// With read true the selection fills state_; with false state_ is applied to it. A read with
// nothing editable returns 0 and leaves state_ and the controls as they were, so 0 alone does not
// prove that anything was read.
int32_t CObjAttrsEditor::SyncWithSelection(bool read) {
  CEditedDocument* window = Window();
  if (!window) return 0;
  if (read && !ObjAttrsRecord::HasEditableSelection(*window)) return 0;
  const int32_t err = ObjAttrsRecord::SyncWithSelection(state_, *window, *this, read);
  if (read && err == 0) {
    ShowControls(true);
    ShowTab(tab_);
  }
  return err;
}

// Without a document this returns 0 and leaves keyMade as the caller set it.
int32_t CObjAttrsEditor::ApplyToObject(C3dObject* object, bool& keyMade) {
  CEditedDocument* window = Window();
  return window ? ObjAttrsRecord::ApplyToObject(state_, *window, object, keyMade) : 0;
}

void CObjAttrsEditor::SetShowAsBoxInGroup(C3dObject* group) {
  ObjAttrsRecord::SetShowAsBoxInGroup(state_.record, group);
}

// Uses neither the document window nor state_, only the two objects given.
int32_t CObjAttrsEditor::Relink(C3dObject* object, C3dObject* newParent) {
  return ObjAttrsRecord::Relink(object, newParent);
}
