// Showing the record in the dialog's controls.
#include <string>

#include "app/CMenuBar.h"
#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CObjAttrsEditor.h"
#include "editors/CheckAndRadioProcedures.h"
#include "editors/ObjAttrsControls.h"
#include "editors/PlaceElementText.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"

namespace {
// Carries state_ into the dialog's controls. ShowControls refreshes the lot by calling the smaller
// functions, which the setters also call singly after a change. Fields are reached by number in
// fieldsA_: 0 is the name, then three each for origin, offset, rotation and size. ShowParentGroups
// also writes to the state, taking the knot count from a path parent, and the setters at the end
// store a choice as well as lighting it.
constexpr FourCC kAttrsPathKind = MakeFourCC("path");

// ShowParentGroups relies on this test before it casts an object to C3dPath; null counts as no
// path.
bool IsPathObject(const C3dObject* object) { return object && object->GetKind() == kAttrsPathKind; }
}  // namespace

void CObjAttrsEditor::ShowValueIn(CEditField* field, double value, bool uniform) {
  if (!field) return;
  if (!uniform) {
    field->SetText("");
    return;
  }
  CTextFieldSet::ShowNumber(field, value);
}

void CObjAttrsEditor::SetShown(const char* name, bool shown) {
  CElement* e = Named(name);
  // A missing element is skipped, and one already in the wanted state is not shown or hidden
  // again.
  if (!e || e->IsShown() == shown) return;
  if (shown)
    e->Show();
  else
    e->Hide();
}

void CObjAttrsEditor::ShowRadios(const char* const* names, int32_t count, int32_t value) {
  // Exactly the radio at value is lit; a value outside the range, such as -1, matches no index and
  // puts them all out.
  for (int32_t i = 0; i < count; ++i)
    if (CImElement* radio = Image(names[i])) radio->SetImOpacity(i == value ? 1.0 : 0.0);
}

void CObjAttrsEditor::ShowBooleanMode() {
  const int32_t mode = state_.record.booleanMode;
  ShowRadios(ObjAttrsControls::kBooleanRadios, 4, mode);
  // The range is checked before the mode is used as an index, so a mixed mode leaves no lit radio
  // instead of reading outside the table.
  litBooleanRadio_ = mode >= 0 && mode < 4 ? Named(ObjAttrsControls::kBooleanRadios[mode]) : nullptr;
}

void CObjAttrsEditor::ShowTransferControls() {
  const bool negative = state_.record.booleanMode == CObjAttrs::kNegative;
  // Outside the negative mode the indicator is dimmed to half, while the check itself is hidden.
  if (CImElement* indicator = Image("transfer negative")) indicator->SetImOpacity(negative ? 1.0 : 0.5);
  ShowTriStateCheck(Image("transfer check"), state_.record.transfer);
  SetShown("transfer check", negative);
}

void CObjAttrsEditor::EnableOriginFields() {
  const bool enable = state_.record.coordinateMode != CObjAttrs::kOriginCoordinates;
  for (int32_t i = 1; i <= 3; ++i)
    if (CEditField* field = fieldsA_.Field(i)) {
      // The focus is given up before the field is disabled, so that typing does not go on in a
      // field the user may no longer change.
      if (!enable && field->Focused()) field->Focus(false);
      field->Enable(enable);
      // Values read in the origin transform say nothing of the origin.
      if (!enable) field->SetText("");
    }
}

std::string CObjAttrsEditor::MenuItemText(const CMenuTable* menu, int32_t item) {
  // Items count from 1 for callers and from 0 inside the table, so item 3 is read as Item(2). A
  // null table or a number out of range gives an empty text.
  if (!menu || item < 1 || item > menu->Count()) return {};
  return MacToWindows(menu->Item(item - 1).Text());
}

std::string CObjAttrsEditor::LinkText(CObjectMenu& menu, const C3dObject* object, uint8_t valid) {
  // Differing links in the selection show as blank, which keeps them apart from "no object", whose
  // text comes from the menu.
  if (!valid) return {};
  // The table is loaded into a local and dropped again. The menu's own must stay null, because the
  // popup functions build the object list and its exclusions only when they find none.
  if (!menu.Table()) {
    std::unique_ptr<CMenuTable> table;
    // The fixed items' texts only; the objects are listed when the menu pops up.
    if (LoadMenuResource(Environment(), menu.Number(), table, nullptr) != 0) return {};
    // For any object the camera item's text is fetched first; it is used only if the object proves
    // to be the main camera, and otherwise the object's own name is returned.
    const std::string text =
        MenuItemText(table.get(), object ? int32_t(kMainCameraItem) : int32_t(CObjectMenu::kNoObjectItem));
    if (!object) return text;
    CEditedDocument* window = Window();
    if (window && object == window->Camera(CEditedDocument::kMainCamera)) return text;
    return object->Name() ? MacToWindows(object->Name()) : std::string();
  }
  if (!object) return MenuItemText(menu.Table(), CObjectMenu::kNoObjectItem);
  CEditedDocument* window = Window();
  if (window && object == window->Camera(CEditedDocument::kMainCamera))
    return MenuItemText(menu.Table(), kMainCameraItem);
  return object->Name() ? MacToWindows(object->Name()) : std::string();
}

void CObjAttrsEditor::ShowLinkTexts() {
  const CObjAttrs& r = state_.record;
  CTxElement* parent = Text("link text parent");
  SetElementLocalText(parent, LinkText(parentMenu_, r.parent, r.parentValid), false, -1);
  // Placed again after each change of text, as the new one may have another width.
  PlaceElementText(parent, kTextNearLeft, true);
  CTxElement* track = Text("link text track");
  SetElementLocalText(track, LinkText(trackMenu_, r.target, r.targetValid), false, -1);
  PlaceElementText(track, kTextNearLeft, true);
}

void CObjAttrsEditor::ShowHierarchyText() {
  CTxElement* text = Text("hierarchy text");
  if (!text) return;
  // A failed load is not reported here: the table stays null and MenuItemText then gives an empty
  // text.
  if (!hierarchyMenu_) BuildHierarchyMenu();
  // The coordinate mode is itself the 1-based number of its menu item, so the menu's first two
  // items must stay in the order of the modes.
  SetElementLocalText(text, MenuItemText(hierarchyMenu_.get(), state_.record.coordinateMode), false, -1);
  PlaceElementText(text, kTextBeforeRightArrow, true);
}

void CObjAttrsEditor::ShowPathPositionField(bool select) {
  path_.SetPosition(state_.record.pathPosition);
  path_.SetSegments(int32_t(state_.pathKnotsMinusOne));
  ShowPathPosition(path_, select);
}

void CObjAttrsEditor::ShowParentGroups() {
  const CObjAttrs& r = state_.record;
  const bool parentSet = r.parentValid == 1 && r.parent;
  SetShown("link parent back", parentSet);
  if (parentSet && IsPathObject(r.parent)) {
    // A path of 5 knots has 4 segments. StorePathPosition scales percentages by this number, so it
    // has to be read again whenever the parent changes.
    state_.pathKnotsMinusOne = double(static_cast<const C3dPath*>(r.parent)->KnotCount()) - 1.0;
    ShowPathPositionField(false);
    SetShown("link path back", true);
  } else {
    SetShown("link path back", false);
  }
  // A mixed state counts as on here, so the position controls stay reachable when only some of the
  // selected objects are constrained.
  const bool onPath = r.constrainToPath != CObjAttrs::kOff;
  SetShown("link pos back", onPath);
  // These fields are shown and hidden apart from the tab containers, so the open tab has to be
  // tested as well.
  if (onPath && tab_ == 2)
    fieldsB_.Fields().ShowAll();
  else
    fieldsB_.Fields().HideAll();
  SetShown("link track back", r.targetValid == 1 && r.target);
}

void CObjAttrsEditor::ShowControls(bool withFieldValues) {
  const CObjAttrs& r = state_.record;
  ShowBooleanMode();
  for (const ObjAttrsControls::Check& c : ObjAttrsControls::kChecks)
    ShowTriStateCheck(Image(c.name), r.*c.field);
  if (CImElement* lock = Image("constrain lock")) lock->SetImOpacity(state_.originOffsetLock ? 1.0 : 0.0);
  // A tracked object is aimed by its target, so its rotation is not the user's to type.
  for (int32_t i = 7; i <= 9; ++i)
    if (CEditField* field = fieldsA_.Field(i)) {
      const bool enable = r.target == nullptr;
      // As with the origin fields, the focus goes before the field is disabled.
      if (!enable && field->Focused()) field->Focus(false);
      field->Enable(enable);
    }
  // Two elements stand for one check, and exactly one of them is shown: the grayed one when the
  // option is not the user's to change. The origin pair below works the same way for groups.
  SetShown("hidden grayed", r.neverRendered == 1);
  SetShown("hidden check", r.neverRendered != 1);
  SetShown("show origin grayed", r.isGroup == 1);
  SetShown("show origin check", r.isGroup != 1);
  ShowTransferControls();
  ShowHierarchyText();
  // Callers pass false to leave the text in the fields as it stands, as a quick edit and a new
  // tracking target do.
  if (withFieldValues) ShowFieldValues();
  EnableOriginFields();
  ShowLinkTexts();
  ShowParentGroups();
  ShowTriStateCheck(Image("link check constrain"), r.constrainToPath);
  const int32_t axis = r.trackingAxis;
  // Reverses the split made when an axis radio is pressed: axis 1 with negativeAxis set lights
  // radio 4, and a negative axis lights none.
  ShowRadios(ObjAttrsControls::kAxisRadios, 6, axis < 0 ? -1 : axis + (r.negativeAxis ? 3 : 0));
  ShowRadios(ObjAttrsControls::kAlignmentRadios, 4, r.alignment);
  ShowRadios(ObjAttrsControls::kTrajectoryRadios, 3, r.trajectory);
  ShowRadios(ObjAttrsControls::kRepeatRadios, 4, r.repeatMode);
  if (Root()) Root()->Invalidated();
}

void CObjAttrsEditor::ShowFieldValues() {
  const CObjAttrs& r = state_.record;
  if (CEditField* name = fieldsA_.Field(0)) name->SetText(r.nameValid ? r.name : "");
  const CAttrVector* vectors[] = {&r.origin, &r.offset, &r.rotation, &r.size};
  for (int32_t v = 0; v < 4; ++v)
    for (int32_t i = 0; i < 3; ++i)
      ShowValueIn(fieldsA_.Field(1 + 3 * v + i), vectors[v]->value[i], vectors[v]->uniform[i] == 1);
  if (r.coordinateMode == CObjAttrs::kOriginCoordinates)
    for (int32_t i = 1; i <= 3; ++i)
      if (CEditField* field = fieldsA_.Field(i)) field->SetText("");
  fieldsA_.RedrawInRect(nullptr);
}

int32_t CObjAttrsEditor::ShowTab(int32_t tab) {
  if (tab < 1 || tab > 3) return kResultHandled;
  for (int32_t i = 0; i < 3; ++i) {
    CElement* container = tabContainers_[size_t(i)];
    // A missing container also leaves its tab's image as it was, since the rest of the pass is
    // skipped.
    if (!container) continue;
    if (i + 1 == tab)
      container->Show(false);
    else
      container->Hide(false);
    if (CImElement* tabElement = Image(ObjAttrsControls::kTabs[i]))
      tabElement->SetIndex(i + 1 == tab ? 1 : 0, false);
  }
  // Set before ShowControls runs, because ShowParentGroups decides by tab_ whether the path fields
  // appear.
  tab_ = tab;
  if (tab == 1) {
    fieldsB_.Fields().HideAll();
    fieldsA_.Fields().ShowAll();
    // The focus is given once the fields are visible again.
    FocusRememberedField();
  } else {
    fieldsA_.Fields().HideAll();
    // On tab 2 the path fields are not touched here; ShowControls below shows or hides them by the
    // constrain option.
    if (tab == 3) fieldsB_.Fields().HideAll();
  }
  if (Root()) Root()->Invalidated();
  ShowControls(true);
  return kResultHandled;
}

int32_t CObjAttrsEditor::SetTrackingAxis(int32_t axis, int32_t negative) {
  // Refused before anything is touched, so radios and record stay as they were; -1 passes and
  // stands for no single axis.
  if (axis < -1 || axis > 2) return 1;
  ShowRadios(ObjAttrsControls::kAxisRadios, 6, axis < 0 ? -1 : axis + (negative ? 3 : 0));
  state_.record.trackingAxis = axis;
  // Any non-zero argument is stored as 1.
  state_.record.negativeAxis = negative ? 1 : 0;
  return 0;
}

int32_t CObjAttrsEditor::SetAlignment(int32_t alignment) {
  // The range reaches 3 here, as there are four alignments against three axes; a refused value
  // changes neither radios nor record.
  if (alignment < -1 || alignment > 3) return 1;
  ShowRadios(ObjAttrsControls::kAlignmentRadios, 4, alignment);
  state_.record.alignment = alignment;
  return 0;
}

int32_t CObjAttrsEditor::SetRepeatMode(int32_t mode) {
  // The range is checked before the modifier, so a bad mode is refused even with option held down.
  if (mode < -1 || mode > 3) return 1;
  // Option-clicking leaves every object's own mode alone.
  if (const CAppl* appl = CAppl::Appl(); appl && appl->OptionDown()) mode = CObjAttrs::kMixedChoice;
  ShowRadios(ObjAttrsControls::kRepeatRadios, 4, mode);
  state_.record.repeatMode = mode;
  return 0;
}
