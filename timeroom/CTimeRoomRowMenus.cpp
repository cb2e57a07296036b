// The track list's options menu and the two row menus (repeat modes and deleting tracks).
#include <cmath>
#include <memory>

#include "app/CMenuItem.h"
#include "app/CMenuTable.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CAnimTrack.h"
#include "timeroom/CTimeRoom.h"

namespace {
// The repeat mode each of the menus' first four commands sets.
int32_t RepeatModeOfCommand(int32_t command) {
  switch (command) {
    case CTimeRoom::kRowMenuNoRepeat:
      return CAnimTrack::kRepeatNone;
    case CTimeRoom::kRowMenuRepeatOpen:
      return CAnimTrack::kRepeatOpen;
    case CTimeRoom::kRowMenuPendulum:
      return CAnimTrack::kRepeatPendulum;
    case CTimeRoom::kRowMenuRepeat:
      return CAnimTrack::kRepeatClosed;
    default:
      // A negative result tells the callers that the command isn't a repeat mode, so they go on to
      // test for deletion.
      return -1;
  }
}

void GreyPosition(CMenuTable& menu, int32_t position) {
  intptr_t code = 0;
  // The menu enables items by command code, so the position is translated first. A position
  // without a command is left as it is.
  if (menu.GetItemCommand(position, code)) menu.EnableCommand(code, false);
}

// Runs a loaded menu at a desktop point: the chosen item's command, 0 for none. A greyed item
// is never carried out, whoever answered the menu.
int32_t ChooseFrom(CMenuTable& menu, QPoint screen) {
  int32_t chosen = 0;
  // The choice is a position counted from 1, so it is checked against the count and reduced by one
  // to reach the item. A dismissed menu gives 0, which the command runners take as nothing to do.
  if (!menu.PopUp(screen, chosen) || chosen <= 0 || chosen > menu.Count()) return 0;
  if (menu.Item(chosen - 1).Greyed()) return 0;
  intptr_t code = 0;
  return menu.GetItemCommand(chosen, code) ? int32_t(code) : 0;
}
}  // namespace

void CTimeRoom::MarkOptionsMenu(CMenuTable& menu) const {
  const struct {
    int32_t command;
    bool on;
  } checks[] = {{kMenuSelectedOnly, SelectedOnly_ != 0},
                {kMenuAnimatedOnly, AnimatedOnly_ != 0},
                {kMenuShowHierarchy, ShowHierarchy_ != 0},
                {kMenuDragByFrames, DragByFrames_ != 0},
                {kMenuLivePreview, LivePreview_ != 0}};
  for (const auto& check : checks)
    if (const int32_t index = menu.FindCommand(check.command)) menu.CheckItem(index, check.on, nullptr, true);
  // Greying isn't only for show here: ChooseFrom refuses a greyed item, so these two positions
  // can't be carried out while the hierarchy is off.
  if (!ShowHierarchy_) {
    GreyPosition(menu, 10);
    GreyPosition(menu, 11);
  }
}

int32_t CTimeRoom::ShowOptionsMenu(QPoint screen) {
  // The opacity is raised while the menu is up and must drop again whatever happens. That is why
  // failures below are carried in the result instead of returning early.
  if (RenderSelection_) RenderSelection_->SetImOpacity(1.0);
  std::unique_ptr<CMenuTable> menu;
  int32_t result = CMenuTable::Create(Environment(), kOptionsMenu, menu);
  if (result == kResultOK && menu) result = menu->BuildPopup();
  if (result == kResultOK && menu) {
    MarkOptionsMenu(*menu);
    // The command runs before the opacity is put back, and its result becomes the result of the
    // whole call.
    result = RunOptionsCommand(ChooseFrom(*menu, screen));
  }
  if (RenderSelection_) RenderSelection_->SetImOpacity(0.0);
  return result;
}

int32_t CTimeRoom::RunOptionsCommand(int32_t command) {
  auto toggle = [](uint8_t& option) { option = option ? 0 : 1; };
  // The order matters: markers are released while the strips still match their rows, then the
  // flags change, then the layout recounts, since the number of visible rows is now different.
  auto expandAll = [this](uint32_t flag, bool on) {
    if (const int32_t err = DropAllMarkers()) return err;
    for (TrackRow& row : RootRows_) SetExpandedRecursive(row, flag, on, true);
    return LayoutRows(true, false, true);
  };
  switch (command) {
    case kMenuSelectedOnly:
      toggle(SelectedOnly_);
      // The first three options change which rows belong to the list, so the tree itself is
      // rebuilt rather than just laid out again.
      return RebuildTrackList(true);
    case kMenuAnimatedOnly:
      toggle(AnimatedOnly_);
      return RebuildTrackList(true);
    case kMenuShowHierarchy:
      toggle(ShowHierarchy_);
      return RebuildTrackList(true);
    case kMenuDragByFrames:
      toggle(DragByFrames_);
      // This option and the live preview leave the list alone, so flipping the flag is enough.
      return kResultOK;
    case kMenuLivePreview:
      toggle(LivePreview_);
      return kResultOK;
    case kMenuOpenTracks:
      return expandAll(TrackRow::kParameterRowsShown, true);
    case kMenuCloseTracks:
      toggle(AllTracksShown_);
      return expandAll(TrackRow::kParameterRowsShown, false);
    case kMenuOpenChildren:
      return expandAll(TrackRow::kChildRowsShown, true);
    case kMenuCloseChildren:
      return expandAll(TrackRow::kChildRowsShown, false);
    default:
      return kResultOK;
  }
}

void CTimeRoom::MarkTrackRowMenu(CMenuTable& menu, const TrackRow& row) const {
  const CAnimTrack* track = row.track;
  if (!track) return;
  // The loop needs the four repeat commands to have consecutive values, from kRowMenuNoRepeat up
  // to kRowMenuRepeat.
  for (int32_t command = kRowMenuNoRepeat; command <= kRowMenuRepeat; ++command)
    if (const int32_t index = menu.FindCommand(command))
      menu.CheckItem(index, track->RepeatMode() == RepeatModeOfCommand(command), nullptr, true);
  // A track whose keys span practically no time gets its first four positions greyed. Position 6
  // is greyed as well only when the track has no key at all, so it stays available for a single
  // key.
  if (std::fabs(track->Duration()) <= kZeroDuration) {
    for (int32_t position = 1; position <= 4; ++position) GreyPosition(menu, position);
    if (track->KeyCount() == 0) GreyPosition(menu, 6);
  }
}

int32_t CTimeRoom::ShowTrackRowMenu(QPoint screen, TrackRow* row) {
  // Rows that show an element rather than a track are turned away here.
  if (!row || !row->track) return kResultNotHandled;
  std::unique_ptr<CMenuTable> menu;
  if (const int32_t err = CMenuTable::Create(Environment(), kTrackRowMenu, menu)) return err;
  if (!menu) return kResultOK;
  if (const int32_t err = menu->BuildPopup()) return err;
  MarkTrackRowMenu(*menu, *row);
  // The row is used again once the menu closes, so it must stay in the track tree while the menu
  // is up.
  return RunTrackRowCommand(*row, ChooseFrom(*menu, screen));
}

// Nothing is checked or greyed in this menu. Tracks that can't take a repeat mode are skipped
// later, in SetRepeatModeRecursive.
int32_t CTimeRoom::ShowElementRowMenu(QPoint screen, TrackRow* row) {
  if (!row) return kResultNotHandled;
  std::unique_ptr<CMenuTable> menu;
  if (const int32_t err = CMenuTable::Create(Environment(), kElementRowMenu, menu)) return err;
  if (!menu) return kResultOK;
  if (const int32_t err = menu->BuildPopup()) return err;
  return RunElementRowCommand(*row, ChooseFrom(*menu, screen));
}

// A new repeat mode neither adds nor removes rows, so the track list isn't rebuilt. The first
// failing step ends the sequence and its result is returned.
int32_t CTimeRoom::AfterRepeatModeChange() {
  ChangedWithoutUndo();
  ShowCurrentTimeInSmpte();
  if (const int32_t err = PlaceArrowsAndScroll(kFollowCurrent)) return err;
  if (const int32_t err = RefreshPreview(true, false)) return err;
  return DrawCurveArea();
}

int32_t CTimeRoom::AfterTracksDeleted() {
  ChangedWithoutUndo();
  // The tree rows still point at the deleted tracks, so the rebuild has to come before the curve
  // area is drawn.
  if (const int32_t err = RebuildTrackList(true)) return err;
  if (const int32_t err = DrawCurveArea()) return err;
  if (CurveArea_ && CurveArea_->Canvas()) CurveArea_->Invalidated();
  return kResultOK;
}

int32_t CTimeRoom::RunTrackRowCommand(TrackRow& row, int32_t command) {
  CAnimTrack* track = row.track;
  if (!track || !row.element) return kResultOK;
  const int32_t mode = RepeatModeOfCommand(command);
  if (mode >= 0) {
    // Written as stored: no closing key is added or removed.
    track->LoadRepeatMode(mode);
    return AfterRepeatModeChange();
  }
  if (command != kRowMenuDelete) return kResultOK;
  // The element and parameter number are copied out of the row first, so the deletion needs
  // neither the row nor its track pointer.
  C3dAnimElement* element = row.element;
  const int32_t parameter = track->Parameter();
  // The curve selection and the keyed tracks refer to this track, so both are cleared while it
  // still exists.
  ClearCurveSelection(true);
  if (const int32_t err = DeselectAllKeys()) return err;
  element->Tracks().DeleteTrack(parameter);
  // The rebuild may replace the tree rows, so the row mustn't be used after this call.
  return AfterTracksDeleted();
}

int32_t CTimeRoom::RunElementRowCommand(TrackRow& row, int32_t command) {
  const int32_t mode = RepeatModeOfCommand(command);
  if (mode >= 0) {
    SetRepeatModeRecursive(row, mode);
    return AfterRepeatModeChange();
  }
  if (command != kRowMenuDelete || !row.element) return kResultOK;
  C3dAnimElement* element = row.element;
  ClearCurveSelection(false);
  if (const int32_t err = DeselectAllKeys()) return err;
  // If the deletion fails, its result is returned and the list isn't rebuilt.
  if (const int32_t err = element->DeleteAllTracks(true)) return err;
  return AfterTracksDeleted();
}

// A parameter row without a track is a group, and its own parameter rows are visited in turn.
// Child rows aren't visited, so the tracks of child objects keep their modes.
int32_t CTimeRoom::SetRepeatModeRecursive(TrackRow& row, int32_t mode) {
  for (TrackRow& parameter : row.parameterRows) {
    if (!parameter.track) {
      if (!parameter.parameterRows.empty()) SetRepeatModeRecursive(parameter, mode);
      continue;
    }
    // Tracks without keys or without length are passed over, much as the track menu greys the
    // modes for them.
    if (parameter.track->Duration() > 0.0 && parameter.track->KeyCount() > 0)
      parameter.track->LoadRepeatMode(mode);
  }
  return kResultOK;
}
