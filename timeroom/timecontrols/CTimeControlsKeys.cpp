// The strip's "add key" and "del key" buttons: a short click asks the owner to key (or unkey) what
// it edits at the current time; a press held past the hold time opens a menu of the owner's
// targets and their parameters instead.
#include <cstring>
#include <string>
#include <vector>

#include "app/ButtonBehaviours.h"
#include "app/CMenuItem.h"
#include "app/CMenuTable.h"
#include "app/CPaletteCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/timecontrols/CTimeControls.h"

namespace {
CConsole* KeyButtonConsole(const CPaletteCanvas* owner) {
  CConsole* console = owner ? owner->Console() : nullptr;
  return console ? console : CConsole::Console();
}

// Whether the button is still down once the hold time has passed since `start`; a release before
// makes the press a click, wherever the pointer went.
bool KeyButtonHeld(CConsole* console, uint32_t start, uint32_t holdTicks) {
  while (QuorlClock::Ticks() - start <= holdTicks)
    if (!ButtonStillHeld(console)) return false;
  return ButtonStillHeld(console);
}

void KeyButtonLook(CImElement* button, double opacity) {
  if (button) button->SetImOpacity(opacity);
}

// A key-menu item naming a target: its entry in the command, at most the item's length of text.
CMenuItem KeyTargetItem(const C3dAnimElement& element, int32_t entry) {
  const char* name = element.Name();
  const std::string text(name, strnlen(name, CTimeControls::kMaxItemText));
  CMenuItem item;
  item.SetText(text.c_str());
  item.command = entry;
  return item;
}

bool KeyTargetUsable(const CTimeControls::Target& target) {
  return target.element && target.element->IsValid();
}
}  // namespace

int32_t CTimeControls::AddKey(QPoint where) {
  const uint32_t start = QuorlClock::Ticks();
  const double kept = addKey_ ? addKey_->ImOpacity() : 0.0;
  KeyButtonLook(addKey_, 1.0);
  if (!keyMenu_) {
    KeyButtonLook(addKey_, kept);
    return kResultNotHandled;
  }
  CMenuTable& menu = *keyMenu_;
  DeleteSubmenus();
  int32_t result = CallEvent(kEventFillAddTargets);
  if (result == kResultOK) result = BuildAddKeyMenu(menu);
  if (result == kResultOK) {
    if (KeyButtonHeld(KeyButtonConsole(owner_), start, kHoldTicks)) {
      result = PopUpAddKeyMenu(menu, where);
    } else {
      result = CallEvent(kEventAddKeys);
      UpdateKeyIndicator(true);
      UpdateGuides();
    }
  }
  DeleteSubmenus();
  KeyButtonLook(addKey_, kept);
  return result;
}

int32_t CTimeControls::DeleteKey(QPoint where) {
  const uint32_t start = QuorlClock::Ticks();
  const double kept = delKey_ ? delKey_->ImOpacity() : 0.0;
  KeyButtonLook(delKey_, 1.0);
  if (!keyMenu_) {
    KeyButtonLook(delKey_, kept);
    return kResultNotHandled;
  }
  CMenuTable& menu = *keyMenu_;
  DeleteSubmenus();
  int32_t result = CallEvent(kEventFillDeleteTargets);
  if (result == kResultOK) result = BuildDeleteKeyMenu(menu);
  if (result == kResultOK) {
    if (KeyButtonHeld(KeyButtonConsole(owner_), start, kHoldTicks)) {
      result = PopUpDeleteKeyMenu(menu, where);
    } else {
      result = CallEvent(kEventDeleteKeys);
      UpdateKeyIndicator(false);
      UpdateGuides();
    }
  }
  DeleteSubmenus();
  KeyButtonLook(delKey_, kept);
  return result;
}

int32_t CTimeControls::BuildAddKeyMenu(CMenuTable& menu) {
  std::vector<int32_t> entries;
  for (size_t i = 0; i < targets_.size(); ++i)
    if (KeyTargetUsable(targets_[i]) && targets_[i].element->GetParamCount() > 0)
      entries.push_back(int32_t(i));
  if (entries.size() == 1) return AppendTargetParams(menu, 0, entries[0], true);
  for (size_t k = 0; k < entries.size(); ++k) {
    if (!menu.AddItem(KeyTargetItem(*targets_[size_t(entries[k])].element, entries[k])))
      return kResultOutOfMemory;
    if (int32_t err = AppendTargetParams(menu, int32_t(k), entries[k], false)) return err;
  }
  return kResultOK;
}

int32_t CTimeControls::BuildDeleteKeyMenu(CMenuTable& menu) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  std::vector<int32_t> entries;
  for (size_t i = 0; i < targets_.size(); ++i)
    if (KeyTargetUsable(targets_[i]) && targets_[i].element->Tracks().HasKeyAt(clock->documentTime))
      entries.push_back(int32_t(i));
  if (entries.size() == 1) return AppendKeyedParams(menu, 0, entries[0], true);
  for (size_t k = 0; k < entries.size(); ++k) {
    if (!menu.AddItem(KeyTargetItem(*targets_[size_t(entries[k])].element, entries[k])))
      return kResultOutOfMemory;
    if (int32_t err = AppendKeyedParams(menu, int32_t(k), entries[k], false)) return err;
  }
  return kResultOK;
}

void CTimeControls::DeleteSubmenus() {
  // The key menu's popup points at the submenus' popups: its items go first.
  if (keyMenu_) keyMenu_->RemoveAllItems();
  submenus_.clear();
  submenuTargets_.clear();
}
