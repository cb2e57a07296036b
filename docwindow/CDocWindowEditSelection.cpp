// The selected object's own editor, the replicate dialog's copies and the selection by family,
// kind or stones.
#include "app/CElementMessage.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "editing/CReplicateParams.h"
#include "quorl/CAppl.h"
#include "quorl/CElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"

namespace {

// Shift adds to the selection instead of replacing it.
bool Exclusive() {
  CAppl* appl = CAppl::Appl();
  return !(appl && appl->ShiftDown());
}

}  // namespace

int32_t CDocWindow::EditSelection() {
  uint32_t cursor = 0;
  C3dObject* object = selection_.Next(cursor);
  if (!object) {
    ShowWarning(kWarningNothingToEdit);
    return kResultNotHandled;
  }
  if (object->GetFamily() == MakeFourCC("lght")) {
    CElementMessage message(CElementMessage::kUsed, "edit light", nullptr, kCanvasName,
                            CElementMessage::kBroadcast);
    if (Root()) Root()->Notification(message.kind, &message);
    return kResultHandled;
  }
  const FourCC kind = object->GetKind();
  if (kind == MakeFourCC("hfld") || kind == MakeFourCC("symh"))
    return peers_ ? peers_->EditTerrain(object) : 0;
  if (kind == MakeFourCC("tmsh")) return peers_ ? peers_->EditMeshes(ObjectTable()) : 0;
  if (kind == MakeFourCC("toru")) return peers_ ? peers_->EditSelectedTori() : 0;
  ShowWarning(kWarningNoEditor);
  return kResultOK;
}

int32_t CDocWindow::MultiReplicateCommand(uint32_t count, const CReplicateParams& step, bool) {
  // No copies to make: the selection and the undo of the edit before stay as they are.
  if (count == 0 || model_.Selection().Count() == 0) return kResultOK;
  CAppl* appl = CAppl::Appl();
  const bool wasBusy = appl && appl->PointerBusy();
  if (appl && !wasBusy) appl->SetPointerBusy();
  int32_t result = editBuffer_.ReplicateSelection(count, step);
  // The copies are the selection now: one creation undo takes them all out again.
  if (result == kResultOK) result = editBuffer_.PushCreationOfSelection();
  if (result == kResultOK) {
    Redraw(false);
    result = RebuildObjectLists(true);
    if (result == kResultOK) ObjInfoChanged(kChangeObjects);
  }
  if (appl && !wasBusy) appl->SetPointerReady();
  return result;
}

int32_t CDocWindow::SelectFamily(int32_t family) {
  return AfterSelectionCommand(selection_.SelectFamily(family, Exclusive()));
}

int32_t CDocWindow::SelectKind(FourCC family, FourCC kind) {
  return AfterSelectionCommand(selection_.SelectKind(family, kind, Exclusive()));
}

int32_t CDocWindow::SelectStones() { return AfterSelectionCommand(selection_.SelectStones(Exclusive())); }
