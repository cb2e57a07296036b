// The key buttons' menus: each target's parameters (or only its keyed ones) under the template's
// head items, the popup, and what the choice does to the chosen target's tracks. Items carry a
// target entry (an index into the target list) or a parameter number, never a pointer, so a target
// that went away is found out before it is used.
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/CMenuItem.h"
#include "app/CMenuTable.h"
#include "app/CPaletteCanvas.h"
#include "palettes/CTimePalette.h"
#include "quorl/CAppl.h"
#include "quorl/CMemBlock.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/timecontrols/CTimeControls.h"

namespace {
// The item of a parameter the element names; false when it has no name.
bool KeyMenuParameterItem(const C3dAnimElement& element, int32_t parameter, CMenuItem& out) {
  CMemBlock text;
  if (element.GetParamName(parameter, text) != kResultOK || !text.Bytes() || text.Length() == 0) return false;
  const size_t n = strnlen(reinterpret_cast<const char*>(text.Bytes()), text.Length());
  if (n == 0) return false;
  const std::string name(reinterpret_cast<const char*>(text.Bytes()), n);
  out = CMenuItem{};
  out.SetText(name.c_str());
  out.command = parameter;
  return true;
}

bool KeyMenuShiftHeld() { return CAppl::Appl() && CAppl::Appl()->ShiftDown(); }

// The menu a target's parameters go into: the key menu itself for a single target, else a new
// popup-only submenu (left in `made`). Either way it starts with the template's items. Null when
// the submenu cannot be made.
CMenuTable* KeyMenuParameterMenu(CMenuTable& keyMenu, const CMenuTable* templateMenu, bool single,
                                 std::unique_ptr<CMenuTable>& made) {
  CMenuTable* into = &keyMenu;
  if (!single) {
    made = CTimePalette::MakeEmptyMenu();
    if (!made || made->BuildPopup() != kResultOK) return nullptr;
    into = made.get();
  }
  if (templateMenu)
    for (int32_t i = 0; i < templateMenu->Count(); ++i)
      if (!into->AddItem(templateMenu->Item(i))) return nullptr;
  return into;
}

// Keeps a target's submenu beside its entry and hangs it on key-menu item `item` (1-based).
int32_t KeyMenuKeepSubmenu(std::vector<std::unique_ptr<CMenuTable>>& submenus, CMenuTable& keyMenu,
                           int32_t item, std::unique_ptr<CMenuTable> made) {
  try {
    submenus.push_back(nullptr);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  keyMenu.CustomPopup().AttachSubmenu(item, &made->CustomPopup());
  submenus.back() = std::move(made);
  return kResultOK;
}

// What a chosen delete item does to the element's tracks at document time `t`: item 1 every key
// at the time (with Shift every track), item 2 nothing, later items the key at the time on the
// item's track (with Shift all its keys); a track left without keys goes.
int32_t KeyMenuDeleteChosen(C3dAnimElement& element, double t, int32_t index, int32_t parameter, bool shift) {
  CTrackTable& tracks = element.Tracks();
  if (index == CTimeControls::kItemAllParameters) {
    if (!shift) return tracks.DeleteKeysAt(t);
    tracks.DeleteAllTracks();
    return kResultOK;
  }
  if (index == CTimeControls::kItemSeparator) return kResultOK;
  CAnimTrack* track = tracks.GetTrack(parameter);
  if (!track || !track->IsValid()) return kResultOK;
  const int32_t k = track->FindKey(t, false);
  if (k < 0 || k >= track->KeyCount() || std::fabs(track->Key(k)->time - t) > CTimeTransport::kKeyTolerance)
    return kResultOK;
  if (int32_t err = shift ? track->DeleteAllKeys() : track->DeleteKeyAt(k)) return err;
  if (track->KeyCount() == 0) tracks.DeleteTrack(tracks.IndexOf(track));
  return kResultOK;
}
}  // namespace

int32_t CTimeControls::AppendTargetParams(CMenuTable& menu, int32_t targetIndex, int32_t entry, bool single) {
  if (entry < 0 || size_t(entry) >= targets_.size() || !targets_[size_t(entry)].element) return kResultOK;
  const Target target = targets_[size_t(entry)];
  std::unique_ptr<CMenuTable> made;
  CMenuTable* into = KeyMenuParameterMenu(menu, templateMenu_.get(), single, made);
  if (!into) return kResultOutOfMemory;
  try {
    submenuTargets_.push_back(entry);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // The last parameter is inclusive; one an element does not name (past its count) is skipped.
  for (int32_t p = target.first; p <= target.last; ++p) {
    CMenuItem item;
    if (KeyMenuParameterItem(*target.element, p, item) && !into->AddItem(item)) return kResultOutOfMemory;
  }
  if (single) return kResultOK;
  return KeyMenuKeepSubmenu(submenus_, menu, targetIndex + 1, std::move(made));
}

int32_t CTimeControls::AppendKeyedParams(CMenuTable& menu, int32_t targetIndex, int32_t entry, bool single) {
  CTimeContext* clock = Clock();
  if (!clock || entry < 0 || size_t(entry) >= targets_.size() || !targets_[size_t(entry)].element)
    return kResultOK;
  C3dAnimElement& element = *targets_[size_t(entry)].element;
  std::unique_ptr<CMenuTable> made;
  CMenuTable* into = KeyMenuParameterMenu(menu, templateMenu_.get(), single, made);
  if (!into) return kResultOutOfMemory;
  try {
    submenuTargets_.push_back(entry);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // Every keyed parameter of the element, whatever the entry's range: deleting may take any.
  const double t = clock->documentTime;
  for (int32_t p = 0; p < element.GetParamCount(); ++p) {
    CAnimTrack* track = element.Tracks().GetTrack(p);
    if (!track || !track->IsValid() || !track->HasKeyAt(t)) continue;
    CMenuItem item;
    if (KeyMenuParameterItem(element, p, item) && !into->AddItem(item)) return kResultOutOfMemory;
  }
  if (single) return kResultOK;
  return KeyMenuKeepSubmenu(submenus_, menu, targetIndex + 1, std::move(made));
}

bool CTimeControls::FindMenuTarget(const CPopupMenuWindow* chosen, int32_t item, int32_t& entry,
                                   int32_t& parameter) const {
  const CMenuTable* from = nullptr;
  int32_t position = -1;
  if (submenus_.empty()) {
    // A single target's parameters fill the key menu itself.
    if (keyMenu_ && chosen == &keyMenu_->CustomPopup()) from = keyMenu_.get(), position = 0;
  } else {
    for (size_t i = 0; i < submenus_.size(); ++i)
      if (submenus_[i] && chosen == &submenus_[i]->CustomPopup())
        from = submenus_[i].get(), position = int32_t(i);
  }
  if (!from || position < 0 || size_t(position) >= submenuTargets_.size()) return false;
  if (item < 1 || item > from->Count()) return false;
  entry = submenuTargets_[size_t(position)];
  if (entry < 0 || size_t(entry) >= targets_.size()) return false;
  parameter = int32_t(from->Item(item - 1).command);
  return true;
}

int32_t CTimeControls::PopUpAddKeyMenu(CMenuTable& menu, QPoint where) {
  CTimeContext* clock = Clock();
  int32_t index = 0, entry = -1, parameter = 0;
  CPopupMenuWindow* chosen = nullptr;
  if (clock && menu.Count() > 0 && menu.PopUp(where, index, &chosen) && index > 0 &&
      FindMenuTarget(chosen, index, entry, parameter)) {
    C3dAnimElement* element = targets_[size_t(entry)].element;
    if (element && element->IsValid()) {
      clock->ExtendDuration();
      bool changed = false;
      int32_t err = kResultOK;
      if (index == kItemAllParameters)
        err = element->SetKey(clock->documentTime, changed, -1);
      else if (index != kItemSeparator)
        err = element->SetKey(clock->documentTime, changed, parameter);
      if (err) {
        if (owner_) owner_->ToFront();
        return err;
      }
      UpdateKeyIndicator(false);
      UpdateGuides();
    }
  }
  if (owner_) owner_->ToFront();
  return kResultCancelled;
}

int32_t CTimeControls::PopUpDeleteKeyMenu(CMenuTable& menu, QPoint where) {
  CTimeContext* clock = Clock();
  int32_t index = 0, entry = -1, parameter = 0;
  CPopupMenuWindow* chosen = nullptr;
  int32_t result = kResultCancelled;
  if (clock && menu.Count() > 0 && menu.PopUp(where, index, &chosen) && index > 0 &&
      FindMenuTarget(chosen, index, entry, parameter)) {
    C3dAnimElement* element = targets_[size_t(entry)].element;
    if (element && element->IsValid()) {
      const double t = clock->documentTime;
      bool changed = false;
      result = KeyMenuDeleteChosen(*element, t, index, parameter, KeyMenuShiftHeld());
      if (result == kResultOK) result = element->Evaluate(t, changed, -1);
      if (result == kResultOK) {
        UpdateKeyIndicator(false);
        UpdateGuides();
      }
    }
  }
  if (owner_) owner_->ToFront();
  return result;
}
