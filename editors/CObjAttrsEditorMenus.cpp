// The dialog's popups: the link parent and the tracking target among the scene's objects, and
// the coordinates menu with its two one-object operations.
#include "app/CMenuBar.h"
#include "app/CMenuTable.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CSelection.h"
#include "editors/CObjAttrsEditor.h"
#include "editors/ObjectMenus.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

namespace {
// Runs the dialog's three popups and turns each pick into a change of state_.record, followed by a
// refresh of the controls that show it. The parent and track menus are built at their first popup,
// leaving out objects that would close a loop, and later popups reuse the table. The coordinates
// menu is kept too, but its enabling and check marks are set again at each popup. Its fold and
// shear items are the exception to working on the record: they change a scene object at once, so
// the record's transform is reread afterwards.
constexpr FourCC kAttrsCameraFamily = MakeFourCC("camr");
constexpr intptr_t kOriginCommand = MakeFourCC("orig");

// The selected objects (and with subtrees their link descendants) that a menu must not list.
int32_t CollectSelectedForMenu(CEditedDocument& window, CObjectTable& list, bool subtrees) {
  uint32_t cursor = 0;
  while (C3dObject* object = window.Selection().Next(cursor)) {
    if (subtrees) {
      if (int32_t err = CollectLinkSubtree(list, object)) return err;
    } else if (!list.Append(object, 1)) {
      return kResultOutOfMemory;
    }
  }
  return kResultOK;
}

// The objects that track a selected object: as the selection's target each would close a loop.
int32_t CollectTrackersOfSelection(CEditedDocument& window, CObjectTable& list) {
  // If A is selected and B tracks A, B is listed here, because letting A track B would leave the
  // two aiming at each other.
  const CObjectTable& objects = window.Model().Objects();
  for (uint32_t i = 0; i < objects.Count(); ++i)
    if (C3dObject* object = objects.At(i);
        object && object->TrackTarget() && object->TrackTarget()->IsSelected())
      if (!list.Append(object, 1)) return kResultOutOfMemory;
  // The main camera may stand outside the object table, so it is tested separately; the IndexOf
  // test keeps it from being appended twice when the table does hold it.
  C3dObject* main = window.Camera(CEditedDocument::kMainCamera);
  if (main && objects.IndexOf(main) < 0 && main->TrackTarget() && main->TrackTarget()->IsSelected())
    if (!list.Append(main, 1)) return kResultOutOfMemory;
  return kResultOK;
}

// The main camera's fixed item stays in the menu, greyed, when the camera is left out.
void GreyLeftOutCamera(CObjectMenu& menu, const CObjectTable& excluded, const C3dObject* mainCamera) {
  CMenuTable* table = menu.Table();
  // IndexOf is negative for an object that is not in the list, so the item is enabled when the
  // camera may be chosen and greyed when it may not.
  if (table && mainCamera)
    table->EnableItem(CObjAttrsEditor::kMainCameraItem, excluded.IndexOf(mainCamera) < 0);
}

// Gives null for an empty selection and for one made of cameras alone; the fold and shear items
// then do nothing.
C3dObject* FirstSelectedNonCamera(CEditedDocument& window) {
  uint32_t cursor = 0;
  while (C3dObject* object = window.Selection().Next(cursor))
    if (object->GetFamily() != kAttrsCameraFamily) return object;
  return nullptr;
}

// Marks the record's current choice in a menu no choice was made in yet.
void CheckCurrentChoice(CObjectMenu& menu, const C3dObject* current, bool valid,
                        const C3dObject* mainCamera) {
  CMenuTable* table = menu.Table();
  // A choice already made in this menu keeps its own mark, and differing values in the selection
  // leave every item unmarked.
  if (!table || menu.ChoiceMade() || !valid) return;
  if (!current)
    table->CheckItem(CObjectMenu::kNoObjectItem, true, nullptr, true);
  else if (current == mainCamera)
    table->CheckItem(CObjAttrsEditor::kMainCameraItem, true, nullptr, true);
  else if (current->Name())
    table->CheckItemNamed(current->Name());
}
}  // namespace

int32_t CObjAttrsEditor::PopUpParentMenu(QPoint desktop) {
  CEditedDocument* window = Window();
  if (!window) return kResultHandled;
  CObjAttrs& r = state_.record;
  const C3dObject* mainCamera = window->Camera(CEditedDocument::kMainCamera);
  // The exclusions are worked out only while there is no table, so they hold for the selection as
  // it was when the menu was built.
  if (!parentMenu_.Table()) {
    // No object may become its own ancestor.
    CObjectTable excluded;
    if (int32_t err = CollectSelectedForMenu(*window, excluded, true)) return err;
    if (int32_t err = BuildObjectMenu(parentMenu_, *this, *window, &excluded)) return err;
    GreyLeftOutCamera(parentMenu_, excluded, mainCamera);
  }
  CheckCurrentChoice(parentMenu_, r.parent, r.parentValid == 1, mainCamera);
  // The last argument names the fixed item for the present parent. The test for a parent comes
  // first so that a null parent and a missing main camera, which compare equal, are not taken for
  // the camera.
  const CObjectMenu::Pick pick = PickFromObjectMenu(parentMenu_, *this, *window, desktop, r.parent,
                                                    r.parent && r.parent == mainCamera ? kMainCameraItem : 0);
  if (pick.choice == CObjectMenu::Choice::kNoChange) return kResultHandled;
  if (pick.choice == CObjectMenu::Choice::kFixed && pick.item != kMainCameraItem) return kResultHandled;
  // What remains is the camera item, a listed object or the choice of no object, which stores
  // null. Setting parentValid makes that null mean "no parent" for the whole selection rather than
  // "the parents differ".
  r.parent = pick.choice == CObjectMenu::Choice::kFixed    ? window->Camera(CEditedDocument::kMainCamera)
             : pick.choice == CObjectMenu::Choice::kObject ? pick.object
                                                           : nullptr;
  r.parentValid = 1;
  ShowLinkTexts();
  // A new parent may be a path, whose position controls then have to appear and whose knot count
  // has to be read.
  ShowParentGroups();
  if (CElement* back = Named("link parent back")) back->Invalidated();
  return kResultHandled;
}

int32_t CObjAttrsEditor::PopUpTrackMenu(QPoint desktop) {
  CEditedDocument* window = Window();
  if (!window) return kResultHandled;
  CObjAttrs& r = state_.record;
  const C3dObject* mainCamera = window->Camera(CEditedDocument::kMainCamera);
  if (!trackMenu_.Table()) {
    // Nor may two objects track each other.
    CObjectTable excluded;
    // Subtrees are not left out here, unlike in the parent menu: an object may track its own link
    // descendant.
    if (int32_t err = CollectSelectedForMenu(*window, excluded, false)) return err;
    if (int32_t err = CollectTrackersOfSelection(*window, excluded)) return err;
    if (int32_t err = BuildObjectMenu(trackMenu_, *this, *window, &excluded)) return err;
    GreyLeftOutCamera(trackMenu_, excluded, mainCamera);
  }
  CheckCurrentChoice(trackMenu_, r.target, r.targetValid == 1, mainCamera);
  const CObjectMenu::Pick pick = PickFromObjectMenu(trackMenu_, *this, *window, desktop, r.target,
                                                    r.target && r.target == mainCamera ? kMainCameraItem : 0);
  if (pick.choice == CObjectMenu::Choice::kNoChange) return kResultHandled;
  if (pick.choice == CObjectMenu::Choice::kFixed && pick.item != kMainCameraItem) return kResultHandled;
  r.target = pick.choice == CObjectMenu::Choice::kFixed    ? window->Camera(CEditedDocument::kMainCamera)
             : pick.choice == CObjectMenu::Choice::kObject ? pick.object
                                                           : nullptr;
  r.targetValid = 1;
  // The rotation fields follow whether a target aims the objects.
  ShowControls(false);
  return kResultHandled;
}

int32_t CObjAttrsEditor::BuildHierarchyMenu() {
  // The resource is loaded once, while the command below is set at each call because the selection
  // may have changed since.
  if (!hierarchyMenu_)
    if (int32_t err = LoadMenuResource(Environment(), kHierarchyMenu, hierarchyMenu_, nullptr)) return err;
  CEditedDocument* window = Window();
  // The origin transform is one object's own.
  hierarchyMenu_->EnableCommand(kOriginCommand, window && window->Selection().Count() == 1);
  return kResultOK;
}

int32_t CObjAttrsEditor::PickCoordinateMode(QPoint desktop) {
  if (int32_t err = BuildHierarchyMenu()) return err;
  CObjAttrs& r = state_.record;
  // The first two item numbers double as the values of coordinateMode, so an item can be compared
  // with the mode and stored as the mode directly.
  for (int32_t item : {int32_t(kWorldItem), int32_t(kOriginItem)})
    hierarchyMenu_->CheckItem(item, item == r.coordinateMode, nullptr, true);
  int32_t item = 0;
  // A menu closed without a pick leaves item at 0, which matches none of the branches below.
  if (!hierarchyMenu_->PopUp(desktop, item)) item = 0;
  CEditedDocument* window = Window();
  C3dObject* first = window ? FirstSelectedNonCamera(*window) : nullptr;
  if ((item == kWorldItem || item == kOriginItem) && item != r.coordinateMode) {
    // The mode is stored before the refresh, since ShowHierarchyText takes its text from the
    // record.
    r.coordinateMode = uint8_t(item);
    ShowHierarchyText();
    RereadTransform();
  } else if (item == kFoldItem && first) {
    first->FoldPlacementIntoBasis();
    RereadTransform();
    window->Redraw(true);
  } else if (item == kRemoveShearItem && first) {
    // A reference into the object itself: both shears are cleared in place before the two matrices
    // are updated, and only then is the transform reread.
    CObjectTransform& t = first->Transform();
    t.OriginParams().shear = C3dVector(0, 0, 0);
    t.ObjectParams().shear = C3dVector(0, 0, 0);
    t.UpdateMatrix();
    t.UpdateOriginMatrix();
    RereadTransform();
    window->Redraw(true);
  }
  ToFront();
  // Reached after a dismissed menu as well, so the origin fields agree with the mode whichever
  // item was picked.
  EnableOriginFields();
  return kResultHandled;
}
