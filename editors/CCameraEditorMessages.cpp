// What the camera dialog's controls do to its state: presses, typed values and the drag-through.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/widgets/CEditField.h"
#include "editors/CCameraEditor.h"
#include "editors/CheckAndRadioProcedures.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
// Turns presses, typed values and drags on the dialog into changes of state_, which reach the
// camera when Close(true) runs Apply. HandleElementMessage filters what arrives, and
// HandleOwnMessage picks the action by element name; a name it does not know answers 0 and goes on
// to the palette canvas. Radio groups are matched by position in a name table, and that index is
// itself the stored value, so the order of a table must agree with the numbers Apply tests.
// DragThrough bypasses the messages: it polls the pointer, finds the element with DragTarget, acts
// through DragAct and then applies.
int32_t CameraRadioIndex(const char* const* names, int32_t count, const char* name) {
  for (int32_t i = 0; name && i < count; ++i)
    if (std::strcmp(names[i], name) == 0) return i;
  return -1;
}

// An element without a name matches nothing; strcmp must not be given null.
bool CameraNamed(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

// The first tab's checks the drag-through toggles.
const char* const kCameraDragChecks[] = {"hidden check", "locked check", "show as box check",
                                         "show origin check"};
// Each name offered to the drag-through must also have a row in ToggleCheck, because DragAct hands
// it there when no tab, popup or radio matches.
const char* const kCameraDragLinkChecks[] = {"link check prop offset", "link check prop rotation",
                                             "link check prop distance"};
const char* const kCameraDragAnimChecks[] = {"anim check show handles", "anim check show tangents",
                                             "anim check show as ribbon"};
}  // namespace

int32_t CCameraEditor::HandleElementMessage(CElementMessage& message) {
  // The opening press comes from an element in another group that bears the canvas's name. It is
  // tested before Visible, since the dialog is normally still hidden at that point.
  if (message.kind == CElementMessage::kUsed && message.NameIs(kCanvasName) && !message.GroupIs(kCanvasName))
    return OpenFromMessage(message);
  if (!Visible()) return 0;
  // Other kinds of message, and those from other groups, are left to the base class.
  if (message.kind != CElementMessage::kUsed || !message.GroupIs(kCanvasName))
    return CPaletteCanvas::HandleElementMessage(message);
  const int32_t answer = HandleOwnMessage(message);
  return answer ? answer : CPaletteCanvas::HandleElementMessage(message);
}

int32_t CCameraEditor::HandleOwnMessage(CElementMessage& message) {
  const char* name = message.elementName;
  // Text fields are recognised by class, ahead of the names. The second argument says whether the
  // field is being left, which decides if a value out of range is corrected on screen.
  if (message.className && std::strcmp(message.className, CTextFieldSet::kTextEditClass) == 0) {
    StoreTypedValue(name, message.data[1] == CTextFieldSet::kFieldLeft);
    return kResultHandled;
  }
  // The table counts from 0 and ShowTab from 1, so the first name opens tab 1.
  if (const int32_t tab = CameraRadioIndex(kTabs, 3, name); tab >= 0) return ShowTab(tab + 1);
  if (CameraNamed(name, "ok")) return Close(true);
  if (CameraNamed(name, "cancel")) return Close(false);
  if (const int32_t mode = CameraRadioIndex(kModeRadios, 4, name); mode >= 0) {
    SetMode(mode);
    return kResultHandled;
  }
  if (ToggleCheck(name)) return kResultHandled;
  // The rest belong to the main camera's links and animation.
  if (!state_.mainCamera) return 0;
  if (CameraNamed(name, "hierarchy text")) {
    PickReference(message.point1);
  } else if (CameraNamed(name, "link text parent")) {
    PopUpParentMenu(message.point1);
  } else if (CameraNamed(name, "link text track")) {
    PopUpTrackMenu(message.point1);
  } else if (CameraNamed(name, "link check constrain")) {
    ToggleConstrainToPath();
  } else if (CameraNamed(name, "link item pos on path")) {
    // path_ is loaded from the state before the drag and read back after it, so a percentage typed
    // earlier is where the drag starts.
    path_.SetPosition(state_.pathPosition);
    DragPathPosition(path_, Image("link item pos on path"), message.point1);
    state_.pathPosition = path_.Position();
  } else if (CameraNamed(name, "link text pos on path")) {
    StorePathPercent(pathFields_.LastValue());
  } else if (const int32_t display = CameraRadioIndex(kTrajectoryRadios, 3, name); display >= 0) {
    state_.trajectory = display;
    ShowRadios(kTrajectoryRadios, 3, display);
  } else if (const int32_t align = CameraRadioIndex(kAlignRadios, 4, name); align >= 0) {
    state_.align = align;
    ShowRadios(kAlignRadios, 4, align);
  } else if (const int32_t repeat = CameraRadioIndex(kRepeatRadios, 4, name); repeat >= 0) {
    SetRepeat(repeat);
  } else {
    // Zero lets HandleElementMessage offer the message to the base class.
    return 0;
  }
  return kResultHandled;
}

void CCameraEditor::SetMode(int32_t mode) {
  // The main camera has no navigation mode of its own.
  if (state_.mainCamera) {
    // The stored mode is left alone, and the radios are shown again from it after the press.
    ShowModeRadios();
    EnableOriginFields(false);
    return;
  }
  state_.navigationMode = mode;
  ShowModeRadios();
  // The origin can be typed only for a director camera in modes 0 to 2.
  EnableOriginFields(state_.directorCamera && mode != 3);
}

void CCameraEditor::SetRepeat(int32_t repeat) {
  // With the option modifier every repeat radio is cleared: the track keeps its mode.
  if (const CAppl* appl = CAppl::Appl(); appl && appl->OptionDown())
    repeat = CameraEditorState::kNoChangeChoice;
  // Storing the no-change value makes FlagChanged answer false in ApplyLinks, so the track's mode
  // is not touched.
  state_.repeat = repeat;
  ShowRadios(kRepeatRadios, 4, repeat);
}

// Answers whether the name was a check at all, so that HandleOwnMessage can go on to its other
// names after false.
bool CCameraEditor::ToggleCheck(const char* name) {
  CameraEditorState& s = state_;
  struct Toggle {
    const char* name;
    int32_t* value;
  };
  // The rows point straight into state_, so one loop serves all these checks and a new one needs
  // only its row.
  const Toggle toggles[] = {{"hidden check", &s.hidden},
                            {"locked check", &s.locked},
                            {"show as box check", &s.showAsBox},
                            {"show origin check", &s.showOrigin},
                            {"link check prop offset", &s.propagateOffset},
                            {"link check prop rotation", &s.propagateRotation},
                            {"link check prop distance", &s.propagateDistance},
                            {"anim check show handles", &s.showHandles},
                            {"anim check show tangents", &s.showTangents},
                            {"anim check show as ribbon", &s.showAsRibbon}};
  for (const Toggle& t : toggles)
    if (CameraNamed(name, t.name)) {
      *t.value = ToggledTriState(*t.value);
      ShowTriStateCheck(Image(name), *t.value);
      return true;
    }
  // The lock is no camera value and stays out of state_; it changes how StoreTypedValue treats the
  // first six fields.
  if (CameraNamed(name, "constrain lock")) {
    constrainLock_ = !constrainLock_;
    ShowTriStateCheck(Image(name), constrainLock_ ? kCheckOn : kCheckOff);
    return true;
  }
  if (CameraNamed(name, "anim check camera up")) {
    cameraUp_ = !cameraUp_;
    ShowTriStateCheck(Image(name), cameraUp_ ? kCheckOn : kCheckOff);
    return true;
  }
  return false;
}

// Answers 1 when the name is not one of fields_ and 0 once the value is stored.
int32_t CCameraEditor::StoreTypedValue(const char* name, bool left) {
  const int32_t index = fields_.IndexOf(name ? Named(name) : nullptr);
  if (index < 0) return 1;
  struct Range {
    double low, high;
  };
  // The rows follow the field index: 0 to 5 lengths, 6 to 8 rotations, 9 field of view, 10 and 11
  // pan, 12 scale. Reordering the fields means reordering these.
  const Range ranges[kFieldCount] = {{-kLengthBound, kLengthBound}, {-kLengthBound, kLengthBound},
                                     {-kLengthBound, kLengthBound}, {-kLengthBound, kLengthBound},
                                     {-kLengthBound, kLengthBound}, {-kLengthBound, kLengthBound},
                                     {-kRotateBound, kRotateBound}, {-kRotateBound, kRotateBound},
                                     {-kRotateBound, kRotateBound}, {kFovMin, kFovMax},
                                     {-kPanBound, kPanBound},       {-kPanBound, kPanBound},
                                     {kScaleMin, kScaleMax}};
  const double typed = fields_.LastValue();
  const double value = std::clamp(typed, ranges[index].low, ranges[index].high);
  // Pan is held as integers, so it cannot go through FieldValue's double pointer, and 12.7 is
  // stored as 12. The vertical pan has the lower index.
  if (index == 10 || index == 11) {
    (index == 10 ? state_.panV : state_.panH) = int32_t(value);
  } else {
    double* stored = FieldValue(index);
    // With the lock on, the other of origin and offset moves by as much.
    if (constrainLock_ && index < 6) {
      // Fields 1 and 4 are partners, for example. The difference must be taken before the stored
      // value is overwritten: going from 10 to 25 moves the partner by 15.
      const int32_t partner = index < 3 ? index + 3 : index - 3;
      *FieldValue(partner) += value - *stored;
      ShowField(partner);
    }
    *stored = value;
  }
  // While typing goes on, the clamped value is stored but the text is left alone, so a half-typed
  // number is not rewritten under the user.
  if (value != typed && left) {
    ShowField(index);
    if (CEditField* field = fields_.Field(index)) field->SetSelection(0, CEditField::kSelectAll);
    QuorlBeep_();
  }
  return 0;
}

int32_t CCameraEditor::Close(bool apply) {
  // A second call finds the dialog hidden and does not apply again.
  if (!Visible()) return kResultHandled;
  EndModal();
  int32_t err = kResultOK;
  if (apply) err = Apply();
  // This must follow Apply, which reads reference_ to know whether the fields hold the origin's
  // placement or the world's.
  ResetReference();
  // The apply's errors are told; the dialog has closed either way.
  if (err)
    if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
  return kResultHandled;
}

// The point is in the dialog's local coordinates. Tabs are tried first whichever tab is open, then
// the open tab's elements in table order; the first hit wins, and null means none lies under the
// pointer.
CElement* CCameraEditor::DragTarget(QPoint local) const {
  auto under = [this, local](const char* name) -> CElement* {
    CElement* e = FindSubElement(Root(), name);
    return e && e->Visible() && QContains(e->PhLocation(), local) ? e : nullptr;
  };
  for (const char* tab : kTabs)
    if (CElement* e = under(tab)) return e;
  // Generic over the array type, because the name tables differ in length.
  auto among = [&under](const auto& names) -> CElement* {
    for (const char* name : names)
      if (CElement* e = under(name)) return e;
    return nullptr;
  };
  if (tab_ == 1) return among(kCameraDragChecks);
  if (tab_ == 2) {
    if (CElement* e = among(kCameraDragLinkChecks)) return e;
    const char* const popups[] = {"link text parent", "link text track"};
    return among(popups);
  }
  if (CElement* e = among(kCameraDragAnimChecks)) return e;
  if (CElement* e = among(kTrajectoryRadios)) return e;
  if (CElement* e = among(kAlignRadios)) return e;
  return among(kRepeatRadios);
}

void CCameraEditor::DragAct(CElement* target, QPoint desktop) {
  const char* name = target->Name().c_str();
  if (const int32_t tab = CameraRadioIndex(kTabs, 3, name); tab >= 0) {
    ShowTab(tab + 1);
  } else if (CameraNamed(name, "link text parent")) {
    PopUpParentMenu(desktop);
  } else if (CameraNamed(name, "link text track")) {
    PopUpTrackMenu(desktop);
  } else if (const int32_t display = CameraRadioIndex(kTrajectoryRadios, 3, name); display >= 0) {
    // Only the state is set here; DragThrough refreshes the dialog after each act, whereas
    // HandleOwnMessage shows its radios itself.
    state_.trajectory = display;
  } else if (const int32_t align = CameraRadioIndex(kAlignRadios, 4, name); align >= 0) {
    state_.align = align;
  } else if (const int32_t repeat = CameraRadioIndex(kRepeatRadios, 4, name); repeat >= 0) {
    SetRepeat(repeat);
  } else {
    ToggleCheck(name);
  }
}

int32_t CCameraEditor::DragThrough() {
  CAppl* appl = CAppl::Appl();
  // Each element acts once as the pointer enters it, again only after it has left.
  CElement* inside = nullptr;
  while (appl && ButtonStillHeld(Console())) {
    const QPoint desktop = appl->PointerLoc();
    CElement* target = DragTarget(QuorlDesktopToLocal(desktop));
    if (target == inside) continue;
    // Null is remembered too. Moving from a check to empty space and back therefore toggles it
    // twice, while resting on it toggles it once.
    inside = target;
    if (!target) continue;
    DragAct(target, desktop);
    Refresh(false);
    UpdateIfVisible();
  }
  // Releasing the button accepts the dialog, wherever the pointer is at that moment.
  Close(true);
  return kResultHandled;
}
