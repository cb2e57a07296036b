// The main camera's popups: its link parent, its tracking target and the reference in which the
// first tab shows its placement; the path constraint and position.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/CMenuBar.h"
#include "app/CMenuItem.h"
#include "app/CMenuTable.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CCameraEditor.h"
#include "editors/CheckAndRadioProcedures.h"
#include "editors/ObjectMenus.h"
#include "math/C3dQuaternion.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "scene/CObjectTransform.h"

namespace {
constexpr intptr_t kCameraDividerCommand = MakeFourCC("sepr");
constexpr uint16_t kCameraAncestorFlags = 12;
}  // namespace

void CCameraEditor::PopUpParentMenu(QPoint desktop) {
  CEditedDocument* window = Window();
  if (!window || !state_.mainCamera || !camera_) return;
  if (!parentMenu_.Table()) {
    // A camera is never linked below itself.
    CObjectTable excluded;
    if (CollectLinkSubtree(excluded, camera_) != 0) return;
    if (BuildObjectMenu(parentMenu_, *this, *window, &excluded) != 0) return;
  }
  // The links read at the opening count as a choice: the one in effect, "None" too, is ticked
  // from the first popup on, as the attributes editor's menus do.
  if (state_.parentChosen) parentMenu_.SetChoiceMade(true);
  const CObjectMenu::Pick pick = PickFromObjectMenu(parentMenu_, *this, *window, desktop, state_.parent);
  if (pick.choice == CObjectMenu::Choice::kNoChange || pick.choice == CObjectMenu::Choice::kFixed) return;
  state_.parent = pick.choice == CObjectMenu::Choice::kObject ? pick.object : nullptr;
  state_.parentChosen = 1;
  parentMenu_.SetChoiceMade(true);
  ShowLinkControls();
  if (CElement* tab = Named("tab 2 container")) tab->Invalidated();
}

void CCameraEditor::PopUpTrackMenu(QPoint desktop) {
  CEditedDocument* window = Window();
  if (!window || !state_.mainCamera) return;
  if (!trackMenu_.Table()) {
    // Two objects never track each other: what tracks the camera is not offered.
    CObjectTable excluded;
    if (camera_ && !excluded.Append(camera_, 1)) return;
    const CObjectTable& objects = window->Model().Objects();
    for (uint32_t i = 0; i < objects.Count(); ++i)
      if (C3dObject* object = objects.At(i); object && camera_ && object->TrackTarget() == camera_)
        if (!excluded.Append(object, 1)) return;
    if (BuildObjectMenu(trackMenu_, *this, *window, &excluded) != 0) return;
  }
  if (state_.targetChosen) trackMenu_.SetChoiceMade(true);
  const CObjectMenu::Pick pick = PickFromObjectMenu(trackMenu_, *this, *window, desktop, state_.target);
  if (pick.choice == CObjectMenu::Choice::kNoChange || pick.choice == CObjectMenu::Choice::kFixed) return;
  state_.target = pick.choice == CObjectMenu::Choice::kObject ? pick.object : nullptr;
  state_.targetChosen = 1;
  trackMenu_.SetChoiceMade(true);
  ShowLinkControls();
}

void CCameraEditor::ToggleConstrainToPath() {
  state_.constrainToPath = state_.constrainToPath == 1 ? 0 : 1;
  // Shows or hides the position with its field, taking a path parent's segments.
  ShowPathGroups();
}

void CCameraEditor::StorePathPercent(double percent) {
  const bool outside = percent < 0 || percent > 100;
  percent = std::clamp(percent, 0.0, 100.0);
  state_.pathPosition = percent * state_.pathSegments * 0.01;
  if (!outside) return;
  if (CEditField* field = pathFields_.Field(0)) {
    char text[32];
    std::snprintf(text, sizeof text, "%#.1f", percent);
    field->SetText(text);
    field->SetSelection(0, CEditField::kSelectAll);
  }
  QuorlBeep_();
}

int32_t CCameraEditor::PickReference(QPoint desktop) {
  if (!referenceMenu_) {
    if (int32_t err = LoadMenuResource(Environment(), kReferenceMenu, referenceMenu_, nullptr)) return err;
    C3dObject* parent = state_.parent && state_.parent->IsValid() ? state_.parent : nullptr;
    if (parent) {
      CMenuItem divider;
      divider.flags = CMenuItem::kSeparator;
      divider.command = kCameraDividerCommand;
      referenceMenu_->AddItem(divider);
      for (C3dObject* o = parent; o; o = o->Parent()) {
        CMenuItem item;
        const std::string name = o->Name() ? std::string(o->Name()).substr(0, CMenuItem::kTextBytes - 1) : "";
        item.SetText(name.c_str());
        item.flags = kCameraAncestorFlags;
        item.command = intptr_t(o);
        referenceMenu_->AddItem(item);
      }
    }
  }
  CMenuTable& menu = *referenceMenu_;
  for (int32_t i = 1; i <= menu.Count(); ++i) {
    const intptr_t command = menu.ItemCommand(i - 1);
    const bool current = referenceObject_ ? command == intptr_t(referenceObject_) : i == reference_;
    if (i <= 2 || command != kCameraDividerCommand) menu.CheckItem(i, current, nullptr, true);
  }
  int32_t item = 0;
  if (!menu.PopUp(desktop, item)) item = 0;
  ToFront();
  if (item < 1 || item > menu.Count()) return kResultHandled;
  const intptr_t command = menu.ItemCommand(item - 1);
  if (item <= 2) {
    if (item == reference_ && !referenceObject_) return kResultHandled;
    referenceObject_ = nullptr;
    TakeReferenceValues(item);
  } else if (command != kCameraDividerCommand) {
    auto* object = reinterpret_cast<C3dObject*>(command);
    if (object == referenceObject_) return kResultHandled;
    // No values are defined in an ancestor's frame: the fields keep what they show.
    referenceObject_ = object;
  }
  ShowReferenceText();
  return kResultHandled;
}

void CCameraEditor::TakeReferenceValues(int32_t reference) {
  reference_ = reference;
  if (!camera_) return;
  C3dVector position, angles;
  if (reference == kOriginReference) {
    // Read from the matrix, leaving the camera's own parameters as they are.
    CTransformParams origin;
    origin.Reset();
    DecomposeMatrix(camera_->Transform().OriginMatrix(), origin);
    position = origin.position.Position();
    C3dQuaternion::GetEuler(origin.orientation, angles);
  } else {
    const CTransformParams& world = camera_->Transform().DecomposedLocalToWorld();
    position = world.position.Position();
    C3dQuaternion::GetEuler(world.orientation, angles);
  }
  for (int k = 0; k < 3; ++k) {
    state_.offset[k] = position[k] * kShownPerModelUnit;
    state_.rotate[k] = angles[k] * 180.0 / 3.14159265358979323846;
  }
  // What the fields showed before is the comparison for the apply: a change of reference alone
  // moves nothing.
  for (int k = 0; k < 3; ++k) {
    saved_.offset[k] = state_.offset[k];
    saved_.rotate[k] = state_.rotate[k];
  }
  ShowFields();
}

void CCameraEditor::ResetReference() {
  reference_ = kWorldReference;
  referenceObject_ = nullptr;
  ShowReferenceText();
  parentMenu_.Drop();
  trackMenu_.Drop();
  referenceMenu_.reset();
}
