/*
 * Turns ten typed numbers and a check into a count and one step for the document window to
 * replicate by. values_ holds them in the units shown and the fields are only a view, so a typed
 * number passes through StoreValue, and StepOf converts to model units, radians and factors when
 * "ok" calls Apply. LoadValues overwrites all but the number of copies from the selection.
 * kFieldNames and the index enum must keep the same order, as loading, range checks and conversion
 * go by index.
 */
#include "editors/CReplicateDialog.h"

#include <cmath>
#include <cstring>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editing/CSelection.h"
#include "quorl/CEditControl.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CheckAndRadioProcedures.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"

namespace {
constexpr double kReplicatePi = 3.14159265358979323846;

int32_t ReplicateFieldIndex(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < CReplicateDialog::kValueCount; ++i)
    if (std::strcmp(name, CReplicateDialog::kFieldNames[i]) == 0) return i;
  return -1;
}

struct ReplicateRange {
  double low, high;
  double clampLow;  // where a value typed out of range is held at the low end
};

// The tests climb the index order, so each needs the ones before it: 0 is the copies, 1 to 3 the
// offsets, 4 to 6 the turns, and 7 to 9 fall through to the scales.
ReplicateRange ReplicateRangeOf(int32_t index) {
  if (index == CReplicateDialog::kCopies) return {0, CReplicateDialog::kMaxCopies, 0};
  if (index < CReplicateDialog::kRotateX)
    return {-CReplicateDialog::kOffsetLimit, CReplicateDialog::kOffsetLimit, -CReplicateDialog::kOffsetLimit};
  if (index < CReplicateDialog::kScaleX)
    return {-CReplicateDialog::kRotateLimit, CReplicateDialog::kRotateLimit, -CReplicateDialog::kRotateLimit};
  return {CReplicateDialog::kSmallestScale, CReplicateDialog::kScaleLimit, 0};
}
}  // namespace

CReplicateDialog::CReplicateDialog(CUICommandFunction& function, CResourceEnv* env, CUIController& controller)
    : CPaletteCanvas(function, env, kCanvasName),
      controller_(controller),
      fields_(CTextFieldSet::kRememberOnTab | CTextFieldSet::kArrowSteps | CTextFieldSet::kNotify |
              CTextFieldSet::kNotifyLeave) {}

CReplicateDialog::~CReplicateDialog() { fields_.DeleteAll(); }

CEditedDocument* CReplicateDialog::Window() const { return CEditedDocument::Of(controller_); }

int32_t CReplicateDialog::SetupFromResource(CResourceEnv* env) {
  if (int32_t err = fields_.StartDialog(*this, env, kCanvasName)) return err;
  CElement* check = nullptr;
  if (int32_t err =
          FindAndBindElement(this, kScaleTranslationCheck, &check, CheckButtonDown, nullptr, nullptr))
    return err;
  ShowTriStateCheck(dynamic_cast<CImElement*>(check), scaleTranslation_ ? kCheckOn : kCheckOff, false);
  for (const char* name : kFieldNames) {
    CElement* element = nullptr;
    if (int32_t err = fields_.CreateNumeric(this, name, &element)) return err;
    // Comparing pointers is enough here, as `name` comes from the same array. A field remembered
    // earlier is kept when the setup runs again.
    if (name == kFieldNames[kCopies] && !fields_.Remembered()) fields_.SetRemembered(element);
  }
  ShowValues();
  return kResultOK;
}

int32_t CReplicateDialog::Open() {
  if (int32_t err = EnsureSetUp()) return err;
  if (int32_t err = LoadValues()) return err;
  FocusRememberedField();
  return kResultOK;
}

int32_t CReplicateDialog::LoadValues() {
  if (CEditedDocument* window = Window()) {
    CSelection& selection = window->Selection();
    uint32_t cursor = 0;
    // Each object overwrites the values of the one before, so the last one stands; the scale goes
    // back to 100 percent whatever the object's own scale is.
    while (C3dObject* object = selection.Next(cursor)) {
      CObjectTransform& transform = object->Transform();
      transform.UpdateParams();
      const CTransformParams& placement = transform.ObjectParams();
      C3dVector angles;
      C3dQuaternion::GetEuler(placement.orientation, angles);
      const double position[3] = {placement.position.x, placement.position.y, placement.position.z};
      const double turn[3] = {angles.x, angles.y, angles.z};
      for (int32_t axis = 0; axis < 3; ++axis) {
        // A position of 2 model units shows as 20.48, and a turn of pi/2 as 90 degrees.
        values_[size_t(kOffsetX + axis)] = position[axis] * kShownPerModelUnit;
        values_[size_t(kRotateX + axis)] = turn[axis] * 180.0 / kReplicatePi;
        values_[size_t(kScaleX + axis)] = 100;
      }
    }
  }
  ShowValues();
  return kResultOK;
}

void CReplicateDialog::StoreValue(const char* name, double typed, bool left) {
  const int32_t index = ReplicateFieldIndex(name);
  if (index < 0) return;
  const ReplicateRange range = ReplicateRangeOf(index);
  // In range, copies lose their fraction (2.7 becomes 2) and the others are rounded to float
  // precision.
  if (typed >= range.low && typed <= range.high) {
    values_[size_t(index)] = index == kCopies ? std::trunc(typed) : double(float(typed));
    return;
  }
  // Out of range, the fraction goes first and the rest is clamped: 1200.5 copies become 999, and a
  // scale of 0.0005 becomes 0, which is not below clampLow and so stays.
  const double whole = std::trunc(typed);
  values_[size_t(index)] = whole < range.clampLow ? range.clampLow : whole > range.high ? range.high : whole;
  if (!left) return;
  ShowValue(index, true);
  QuorlBeep_();
}

void CReplicateDialog::ShowValue(int32_t index, bool selectAll) {
  CTextFieldSet::ShowNumberIn(*this, kFieldNames[index], values_[size_t(index)], selectAll);
}

void CReplicateDialog::ShowValues() {
  for (int32_t i = 0; i < kValueCount; ++i) ShowValue(i, false);
  fields_.RedrawInRect(nullptr);
  if (Visible()) FocusRememberedField();
}

void CReplicateDialog::FocusRememberedField() {
  CElement* element = fields_.Remembered();
  if (!element) FindByName(kFieldNames[kCopies], &element);
  CEditField* field = ElementEditField(element);
  if (!field) return;
  if (element->Parent()) DefocusTextEdits(element->Parent());
  field->Focus(true);
  field->SetSelection(0, CEditField::kSelectAll);
  field->Redraw(true);
}

// Inverts the scaling of LoadValues: 10.24 shown gives 1 model unit, 90 degrees gives pi/2 and 50
// percent gives 0.5.
CReplicateParams CReplicateDialog::StepOf(const std::array<double, kValueCount>& values) {
  CReplicateParams step;
  step.offset.x = values[kOffsetX] / kShownPerModelUnit;
  step.offset.y = values[kOffsetX + 1] / kShownPerModelUnit;
  step.offset.z = values[kOffsetX + 2] / kShownPerModelUnit;
  step.offset.ClearSpline();
  const double toRadians = kReplicatePi / 180.0;
  C3dQuaternion::FromEuler(C3dVector(values[kRotateX] * toRadians, values[kRotateX + 1] * toRadians,
                                     values[kRotateX + 2] * toRadians),
                           step.rotation);
  step.rotation.Normalize();
  for (int32_t axis = 0; axis < 3; ++axis) step.scale[axis] = values[size_t(kScaleX + axis)] * 0.01;
  return step;
}

int32_t CReplicateDialog::Apply() {
  CEditedDocument* window = Window();
  if (!window) return kResultOK;
  // The cast loses nothing, as StoreValue keeps the copies whole and within 0 to 999.
  return window->MultiReplicateCommand(uint32_t(values_[kCopies]), StepOf(values_), scaleTranslation_);
}

int32_t CReplicateDialog::HandleElementMessage(CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(message);
  if (message.NameIs(kCanvasName) && !message.GroupIs(kCanvasName)) {
    if (int32_t err = EnsureSetUp()) return err;
    // Raised before the values load, because ShowValues focuses a field only when the canvas is
    // visible.
    BringUpModal(false);
    LoadValues();
    return kResultHandled;
  }
  // While hidden, the dialog answers 0 to every other use message without passing it to the base
  // class.
  if (!Visible()) return 0;
  if (!message.GroupIs(kCanvasName)) return CPaletteCanvas::HandleElementMessage(message);
  // An edit message carries the field's name, but the number itself is read from fields_; data[1]
  // tells whether the field was left or is still being typed in.
  if (message.className && std::strcmp(message.className, CTextFieldSet::kTextEditClass) == 0) {
    StoreValue(message.elementName, fields_.LastValue(), message.data[1] == CTextFieldSet::kFieldLeft);
    return kResultHandled;
  }
  if (message.NameIs(kScaleTranslationCheck)) {
    CElement* element = nullptr;
    FindByName(kScaleTranslationCheck, &element);
    auto* check = dynamic_cast<CImElement*>(element);
    // Goes by the state the check shows: off turns the option on, and any other state turns it
    // off.
    scaleTranslation_ = ShownTriState(check) == kCheckOff;
    ShowTriStateCheck(check, scaleTranslation_ ? kCheckOn : kCheckOff);
    return kResultHandled;
  }
  if (message.NameIs("cancel")) {
    EndModal();
    return kResultHandled;
  }
  if (message.NameIs("ok")) {
    // Closed first, so the copies are made, and an error told, with the dialog already down.
    EndModal();
    // The copies' failure is the user's to know; a cancelled replication says nothing.
    if (int32_t err = Apply(); err != kResultOK && err != kResultCancelled)
      if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}
