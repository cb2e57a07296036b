// The time palette's "add key" and "del key" buttons: a click keys (or unkeys) what the user works
// on at the document time; a held press opens a menu of the main camera, the sky, the sun and the
// selected objects, each with a submenu of its parameters.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CSelection.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "palettes/CTimePalette.h"
#include "palettes/TimePaletteMenuItems.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CMemBlock.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {
// The main menu's first items stand for these; objects follow a separator.
constexpr int32_t kKeysCameraItem = 1;
constexpr int32_t kKeysSkyItem = 2;
constexpr int32_t kKeysSunItem = 3;
// Item numbers count from 1. The camera, sky and sun are items 1 to 3 and the separator is item 4,
// so the first object is item 5.
constexpr int32_t kKeysFirstObjectItem = 5;
// Items of every parameter submenu: all parameters, the template's separator, then parameters.
constexpr int32_t kKeysAllParametersItem = 1;
constexpr int32_t kKeysFirstParameterItem = 3;

// Whether the button is still down once the hold time has passed since `start`.
bool KeyButtonHeldPastHold(CConsole* console, uint32_t start, uint32_t holdTicks) {
  // The subtraction is unsigned, so the elapsed time stays right when the tick counter wraps: a
  // start of 0xFFFFFFF0 and a reading of 0x10 give 0x20 ticks.
  while (QuorlClock::Ticks() - start <= holdTicks)
    if (!ButtonStillHeld(console)) return false;
  // The button is asked once more after the loop. If building the menu already took longer than
  // the hold time, the loop body does not run and this answer alone decides between click and
  // menu.
  return ButtonStillHeld(console);
}

// The sky and the sun carry no handles.
bool KeyedElementHasHandles(const C3dAnimElement& element) {
  // The sky is told by its family and the sun by its kind, so two different queries are needed.
  // Callers still cast to C3dObject before they refresh handles.
  return element.GetFamily() != C3dBaseSky::kFamily && element.GetKind() != C3dSunLight::kKind;
}

// Keys each parameter of the range; one that cannot have a track here (an object's unused one,
// its path position off a path, a light's values without a track) is passed over instead of
// ending the click before the parameters after it are keyed.
int32_t KeyParameterRange(C3dAnimElement& element, double t, bool& changed, int32_t first, int32_t last) {
  for (int32_t p = first; p <= last; ++p) {
    const int32_t result = element.SetKeyRange(t, changed, p, p);
    // A refusal is forgiven only while the parameter has no track. The same answer for a parameter
    // that does have one is returned as an error.
    if (result == kResultNotHandled && !element.Tracks().GetTrack(p)) continue;
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

// Handles are for the display: an object whose trajectory is not shown answers 1 and its keys
// stand all the same, so only other answers count as errors.
int32_t RefreshKeyHandles(C3dObject& object) {
  const int32_t result = object.UpdateHandles();
  return result == kResultNotHandled ? kResultOK : result;
}

// Both menus use this to leave cameras out of the object list. The main camera has its own item at
// the head, and another selected camera gets none.
bool KeyedObjectIsCamera(const C3dObject& object) {
  return object.GetFamily() == C3dBaseCamera::kCameraFamily;
}

// Whether a delete of the parameters from `first` to `last` finds something: any track with
// Shift, else a key at the time.
bool KeysToDelete(const CTrackTable& tracks, bool shift, double t, int32_t first, int32_t last) {
  // The test against Size() ends the loop even when `last` is the largest int32_t, so p cannot
  // overflow. A negative `first` starts at 0.
  for (int32_t p = std::max(first, 0); p <= last && p < tracks.Size(); ++p)
    if (CAnimTrack* track = tracks.GetTrack(p); track && (shift || track->HasKeyAt(t))) return true;
  return false;
}
}  // namespace

// The menu is built before the press is known to be a click or a hold, so that it can open as soon
// as the hold time is over. Whatever the outcome, control reaches the cleanup at the end, and the
// result is returned after it.
int32_t CTimePalette::AddKeyButton(QPoint where, const char*) {
  // Taken before the menu is built, so the building time counts towards the hold.
  const uint32_t start = QuorlClock::Ticks();
  const double kept = addKey_ ? addKey_->ImOpacity() : 0.0;
  Lit(addKey_, 1.0, true);
  std::unique_ptr<CMenuTable> menu;
  int32_t result = kResultOK;
  // Without a menu there is nothing to hold for, so the press acts as a click at once. A failure
  // while filling the menu is different: it is returned and no key is made.
  if (CMenuTable::Create(Environment(), kKeyMenu, menu) != kResultOK || menu->BuildPopup() != kResultOK) {
    result = AddKeysQuick();
  } else if ((result = BuildAddKeyMenu(*menu)) == kResultOK) {
    result =
        KeyButtonHeldPastHold(Console(), start, kHoldTicks) ? AddKeyFromMenu(*menu, where) : AddKeysQuick();
  }
  // The main menu's popup points at the submenus' popups: it goes first.
  menu.reset();
  // These lists are filled while the menu is built and serve one press. They are emptied after
  // failures too, so the next press counts its positions from 0 again and meets no element of this
  // one.
  submenus_.clear();
  submenuTargets_.clear();
  menuTracks_.clear();
  menuObjects_.clear();
  Lit(addKey_, kept, true);
  return result;
}

int32_t CTimePalette::DeleteKeyButton(QPoint where, const char*) {
  // Shift is read at the moment of the press. The quick delete goes by this value alone, while the
  // menu delete also accepts Shift held when the item is chosen.
  const bool shift = CAppl::Appl() && CAppl::Appl()->ShiftDown();
  const uint32_t start = QuorlClock::Ticks();
  const double kept = delKey_ ? delKey_->ImOpacity() : 0.0;
  Lit(delKey_, 1.0, true);
  std::unique_ptr<CMenuTable> menu;
  int32_t result = kResultOK;
  if (CMenuTable::Create(Environment(), kKeyMenu, menu) != kResultOK || menu->BuildPopup() != kResultOK) {
    result = DeleteKeysQuick(shift);
  } else if ((result = BuildDeleteKeyMenu(*menu)) == kResultOK) {
    // As with adding, the hold decides after the menu is ready. A press that ends early discards
    // the menu unseen and deletes by the quick rules.
    result = KeyButtonHeldPastHold(Console(), start, kHoldTicks) ? DeleteKeyFromMenu(*menu, where, shift)
                                                                 : DeleteKeysQuick(shift);
  }
  menu.reset();
  submenus_.clear();
  submenuTargets_.clear();
  menuTracks_.clear();
  menuObjects_.clear();
  Lit(delKey_, kept, true);
  return result;
}

// With a selection, just the selected objects are keyed. Without one, the sky and the sun are
// keyed, and the main camera too if it is the current one. An error returns at once, leaving the
// keys made so far and skipping the redraw.
int32_t CTimePalette::AddKeysQuick() {
  CEditedDocument* doc = Document();
  CTimeContext* clock = Clock();
  if (!doc || !clock) return kResultHandled;
  // Keys made here have no undo of their own: the older edit goes, so that Undo cannot take it
  // back in their place.
  if (int32_t err = doc->ForgetUndo()) return err;
  clock->ExtendDuration();
  ShowCurrentTime(true);
  UpdateGuides(true);
  // Read once, after the duration was extended, so that everything keyed by this click shares the
  // same time.
  const double t = clock->documentTime;
  bool changed = false;
  CSelection& selection = doc->Selection();
  if (selection.Count() > 0) {
    uint32_t cursor = 0;
    while (C3dObject* object = selection.Next(cursor)) {
      if (int32_t err = KeyParameterRange(*object, t, changed, 0, kLastObjectParameter)) return err;
      if (int32_t err = RefreshKeyHandles(*object)) return err;
    }
  } else {
    // The parameter -1 stands for all parameters. A view through another camera leaves the main
    // camera unkeyed, but the sky and the sun below are keyed regardless.
    if (MainCameraIsCurrent())
      if (int32_t err = doc->Camera(CEditedDocument::kMainCamera)->SetKey(t, changed, -1)) return err;
    if (C3dBaseSky* sky = doc->Sky())
      if (int32_t err = KeyParameterRange(*sky, t, changed, 0, kLastSkyParameter)) return err;
    if (C3dSunLight* sun = doc->Sun())
      if (int32_t err = KeyParameterRange(*sun, t, changed, kFirstSunParameter, kLastSunParameter))
        return err;
  }
  doc->Redraw(false);
  UpdateKeyIndicator(true);
  return kResultHandled;
}

// Works in two passes: the first only looks for something to delete, the second deletes. The split
// lets a click that finds nothing keep the older undo.
int32_t CTimePalette::DeleteKeysQuick(bool shift) {
  CEditedDocument* doc = Document();
  CTimeContext* clock = Clock();
  if (!doc || !clock) return kResultHandled;
  const double t = clock->documentTime;
  bool changed = false;
  // Whole tracks with Shift, else the keys at the time.
  auto remove = [&](CTrackTable& tracks, int32_t first, int32_t last) -> int32_t {
    if (shift) {
      tracks.DeleteTracks(first, last);
      return kResultOK;
    }
    return tracks.DeleteKeysAtInRange(t, first, last);
  };
  CSelection& selection = doc->Selection();
  C3dBaseCamera* main = doc->Camera(CEditedDocument::kMainCamera);
  // Deleted keys have no undo of their own: when any go, the older edit goes first.
  bool found = false;
  if (selection.Count() > 0) {
    uint32_t cursor = 0;
    // Once something is found, the remaining objects are stepped over without looking at their
    // tracks.
    while (C3dObject* object = selection.Next(cursor))
      found = found || KeysToDelete(object->Tracks(), shift, t, 0,
                                    object == main ? kLastCameraParameter : kLastObjectParameter);
  } else {
    // An open upper end: KeysToDelete stops at the size of the track table.
    const int32_t last = std::numeric_limits<int32_t>::max();
    found =
        (doc->Sky() && KeysToDelete(doc->Sky()->Tracks(), shift, t, 0, last)) ||
        (doc->Sun() && KeysToDelete(doc->Sun()->Tracks(), shift, t, kFirstSunParameter, kLastSunParameter)) ||
        (MainCameraIsCurrent() && main && KeysToDelete(main->Tracks(), shift, t, 0, last));
  }
  if (found)
    if (int32_t err = doc->ForgetUndo()) return err;
  if (selection.Count() > 0) {
    // The first pass used up its own cursor, so this pass starts again from 0.
    uint32_t cursor = 0;
    while (C3dObject* object = selection.Next(cursor)) {
      // The main camera, when selected, is cleared over the camera range first and then, like the
      // other selected objects, over the object range.
      if (object == main)
        if (int32_t err = remove(object->Tracks(), 0, kLastCameraParameter)) return err;
      if (int32_t err = remove(object->Tracks(), 0, kLastObjectParameter)) return err;
      if (int32_t err = RefreshKeyHandles(*object)) return err;
      // With autoKey on, the object is evaluated at t right after its keys go, so it takes the
      // values its remaining tracks give. With it off, this code leaves the present values alone.
      // The menu delete evaluates in both cases.
      if (clock->autoKey)
        if (int32_t err = object->Evaluate(t, changed, -1)) return err;
    }
  } else {
    C3dBaseSky* sky = doc->Sky();
    C3dSunLight* sun = doc->Sun();
    if (sky) {
      if (shift)
        sky->Tracks().DeleteAllTracks();
      else if (int32_t err = sky->Tracks().DeleteKeysAt(t))
        return err;
    }
    if (sun)
      if (int32_t err = remove(sun->Tracks(), kFirstSunParameter, kLastSunParameter)) return err;
    if (MainCameraIsCurrent()) {
      if (shift)
        main->Tracks().DeleteAllTracks();
      else if (int32_t err = main->Tracks().DeleteKeysAt(t))
        return err;
    }
    // Evaluation waits until the sky, sun and camera deletions are all done. It takes the view
    // camera, whichever that is, even if the main camera's keys were left alone above.
    if (clock->autoKey) {
      if (sky)
        if (int32_t err = sky->Evaluate(t, changed, -1)) return err;
      if (sun)
        if (int32_t err = sun->Evaluate(t, changed, -1)) return err;
      if (C3dBaseCamera* view = doc->ViewCamera())
        if (int32_t err = view->Evaluate(t, changed, -1)) return err;
    }
  }
  // The sky and the sun show their change too, not only the objects.
  doc->Redraw(false);
  UpdateKeyIndicator(true);
  return kResultHandled;
}

// Hangs submenus on the three head items, then appends the separator and one item for each listed
// object. The objects are gathered first, so running out of memory there leaves the menu
// untouched.
int32_t CTimePalette::BuildAddKeyMenu(CMenuTable& menu) {
  CEditedDocument* doc = Document();
  if (!doc) return kResultNotHandled;
  std::vector<C3dObject*> objects;
  try {
    uint32_t cursor = 0;
    while (C3dObject* object = doc->Selection().Next(cursor))
      if (!KeyedObjectIsCamera(*object) && object->GetParamCount() > 0) objects.push_back(object);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // Parameter 0 of the main camera gets no item of its own. It is reached through the item for all
  // parameters, which passes -1 to SetKey.
  if (C3dBaseCamera* main = doc->Camera(CEditedDocument::kMainCamera))
    if (int32_t err = AddParameterSubmenu(menu, kKeysCameraItem, main, 1, main->GetParamCount() - 1))
      return err;
  if (C3dBaseSky* sky = doc->Sky())
    if (int32_t err = AddParameterSubmenu(menu, kKeysSkyItem, sky, 0, sky->GetParamCount() - 1)) return err;
  if (C3dSunLight* sun = doc->Sun())
    if (int32_t err = AddParameterSubmenu(menu, kKeysSunItem, sun, kFirstSunParameter, kLastSunParameter))
      return err;
  if (objects.empty()) return kResultOK;
  // Sorting must come before the loop below, because an object's item number and its place in
  // menuObjects_ both follow from this order.
  SortByMenuText(objects);
  if (!menu.AddItem(SeparatorItem())) return kResultOutOfMemory;
  for (size_t k = 0; k < objects.size(); ++k) {
    C3dObject* object = objects[k];
    try {
      menuObjects_.push_back(object);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    // The object was pushed just before, so size minus one is its own position: the first object
    // carries code 0.
    if (!menu.AddItem(ObjectItem(*object, intptr_t(menuObjects_.size() - 1)))) return kResultOutOfMemory;
    // The submenu is attached by item number, so it must match the item just added: k = 0 gives
    // item 5 and k = 2 gives item 7. An extra item or separator in between would shift the
    // submenus to the wrong objects.
    const int32_t item = int32_t(k) + kKeysFirstObjectItem;
    if (int32_t err = AddParameterSubmenu(menu, item, object, 0, object->GetParamCount() - 1)) return err;
  }
  return kResultOK;
}

// Offers only what has a key at the document time, which is why the listed objects are chosen by
// their tracks rather than by their parameter count.
int32_t CTimePalette::BuildDeleteKeyMenu(CMenuTable& menu) {
  CEditedDocument* doc = Document();
  CTimeContext* clock = Clock();
  if (!doc || !clock) return kResultNotHandled;
  const double t = clock->documentTime;
  std::vector<C3dObject*> objects;
  try {
    uint32_t cursor = 0;
    while (C3dObject* object = doc->Selection().Next(cursor))
      if (!KeyedObjectIsCamera(*object) && object->Tracks().HasKeyAt(t)) objects.push_back(object);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  const struct {
    int32_t item;
    C3dAnimElement* element;
  } heads[] = {{kKeysCameraItem, doc->Camera(CEditedDocument::kMainCamera)},
               {kKeysSkyItem, doc->Sky()},
               {kKeysSunItem, doc->Sun()}};
  // A head without a key at the time, or without an element, is disabled rather than removed. The
  // numbers 1 to 3 stay taken and the objects still begin at item 5.
  for (const auto& head : heads) {
    if (head.element && head.element->Tracks().HasKeyAt(t)) {
      if (int32_t err = AddKeyedParameterSubmenu(menu, head.item, head.element)) return err;
    } else {
      menu.EnableCommand(head.item, false);
    }
  }
  if (objects.empty()) return kResultOK;
  SortByMenuText(objects);
  if (!menu.AddItem(SeparatorItem())) return kResultOutOfMemory;
  for (size_t k = 0; k < objects.size(); ++k) {
    try {
      menuObjects_.push_back(objects[k]);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    if (!menu.AddItem(ObjectItem(*objects[k], intptr_t(menuObjects_.size() - 1)))) return kResultOutOfMemory;
    if (int32_t err = AddKeyedParameterSubmenu(menu, int32_t(k) + kKeysFirstObjectItem, objects[k]))
      return err;
  }
  return kResultOK;
}

namespace {
// A parameter submenu headed by the template's items; null when it cannot be made.
std::unique_ptr<CMenuTable> NewKeyParameterSubmenu(const CMenuTable* templateMenu) {
  std::unique_ptr<CMenuTable> sub = CTimePalette::MakeEmptyMenu();
  if (!sub || sub->BuildPopup() != kResultOK) return nullptr;
  // The template's items are copied first because the code that reads a choice expects all
  // parameters at item 1, the separator at item 2 and single parameters from item 3.
  if (templateMenu)
    for (int32_t i = 0; i < templateMenu->Count(); ++i)
      if (!sub->AddItem(templateMenu->Item(i))) return nullptr;
  return sub;
}

// The item of a parameter whose display name the element gives.
bool KeyParameterItem(const C3dAnimElement& element, int32_t parameter, intptr_t code, CMenuItem& out) {
  CMemBlock text;
  if (element.GetParamName(parameter, text) != kResultOK || !text.Bytes() || text.Length() == 0) return false;
  // The text may end at a zero byte or fill the whole block, so the length limits the search. A
  // block of 16 bytes that starts with "Hue" and a zero gives n = 3.
  const size_t n = strnlen(reinterpret_cast<const char*>(text.Bytes()), text.Length());
  const std::string name(reinterpret_cast<const char*>(text.Bytes()), n);
  out = CMenuItem{};
  out.SetText(name.c_str());
  // The meaning of the code is the caller's: the add menu stores the parameter number, the delete
  // menu a position in menuTracks_.
  out.command = code;
  return true;
}
}  // namespace

// Takes over the submenu and keeps submenus_ and submenuTargets_ in step: the same index gives a
// submenu and the element it belongs to.
int32_t CTimePalette::AttachParameterSubmenu(CMenuTable& menu, int32_t item, C3dAnimElement* element,
                                             std::unique_ptr<CMenuTable> sub) {
  try {
    // Both lists grow before the popup is attached, so a failed allocation cannot leave the main
    // menu pointing at a submenu that is about to be destroyed. The empty place is filled below.
    submenus_.push_back(nullptr);
    submenuTargets_.push_back(element);
  } catch (const std::bad_alloc&) {
    // If only the first push succeeded, it is taken back, or later submenus would be paired with
    // the wrong elements.
    if (submenus_.size() > submenuTargets_.size()) submenus_.pop_back();
    return kResultOutOfMemory;
  }
  menu.CustomPopup().AttachSubmenu(item, &sub->CustomPopup());
  // Moving the pointer does not move the menu, so the popup address given to the main menu remains
  // valid.
  submenus_.back() = std::move(sub);
  return kResultOK;
}

int32_t CTimePalette::AddParameterSubmenu(CMenuTable& menu, int32_t item, C3dAnimElement* element,
                                          int32_t first, int32_t last) {
  // An absent element is no error: its item simply gets no submenu.
  if (!element) return kResultOK;
  std::unique_ptr<CMenuTable> sub = NewKeyParameterSubmenu(templateMenu_.get());
  if (!sub) return kResultOutOfMemory;
  for (int32_t p = std::max(first, 0); p <= last; ++p) {
    CMenuItem parameter;
    // A parameter without a display name is passed over, so item numbers and parameter numbers can
    // drift apart. If 0 and 2 have names and 1 has none, parameter 2 becomes item 4, and its code,
    // not its place, tells which one to key.
    if (KeyParameterItem(*element, p, p, parameter) && !sub->AddItem(parameter)) return kResultOutOfMemory;
  }
  return AttachParameterSubmenu(menu, item, element, std::move(sub));
}

// Lists the parameters that have a key at the document time. The tracks go into menuTracks_, which
// all submenus of the press share.
int32_t CTimePalette::AddKeyedParameterSubmenu(CMenuTable& menu, int32_t item, C3dAnimElement* element) {
  CTimeContext* clock = Clock();
  if (!element || !clock) return kResultOK;
  std::unique_ptr<CMenuTable> sub = NewKeyParameterSubmenu(templateMenu_.get());
  if (!sub) return kResultOutOfMemory;
  CTrackTable& tracks = element->Tracks();
  for (int32_t p = 0; p < tracks.Size(); ++p) {
    CAnimTrack* track = tracks.GetTrack(p);
    if (!track || !track->IsValid() || !track->HasKeyAt(clock->documentTime)) continue;
    CMenuItem parameter;
    // The code is the position the track will take in the push that follows: with 4 tracks already
    // listed, it is 4. An unnamed parameter is skipped before the push, so no position is wasted.
    if (!KeyParameterItem(*element, p, intptr_t(menuTracks_.size()), parameter)) continue;
    try {
      menuTracks_.push_back(track);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    if (!sub->AddItem(parameter)) return kResultOutOfMemory;
  }
  return AttachParameterSubmenu(menu, item, element, std::move(sub));
}

// Finds the submenu by the address of its popup, since item numbers repeat from one submenu to the
// next. A choice made in the main menu itself matches none and gives null, and `position` is then
// left as it was.
const CMenuItem* CTimePalette::FindSubmenuItem(const CPopupMenuWindow* chosen, int32_t item,
                                               int32_t& position) const {
  for (size_t i = 0; i < submenus_.size(); ++i) {
    CMenuTable* sub = submenus_[i].get();
    if (!sub || &sub->CustomPopup() != chosen) continue;
    if (item < 1 || item > sub->Count()) return nullptr;
    position = int32_t(i);
    // Items count from 1 in the popup and from 0 in the table, so item 3 is Item(2).
    return &sub->Item(item - 1);
  }
  return nullptr;
}

int32_t CTimePalette::AddKeyFromMenu(CMenuTable& menu, QPoint where) {
  CEditedDocument* doc = Document();
  CTimeContext* clock = Clock();
  // Stands unless a key is attempted: closing the menu, choosing the separator or an element that
  // has left the document all end as cancelled.
  int32_t result = kResultCancelled;
  int32_t index = 0, position = 0;
  CPopupMenuWindow* from = nullptr;
  const CMenuItem* chosen = nullptr;
  if (doc && clock && menu.Count() > 0 && menu.PopUp(where, index, &from) && index > 0)
    chosen = FindSubmenuItem(from, index, position);
  // `position` means something only when an item was found. The element was noted before the menu
  // opened, so it is checked against the document again before use.
  C3dAnimElement* element = chosen ? submenuTargets_[size_t(position)] : nullptr;
  // Item 2 is the separator: it keys nothing.
  if (element && ElementInDocument(*doc, element) && index != kKeysFirstParameterItem - 1) {
    // As the quick click: no undo of its own, so none of an older edit either.
    if (int32_t err = doc->ForgetUndo()) {
      ToFront();
      return err;
    }
    clock->ExtendDuration();
    const double t = clock->documentTime;
    bool changed = false;
    // Item 1 becomes -1, all parameters. From item 3 on, the parameter number comes from the
    // item's code.
    const int32_t parameter = index == kKeysAllParametersItem ? -1 : int32_t(chosen->command);
    result = element->SetKey(t, changed, parameter);
    if (result == kResultOK && KeyedElementHasHandles(*element))
      if (auto* object = dynamic_cast<C3dObject*>(element)) result = RefreshKeyHandles(*object);
    // The display is refreshed only after full success. If SetKey or the handles fail, the error
    // goes back without a redraw.
    if (result == kResultOK) {
      doc->Redraw(false);
      UpdateKeyIndicator(true);
      UpdateGuides(true);
    }
  }
  ToFront();
  return result;
}

int32_t CTimePalette::DeleteKeyFromMenu(CMenuTable& menu, QPoint where, bool shift) {
  CEditedDocument* doc = Document();
  CTimeContext* clock = Clock();
  int32_t result = kResultCancelled;
  int32_t index = 0, position = 0;
  CPopupMenuWindow* from = nullptr;
  const CMenuItem* chosen = nullptr;
  if (doc && clock && menu.Count() > 0 && menu.PopUp(where, index, &from) && index > 0)
    chosen = FindSubmenuItem(from, index, position);
  // Shift may also be pressed while the menu is open, so it is read again after the choice.
  // Letting go of it after the press does not cancel it.
  shift = shift || (CAppl::Appl() && CAppl::Appl()->ShiftDown());
  C3dAnimElement* element = chosen ? submenuTargets_[size_t(position)] : nullptr;
  bool deleted = false;
  // The menu lists only what has keys at the time: a choice deletes, and has no undo of its own.
  if (element && ElementInDocument(*doc, element) && index != kKeysFirstParameterItem - 1)
    if (int32_t err = doc->ForgetUndo()) {
      ToFront();
      return err;
    }
  // The separator passes this test, but item 2 fits neither branch below, so nothing is deleted
  // and the result stays cancelled.
  if (element && ElementInDocument(*doc, element)) {
    const double t = clock->documentTime;
    CTrackTable& tracks = element->Tracks();
    if (index == kKeysAllParametersItem) {
      if (shift) {
        tracks.DeleteAllTracks();
      } else if (int32_t err = tracks.DeleteKeysAt(t)) {
        ToFront();
        return err;
      }
      deleted = true;
    } else if (index >= kKeysFirstParameterItem) {
      const intptr_t code = chosen->command;
      // The code is checked against the list before it is used as an index, and one out of range
      // gives no track.
      CAnimTrack* track =
          code >= 0 && size_t(code) < menuTracks_.size() ? menuTracks_[size_t(code)] : nullptr;
      // The track must still be the element's own.
      const int32_t parameter = track ? tracks.IndexOf(track) : -1;
      // The track is looked up in the element's table first and followed only if found there.
      if (parameter >= 0 && track->IsValid() && track->KeyCount() > 0) {
        // The key found is not taken on trust: its time must lie within kKeyTolerance of t.
        // Otherwise nothing is deleted, even with Shift.
        const int32_t k = track->FindKey(t, false);
        if (k >= 0 && k < track->KeyCount() &&
            std::fabs(track->Key(k)->time - t) <= CTimeTransport::kKeyTolerance) {
          const int32_t err = shift ? track->DeleteAllKeys() : track->DeleteKeyAt(k);
          if (err) {
            ToFront();
            return err;
          }
          // A track that lost its last key is removed from the table, so no empty track is left
          // behind.
          if (track->KeyCount() == 0) tracks.DeleteTrack(parameter);
          deleted = true;
        }
      }
    }
  }
  if (deleted) {
    result = kResultOK;
    bool changed = false;
    if (KeyedElementHasHandles(*element))
      if (auto* object = dynamic_cast<C3dObject*>(element)) result = RefreshKeyHandles(*object);
    // The element is evaluated without its deleted keys, whether or not autoKey is on. The redraw
    // below follows even if this fails, because the keys are already gone.
    if (result == kResultOK) result = element->Evaluate(clock->documentTime, changed, -1);
    doc->Redraw(false);
    UpdateKeyIndicator(true);
  }
  ToFront();
  return result;
}
