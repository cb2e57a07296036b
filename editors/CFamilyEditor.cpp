/*
 * Lets the user choose a family from a set of colour chiclets, rename or recolour it and give it
 * to the selected objects. A press on a family chiclet in another canvas reaches Open through
 * HandleElementMessage; the dialog then either stays up as a modal one or, if the button is still
 * held, DragChoice follows the pointer until release. The members share chosen_, which decides the
 * framed chiclet, the name and swatch shown, and what AssignTo gives. Names and colours go into
 * the table at once, so "cancel" only skips the assignment and leaves those edits in place.
 */
#include "editors/CFamilyEditor.h"

#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/FormatNumbers.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/CFamilyTable.h"
#include "editing/CSelection.h"
#include "editors/PlaceAtPointer.h"
#include "palettes/ColorSwatch.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CIxText.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"

namespace {
constexpr uint32_t kFamilyOpaque = 0xFF000000;
// The chiclet's user value holding its colour.
constexpr int32_t kChicletColorValue = 1;

std::string FamilyChicletName(int32_t i) { return FormatNumbers("family %ld", {i}); }
}  // namespace

// The names are set at construction, so the table has them even when the dialog is never opened.
CFamilyEditor::CFamilyEditor(CUICommandFunction& function, CResourceEnv* env, CFamilyTable& table)
    : CPaletteCanvas(function, env, kCanvasName), table_(table) {
  NameFamilies(env);
}

CFamilyEditor::~CFamilyEditor() { fields_.DeleteAll(); }

void CFamilyEditor::NameFamilies(CResourceEnv* env) {
  if (!env) return;
  CIxText names(env, "family names");
  // Without the list the table keeps its default names.
  if (!names.IsValid() || names.Count() < 2) return;
  table_.SetName(0, MacToWindows(names.Text(0)));
  // Text 1 is a format shared by the remaining families and filled with the index plus one: family
  // 1 is numbered 2, family 24 is numbered 25.
  const std::string format = MacToWindows(names.Text(1));
  for (int32_t i = 1; i < CFamilyTable::kCount; ++i)
    table_.SetName(i, FormatNumbers(format.c_str(), {i + 1}));
}

// Null for an index out of range, and also for a chiclet that setup has not reached yet, so
// callers test the result.
CImElement* CFamilyEditor::Chiclet(int32_t index) const {
  return index >= 0 && index < kChicletCount ? chiclets_[size_t(index)] : nullptr;
}

int32_t CFamilyEditor::SetupFromResource(CResourceEnv* env) {
  if (int32_t err = fields_.StartDialog(*this, env, kCanvasName)) return err;
  if (int32_t err = BindElement(this, "color picker", ColorSwatchPress, nullptr, nullptr)) return err;
  if (auto* picker = dynamic_cast<CImElement*>(FindSubElement(Root(), "color picker"));
      picker && picker->Pictures().Image(0))
    picker->Pictures().Image(0)->SetIVs(kFamilyOpaque | kPickerGrey);
  CTextFieldSet::FieldParms parms;
  parms.name = "status text";
  parms.alignment = 1;
  // A key that fills a field sends no notice: room past the 32 characters lets every key past
  // the longest name reach the cut and its beep.
  parms.maxLength = int32_t(CFamilyTable::kMaxNameLength) + 2;
  parms.arrowSteps = false;
  CElement* nameElement = nullptr;
  if (int32_t err = fields_.Create(this, parms, &nameElement)) return err;
  fields_.SetRemembered(nameElement);
  fields_.Fields().ShowAll();
  for (int32_t i = 0; i < kChicletCount; ++i) {
    const std::string name = FamilyChicletName(i);
    if (int32_t err = BindElement(this, name.c_str(), ChicletPress, nullptr, nullptr)) return err;
    chiclets_[size_t(i)] = dynamic_cast<CImElement*>(FindSubElement(Root(), name));
    if (!chiclets_[size_t(i)]) return kResultNotFound;
    // Value 0 keeps the family index, which ChicletPress and DragChoice read back to know what was
    // hit; the colour goes into value 1.
    chiclets_[size_t(i)]->SetValue(0, i);
  }
  for (int32_t i = 0; i < kChicletCount; ++i) DrawChiclet(i);
  return kResultOK;
}

// Fills the chiclet with its family's colour and then draws a one-pixel frame over it. The frame
// depends on chosen_, so chosen_ must be updated before this is called. Before setup it does
// nothing.
void CFamilyEditor::DrawChiclet(int32_t index) {
  CImElement* chiclet = Chiclet(index);
  if (!chiclet || !chiclet->Image()) return;
  const uint32_t color = table_.Color(index);
  chiclet->SetValue(kChicletColorValue, double(color));
  CImage picture(*chiclet->Image());
  const QRect all = picture.Bounds();
  const uint32_t frame = kFamilyOpaque | (index == chosen_ ? kChosenFrame : kOtherFrame);
  // Right and bottom lie just outside the strip: for a 16 by 16 picture at the origin the four are
  // {0,0,16,1}, {0,15,16,16}, {0,0,1,16} and {15,0,16,16}.
  const QRect edges[] = {{all.left, all.top, all.right, all.top + 1},
                         {all.left, all.bottom - 1, all.right, all.bottom},
                         {all.left, all.top, all.left + 1, all.bottom},
                         {all.right - 1, all.top, all.right, all.bottom}};
  picture.SetActiveArea(all);
  picture.SetIVs(kFamilyOpaque | color);
  for (const QRect& edge : edges) {
    picture.SetActiveArea(edge);
    picture.SetIVs(frame);
  }
  // The last strip left the active area at the right edge; it is widened to the whole picture
  // again before the element gets it.
  picture.SetActiveArea(all);
  chiclet->SetImage(picture, true);
}

// An index out of range is ignored, which keeps chosen_ usable as a table index. Both chiclets are
// redrawn after chosen_ changes: the former one loses the red frame and the new one gains it.
void CFamilyEditor::Choose(int32_t index) {
  if (index < 0 || index >= kChicletCount) return;
  const int32_t before = chosen_;
  chosen_ = index;
  DrawChiclet(before);
  DrawChiclet(index);
  ShowChosen();
}

void CFamilyEditor::ShowSwatch() {
  auto* swatch = dynamic_cast<CImElement*>(FindSubElement(Root(), "color picker"));
  if (!swatch || !swatch->Image()) return;
  const uint32_t color = table_.Color(chosen_);
  // The picker opens on the swatch's value: the chosen family's colour, not what lies under it.
  swatch->SetValue(0, double(color));
  CImage picture(*swatch->Image());
  picture.SetIVs(kFamilyOpaque | color);
  swatch->SetImage(picture, true);
}

void CFamilyEditor::ShowChosen() {
  ShowSwatch();
  if (CEditField* field = fields_.Field(0)) {
    field->SetText(table_.Name(chosen_).c_str());
    field->Focus(false);
    // The whole name is selected, so that typing replaces it.
    field->SetSelection(0, CEditField::kSelectAll);
  }
}

// Makes the choice first and sends the notice afterwards, so whoever handles the notice already
// finds the new family in Chosen(). An element on another kind of canvas is left alone.
int32_t CFamilyEditor::ChicletPress(CElement* element, CElement** out, QPoint, const CEvent&) {
  auto* editor = element ? dynamic_cast<CFamilyEditor*>(element->Canvas()) : nullptr;
  if (!editor) return 0;
  if (out) *out = element;
  editor->Choose(int32_t(element->Value(0)));
  CElementMessage message(CElementMessage::kUsed, element, 0);
  element->Notification(message.kind, &message);
  return kResultHandled;
}

// Runs on the name field's notice and writes straight to the table. A name of 33 characters is cut
// to 32, the caret is put behind the last one, and the beep tells of the cut; a field without text
// stores an empty name.
void CFamilyEditor::StoreName() {
  CEditField* field = fields_.Field(0);
  if (!field) return;
  std::string text = field->GetText() ? field->GetText() : "";
  if (text.size() > CFamilyTable::kMaxNameLength) {
    text.resize(CFamilyTable::kMaxNameLength);
    field->SetText(text.c_str());
    field->SetSelection(int32_t(text.size()), int32_t(text.size()));
    QuorlBeep_();
  }
  table_.SetName(chosen_, text);
}

int32_t CFamilyEditor::Open() {
  if (int32_t err = EnsureSetUp()) return err;
  uint32_t cursor = 0;
  C3dObject* first = window_ ? window_->Selection().Next(cursor) : nullptr;
  // The first selected object decides which family is offered. A kind outside 0 to 24, such as 25
  // or -1, falls back to family 0, as does an empty selection.
  const int32_t family = first ? first->NamingKind() : 0;
  const int32_t before = chosen_;
  chosen_ = family >= 0 && family < kChicletCount ? family : 0;
  DrawChiclet(before);
  DrawChiclet(chosen_);
  ShowChosen();
  CAppl* appl = CAppl::Appl();
  ::PlaceAtPointer(*this, appl ? appl->PointerLoc() : QPoint{}, false);
  BringUpModal(false);
  UpdateIfVisible();
  // The wait tells a click from a drag: if the button is up after these ticks, the dialog stays
  // open for "ok" or "cancel"; if it is still down, the same press goes on as a drag over the
  // chiclets.
  CTimer::DelayTicks(kDragChoiceDelayTicks);
  if (!ButtonStillHeld(Console())) return kResultHandled;
  return DragChoice();
}

// Tracks the held button and chooses each chiclet the pointer enters. `last` keeps a resting
// pointer from choosing the same one on every pass; it survives a move into a gap, so coming back
// to that chiclet does nothing new.
int32_t CFamilyEditor::DragChoice() {
  CAppl* appl = CAppl::Appl();
  CImElement* last = nullptr;
  while (appl && ButtonStillHeld(Console())) {
    const QPoint local = QuorlDesktopToLocal(appl->PointerLoc());
    for (CImElement* chiclet : chiclets_)
      if (chiclet && chiclet != last && QContains(chiclet->PhLocation(), local)) {
        last = chiclet;
        Choose(int32_t(chiclet->Value(0)));
        CElementMessage sent(CElementMessage::kUsed, chiclet, 0);
        chiclet->Notification(sent.kind, &sent);
        UpdateIfVisible();
      }
  }
  // Release counts as "ok" even if the pointer met no chiclet: the selection then gets the family
  // Open started with.
  Close(true);
  return kResultOK;
}

void CFamilyEditor::Close(bool assign) {
  if (!Visible()) return;
  EndModal();
  if (assign) AssignToSelection();
}

bool CFamilyEditor::AssignTo(C3dObject* object, uint32_t color) {
  if (!object || !object->IsValid()) return false;
  // Compared before the setters run, since afterwards the old values are gone.
  bool changed = object->NamingKind() != chosen_ || object->WireColor() != color;
  object->SetNamingKind(chosen_);
  object->SetWireColor(color);
  if (!object->IsGroup()) return changed;
  // The call stands left of the ||: the other way round, the first change would end the evaluation
  // and the later members would never get the family.
  for (uint32_t i = 0; i < object->ChildCount(); ++i) changed = AssignTo(object->Child(i), color) || changed;
  return changed;
}

void CFamilyEditor::AssignToSelection() {
  if (!window_) return;
  const uint32_t color = table_.Color(chosen_);
  uint32_t cursor = 0;
  bool changed = false;
  while (C3dObject* object = window_->Selection().Next(cursor)) changed = AssignTo(object, color) || changed;
  // A family given cannot be undone: Undo must not take back the edit before it in its place.
  if (changed) window_->ForgetUndo();
  window_->Redraw(false);
}

int32_t CFamilyEditor::HandleElementMessage(CElementMessage& message) {
  if (message.kind == CElementMessage::kUsed && message.NameIs("family chiclet") &&
      !message.GroupIs(kCanvasName)) {
    // Without a selection the press is left to others.
    if (!window_ || window_->Selection().Count() == 0) return 0;
    return Open();
  }
  // From here on the dialog must be visible. Messages of other canvases go to the base class, so
  // an element elsewhere that is also named "ok" cannot close this dialog.
  if (!Visible() || !message.GroupIs(kCanvasName))
    return Visible() ? CPaletteCanvas::HandleElementMessage(message) : 0;
  if (message.kind == 3 && message.NameIs("color picker")) {
    // The top byte is masked off because the table holds plain colours and the drawing code adds
    // opacity itself: 0xFFFF8000 is stored as 0xFF8000.
    table_.SetColor(chosen_, uint32_t(message.data[0]) & 0xFFFFFF);
    DrawChiclet(chosen_);
    ShowSwatch();
    return kResultHandled;
  }
  if (message.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(message);
  if (message.NameIs("status text")) {
    StoreName();
    return kResultHandled;
  }
  for (int32_t i = 0; i < kChicletCount; ++i)
    if (message.NameIs(FamilyChicletName(i).c_str())) {
      // ChicletPress has already made the choice; this puts the name and its selection back in the
      // field.
      ShowChosen();
      return kResultHandled;
    }
  if (message.NameIs("cancel")) {
    Close(false);
    return kResultHandled;
  }
  if (message.NameIs("ok")) {
    Close(true);
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}
