// Linking and tracking by dragging a line from the selection to another object: the object under
// the pointer when the button comes up becomes the selection's parent (link) or the target it
// points at (track); over nothing the link or target is taken away.
#include <vector>

#include "app/ApplResources.h"
#include "app/CharacterSets.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dPath.h"

namespace {

constexpr const char* kLinkHeading = "14Link to Parent";
constexpr const char* kTrackHeading = "14Track Object";
constexpr const char* kNoChoice = "13** None **";
// The palettes show a choice's text after this code.
constexpr const char* kChoicePrefix = "13";
enum : int32_t { kLinkHeadingEntry = 0, kTrackHeadingEntry = 1, kNoChoiceEntry = 2 };
enum : int32_t { kLinkMode = 0, kTrackMode = 1 };

bool IsPath(const C3dObject* object) { return object && object->GetKind() == C3dPath::kKind; }

// What the drag may link to or track: not part of the selection or below it, and not pointing at
// the selection itself.
bool IsCandidate(C3dObject* object) {
  if (!object || object->IsSelected() || object->HasSelectedAncestor() || !object->IsTargetable())
    return false;
  const C3dObject* target = object->TrackTarget();
  return !target || !(target->IsSelected() || target->HasSelectedAncestor());
}

std::vector<C3dObject*> Selected(CDynArray<C3dObject*>& selected) {
  std::vector<C3dObject*> out;
  for (uint32_t i = 0; i < selected.Count(); ++i)
    if (selected[i] && selected[i]->IsValid()) out.push_back(selected[i]);
  return out;
}

}  // namespace

int32_t CDocWindow::LinkOrTrackDrag(int32_t mode) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !wire_) return kResultHandled;
  std::string heading, none;
  if (!ApplicationText("special text", mode == kLinkMode ? kLinkHeadingEntry : kTrackHeadingEntry, heading))
    heading = mode == kLinkMode ? kLinkHeading : kTrackHeading;
  if (!ApplicationText("special text", kNoChoiceEntry, none)) none = kNoChoice;
  SendHoverLines(heading, none);

  const std::vector<C3dObject*> selected = Selected(model_.Selection());
  C3dBox box(C3dVector(0.0), C3dVector(0.0));
  bool first = true;
  for (C3dObject* object : selected) {
    const C3dBox b = object->GetWorldBounds();
    if (first)
      box = b;
    else
      box.Union(b);
    first = false;
  }
  int32_t sx = 0, sy = 0;
  wire_->ProjectPoint((box.min + box.max) * 0.5, sx, sy);
  QPoint last;
  PointerInView(last);
  C3dObject* candidate = nullptr;
  while (appl->ButtonStillDown()) {
    SetDragging(true);
    linkDrag_ = true;
    QPoint now;
    PointerInView(now);
    wire_->SetLinkLine(sx, sy, now.x, now.y);
    if (now.x != last.x || now.y != last.y) {
      C3dVector hit;
      C3dObject* under = ObjectUnderPointer(hit);
      if (!under) {
        if (candidate) candidate->SetFlags(C3dObject::kHighlighted, false);
        if (candidate) SendHoverLines(heading, none);
        candidate = nullptr;
      } else if (under != candidate && IsCandidate(under)) {
        if (candidate) candidate->SetFlags(C3dObject::kHighlighted, false);
        candidate = under;
        candidate->SetFlags(C3dObject::kHighlighted, true);
        SendHoverLines(heading, kChoicePrefix + MacToWindows(candidate->Name() ? candidate->Name() : ""));
      }
    }
    last = now;
    RedrawView(true);
    UpdateView(false);
  }
  SetDragging(false);
  linkDrag_ = false;

  int32_t result = kResultOK;
  const bool shift = appl->ShiftDown();
  CTimeContext& clock = model_.Clock();
  for (C3dObject* object : selected) {
    bool changed = false;
    if (mode == kLinkMode) {
      if (C3dObject* parent = object->GetParent()) {
        if ((result = parent->DetachChild(object))) break;
        // Off its path the object keeps the place the path gave it.
        if (IsPath(parent) && !candidate && clock.autoKey &&
            (result = object->SetKey(clock.documentTime, changed, C3dObject::kParamPosition)))
          break;
      }
      if (!candidate) continue;
      object->SetFlags(C3dObject::kOnPath, IsPath(candidate) && !shift);
      if ((result = candidate->AttachChild(object))) break;
      if (IsPath(candidate) && !shift && clock.autoKey &&
          (result = object->SetKey(clock.documentTime, changed, C3dObject::kParamPathT)))
        break;
    } else {
      if ((result = object->SetTrackTarget(candidate))) break;
      object->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeMoved);
    }
  }
  RedrawView(true);
  UpdateView(false);
  CObjectTable& objects = ObjectTable();
  for (uint32_t i = 0; i < objects.Count(); ++i)
    if (C3dObject* object = objects.At(i)) object->SetFlags(C3dObject::kHighlighted, false);
  // A link cannot be undone; the ring forgets what came before it.
  if (result == kResultOK) result = ForgetUndo();
  ObjInfoChanged(kChangeObjects);
  return result == kResultOK ? kResultHandled : result;
}
