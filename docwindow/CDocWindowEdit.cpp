// The Edit menu's commands as the document window carries them out, which of the menu bar's
// commands the selection enables, and the selection commands they share with the keys.
#include <array>
#include <initializer_list>

#include "app/CMenuBar.h"
#include "app/CUIController.h"
#include "docwindow/CDocClipboards.h"
#include "docwindow/CDocWindow.h"
#include "editing/CNullUndo.h"
#include "editing/CUndoRing.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CElement.h"
#include "quorl/CEvent.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dLight.h"
#include "scene/animation/CAnimTrack.h"

namespace {

// The groups of menu commands the selection enables.
enum : uint32_t {
  // Each value is a bit, but EnableEditCommands compares the whole argument in a switch, so pass
  // one group per call; two groups joined with | match no case and change nothing.
  kGroupSelection = 0x1,
  kGroupEdit = 0x2,
  kGroupRevert = 0x4,
  kGroupSeveral = 0x8,
  kGroupUngroup = 0x10,
  kGroupCreatePath = 0x40,
};
// These commands are switched together by whether the selection is empty. "edit", "grup" and
// "ugrp" also have groups of their own with stricter conditions, which must be applied after this
// one.
constexpr std::initializer_list<FourCC> kSelectionCommands = {
    MakeFourCC("cut "), MakeFourCC("copy"), MakeFourCC("cler"), MakeFourCC("cpmt"), MakeFourCC("pamt"),
    MakeFourCC("cpma"), MakeFourCC("pama"), MakeFourCC("dupl"), MakeFourCC("repl"), MakeFourCC("mrep"),
    MakeFourCC("desa"), MakeFourCC("invs"), MakeFourCC("edit"), MakeFourCC("attr"), MakeFourCC("obox"),
    MakeFourCC("olat"), MakeFourCC("grup"), MakeFourCC("ugrp")};

bool Usable(const C3dElement* element) { return element && element->IsValid(); }

}  // namespace

int32_t CDocWindow::EditCommand(FourCC code) {
  // Commands that change the selection or undo: the hover lines are due again.
  if (code == MakeFourCC("undo") || code == MakeFourCC("sela") || code == MakeFourCC("desa") ||
      code == MakeFourCC("invs"))
    hoverInfoShown_ = false;
  switch (code) {
    case MakeFourCC("cler"): {
      // The lists are rebuilt and the window redrawn even when the deletion fails. The deletion's
      // error takes precedence over the rebuild's, and success returns kResultHandled rather than
      // 0.
      int32_t err = DeleteSelection();
      const int32_t rebuilt = RebuildObjectLists(true);
      if (!err) err = rebuilt;
      ObjInfoChanged(kChangeObjects);
      Redraw(false);
      return err ? err : kResultHandled;
    }
    case MakeFourCC("copy"):
      return editBuffer_.Copy(false);
    case MakeFourCC("cut "):
      if (int32_t err = editBuffer_.Copy(true)) return err;
      return CommonEditEnd();
    case MakeFourCC("pste"):
      if (int32_t err = editBuffer_.Paste()) return err;
      return CommonEditEnd();
    case MakeFourCC("undo"):
      if (int32_t err = editBuffer_.ToggleUndo()) return err;
      return 0;
    case MakeFourCC("cpma"):
      return clipboards_->CopyMatrix();
    case MakeFourCC("pama"):
      if (int32_t err = clipboards_->PasteMatrix()) return err;
      return CommonEditEnd();
    case MakeFourCC("cpmt"):
      return clipboards_->CopyMaterial();
    case MakeFourCC("pamt"):
      return clipboards_->PasteMaterial();
    case MakeFourCC("sela"):
      // While the rendered picture is displayed, this command resets the render area to the full
      // image and leaves the object selection alone.
      if (displayMode_ & kRenderDisplay) return SelectWholeRenderImage();
      return SelectAll();
    case MakeFourCC("desa"):
      return DeselectAll();
    case MakeFourCC("invs"):
      return InvertSelection();
    default:
      return 0;
  }
}

// Shared ending of cut, paste and paste matrix. If the rebuild fails, its error is returned and
// ObjInfoChanged is not called.
int32_t CDocWindow::CommonEditEnd() {
  Redraw(false);
  if (int32_t err = RebuildObjectLists(true)) return err;
  ObjInfoChanged(kChangeObjects);
  return 0;
}

int32_t CDocWindow::DeleteSelection() { return editBuffer_.DeleteSelection(); }

void CDocWindow::RenderWholeImage() {
  if (patch_) patch_->Hide(false);
  const QPoint size = RenderSize();
  // The area holds the vertical value before the horizontal one: an 800 wide, 600 high render
  // gives {0, 0, 600, 800}.
  int32_t* area = settings_.Record().renderArea;
  area[0] = 0;
  area[1] = 0;
  area[2] = size.y;
  area[3] = size.x;
}

int32_t CDocWindow::SelectWholeRenderImage() {
  RenderWholeImage();
  Invalidate();
  job_.RestartPasses();
  return 0;
}

// The selection has already changed when this runs, since the callers evaluate that call as the
// argument. The redraw happens whatever the result, which is passed through unchanged.
int32_t CDocWindow::AfterSelectionCommand(int32_t result) {
  Redraw(false);
  if ((DocumentFlags() & kWirePreview) || IsKeyDown(kVkF10)) ObjInfoChanged(kChangeObjects);
  return result;
}

int32_t CDocWindow::SelectAll() { return AfterSelectionCommand(selection_.SelectAll()); }
int32_t CDocWindow::DeselectAll() { return AfterSelectionCommand(selection_.Clear()); }
int32_t CDocWindow::InvertSelection() { return AfterSelectionCommand(selection_.Invert()); }

bool CDocWindow::SelectionHasCamera(bool firstOnly) {
  CDynArray<C3dObject*>& selected = model_.Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    const C3dObject* object = selected[i];
    if (Usable(object) && object->GetFamily() == C3dBaseCamera::kCameraFamily) return true;
    // With firstOnly just the first entry counts: if it is null or invalid, the answer is false
    // even when a camera follows.
    if (firstOnly) break;
  }
  return false;
}

void CDocWindow::EnableEditCommands(uint32_t group, bool enabled) {
  if (!menuBar_) return;
  switch (group) {
    case kGroupSelection:
      for (FourCC code : kSelectionCommands) menuBar_->EnableCommand(code, enabled);
      break;
    case kGroupEdit:
      menuBar_->EnableCommand(MakeFourCC("edit"), enabled);
      break;
    case kGroupRevert:
      menuBar_->EnableCommand(MakeFourCC("rvrt"), enabled);
      break;
    case kGroupSeveral:
      menuBar_->EnableCommand(MakeFourCC("grup"), enabled);
      break;
    case kGroupUngroup:
      menuBar_->EnableCommand(MakeFourCC("ugrp"), enabled);
      break;
    case kGroupCreatePath:
      menuBar_->EnableCommand(MakeFourCC("crep"), enabled);
      break;
    default:
      break;
  }
}

int32_t CDocWindow::UpdateEditMenu() {
  CDynArray<C3dObject*>& selected = model_.Selection();
  const uint32_t count = selected.Count();
  const uint32_t flags = DocumentFlags();
  // The count test comes first so that an empty selection never reads selected[0]. The first
  // object sets the standard the others are compared with, so it must be usable and have an
  // editor.
  bool sameKind = count > 0 && Usable(selected[0]) && selected[0]->HasEditor();
  bool group = false;
  // An empty selection enables "crep" too; otherwise some usable selected object needs at least
  // two position keys.
  bool keyedPath = count == 0;
  for (uint32_t i = 0; i < count; ++i) {
    C3dObject* object = selected[i];
    if (!Usable(object)) continue;
    if (sameKind) {
      // Lights match by family, so two lights of different kinds keep "edit" enabled. Other
      // objects must match in kind: "toru" with "tmsh" disables it, and later objects cannot turn
      // it back on.
      const bool light = selected[0]->GetFamily() == C3dLight::kLightFamily;
      sameKind =
          light ? object->GetFamily() == C3dLight::kLightFamily : object->GetKind() == selected[0]->GetKind();
    }
    if (object->IsGroup()) group = true;
    if (const CAnimTrack* track = object->Tracks().GetTrack(C3dObject::kParamPosition);
        track && track->KeyCount() > 1)
      keyedPath = true;
  }
  EnableEditCommands(kGroupRevert, (flags & kDocChanged) && (flags & kDocFromFile));
  // This must precede the narrower groups below, which overwrite part of it. With one ungrouped
  // object selected, it enables "grup" and "ugrp", then 1 > 1 and group, both false, disable them
  // again.
  EnableEditCommands(kGroupSelection, count > 0);
  EnableEditCommands(kGroupSeveral, count > 1);
  EnableEditCommands(kGroupUngroup, group);
  EnableEditCommands(kGroupCreatePath, keyedPath);
  EnableEditCommands(kGroupEdit, sameKind);
  // Undo is offered while there is an edit to take back or make again; an edit without an undo
  // of its own leaves nothing.
  const CUndoAction* last = editBuffer_.Ring().LastAction();
  // This call bypasses EnableEditCommands, so it needs its own test for a missing menu bar.
  if (menuBar_) menuBar_->EnableCommand(MakeFourCC("undo"), last && !dynamic_cast<const CNullUndo*>(last));
  return 0;
}
