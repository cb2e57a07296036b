// The selection half of the time palette: select-by-kind buttons with their object menus, the
// selection options and families menus, the stepping buttons and solo mode.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "app/ElementBinding.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/CFamilyTable.h"
#include "docwindow/CKindCycler.h"
#include "editing/CSelection.h"
#include "objects/C3dBaseCamera.h"
#include "palettes/CTimePalette.h"
#include "palettes/TimePaletteMenuItems.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"

namespace {
// A kind code has a meaning only together with its family: "sphr" is a sphere among the objects
// and a radial light among the lights. Comparisons therefore test both.
constexpr FourCC kSelObjectFamily = C3dObject::kFamily;
constexpr FourCC kSelLightFamily = C3dLight::kLightFamily;
// Stones and plain meshes share this kind and are told apart by the kRenderStone flag, which is
// why the stones row has its own marker.
constexpr FourCC kSelMeshKind = MakeFourCC("tmsh");
constexpr FourCC kSelGroupKind = C3dObject::kGroupKind;
// Menu codes of the kind menus and the selection options.
constexpr FourCC kSelAllOfKindCode = MakeFourCC("allt");
constexpr FourCC kSelPlainMeshesCode = MakeFourCC("sply");
constexpr FourCC kSelGroupsCode = MakeFourCC("sgrp");
constexpr FourCC kSelMainCameraCode = MakeFourCC("scam");
constexpr FourCC kSelSteppingCode = MakeFourCC("avcr");
constexpr FourCC kSelSelectAllCode = MakeFourCC("sall");
constexpr FourCC kSelInvertCode = MakeFourCC("sinv");
constexpr FourCC kSelSelectNoneCode = MakeFourCC("snon");
// Object items of a kind menu follow its "all" item and the separator.
constexpr int32_t kSelFirstListedObject = 3;
// A flashed kind button stays lit this long.
constexpr uint32_t kSelFlashTicks = 10;
// A solo-mode button keeps its lit look while this user datum is 1.
constexpr int32_t kSelLitLookDatum = 3;

// The first seventeen rows are the kind cycler's kinds 0 to 16, in its order. "sel groups" lists
// slabs: the button has always selected the slab kind.
constexpr std::array<CTimePalette::KindButton, 18> kSelKindButtons{{
    {"sel slabs", kSelObjectFamily, MakeFourCC("slab"), false},
    {"sel planes", kSelObjectFamily, MakeFourCC("plne"), false},
    {"sel terrains", kSelObjectFamily, MakeFourCC("hfld"), false},
    {"sel stones", kSelObjectFamily, kSelMeshKind, true},
    {"sel sym lattices", kSelObjectFamily, MakeFourCC("symh"), false},
    {"sel spheres", kSelObjectFamily, MakeFourCC("sphr"), false},
    {"sel tori", kSelObjectFamily, MakeFourCC("toru"), false},
    {"sel cylinders", kSelObjectFamily, MakeFourCC("cylr"), false},
    {"sel cubes", kSelObjectFamily, MakeFourCC("cube"), false},
    {"sel pyramids", kSelObjectFamily, MakeFourCC("pyra"), false},
    {"sel cones", kSelObjectFamily, MakeFourCC("cone"), false},
    {"sel disks", kSelObjectFamily, MakeFourCC("circ"), false},
    {"sel squares", kSelObjectFamily, MakeFourCC("sqre"), false},
    {"sel radial lights", kSelLightFamily, MakeFourCC("sphr"), false},
    {"sel spotlights", kSelLightFamily, MakeFourCC("cone"), false},
    {"sel square spotlights", kSelLightFamily, MakeFourCC("pyrm"), false},
    {"sel parallel lights", kSelLightFamily, MakeFourCC("cube"), false},
    {"sel groups", kSelObjectFamily, MakeFourCC("slab"), false},
}};
// The one extra row is "sel groups". StepSelection uses the cycler's kind as an index into this
// table, so a new kind needs its row at the same place among the first ones, not at the end.
static_assert(kSelKindButtons.size() == CKindCycler::kKindCount + 1);

bool SelShiftHeldNow() { return CAppl::Appl() && CAppl::Appl()->ShiftDown(); }

// The selection notice: views redraw, and palettes that show the selection hear of it at once
// while the wire preview is on or F10 is held.
void AnnounceTimePaletteSelection(CEditedDocument& doc) {
  doc.Redraw(false);
  const bool f10 = CAppl::Appl() && CAppl::Appl()->IsKeyDown(kVkF10);
  if ((doc.DocumentFlags() & CEditedDocument::kWirePreview) || f10)
    doc.ObjInfoChanged(CEditedDocument::kChangeObjects);
}

// Loads a menu of the palette's resource file with its popup built.
int32_t LoadSelectionMenu(CResourceEnv* env, int32_t number, std::unique_ptr<CMenuTable>& out) {
  if (int32_t err = CMenuTable::Create(env, number, out)) return err;
  return out->BuildPopup();
}

// Whether the result of a selection or menu ends the press as it stands.
bool SelectionPressSettled(int32_t result) { return result == kResultOK || result == kResultCancelled; }
}  // namespace

// Only an exact name matches, so "sel prev object" and "sel families" give null and
// HandleControlMessage goes on to test them itself.
const CTimePalette::KindButton* CTimePalette::FindKindButton(const char* name) {
  if (!name) return nullptr;
  for (const KindButton& button : kSelKindButtons)
    if (std::strcmp(button.name, name) == 0) return &button;
  return nullptr;
}

// The table row supplies the family, the kind and the stones marker; the name is passed along so
// that the pressed button can be found and lit.
int32_t CTimePalette::SelectByKindButton(const char* name, QPoint where) {
  const KindButton* button = FindKindButton(name);
  if (!button) return kResultOK;
  return PopUpKindMenu(where, button->family, button->kind, name, button->stones);
}

// Selects by kind from one button press. The steps run only while the result is OK: load the menu,
// fill it with the objects, then wait and show it. The button is lit for the whole time and gets
// its old opacity back on success and failure alike.
int32_t CTimePalette::PopUpKindMenu(QPoint where, FourCC family, FourCC kind, const char* name, bool stones) {
  CEditedDocument* doc = Document();
  if (!doc) return kResultNotHandled;
  auto* button =
      dynamic_cast<CImElement*>(selectionContainer_ ? FindSubElement(selectionContainer_, name) : nullptr);
  const double kept = button ? button->ImOpacity() : 0.0;
  Lit(button, 1.0, true);
  std::unique_ptr<CMenuTable> menu;
  int32_t result = LoadSelectionMenu(Environment(), kKindMenu, menu);
  if (result == kResultOK) result = BuildKindMenu(*menu, family, kind, true, stones);
  if (result == kResultOK) result = RunKindMenu(*menu, family, kind, where, stones);
  // A quick click, a missing menu or a kind without objects selects the whole kind.
  if (!SelectionPressSettled(result)) result = stones ? doc->SelectStones() : doc->SelectKind(family, kind);
  menu.reset();
  // The menu's items refer to this list by index, so both are thrown away together and the next
  // press starts at index 0.
  menuObjects_.clear();
  Lit(button, kept, true);
  // A choice and a cancelled menu both count as a handled press; other results are passed on as
  // errors.
  return SelectionPressSettled(result) || result == kResultHandled ? kResultHandled : result;
}

// Adds the objects of one kind to the menu, sorted by their text. They are appended to
// menuObjects_ without clearing it, because ShowSelectionOptions fills two menus from one list:
// with three meshes at 0 to 2, the first group gets 3. If nothing matches, the menu is left
// untouched and the answer is not handled.
int32_t CTimePalette::BuildKindMenu(CMenuTable& menu, FourCC family, FourCC kind, bool separator,
                                    bool stones) {
  CEditedDocument* doc = Document();
  if (!doc) return kResultNotHandled;
  CObjectTable& table = doc->Model().Objects();
  if (!table.IsValid()) return kResultOutOfMemory;
  std::vector<C3dObject*> listed;
  try {
    for (uint32_t i = 0; i < table.Count(); ++i) {
      C3dObject* object = table.At(i);
      // Objects hidden by isolate are left out of the menu.
      if (!object || (object->Flags() & C3dObject::kHiddenByIsolate)) continue;
      if (object->GetFamily() != family || object->GetKind() != kind) continue;
      // The stones marker matters for meshes only; for other kinds it is ignored.
      if (kind == kSelMeshKind && ((object->RenderFlags() & C3dObject::kRenderStone) != 0) != stones)
        continue;
      // An unnamed object gets its default name here, before the sort, because its menu item needs
      // a text. Opening a menu can therefore name objects in the document.
      if (!object->Name() || !*object->Name()) doc->AssignDefaultName(object);
      listed.push_back(object);
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (listed.empty()) return kResultNotHandled;
  SortByMenuText(listed);
  // Takes the second place, after the "all" item the menu is loaded with, so the objects start at
  // kSelFirstListedObject.
  if (separator && !menu.AddItem(SeparatorItem())) return kResultOutOfMemory;
  for (C3dObject* object : listed) {
    // Items carry an index into the press's own list of objects.
    try {
      menuObjects_.push_back(object);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    if (!menu.AddItem(ObjectItem(*object, intptr_t(menuObjects_.size() - 1)))) return kResultOutOfMemory;
  }
  return kResultOK;
}

// Waits to see whether the press is a click or a hold. Release before kHoldTicks answers not
// handled, which PopUpKindMenu turns into selecting the whole kind. A menu closed without a choice
// answers cancelled, which leaves the selection alone.
int32_t CTimePalette::RunKindMenu(CMenuTable& menu, FourCC family, FourCC kind, QPoint where, bool stones) {
  CEditedDocument* doc = Document();
  if (!doc) return kResultNotHandled;
  // Read at the press, since Shift may be released while the menu is open.
  const bool shift = SelShiftHeldNow();
  const uint32_t start = QuorlClock::Ticks();
  CConsole* console = Console();
  while (QuorlClock::Ticks() - start < kHoldTicks)
    if (!ButtonStillHeld(console)) return kResultNotHandled;
  if (menu.Count() == 0) return kResultCancelled;
  int32_t index = 0;
  if (!menu.PopUp(where, index) || index <= 0) return kResultCancelled;
  // PopUp counts items from 1 and ItemCommand from 0, so a chosen index of 3, the first object,
  // reads the command at 2.
  const intptr_t code = menu.ItemCommand(index - 1);
  if (index == 1 && code == kSelAllOfKindCode)
    return stones ? doc->SelectStones() : doc->SelectKind(family, kind);
  if (index >= kSelFirstListedObject && code >= 0 && size_t(code) < menuObjects_.size()) {
    C3dObject* object = menuObjects_[size_t(code)];
    // The list holds plain pointers, so the object is looked up in the document again before it is
    // used.
    if (!ElementInDocument(*doc, object)) return kResultCancelled;
    SelectObjectFromMenu(object, shift);
    ToFront();
    return kResultOK;
  }
  return kResultCancelled;
}

int32_t CTimePalette::SelectObjectFromMenu(C3dObject* object, bool shift) {
  CEditedDocument* doc = Document();
  if (!doc || !object) return kResultOK;
  // Shift counts if it was down at the press or is down now that the item is chosen.
  shift = shift || SelShiftHeldNow();
  CSelection& selection = doc->Selection();
  // Without Shift the object ends up as the whole selection, whether or not it was selected
  // before. With Shift it is toggled: a selected object is removed and an unselected one joins the
  // rest.
  if (selection.Contains(object)) {
    // Without Shift the object stays as the only selected one.
    selection.Remove(object);
    if (!shift) selection.Add(object, true);
  } else {
    selection.Add(object, !shift);
  }
  AnnounceTimePaletteSelection(*doc);
  return kResultOK;
}

// Shows the options menu with the plain meshes and the groups as submenus. All three menus must
// load before anything is shown; if one fails, the button's look is restored and the error
// returned.
int32_t CTimePalette::ShowSelectionOptions(QPoint where) {
  CEditedDocument* doc = Document();
  if (!doc) return kResultNotHandled;
  const double kept = selectionOptionsButton_ ? selectionOptionsButton_->ImOpacity() : 0.0;
  Lit(selectionOptionsButton_, 1.0, true);
  const bool shift = SelShiftHeldNow();
  std::unique_ptr<CMenuTable> options, meshes, groups;
  int32_t result = LoadSelectionMenu(Environment(), kSelectionOptionsMenu, options);
  if (result == kResultOK) result = LoadSelectionMenu(Environment(), kPlainMeshMenu, meshes);
  if (result == kResultOK) result = LoadSelectionMenu(Environment(), kGroupMenu, groups);
  if (result != kResultOK) {
    Lit(selectionOptionsButton_, kept, true);
    return result;
  }
  const struct {
    CMenuTable* menu;
    FourCC kind;
    FourCC code;
  } subs[] = {{meshes.get(), kSelMeshKind, kSelPlainMeshesCode},
              {groups.get(), kSelGroupKind, kSelGroupsCode}};
  for (const auto& sub : subs) {
    const int32_t item = options->FindCommand(sub.code);
    // A kind with no objects, or whose submenu could not be filled, has its item disabled instead
    // of opening an empty submenu.
    if (BuildKindMenu(*sub.menu, kSelObjectFamily, sub.kind, true, false) != kResultOK || item == 0)
      options->EnableCommand(sub.code, false);
    else
      options->CustomPopup().AttachSubmenu(item, &sub.menu->CustomPopup());
  }
  if (MainCameraIsCurrent()) options->EnableCommand(kSelMainCameraCode, false);
  if (const int32_t stepping = options->FindCommand(kSelSteppingCode))
    options->CheckItem(stepping, objectStepping_ != 0, nullptr, true);

  result = kResultOK;
  int32_t index = 0;
  CPopupMenuWindow* from = nullptr;
  // The index counts within the popup the choice was made in, so from decides which menu it
  // belongs to. Index 3 can be an object in a submenu and something quite different in the options
  // menu.
  if (options->PopUp(where, index, &from) && index > 0) {
    for (const auto& sub : subs) {
      if (from != &sub.menu->CustomPopup()) continue;
      const intptr_t code = sub.menu->ItemCommand(index - 1);
      // The first item of a submenu stands for the whole kind.
      if (index == 1) {
        result = doc->SelectKind(kSelObjectFamily, sub.kind);
      } else if (index >= kSelFirstListedObject && code >= 0 && size_t(code) < menuObjects_.size() &&
                 ElementInDocument(*doc, menuObjects_[size_t(code)])) {
        result = SelectObjectFromMenu(menuObjects_[size_t(code)], shift);
      }
    }
    if (from == &options->CustomPopup()) {
      const intptr_t code = options->ItemCommand(index - 1);
      if (code == kSelSteppingCode) {
        // Kept in the preferences by SaveState; StepSelection reads it to decide what its buttons
        // step through.
        objectStepping_ = objectStepping_ ? 0 : 1;
      } else if (code == kSelSelectAllCode) {
        result = doc->SelectAll();
      } else if (code == kSelMainCameraCode) {
        if (!MainCameraIsCurrent())
          result = SelectObjectFromMenu(doc->Camera(CEditedDocument::kMainCamera), shift);
      } else if (code == kSelInvertCode) {
        result = doc->InvertSelection();
      } else if (code == kSelSelectNoneCode) {
        result = doc->DeselectAll();
      }
    }
  }
  // The options popup has the other two attached, so it is released before them.
  options.reset();
  meshes.reset();
  groups.reset();
  menuObjects_.clear();
  Lit(selectionOptionsButton_, kept, true);
  return result;
}

int32_t CTimePalette::ShowFamiliesMenu(QPoint where) {
  CEditedDocument* doc = Document();
  if (!doc) return kResultNotHandled;
  const double kept = familiesButton_ ? familiesButton_->ImOpacity() : 0.0;
  Lit(familiesButton_, 1.0, true);
  int32_t result = BuildFamiliesMenu();
  // BuildFamiliesMenu answers OK only when familiesMenu_ exists, so the pointer can be used here
  // without another test. With no objects the menu is empty and is not shown.
  if (result == kResultOK && familiesMenu_->Count() > 0) {
    int32_t index = 0;
    if (familiesMenu_->PopUp(where, index) && index > 0)
      result = doc->SelectFamily(int32_t(familiesMenu_->ItemCommand(index - 1)));
  }
  Lit(familiesButton_, kept, true);
  ToFront();
  return result;
}

// Fills the menu anew with one item for each family met among the document's objects; the item's
// command is the family number that ShowFamiliesMenu passes to SelectFamily.
int32_t CTimePalette::BuildFamiliesMenu() {
  CEditedDocument* doc = Document();
  if (!familiesMenu_) return kResultNotHandled;
  // Emptied before the document test, so that without a document no items of an earlier one
  // remain.
  familiesMenu_->RemoveAllItems();
  if (!doc) return kResultOK;
  CObjectTable& table = doc->Model().Objects();
  if (!table.IsValid()) return kResultOutOfMemory;
  std::array<bool, CKindCycler::kFamilyCount> met{};
  std::vector<CMenuItem> items;
  try {
    for (uint32_t i = 0; i < table.Count(); ++i) {
      const C3dObject* object = table.At(i);
      if (!object) continue;
      int32_t family = object->NamingKind();
      // A number outside the range is counted as family 0, for example -1. This must come before
      // met is indexed with it.
      if (family < 0 || family > kLastFamily) family = 0;
      if (met[size_t(family)]) continue;
      met[size_t(family)] = true;
      CMenuItem item;
      item.SetText(CFamilyTable::Shared().Name(family).c_str());
      item.command = family;
      items.push_back(item);
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // The items were collected in object table order; sorting by text makes the menu's order
  // independent of it, and families with equal texts keep the order they were met in.
  std::stable_sort(items.begin(), items.end(), [](const CMenuItem& a, const CMenuItem& b) {
    return CompareMenuItemTexts(a.text, b.text) < 0;
  });
  for (const CMenuItem& item : items)
    if (!familiesMenu_->AddItem(item)) return kResultOutOfMemory;
  return kResultOK;
}

// The four buttons change meaning with objectStepping_. When it is off, previous and next go
// through the kinds, and first and last through the objects. When it is on, previous and next go
// through the objects, and first and last through the families.
int32_t CTimePalette::StepSelection(const char* name) {
  CEditedDocument* doc = Document();
  if (!doc || !name) return kResultNotHandled;
  CKindCycler& cycler = doc->KindCycler();
  const bool stepping = objectStepping_ != 0;
  // Without Shift, object stepping replaces the selection.
  const bool exclusive = !SelShiftHeldNow();
  const bool prev = std::strcmp(name, "sel prev object") == 0;
  const bool next = std::strcmp(name, "sel next object") == 0;
  int32_t result = kResultNotHandled;
  if (prev || next) {
    if (stepping)
      result = doc->Selection().SelectNext(exclusive, prev);
    else
      result = prev ? cycler.PrevKind() : cycler.NextKind();
  } else if (std::strcmp(name, "sel first object") == 0) {
    result = stepping ? cycler.PrevFamily() : cycler.PrevObject();
  } else if (std::strcmp(name, "sel last object") == 0) {
    result = stepping ? cycler.NextFamily() : cycler.NextObject();
  }
  // Nothing to step to.
  if (result != kResultOK) return kResultNotHandled;
  // Only a step between kinds flashes a button: the one of the kind just reached. A kind outside
  // the table or a button that is not found just skips the flash.
  if ((prev || next) && !stepping) {
    const int32_t kind = cycler.Kind();
    const char* shown =
        kind >= 0 && kind < CKindCycler::kKindCount ? kSelKindButtons[size_t(kind)].name : nullptr;
    auto* button = shown && selectionContainer_
                       ? dynamic_cast<CImElement*>(FindSubElement(selectionContainer_, shown))
                       : nullptr;
    if (button) {
      const double kept = button->ImOpacity();
      Lit(button, 1.0, true);
      // Blocks for the length of the flash, so the views and the other palettes are told of the
      // new selection only afterwards.
      CTimer::DelayTicks(kSelFlashTicks);
      Lit(button, kept, true);
    }
  }
  AnnounceTimePaletteSelection(*doc);
  return kResultHandled;
}

// Going solo hides what is not selected, and leaving it shows the hidden objects again. soloMode_
// is switched even when there is no solo button to light.
int32_t CTimePalette::ToggleSoloMode() {
  CEditedDocument* doc = Document();
  if (!doc) return kResultNotHandled;
  if (soloMode_) {
    Lit(soloButton_, 0.0, true);
    soloMode_ = 0;
    doc->ShowHidden();
    // Hover reads this datum: at 0 the button gets the usual half look again, at 1 it keeps its
    // lit look under the pointer.
    if (soloButton_) soloButton_->SetUserData(kSelLitLookDatum, 0);
  } else {
    Lit(soloButton_, 1.0, true);
    soloMode_ = 1;
    doc->HideUnselected();
    if (soloButton_) soloButton_->SetUserData(kSelLitLookDatum, 1);
  }
  return kResultHandled;
}
