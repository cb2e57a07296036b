// The time room's keys: deleting and undoing key edits, the track list options, expanding every
// row and stepping the strip patterns. Other keys go to the canvas base.
#include <cctype>
#include <vector>

#include "app/CUICommandFunction.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CEditBuffer.h"
#include "editing/CSelection.h"
#include "editing/CUndoAction.h"
#include "editing/CUndoRing.h"
#include "quorl/CElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "scene/animation/CAnimTrack.h"
#include "timeroom/CTimeRoom.h"

namespace {
// What the rows are built from: the document's objects and its selection.
std::vector<const C3dObject*> RoomRowSources(CEditedDocument& doc) {
  std::vector<const C3dObject*> sources;
  const CObjectTable& objects = doc.Model().Objects();
  for (uint32_t i = 0; i < objects.Count(); ++i) sources.push_back(objects.At(i));
  uint32_t cursor = 0;
  while (const C3dObject* object = doc.Selection().Next(cursor)) sources.push_back(object);
  return sources;
}

// The letter a key stands for, upper case: its character when it typed one, else its key code.
int32_t RoomKeyLetter(const CEvent& event) {
  if (event.character >= 32 && event.character < 127) return std::toupper(int(event.character));
  return event.key;
}
}  // namespace

int32_t CTimeRoom::HandleKeyDown(const CEvent& event) {
  if (!Visible() || Level() != Function().ModalLevel() || !Root() || !Root()->IsActive()) return 0;
  const bool control = event.modifiers & (kModControl | kModCommand);
  const bool shift = event.modifiers & kModShift;
  const int32_t letter = RoomKeyLetter(event);

  if (event.character == '.' || event.key == kVkBack || event.character == kVkBack) {
    if (int32_t err = DeleteSelectedKeys()) return err;
    if (int32_t err = UpdateAnimationExtent()) return err;
    if (int32_t err = RefreshPreview(true, false)) return err;
    if (int32_t err = DrawCurveArea()) return err;
    if (CurveArea_) CurveArea_->Invalidated();
    return kResultHandled;
  }
  if (control) {
    switch (letter) {
      case 'Z':
        return KeyUndo();
      case 'S':
        return ToggleListOption(SelectedOnly_);
      case 'A':
        return ToggleListOption(AnimatedOnly_);
      case 'H':
        return ToggleListOption(ShowHierarchy_);
      case 'Q':
        return ToggleAllRows(AllTracksShown_, TrackRow::kParameterRowsShown);
      case 'E':
        return ToggleAllRows(AllChildrenShown_, TrackRow::kChildRowsShown);
      default:
        break;
    }
  }
  if (letter == 'C') return ShiftStripPattern(shift);
  return CPaletteCanvas::HandleKeyDown(event);
}

int32_t CTimeRoom::KeyUndo() {
  if (int32_t err = DeselectAllKeys()) return err;
  CEditedDocument* doc = Document();
  if (!doc) return kResultHandled;
  CUndoRing& ring = doc->EditBuffer().Ring();
  if (!ring.At(ring.LastIndex())) return kResultHandled;
  const std::vector<const C3dObject*> before = RoomRowSources(*doc);
  // The Edit menu's whole Undo: an undone creation leaves the document's lists and selection
  // too, not only the scene, or they would keep an object that the undo frees once it is dropped.
  if (int32_t err = doc->EditBuffer().ToggleUndo()) return err;
  // Nothing is freed by the toggle (what an undo takes out waits in the action), so the objects
  // listed before are still there to compare: rows of objects that came or went are built anew.
  if (RoomRowSources(*doc) != before) RebuildPending_ = 1;
  if (int32_t err = RefreshKeyedRows()) return err;
  KeyedTracks_.clear();
  if (int32_t err = UpdateAnimationExtent()) return err;
  if (TimelineArea_) TimelineArea_->Invalidated();
  if (int32_t err = RefreshPreview(true, false)) return err;
  // An undone curve edit gave the curve track another curve: the area shows the track's own.
  CurveOfRow_ = CurveRow_ && CurveRow_->track ? CurveRow_->track->EaseCurve() : nullptr;
  if (int32_t err = DrawCurveArea()) return err;
  if (CurveArea_) CurveArea_->Invalidated();
  return kResultHandled;
}

int32_t CTimeRoom::ToggleListOption(uint8_t& option) {
  option = option ? 0 : 1;
  if (int32_t err = RebuildTrackList()) return err;
  return kResultHandled;
}

int32_t CTimeRoom::ToggleAllRows(uint8_t& state, uint32_t flag) {
  state = state ? 0 : 1;
  if (int32_t err = DropAllMarkers()) return err;
  for (TrackRow& row : RootRows_)
    if (int32_t err = SetExpandedRecursive(row, flag, state != 0, true)) return err;
  if (int32_t err = LayoutRows(true, false, true)) return err;
  return kResultHandled;
}

int32_t CTimeRoom::ShiftStripPattern(bool back) {
  if (CurveRowText_) CurveRowText_->SetTxStyle(TrackRowStyle_);
  ClearCurveSelection();
  if (int32_t err = DrawCurveArea()) return err;
  if (CurveArea_) CurveArea_->Invalidated();
  const uint32_t count = uint32_t(StripPictures_.Count());
  // Without strip pictures there is nothing to step through.
  if (count > 0)
    PatternShift_ = back ? (PatternShift_ % count + count - 1) % count : (PatternShift_ + 1) % count;
  if (int32_t err = RebuildTrackList()) return err;
  return kResultHandled;
}
