// What the camera dialog shows of its state, and its tabs.
#include <cmath>
#include <string>

#include "app/CMenuBar.h"
#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CCameraEditor.h"
#include "editors/CheckAndRadioProcedures.h"
#include "editors/PlaceElementText.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"

namespace {
// Menu items count from 1 while Item counts from 0, so item 3 reads Item(2). A null menu, an item
// of 0 or one past Count gives an empty text instead of an index out of range.
std::string CameraMenuItemText(const CMenuTable* menu, int32_t item) {
  if (!menu || item < 1 || item > menu->Count()) return {};
  return MacToWindows(menu->Item(item - 1).Text());
}
}  // namespace

// The pointer leads into state_, so a write through it changes the camera's state directly. Index
// 7, for example, gives rotate[1]. Indexes 10 and 11 give null, and ShowField reads the two pan
// values for them itself.
double* CCameraEditor::FieldValue(int32_t index) {
  CameraEditorState& s = state_;
  if (index >= 0 && index < 3) return &s.origin[index];
  if (index >= 3 && index < 6) return &s.offset[index - 3];
  if (index >= 6 && index < 9) return &s.rotate[index - 6];
  if (index == 9) return &s.fieldOfView;
  if (index == 12) return &s.scale;
  return nullptr;
}

void CCameraEditor::ShowField(int32_t index) {
  CEditField* field = fields_.Field(index);
  if (!field) return;
  double value = 0;
  if (const double* v = FieldValue(index))
    value = *v;
  else
    value = index == 10 ? state_.panV : state_.panH;
  // Whole numbers read better without decimals.
  const float fraction = float(value - std::trunc(value));
  // A remainder within 0.001 of zero counts as whole: 2.0004 is shown as 2, while 2.5 and -0.25
  // keep their decimals. The remainder takes the sign of the value, hence the fabs. Only
  // remainders just past a whole number are dropped, so 2.9999 still goes through SetReal.
  if (std::fabs(fraction) > 0.001f)
    field->SetReal(float(value));
  else
    field->SetInteger(int32_t(std::trunc(value)));
}

void CCameraEditor::ShowFields() {
  for (int32_t i = 0; i < kFieldCount; ++i) ShowField(i);
  fields_.RedrawInRect(nullptr);
}

// The value is an index into names. One outside 0..count-1 matches no radio and turns them all
// off, which ShowModeRadios uses by passing -1 for the main camera.
void CCameraEditor::ShowRadios(const char* const* names, int32_t count, int32_t value) {
  for (int32_t i = 0; i < count; ++i)
    if (CImElement* radio = Image(names[i])) radio->SetImOpacity(i == value ? 1.0 : 0.0);
}

void CCameraEditor::ShowModeRadios() {
  ShowRadios(kModeRadios, 4, state_.mainCamera ? -1 : state_.navigationMode);
}

void CCameraEditor::EnableOriginFields(bool enabled) {
  for (int32_t i = 0; i < 3; ++i)
    if (CEditField* field = fields_.Field(i)) {
      // Focus is given up before the field is disabled, so that no disabled field is left holding
      // it.
      if (!enabled && field->Focused()) field->Focus(false);
      field->Enable(enabled);
    }
}

void CCameraEditor::ShowChecks() {
  const CameraEditorState& s = state_;
  ShowTriStateCheck(Image("hidden check"), s.hidden);
  ShowTriStateCheck(Image("locked check"), s.locked);
  ShowTriStateCheck(Image("show as box check"), s.showAsBox);
  ShowTriStateCheck(Image("show origin check"), s.showOrigin);
  ShowTriStateCheck(Image("constrain lock"), constrainLock_ ? kCheckOn : kCheckOff);
}

// A reference object takes precedence over the menu item in reference_; an object without a name
// shows as an empty text.
void CCameraEditor::ShowReferenceText() {
  CTxElement* text = Text("hierarchy text");
  if (!text) return;
  std::string shown;
  if (referenceObject_) {
    shown = referenceObject_->Name() ? MacToWindows(referenceObject_->Name()) : std::string();
  } else {
    // When the menu is not loaded yet, this local table owns the one read here. It is declared
    // outside the branch because menu may point into it until the item's text has been copied out.
    // If loading fails, menu stays null and the text is empty.
    std::unique_ptr<CMenuTable> loaded;
    const CMenuTable* menu = referenceMenu_.get();
    if (!menu && LoadMenuResource(Environment(), kReferenceMenu, loaded, nullptr) == 0) menu = loaded.get();
    shown = CameraMenuItemText(menu, reference_);
  }
  SetElementLocalText(text, shown, false, -1);
  PlaceElementText(text, kTextBeforeRightArrow, true);
}

// Nothing chosen gives an empty text, whereas a choice without an object gives the menu's own item
// for "no object". The menu's table is used when it is loaded; otherwise a temporary one is read
// and released on return.
std::string CCameraEditor::LinkText(CObjectMenu& menu, const C3dObject* object, uint8_t chosen) {
  if (!chosen) return {};
  if (object) return object->Name() ? MacToWindows(object->Name()) : std::string();
  if (menu.Table()) return CameraMenuItemText(menu.Table(), CObjectMenu::kNoObjectItem);
  std::unique_ptr<CMenuTable> table;
  if (LoadMenuResource(Environment(), menu.Number(), table, nullptr) != 0) return {};
  return CameraMenuItemText(table.get(), CObjectMenu::kNoObjectItem);
}

// The kind is asked only of an object that is still valid. ShowPathGroups casts the result to
// C3dPath without another test, so the kind comparison here must stay.
C3dObject* CCameraEditor::ValidPathParent() const {
  C3dObject* parent = state_.parent;
  return parent && parent->IsValid() && parent->GetKind() == C3dPath::kKind ? parent : nullptr;
}

void CCameraEditor::ShowPathGroups() {
  CameraEditorState& s = state_;
  const bool parentSet = s.parentChosen && s.parent;
  SetShown("link parent back", parentSet);
  if (C3dObject* path = parentSet ? ValidPathParent() : nullptr) {
    // A path has one segment fewer than it has knots: 5 knots give 4 segments. With a single knot
    // the count is 0 and the position controls are left as they were, though the path group is
    // still shown.
    s.pathSegments = double(static_cast<C3dPath*>(path)->KnotCount()) - 1.0;
    if (s.pathSegments > 0) {
      path_.SetPosition(s.pathPosition);
      path_.SetSegments(int32_t(s.pathSegments));
      ShowPathPosition(path_, false);
    }
    SetShown("link path back", true);
  } else {
    SetShown("link path back", false);
  }
  ShowTriStateCheck(Image("link check constrain"), s.constrainToPath == 1 ? kCheckOn : kCheckOff);
  const bool onPath = s.constrainToPath == 1;
  SetShown("link pos back", onPath);
  // The edit fields are shown and hidden separately from the group behind them. Refresh can run
  // while another tab is in front, so they appear only when tab 2 is current; ShowTab applies the
  // same condition when the tab changes.
  if (onPath && tab_ == 2)
    pathFields_.Fields().ShowAll();
  else
    pathFields_.Fields().HideAll();
}

void CCameraEditor::ShowLinkControls() {
  const CameraEditorState& s = state_;
  CTxElement* parent = Text("link text parent");
  SetElementLocalText(parent, LinkText(parentMenu_, s.parent, s.parentChosen), false, -1);
  PlaceElementText(parent, kTextNearLeft, true);
  CTxElement* track = Text("link text track");
  SetElementLocalText(track, LinkText(trackMenu_, s.target, s.targetChosen), false, -1);
  PlaceElementText(track, kTextNearLeft, true);
  ShowTriStateCheck(Image("link check prop offset"), s.propagateOffset);
  ShowTriStateCheck(Image("link check prop rotation"), s.propagateRotation);
  ShowTriStateCheck(Image("link check prop distance"), s.propagateDistance);
  ShowPathGroups();
}

void CCameraEditor::ShowAnimControls() {
  const CameraEditorState& s = state_;
  ShowRadios(kAlignRadios, 4, s.align);
  ShowRadios(kTrajectoryRadios, 3, s.trajectory);
  ShowRadios(kRepeatRadios, 4, s.repeat);
  ShowTriStateCheck(Image("anim check show handles"), s.showHandles);
  ShowTriStateCheck(Image("anim check show tangents"), s.showTangents);
  ShowTriStateCheck(Image("anim check show as ribbon"), s.showAsRibbon);
  ShowTriStateCheck(Image("anim check camera up"), cameraUp_ ? kCheckOn : kCheckOff);
}

// Without withFields the numbers in the edit fields stay as they are. The origin fields are
// disabled in either case. The link and animation controls are brought up to date only for the
// main camera; for others they keep what they last showed.
void CCameraEditor::Refresh(bool withFields) {
  const CameraEditorState& s = state_;
  CTxElement* name = Text("object name");
  SetElementLocalText(name, s.name, false, -1);
  PlaceElementText(name, kTextNearLeft, true);
  ShowModeRadios();
  EnableOriginFields(false);
  ShowChecks();
  ShowReferenceText();
  if (withFields) ShowFields();
  SetShown("flags grayed 1", !s.directorCamera);
  SetShown("disabled", !s.mainCamera);
  SetShown("tab 2", s.mainCamera);
  SetShown("tab 3", s.mainCamera);
  if (s.mainCamera) {
    ShowLinkControls();
    ShowAnimControls();
  }
  if (Root()) Root()->Invalidated();
}

int32_t CCameraEditor::ShowTab(int32_t tab) {
  // A tab outside 1..3, or the one already in front, changes nothing but still counts as handled.
  if (tab < 1 || tab > 3 || tab == tab_) return kResultHandled;
  tab_ = tab;
  if (tab == 3) {
    fields_.Fields().HideAll();
    pathFields_.Fields().HideAll();
  } else if (tab == 2) {
    fields_.Fields().HideAll();
    if (state_.constrainToPath == 1)
      pathFields_.Fields().ShowAll();
    else
      pathFields_.Fields().HideAll();
  } else {
    pathFields_.Fields().HideAll();
    fields_.Fields().ShowAll();
    // Focus returns to the remembered field, or else to the first one. A disabled field, such as
    // an origin field after Refresh, is passed over, and then no field gets the focus here.
    CElement* remembered = fields_.Remembered() ? fields_.Remembered() : fields_.Element(0);
    if (CEditField* field = ElementEditField(remembered); field && field->Enabled()) {
      field->Focus(true);
      field->SetSelection(0, CEditField::kSelectAll);
    }
  }
  // Tabs count from 1 and the arrays from 0: for tab 2, container 1 is shown and the others are
  // hidden. The tab pictures follow, with index 1 for the tab in front and 0 for the rest.
  for (int32_t i = 0; i < 3; ++i) {
    CElement* container = tabContainers_[size_t(i)];
    if (!container) continue;
    if (i + 1 == tab)
      container->Show(false);
    else
      container->Hide(false);
    if (CImElement* tabElement = Image(kTabs[i])) tabElement->SetIndex(i + 1 == tab ? 1 : 0, false);
  }
  if (Root()) Root()->Invalidated();
  return kResultHandled;
}
