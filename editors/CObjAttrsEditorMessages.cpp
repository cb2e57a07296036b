// What the dialog's controls do to the record: presses, typed values and the quick edit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CObjAttrsEditor.h"
#include "editors/CheckAndRadioProcedures.h"
#include "editors/ObjAttrsControls.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
// Turns presses, typed values and pointer movement into changes of state_.record and shows each
// result in the controls. HandleOwnMessage routes a message first by its class, for text fields,
// and then by element name; QuickEdit finds the element under the pointer itself and QuickEditAct
// calls the same setters, so both ways of working change the record alike. The record goes to
// Close(true) on "ok" or at the end of a quick edit.
bool MessageNamed(const CElementMessage& m, const char* name) { return m.NameIs(name); }

// The vector a field row edits and its component, or null.
CAttrVector* TypedFieldVector(CObjAttrs& r, const char* name, int32_t& component) {
  // A field's name is its row, a space and an axis letter: "offset y" gives &r.offset with
  // component 1. The component is written before the row is recognised, so it means something only
  // when the result is not null.
  if (!name) return nullptr;
  const size_t length = std::strlen(name);
  // The length test comes first because length is unsigned: for a name of one character, length -
  // 2 would wrap around and index far outside the string.
  if (length < 3 || name[length - 2] != ' ') return nullptr;
  const char axis = name[length - 1];
  if (axis < 'x' || axis > 'z') return nullptr;
  component = axis - 'x';
  const std::string row(name, length - 2);
  if (row == "origin") return &r.origin;
  if (row == "offset") return &r.offset;
  if (row == "rotate") return &r.rotation;
  if (row == "size") return &r.size;
  return nullptr;
}
}  // namespace

int32_t CObjAttrsEditor::RadioIndex(const char* const* names, int32_t count, const char* name) {
  // A null name skips the loop and gives -1. The index found is what callers store or compute
  // with, so the order of a names table is part of the record's meaning.
  for (int32_t i = 0; name && i < count; ++i)
    if (std::strcmp(names[i], name) == 0) return i;
  return -1;
}

int32_t CObjAttrsEditor::HandleOwnMessage(CElementMessage& message) {
  using namespace ObjAttrsControls;
  const char* name = message.elementName;
  // Typed text is recognised by class before any name is compared; data[0] tells whether the field
  // holds text and data[1] whether it is being left.
  if (message.className && std::strcmp(message.className, CTextFieldSet::kTextEditClass) == 0) {
    StoreTypedValue(name, message.data[0] != 0, message.data[1] == CTextFieldSet::kFieldLeft);
    return kResultHandled;
  }
  // Names count from 0 and tabs from 1, so the second name opens tab 2.
  if (const int32_t tab = RadioIndex(kTabs, 3, name); tab >= 0) return ShowTab(tab + 1);
  if (MessageNamed(message, "ok")) return Close(true);
  if (MessageNamed(message, "cancel")) return Close(false);
  for (const Check& c : kChecks)
    if (MessageNamed(message, c.name)) {
      ToggleCheck(c.name);
      return kResultHandled;
    }
  if (MessageNamed(message, "transfer check")) {
    ToggleCheck("transfer check");
  } else if (MessageNamed(message, "constrain lock")) {
    ToggleConstrainLock();
  } else if (const int32_t mode = RadioIndex(kBooleanRadios, 4, name); mode >= 0) {
    SetBooleanMode(mode);
  } else if (MessageNamed(message, "hierarchy text")) {
    PickCoordinateMode(message.point1);
  } else if (MessageNamed(message, "link text parent")) {
    PopUpParentMenu(message.point1);
  } else if (MessageNamed(message, "link text track")) {
    PopUpTrackMenu(message.point1);
  } else if (MessageNamed(message, "link check constrain")) {
    ToggleConstrainToPath();
  } else if (MessageNamed(message, "link item pos on path")) {
    // The drag works on path_, not on the record, so the position is copied in before it and
    // copied back after it.
    path_.SetPosition(state_.record.pathPosition);
    DragPathPosition(path_, Image("link item pos on path"), message.point1);
    state_.record.pathPosition = path_.Position();
  } else if (MessageNamed(message, "link text pos on path")) {
    StorePathPosition(fieldsB_.LastValue());
  } else if (const int32_t axis = RadioIndex(kAxisRadios, 6, name); axis >= 0) {
    // The first three radios are the positive axes and the last three the negative ones: index 4
    // gives axis 1 with negative 1.
    SetTrackingAxis(axis % 3, axis / 3);
    if (CElement* back = Named("link track back")) back->Invalidated();
  } else if (const int32_t display = RadioIndex(kTrajectoryRadios, 3, name); display >= 0) {
    SetTrajectory(display);
  } else if (const int32_t alignment = RadioIndex(kAlignmentRadios, 4, name); alignment >= 0) {
    SetAlignment(alignment);
  } else if (const int32_t repeat = RadioIndex(kRepeatRadios, 4, name); repeat >= 0) {
    SetRepeatMode(repeat);
  } else {
    // Zero tells the caller that the message was not one of the dialog's own.
    return 0;
  }
  return kResultHandled;
}

void CObjAttrsEditor::ToggleCheck(const char* name) {
  CObjAttrs& r = state_.record;
  if (std::strcmp(name, "transfer check") == 0) {
    r.transfer = uint8_t(ToggledTriState(r.transfer));
    ShowTriStateCheck(Image(name), r.transfer);
    return;
  }
  for (const ObjAttrsControls::Check& c : ObjAttrsControls::kChecks)
    if (std::strcmp(name, c.name) == 0) {
      // The table holds pointers to members, so a check added to kChecks is toggled and shown here
      // without further code.
      r.*c.field = ToggledTriState(r.*c.field);
      ShowTriStateCheck(Image(name), r.*c.field);
    }
}

void CObjAttrsEditor::SetBooleanMode(int32_t mode) {
  // Stored before the two calls below, which both read the mode from the record; the transfer
  // check is shown in the negative mode alone.
  state_.record.booleanMode = mode;
  ShowBooleanMode();
  ShowTransferControls();
}

void CObjAttrsEditor::SetTrajectory(int32_t display) {
  ShowRadios(ObjAttrsControls::kTrajectoryRadios, 3, display);
  state_.record.trajectory = display;
}

void CObjAttrsEditor::ToggleConstrainLock() {
  // A group's origin and offset always move together.
  state_.originOffsetLock = state_.record.isGroup == 1 ? true : !state_.originOffsetLock;
  if (CImElement* lock = Image("constrain lock")) lock->SetImOpacity(state_.originOffsetLock ? 1.0 : 0.0);
}

void CObjAttrsEditor::ToggleConstrainToPath() {
  CObjAttrs& r = state_.record;
  // Any state but off turns off, so a mixed check is cleared by the first press and set by the
  // second.
  r.constrainToPath = r.constrainToPath == CObjAttrs::kOff ? CObjAttrs::kOn : CObjAttrs::kOff;
  ShowTriStateCheck(Image("link check constrain"), r.constrainToPath);
  // Shows or hides the position with its field, and the position of a path parent.
  ShowParentGroups();
}

void CObjAttrsEditor::StorePathPosition(double percent) {
  // The record keeps the position in segments along the path, not in percent: with 5 knots k is 4,
  // and 25 percent is stored as 1.0.
  const double k = state_.pathKnotsMinusOne;
  // Noted before the clamp, which removes the evidence. A value within range leaves the field's
  // text alone so that typing is not disturbed.
  const bool outside = percent < 0 || percent > 100;
  percent = std::clamp(percent, 0.0, 100.0);
  state_.record.pathPosition = percent * k * 0.01;
  if (!outside) return;
  if (CEditField* field = fieldsB_.Field(0)) {
    // The test of k avoids dividing by zero when there are no segments. With k at 4, a typed 150
    // is held to 100, stored as 4 and shown as 100.0.
    const double shown = k > 0 ? std::min(state_.record.pathPosition / k * 100.0, 100.0) : 0.0;
    char text[32];
    std::snprintf(text, sizeof text, "%#.1f", shown);
    field->SetText(text);
  }
  QuorlBeep_();
}

void CObjAttrsEditor::StoreTypedValue(const char* name, bool textNotEmpty, bool left) {
  if (!name) return;
  CObjAttrs& r = state_.record;
  const double typed = fieldsA_.LastValue();
  if (std::strcmp(name, "object name") == 0) {
    CEditField* field = fieldsA_.Field(0);
    std::string text = field && field->GetText() ? field->GetText() : "";
    if (text.empty()) {
      // The name already in the record stays there, but ShowFieldValues shows a blank while
      // nameValid is 0.
      r.nameValid = 0;
      return;
    }
    // Unlike the numbers, a name that is too long is cut while it is being typed, and the caret is
    // put back at the end of the shortened text. The field cannot be null here, since without one
    // the text would be empty.
    if (text.size() > ObjAttrsControls::kLongestName) {
      text.resize(ObjAttrsControls::kLongestName);
      field->SetText(text.c_str());
      field->SetSelection(int32_t(text.size()), int32_t(text.size()));
      QuorlBeep_();
    }
    std::snprintf(r.name, sizeof r.name, "%s", text.c_str());
    r.nameValid = 1;
    return;
  }
  int32_t i = 0;
  CAttrVector* vector = TypedFieldVector(r, name, i);
  if (!vector) return;
  const double bound =
      vector == &r.rotation ? ObjAttrsControls::kRotationBound : ObjAttrsControls::kLengthBound;
  const int32_t index = fieldsA_.IndexOf(Named(name));
  // Text that reads as no number ("nan" pasted, a sign alone) changes nothing, nor does an emptied
  // field or a size of nothing, which makes no object: once left, the field shows what it held
  // before, with a beep unless it was and stays blank (the selection's values differ there).
  const bool noSize = vector == &r.size && std::fabs(typed * ObjAttrsRecord::kSceneUnitsPerInterfaceUnit) <
                                               ObjAttrsRecord::kUnchangedBelow;
  // Until the field is left, such text is passed over silently, so a minus sign on its way to "-5"
  // is not replaced under the user's hands.
  if (!textNotEmpty || std::isnan(typed) || noSize) {
    if (left) {
      const bool held = vector->uniform[i] == 1;
      ShowValueIn(fieldsA_.Field(index), vector->value[i], held);
      if (held || textNotEmpty) QuorlBeep_();
    }
    return;
  }
  // The held value goes into the record at every change, while the field keeps the typed text
  // until it is left.
  const double v = std::clamp(typed, -bound, bound);
  if (v != typed && left) {
    ShowValueIn(fieldsA_.Field(index), v, true);
    QuorlBeep_();
  }
  // With the lock on, the other of origin and offset moves by as much.
  CAttrVector* partner = vector == &r.origin ? &r.offset : vector == &r.offset ? &r.origin : nullptr;
  if (partner && state_.originOffsetLock) {
    // Adds the difference from the value stored last, so this must come before that value is
    // overwritten below. With origin 10 and offset 3, typing "1" and then "15" moves the offset by
    // -9 and then by 14, which ends at 8, the same 5 that the origin moved.
    partner->value[i] += v - vector->value[i];
    // Fields 1 to 3 are the origin and 4 to 6 the offset, so component 2 of the offset is field 6.
    const int32_t partnerIndex = partner == &r.offset ? 4 + i : 1 + i;
    ShowValueIn(fieldsA_.Field(partnerIndex), partner->value[i], true);
  }
  vector->value[i] = v;
  vector->uniform[i] = 1;  // typed: it applies to every selected object
}

CElement* CObjAttrsEditor::QuickEditTarget(QPoint local) const {
  auto under = [this, local](const char* name) -> CElement* {
    CElement* e = FindSubElement(Root(), name);
    return e && e->Visible() && QContains(e->PhLocation(), local) ? e : nullptr;
  };
  // The tabs are tried first, whichever tab is open, so they win over a control at the same point.
  for (const char* tab : ObjAttrsControls::kTabs)
    if (CElement* e = under(tab)) return e;
  auto among = [&under](const auto& names) -> CElement* {
    for (const char* name : names)
      if (CElement* e = under(name)) return e;
    return nullptr;
  };
  // Only the open tab's own list is searched after that; an element left out of these lists does
  // not react to a quick edit.
  if (tab_ == 1) return among(ObjAttrsControls::kQuickTab1);
  if (tab_ == 2) return among(ObjAttrsControls::kQuickTab2);
  return among(ObjAttrsControls::kQuickTab3);
}

void CObjAttrsEditor::QuickEditAct(CElement* target, QPoint desktop) {
  using namespace ObjAttrsControls;
  const char* name = target->Name().c_str();
  if (const int32_t tab = RadioIndex(kTabs, 3, name); tab >= 0) {
    // Entering the tab that is already open does not set it up again.
    if (tab + 1 != tab_) ShowTab(tab + 1);
  } else if (const int32_t mode = RadioIndex(kBooleanRadios, 4, name); mode >= 0) {
    SetBooleanMode(mode);
  } else if (std::strcmp(name, "link text parent") == 0) {
    PopUpParentMenu(desktop);
  } else if (std::strcmp(name, "link text track") == 0) {
    PopUpTrackMenu(desktop);
  } else if (const int32_t display = RadioIndex(kTrajectoryRadios, 3, name); display >= 0) {
    SetTrajectory(display);
  } else if (const int32_t alignment = RadioIndex(kAlignmentRadios, 4, name); alignment >= 0) {
    SetAlignment(alignment);
  } else if (const int32_t repeat = RadioIndex(kRepeatRadios, 4, name); repeat >= 0) {
    SetRepeatMode(repeat);
  } else {
    // Names with no branch above are taken for checks, and ToggleCheck ignores those it does not
    // know. An element of another kind added to the quick edit lists needs its own branch here.
    ToggleCheck(name);
  }
}

int32_t CObjAttrsEditor::QuickEdit() {
  CAppl* appl = CAppl::Appl();
  quickEdit_ = true;
  // Each element acts once as the pointer enters it, again only after it has left.
  CElement* inside = nullptr;
  while (appl && ButtonStillHeld(Console())) {
    const QPoint desktop = appl->PointerLoc();
    CElement* target = QuickEditTarget(QuorlDesktopToLocal(desktop));
    // Covers resting on an element as well as moving over empty ground, where both are null.
    // Leaving an element makes inside null, so coming back to it acts again.
    if (target == inside) continue;
    inside = target;
    if (!target) continue;
    QuickEditAct(target, desktop);
    // Field values are not written again; the redraw is asked for here because the loop keeps
    // control until the button is released.
    ShowControls(false);
    UpdateIfVisible();
  }
  quickEdit_ = false;
  // Runs even if the loop never did, so a button released early still applies the record as it was
  // read.
  Close(true);
  return kResultHandled;
}
