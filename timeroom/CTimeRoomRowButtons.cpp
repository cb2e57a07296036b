// The buttons of a row: its show/hide toggle, its expand arrow and its text (open or close the
// row, select the object, pick the curve track, or ask for the row's menu with Shift).
#include "app/CElementMessage.h"
#include "app/CUICommandFunction.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CSelection.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "timeroom/CTimeRoom.h"

namespace {
C3dObject* RowButtonObject(const TrackRow* row) {
  // The family test has to come before the static cast, because a row's element need not be an
  // object. A row without an element gives null too.
  return row && row->element && row->element->IsFamily(C3dObject::kFamily)
             ? static_cast<C3dObject*>(row->element)
             : nullptr;
}

TrackRow* RowOfElement(const CElement* rowElement) {
  // LayoutRows stores the tree row's address in slot 0. It stores zero in row elements beyond the
  // end of the list, so those give null here.
  return rowElement ? reinterpret_cast<TrackRow*>(rowElement->UserData(0)) : nullptr;
}

// The modifier keys are read from the application when the click is handled, and count as up when
// there is no application.
bool RowOptionDown() { return CAppl::Appl() && CAppl::Appl()->OptionDown(); }
bool RowCommandDown() { return CAppl::Appl() && CAppl::Appl()->CommandDown(); }
bool RowShiftDown() { return CAppl::Appl() && CAppl::Appl()->ShiftDown(); }

// A Shift-click on a row text asks for the row's menu once the press is over: the message goes
// to the deferred queue with the press points.
int32_t DeferRowMenu(CElement* text, QPoint where, const CEvent& event, TrackRow* row) {
  CTimeRoom* room = CTimeRoom::Of(text);
  if (!room) return kResultOK;
  // The text's rectangle and the press are in the same canvas coordinates, so the subtraction
  // gives the press relative to the text's top left corner.
  const QRect r = text->PhLocation();
  CElementMessage message(CElementMessage::kUsed, text, event.where,
                          QPoint{where.x - r.left, where.y - r.top}, CElementMessage::kBroadcast);
  // A 1 in the first slot marks a deferred menu request, which ClickRowText tests before anything
  // else. The second slot names the track row, or is null when the text belongs to an element row.
  message.data[0] = 1;
  message.data[1] = reinterpret_cast<intptr_t>(row);
  return room->Function().Defer(message) ? kResultOK : kResultOutOfMemory;
}

// The row shown by the row element a text belongs to.
TrackRow* RowOfText(const CElement* text) { return text ? RowOfElement(text->Parent()) : nullptr; }
}  // namespace

int32_t CTimeRoom::RowButton(CElementMessage& message) {
  if (message.NameIs("bar show/hide")) return ToggleRowHidden(message);
  if (message.NameIs("bar arrow")) return ToggleRowChildren(message);
  if (message.NameIs("bar text")) return ClickRowText(message);
  return kResultOK;
}

int32_t CTimeRoom::ToggleRowHidden(CElementMessage& message) {
  // The row is found from the message's desktop point, not from its sender.
  CElement* rowElement = RowElementOf(message);
  C3dObject* object = RowButtonObject(RowOfElement(rowElement));
  if (!object) return kResultNotHandled;
  // The new state is the opposite of the clicked object's. With Option down this one value is
  // given to the whole subtree, so descendants that differed before end up alike.
  const bool hidden = !(object->Flags() & kObjectHidden);
  object->SetFlags(kObjectHidden, hidden);
  if (RowOptionDown()) {
    SetHiddenRecursive(object, hidden);
    // Descendants may be on show in other rows, so the toggles of the shown object rows are set
    // again from their objects' flags.
    for (CElement* row : RowElements()) {
      C3dObject* shown = row->IsShown() ? RowButtonObject(RowOfElement(row)) : nullptr;
      auto* toggle = dynamic_cast<CImElement*>(RowPart(row, kRowToggle));
      if (shown && toggle)
        toggle->SetIndex((shown->Flags() & kObjectHidden) ? 1 : 0, toggle->Canvas() != nullptr);
    }
  } else if (auto* toggle = dynamic_cast<CImElement*>(RowPart(rowElement, kRowToggle))) {
    toggle->SetIndex(hidden ? 1 : 0, toggle->Canvas() != nullptr);
  }
  return RefreshPreview(true, false);
}

int32_t CTimeRoom::ToggleRowChildren(CElementMessage& message) {
  TrackRow* row = RowOfElement(RowElementOf(message));
  if (!row) return kResultNotHandled;
  // The row elements are about to be bound to other tree rows, so this text may soon show
  // something else. SetTrackRowStyle records the right text again when the layout meets the marked
  // track.
  CurveRowText_ = nullptr;
  // A row with no child rows always comes out as false here, so it can't be marked as open.
  const bool shown = !(row->flags & TrackRow::kChildRowsShown) && !row->childRows.empty();
  const bool option = RowOptionDown(), command = RowCommandDown();
  // Exactly one of Option and Command opens or closes recursively, with Option's state passed on
  // to tell the two apart. With both or neither down only this row changes.
  if (option != command) {
    SetExpandedRecursive(*row, TrackRow::kChildRowsShown, shown, option);
  } else {
    SetRowFlags(*row, TrackRow::kChildRowsShown, shown);
  }
  // Markers belong to the strips of the present layout, so they go back to the pool before the
  // rows are assigned anew. Layout must follow, since it creates the markers again.
  if (const int32_t err = DropAllMarkers()) return err;
  if (const int32_t err = LayoutRows(true, false, true)) return err;
  return kResultHandled;
}

int32_t CTimeRoom::ClickRowText(CElementMessage& message) {
  CElement* rowElement = RowElementOf(message);
  TrackRow* row = RowOfElement(rowElement);
  if (message.data[0] == 1) {
    // The deferred row pointer is taken only while a shown row still holds it.
    auto* asked = reinterpret_cast<TrackRow*>(message.data[1]);
    // The pointer is only compared, not followed, until a shown row is found to hold the same
    // address. The tree may have been rebuilt between the press and this message.
    if (asked)
      for (CElement* shown : RowElements())
        if (shown->IsShown() && RowOfElement(shown) == asked) return ShowTrackRowMenu(message.point1, asked);
    // Reached when the request named no row, or one that is no longer shown. The menu then belongs
    // to whichever row lies under the press point.
    return row ? ShowElementRowMenu(message.point1, row) : kResultNotHandled;
  }
  C3dObject* object = RowButtonObject(row);
  // A Command-click on a hidden object isn't a selection: it falls through and opens or closes the
  // row like a plain click.
  if (RowCommandDown() && object && !(object->Flags() & kObjectHidden)) {
    if (CEditedDocument* doc = Document()) doc->Selection().Toggle(object, false);
    if (auto* text = dynamic_cast<CTxElement*>(RowPart(rowElement, kRowText)))
      text->SetTxStyle(object->IsSelected() ? SelectedObjectRowStyle_ : ObjectRowStyle_,
                       text->Canvas() != nullptr);
    return DrawPreview(false);
  }
  if (!row) return kResultNotHandled;
  if (!(row->flags & TrackRow::kHasParameterRows)) return kResultOK;
  // As with child rows, an empty parameter list can't be marked as open.
  const bool shown = !(row->flags & TrackRow::kParameterRowsShown) && !row->parameterRows.empty();
  if (RowOptionDown())
    SetExpandedRecursive(*row, TrackRow::kParameterRowsShown, shown, true);
  else
    SetRowFlags(*row, TrackRow::kParameterRowsShown, shown);
  if (const int32_t err = DropAllMarkers()) return err;
  if (CurveRowText_) {
    // The highlight is taken off without a redraw because the layout below repaints the area.
    CurveRowText_->SetTxStyle(TrackRowStyle_, false);
    CurveRowText_ = nullptr;
  }
  if (const int32_t err = LayoutRows(true, false, true)) return err;
  return kResultHandled;
}

int32_t CTimeRoom::TrackTextButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  // The row is passed along so that the deferred message can open the track menu for exactly this
  // row.
  if (RowShiftDown()) return DeferRowMenu(element, where, event, RowOfText(element));
  CTimeRoom* room = Of(element);
  auto* text = dynamic_cast<CTxElement*>(element);
  if (!room || !text) return kResultOK;
  // The curve row must be chosen before the curve area is drawn, and the area is invalidated only
  // after its new picture is ready.
  room->SelectCurveRow(text);
  if (const int32_t err = room->DrawCurveArea()) return err;
  if (room->CurveArea_ && room->CurveArea_->Canvas()) room->CurveArea_->Invalidated();
  return kResultHandled;
}

int32_t CTimeRoom::ElementTextButtonDown(CElement* element, CElement** out, QPoint where,
                                         const CEvent& event) {
  if (out) *out = element;
  // The null row makes ClickRowText look up the row under the point and show the element menu
  // instead of the track menu.
  if (RowShiftDown()) return DeferRowMenu(element, where, event, nullptr);
  return SendClickMessage(element, out, where, event);
}
