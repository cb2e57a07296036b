// The track tree: which elements of the document get a row, the rows of their tracks and
// sub-elements, the rows of their linked children, and the order in which rows are shown. The
// rows' open or closed state lives in the elements' time-line flags, so it survives rebuilds.
#include <cstdint>
#include <utility>
#include <vector>

#include "docwindow/CEditedDocument.h"
#include "editing/CSelection.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/C3dAnimElement.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "timeroom/CTimeRoom.h"

namespace {
// True does not promise any rows: AddParameterRows skips null tracks and drops sub-elements
// without rows, so its callers still test parameterRows for empty afterwards.
bool HasAnimationParts(const C3dAnimElement* element) {
  return element->HasTracks() || element->GetSubElementListCount() > 0;
}

C3dObject* AsObject(C3dAnimElement* element) {
  return element && element->IsFamily(C3dObject::kFamily) ? static_cast<C3dObject*>(element) : nullptr;
}

// The strip picture family of an element: rows of one kind of element share a colour.
int32_t PatternBase(const TrackRow& row) {
  // The element is read without a null check, so row.element must be set before SetRowPattern is
  // called. Every builder below does that first.
  const C3dAnimElement* element = row.element;
  const FourCC family = element->GetFamily();
  if (family == C3dObject::kFamily) {
    const C3dObject* object = static_cast<const C3dObject*>(element);
    // An object's track rows and parentless objects share picture 1, and objects under a parent
    // get 5.
    return row.track || !object->Parent() ? 1 : 5;
  }
  if (family == C3dBaseMaterial::kFamily) return 0;
  if (family == C3dLight::kLightFamily) return 2;
  if (family == C3dBaseCamera::kCameraFamily) return 4;
  if (family == C3dBaseSky::kFamily) return 6;
  return -1;
}
}  // namespace

// Keeps the row and its element in step. A row is thrown away at the next rebuild, while the bit
// stored on the element is what AddRootRow, AddParameterRows and AddChildRows read back to reopen
// it. Changing row.flags directly would lose the state at that point.
void CTimeRoom::SetRowFlags(TrackRow& row, uint32_t bits, bool on) {
  row.flags = on ? (row.flags | bits) : (row.flags & ~bits);
  if (row.element) row.element->SetTimelineFlags(bits, on);
}

void CTimeRoom::SetRowPattern(TrackRow& row) const {
  const uint32_t count = StripPictures_.Count();
  const uint32_t sum = uint32_t(PatternBase(row)) + PatternShift_;
  // The unsigned modulo keeps the index within 0 to count - 1, even for the -1 of an unlisted
  // family. With base 5, shift 4 and 7 pictures, 9 % 7 gives picture 2. Without pictures the index
  // is 0, which avoids a division by zero.
  row.pattern = count ? int32_t(sum % count) : 0;
}

void CTimeRoom::ClearTrackTree() {
  ClearCurveSelection(true);
  // No row element may keep showing a row that is gone.
  for (CElement* rowElement : RowElements()) {
    rowElement->SetUserData(0, 0);
    rowElement->Hide(false);
  }
  // RootRows_ holds the whole tree by value, so this destroys the nested rows too, and any
  // TrackRow pointer from FindVisibleRow dangles from here on.
  RootRows_.clear();
}

// Builds the complete subtree of one element in a local row, then moves it into RootRows_, so an
// error on the way leaves no half-built row in the list. A null element is accepted and adds
// nothing.
int32_t CTimeRoom::AddRootRow(C3dAnimElement* element) {
  if (!element) return kResultOK;
  C3dObject* object = AsObject(element);
  if (object) {
    // With SelectedOnly_ on, an object below a selected ancestor gets no root row. Otherwise an
    // object with a parent is left out only when ShowHierarchy_ is on, because AddChildRows then
    // reaches it through its parent and it would be listed twice.
    if (SelectedOnly_ ? object->HasSelectedAncestor() : (object->Parent() && ShowHierarchy_))
      return kResultOK;
  }
  TrackRow row;
  row.element = element;
  SetRowPattern(row);
  if (HasAnimationParts(element)) {
    if (const int32_t err = AddParameterRows(row, element, element)) return err;
    // The remembered open bit counts only if there are rows to show. If there are none, the bit is
    // cleared on the element as well.
    SetRowFlags(row, TrackRow::kParameterRowsShown,
                (element->TimelineFlags() & TrackRow::kParameterRowsShown) && !row.parameterRows.empty());
  }
  if (object && object->Link().ChildCount() > 0 && ShowHierarchy_) {
    if (const int32_t err = AddChildRows(object, row)) return err;
    SetRowFlags(row, TrackRow::kChildRowsShown, (element->TimelineFlags() & TrackRow::kChildRowsShown) != 0);
  }
  // This test has to follow AddParameterRows, which decides whether the element has anything
  // animated to show. With AnimatedOnly_ off, an element without parameter rows still gets its own
  // row.
  if (row.parameterRows.empty() && AnimatedOnly_) {
    // The element itself shows nothing: its children take its place.
    for (TrackRow& child : row.childRows) {
      child.indent -= kIndentStep;
      RootRows_.push_back(std::move(child));
    }
    return kResultOK;
  }
  RootRows_.push_back(std::move(row));
  return kResultOK;
}

// Adds one row per track of the element, then one per sub-element, calling itself to fill the rows
// below each sub-element. The owner is passed down unchanged, so rows at every depth name the
// element the walk started from, while row.element names the element that holds the track.
int32_t CTimeRoom::AddParameterRows(TrackRow& row, C3dAnimElement* element, C3dAnimElement* owner) {
  if (element->HasTracks()) {
    const int32_t count = element->GetParamCount();
    for (int32_t p = 0; p < count; ++p) {
      CAnimTrack* track = element->Tracks().GetTrack(p);
      if (!track) continue;
      TrackRow parameter;
      parameter.element = element;
      parameter.track = track;
      parameter.indent = row.indent + kIndentStep;
      parameter.owner = owner;
      SetRowPattern(parameter);
      // Set once, just before the first row goes in. SetExpandedRecursive relies on this bit to
      // tell whether a row can open.
      if (row.parameterRows.empty()) SetRowFlags(row, TrackRow::kHasParameterRows, true);
      row.parameterRows.push_back(std::move(parameter));
    }
  }
  // Taken from the element and not from row, because the callers set the row's own open bit only
  // after this call has returned.
  const bool open = (element->TimelineFlags() & TrackRow::kParameterRowsShown) != 0;
  for (int32_t list = 0; list < element->GetSubElementListCount(); ++list) {
    for (int32_t i = 0; i < element->GetSubElementCount(list); ++i) {
      C3dAnimElement* sub = element->GetSubElement(list, i);
      if (!sub) continue;
      TrackRow subRow;
      subRow.element = sub;
      subRow.indent = row.indent + kIndentStep;
      subRow.owner = owner;
      SetRowPattern(subRow);
      if (HasAnimationParts(sub)) {
        if (const int32_t err = AddParameterRows(subRow, sub, owner)) return err;
        // A sub-element opens with the element above it, whatever it remembered itself.
        SetRowFlags(subRow, TrackRow::kParameterRowsShown, open && !subRow.parameterRows.empty());
      }
      // A sub-element without rows of its own is dropped here, whether or not AnimatedOnly_ is on.
      if (subRow.parameterRows.empty()) continue;
      if (row.parameterRows.empty()) SetRowFlags(row, TrackRow::kHasParameterRows, true);
      row.parameterRows.push_back(std::move(subRow));
    }
  }
  return kResultOK;
}

// Walks the linked children depth first. With AnimatedOnly_ on, a child without parameter rows
// gets no row, and its own children are attached to the row above it. For A > B > C with nothing
// animated on B, C becomes a child row of A, one step further in than A.
int32_t CTimeRoom::AddChildRows(C3dObject* parent, TrackRow& row) {
  const CObjectLink& link = parent->Link();
  for (uint32_t i = 0; i < link.ChildCount(); ++i) {
    C3dObject* child = link.Child(i);
    // RebuildTrackList switches SelectedOnly_ off while it lists all objects, so this test then
    // lets unselected children through.
    if (!child || (SelectedOnly_ && !child->IsSelected())) continue;
    TrackRow childRow;
    childRow.element = child;
    childRow.indent = row.indent + kIndentStep;
    SetRowPattern(childRow);
    if (HasAnimationParts(child)) {
      if (const int32_t err = AddParameterRows(childRow, child, child)) return err;
      SetRowFlags(
          childRow, TrackRow::kParameterRowsShown,
          (child->TimelineFlags() & TrackRow::kParameterRowsShown) && !childRow.parameterRows.empty());
    }
    const bool skipped = childRow.parameterRows.empty() && AnimatedOnly_;
    if (child->Link().ChildCount() > 0) {
      // For a skipped child the recursion fills row itself, so the grandchildren take their indent
      // from row and line up with the child's siblings.
      TrackRow& under = skipped ? row : childRow;
      if (const int32_t err = AddChildRows(child, under)) return err;
      SetRowFlags(under, TrackRow::kChildRowsShown,
                  (under.element->TimelineFlags() & TrackRow::kChildRowsShown) != 0);
    }
    if (skipped) continue;
    if (row.childRows.empty()) SetRowFlags(row, TrackRow::kHasChildRows, true);
    // The child is moved in last, once its subtree is complete; filling it after the move would
    // write to an emptied local.
    row.childRows.push_back(std::move(childRow));
  }
  return kResultOK;
}

// A closed row hides everything below it, even rows whose own open bit is set. Two root rows, the
// first open with 3 closed parameter rows, count as 5.
int32_t CTimeRoom::CountVisibleRows(const std::vector<TrackRow>& rows) {
  int32_t count = int32_t(rows.size());
  for (const TrackRow& row : rows) {
    if (row.flags & TrackRow::kParameterRowsShown) count += CountVisibleRows(row.parameterRows);
    if (row.flags & TrackRow::kChildRowsShown) count += CountVisibleRows(row.childRows);
  }
  return count;
}

// Finds the visible row with zero-based index n by counting n down across the recursion, so n is
// used up by the call. The order is the row, its parameter rows, then its child rows, and it must
// match CountVisibleRows in what counts as visible. With two root rows, the first open with 3
// parameter rows, n = 2 yields the second parameter row. An index past the end gives null and
// false.
bool CTimeRoom::FindVisibleRow(std::vector<TrackRow>& rows, int32_t& n, TrackRow*& out) {
  for (TrackRow& row : rows) {
    if (n == 0) {
      out = &row;
      return true;
    }
    --n;
    if ((row.flags & TrackRow::kParameterRowsShown) && FindVisibleRow(row.parameterRows, n, out)) return true;
    if ((row.flags & TrackRow::kChildRowsShown) && FindVisibleRow(row.childRows, n, out)) return true;
  }
  out = nullptr;
  return false;
}

// Applies flag to a row and the rows below it. The two open bits are set only on rows that have
// something to open, so an empty row does not store an open state on its element; other bits are
// set regardless and go down both kinds of rows. With withParameters, the parameter rows of the
// rows below through childRows are opened or closed too, but not those of row itself.
int32_t CTimeRoom::SetExpandedRecursive(TrackRow& row, uint32_t flag, bool expanded, bool withParameters) {
  const uint32_t openBits = TrackRow::kChildRowsShown | TrackRow::kParameterRowsShown;
  const uint32_t other = flag & ~openBits;
  if ((flag & TrackRow::kChildRowsShown) && (row.flags & TrackRow::kHasChildRows))
    SetRowFlags(row, TrackRow::kChildRowsShown, expanded);
  if ((flag & TrackRow::kParameterRowsShown) && (row.flags & TrackRow::kHasParameterRows))
    SetRowFlags(row, TrackRow::kParameterRowsShown, expanded);
  if (other) SetRowFlags(row, other, expanded);
  if (other || (flag & TrackRow::kChildRowsShown))
    for (TrackRow& child : row.childRows) SetExpandedRecursive(child, flag, expanded, true);
  if (other || (flag & TrackRow::kParameterRowsShown))
    for (TrackRow& parameter : row.parameterRows) SetExpandedRecursive(parameter, flag, expanded, true);
  if (withParameters)
    for (TrackRow& child : row.childRows)
      SetExpandedRecursive(child, TrackRow::kParameterRowsShown, expanded, true);
  return kResultOK;
}

// Tears down the old rows and row elements, rebuilds the tree from the document, then creates
// enough row elements to fill the area. Markers and text styles are released first, while the row
// elements are still in place. An error returns at once and leaves the list partly built.
int32_t CTimeRoom::RebuildTrackList(bool show) {
  if (TimelineArea_) TimelineArea_->Hide(false);
  ClearCurveSelection(true);
  if (CurveArea_) DrawCurveArea(nullptr);
  for (CElement* rowElement : RowElements())
    if (const int32_t err = ReleaseStripMarkers(KeyStripOf(rowElement))) return err;
  if (const int32_t err = ClearRowTextStyles()) return err;
  RootRows_.clear();
  if (TimelineArea_)
    for (CElement* rowElement : RowElements()) TimelineArea_->RemoveDescendent(rowElement);
  // The hovered element and marker belong to the rows just removed, so they must not outlive them.
  HoveredElement_ = nullptr;
  HoveredMarker_ = nullptr;
  RowElementCount_ = 0;
  NameColumnRect_ = {};

  CEditedDocument* doc = Document();
  if (doc) {
    CSelection& selection = doc->Selection();
    if (SelectedOnly_ && selection.Count() > 0) {
      uint32_t cursor = 0;
      while (C3dObject* object = selection.Next(cursor))
        if (const int32_t err = AddRootRow(object)) return err;
    } else {
      // With nothing selected every object is listed; the option itself stays on.
      const uint8_t selectedOnly = SelectedOnly_;
      // AddRootRow and AddChildRows both read this member, so it is cleared for the loop. The loop
      // ends on an error instead of returning, so that the option is restored in that case too.
      SelectedOnly_ = 0;
      CObjectTable& objects = doc->Model().Objects();
      int32_t err = kResultOK;
      for (uint32_t i = 0; i < objects.Count() && err == kResultOK; ++i) {
        C3dObject* object = objects.At(i);
        // The sun light is left out here because it is added after the sky below; otherwise it
        // would get two rows.
        if (object && object->GetKind() != C3dSunLight::kKind) err = AddRootRow(object);
      }
      SelectedOnly_ = selectedOnly;
      if (err) return err;
    }
    if (const int32_t err = AddRootRow(doc->Sky())) return err;
    if (const int32_t err = AddRootRow(doc->Sun())) return err;
  }

  if (!TimelineArea_) return kResultOK;
  const QRect area = TimelineArea_->Location();
  // Row elements cover the visible window, not the tree: their number follows from the area's
  // height alone, and only whole rows count. A height of 205 with a pitch of 20 gives 10.
  const int32_t rows = (area.bottom - area.top) / kRowPitch;
  FirstShownRow_ = 0;
  for (int32_t i = 0; i < rows; ++i)
    if (const int32_t err = AddRowElement()) return err;
  RowElementCount_ = rows;
  if (const int32_t err = LayoutRows(false, false, true)) return err;
  TimelineArea_->Show(show);
  return kResultOK;
}
