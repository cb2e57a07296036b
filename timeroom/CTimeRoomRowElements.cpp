// Making a row element, dropping every key marker before the rows are laid out anew, and the
// hidden state the room keeps of each object apart from the document's.
#include <algorithm>
#include <memory>

#include "docwindow/CEditedDocument.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CCanvasResources.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "timeroom/CTimeRoom.h"

// The element is built from the canvas template and placed below the existing ones. It carries no
// tree row yet: LayoutRows binds one to it.
int32_t CTimeRoom::AddRowElement() {
  if (!TimelineArea_) return kResultNotValid;
  const CCanvasResources* templates = Templates();
  if (!templates) return kResultNotFound;
  std::unique_ptr<CElement> row(CElement::CreateFromRes(*templates, kTemplateCanvas, kRowResource));
  if (!row) return kResultNotFound;
  // The count is taken before the new element joins, so it equals the new index. With three rows
  // of height 16 the fourth is moved down by 48.
  const int32_t n = int32_t(TimelineArea_->Descendency().size());
  const int32_t height = row->Location().Height();
  row->Translate(0, n * height, false);
  row->Hide(false);
  // The smart pointer must let go first, or it would delete an element that the timeline area
  // still lists.
  CElement* added = row.release();
  TimelineArea_->AddDescendent(added);
  RowHeight_ = height;
  // The name column grows with the rows, and its right edge reaches to the start of the strips.
  // LayoutRows repaints only this rectangle in a quick pass.
  NameColumnRect_.bottom += RowHeight_;
  if (const CElement* text = RowPart(added, kRowText)) RowTextLeft_ = text->Location().left;
  if (const CElement* arrow = RowPart(added, kRowArrow)) RowArrowLeft_ = arrow->Location().left;
  if (CElement* strip = RowPart(added, kRowStrip)) {
    NameColumnRect_.right = std::max(NameColumnRect_.right, strip->Location().left);
    strip->SetDrawProc(&CTimeRoom::DrawKeyStripBackground);
  }
  return kResultOK;
}

// Markers return to the pool rather than being deleted. The keyed tracks are cleared as well, and
// CreateKeyMarkers enters those with selected keys again, so a layout has to follow.
int32_t CTimeRoom::DropAllMarkers() {
  for (CElement* row : RowElements())
    if (const int32_t err = ReleaseStripMarkers(KeyStripOf(row))) return err;
  KeyedTracks_.clear();
  // The undo ring stays: looking at other rows changes nothing in the scene.
  return kResultOK;
}

int32_t CTimeRoom::SwapHiddenStates(bool opening) {
  CEditedDocument* doc = Document();
  if (!doc) return kResultOK;
  CObjectTable& objects = doc->Model().Objects();
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    if (!object) continue;
    const bool hidden = (object->Flags() & kObjectHidden) != 0;
    if (opening) {
      // Opening takes over visible objects, solo-hidden ones and cameras. Other hidden objects
      // stay unmarked, so closing passes over them and SetUpRow gives them no toggle.
      const bool takeOver =
          !hidden || (object->Flags() & kObjectSoloHidden) || object->IsFamily(C3dBaseCamera::kCameraFamily);
      if (!takeOver) continue;
      object->SetTimelineFlags(kTimelineHiddenTaken, true);
    } else if (!(object->TimelineFlags() & kTimelineHiddenTaken)) {
      continue;
    }
    // The two states change places, with the current one read beforehand. An object that is
    // visible now and hidden in the other state becomes hidden, and the next swap brings it back.
    object->SetFlags(kObjectHidden, (object->TimelineFlags() & kTimelineOtherHidden) != 0);
    object->SetTimelineFlags(kTimelineOtherHidden, hidden);
  }
  return kResultOK;
}

// Only the descendants are changed: the caller sets the flag of the object itself.
void CTimeRoom::SetHiddenRecursive(C3dObject* object, bool hidden) {
  if (!object) return;
  const CObjectLink& link = object->Link();
  for (uint32_t i = 0; i < CObjectLink::CountChildren(&link); ++i) {
    C3dObject* child = link.Child(i);
    if (!child) continue;
    child->SetFlags(kObjectHidden, hidden);
    SetHiddenRecursive(child, hidden);
  }
}
