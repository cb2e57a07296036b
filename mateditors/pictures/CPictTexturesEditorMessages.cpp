// The dialog's element messages, the confirmation and rename prompts, and the answers: to the
// requester, or the picture applied to the selection.
#include <memory>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "editors/CEditorPeers.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "app/CharacterSets.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CMaterialUndo.h"
#include "editors/CDeletePresetDialog.h"
#include "editors/CSaveNewTextureDialog.h"
#include "mateditors/pictures/CPictTexturesEditor.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/CPictTexture.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"

namespace {
// The two prompts answer with messages carrying these group names, and HandleElementMessage sorts
// them by group.
constexpr const char* kConfirmGroup = "delete preset";
constexpr const char* kRenameGroup = "save new texture";
constexpr const char* kDocWindowName = "doc window";
// The texture slot A drives its channel.
constexpr uint32_t kDriverLowBits = 0x0FFFFFFFu;
// These go through ConfirmAndDo from one loop. Each name must also stand in kQuestions and in
// HandleConfirmed, spelt the same. "delete pict" is handled on its own.
constexpr const char* kConfirmedNames[] = {"pict paste", "alpha paste", "pict white",
                                           "pict black", "alpha white", "alpha black"};

// What the confirmation asks before each operation: the dialog is the preset library's, its words
// are the operation's.
struct Question {
  // The key is the operation's name. An operation without an entry would open the prompt with
  // whatever wording it had before.
  const char* operation;
  CDeletePresetDialog::Wording wording;
};
constexpr const char* kFillButton = "delete preset fill";
constexpr const char* kPasteButton = "delete preset paste";
constexpr const char* kDeleteButton = "delete preset delete";
constexpr Question kQuestions[] = {
    {"delete pict", {"Delete Picture", "Delete the current picture?", kDeleteButton}},
    {"pict paste", {"Paste Colour", "Paste the clipboard over the colour?", kPasteButton}},
    {"alpha paste", {"Paste Alpha", "Paste the clipboard over the alpha?", kPasteButton}},
    {"pict white", {"Fill Colour White", "Make the picture's colour white?", kFillButton}},
    {"pict black", {"Fill Colour Black", "Make the picture's colour black?", kFillButton}},
    {"alpha white", {"Fill Alpha White", "Make the whole picture transparent?", kFillButton}},
    {"alpha black", {"Fill Alpha Black", "Make the whole picture opaque?", kFillButton}},
};
}  // namespace

int32_t CPictTexturesEditor::HandleElementMessage(CElementMessage& message) {
  // While hidden, the dialog reacts only to a used element bearing its own canvas name, and lets
  // every other message pass.
  if (!Visible()) {
    if (message.kind == CElementMessage::kUsed && message.NameIs(kCanvasName)) {
      // A button named after this dialog (the light editor's picture gel) may be its first use;
      // the canvas that sent it takes the answer.
      if (int32_t err = EnsureSetUp()) return err;
      // The sender's group name becomes the requester, and the answer is later broadcast under
      // that name. No nested loop waits for it, hence false.
      SetRequester(message.groupName, false);
      // The wells are filled afresh: the document may have changed its pictures meanwhile.
      if (int32_t err = ShowPictures(nullptr)) return err;
      BringUpModal(false);
      return kResultHandled;
    }
    return 0;
  }
  if (message.kind == CElementMessage::kUsed) {
    // The rename prompt's buttons count only while that prompt is up; otherwise the message falls
    // through to the base class.
    if (message.GroupIs(kRenameGroup)) {
      CSaveNewTextureDialog* prompt = peers_.SaveNewTexturePrompt();
      if (message.NameIs("save ok") && prompt && prompt->Visible()) return Rename();
      if (message.NameIs("save cancel") && prompt && prompt->Visible()) {
        prompt->EndModal();
        return kResultHandled;
      }
    }
    // Reached from the prompt's confirm button and also directly from ConfirmAndDo when no
    // question is asked.
    if (message.GroupIs(kConfirmGroup)) return HandleConfirmed(message);
    if (message.GroupIs(kCanvasName)) return HandleOwnElement(message);
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

int32_t CPictTexturesEditor::HandleConfirmed(CElementMessage& message) {
  // The names are those handed to SetNotifyName in ConfirmAndDo. An unknown one returns 0, which
  // leaves the message unhandled.
  if (message.NameIs("delete pict")) return DeleteCurrent();
  if (message.NameIs("pict paste")) return CopyOrPaste(false, kPict), kResultHandled;
  if (message.NameIs("alpha paste")) return CopyOrPaste(false, kAlpha), kResultHandled;
  if (message.NameIs("pict white")) return FillColour(0xFFFFFFFFu), kResultHandled;
  if (message.NameIs("pict black")) return FillColour(0), kResultHandled;
  if (message.NameIs("alpha white")) return FillAlpha(0xFFFFFFFFu), kResultHandled;
  if (message.NameIs("alpha black")) return FillAlpha(0), kResultHandled;
  return 0;
}

int32_t CPictTexturesEditor::HandleOwnElement(CElementMessage& message) {
  if (message.NameIs("ok")) return Finish(true);
  if (message.NameIs("cancel")) return Finish(false);
  if (message.NameIs("open list")) return OpenList();
  if (message.NameIs("save list")) return SaveList();
  // Loading colour or alpha replaces part of the current picture, so without one the press is
  // swallowed before the file chooser opens. A total load adds a new picture and needs none.
  if (message.NameIs("pict load")) return GetCurrentPicture() ? LoadPictureFile(kPict) : kResultHandled;
  if (message.NameIs("alpha load")) return GetCurrentPicture() ? LoadPictureFile(kAlpha) : kResultHandled;
  if (message.NameIs("total load")) return LoadPictureFile(kTotal);
  if (message.NameIs("delete pict")) return ConfirmAndDo("delete pict", false);
  // With nothing to paste, the question would lead nowhere: say so instead.
  if ((message.NameIs("pict paste") || message.NameIs("alpha paste")) &&
      !controller_.ImageClipboard().HoldsImage())
    return kResultNoClipboardPicture;
  // Without a current picture only "pict paste" still goes on, as an already confirmed message;
  // the other five beep and stop.
  for (const char* name : kConfirmedNames)
    if (message.NameIs(name)) return ConfirmAndDo(name, std::strcmp(name, "pict paste") == 0);
  if (message.NameIs("rename pict")) {
    C3dCImage* picture = GetCurrentPicture();
    CSaveNewTextureDialog* prompt = peers_.SaveNewTexturePrompt();
    if (!picture || !prompt) return kResultHandled;
    if (int32_t err = prompt->EnsureSetUp()) return err;
    // The prompt also serves for other texts, so the rename wording is set before it opens.
    prompt->SetInfoText(CSaveNewTextureDialog::kInfoRename);
    // Names are stored in the Mac character set and edited in the Windows one. Rename converts the
    // typed text back.
    prompt->Open(MacToWindows(picture->Name()).c_str());
    return kResultHandled;
  }
  if (message.NameIs("pict copy")) return CopyOrPaste(true, kPict);
  if (message.NameIs("alpha copy")) return CopyOrPaste(true, kAlpha);
  if (message.NameIs("total copy")) return CopyOrPaste(true, kTotal);
  if (message.NameIs("total paste")) return CopyOrPaste(false, kTotal);
  if (message.NameIs("alpha invert")) return InvertAlpha();
  if (message.NameIs("scroll up arrow")) return PageWells(-kPageStep), kResultHandled;
  if (message.NameIs("scroll down arrow")) return PageWells(kPageStep), kResultHandled;
  return CPaletteCanvas::HandleElementMessage(message);
}

int32_t CPictTexturesEditor::Finish(bool ok) {
  // The dialog goes down before any answer is sent, so what the requester does on hearing it does
  // not happen underneath this dialog.
  EndModal();
  int32_t err = 0;
  if (ok) {
    // The selection is dressed only when nobody asked for the picture.
    if (!ReturnToRequester()) err = ApplyToSelection();
  } else if (!requester_.empty()) {
    // The requester hears of the cancel too (answer flag 1) and takes nothing.
    // The message names the requester: the name lives on while it goes out.
    const std::string requester = std::move(requester_);
    // A moved-from string has no guaranteed content, and an empty name is what marks "nobody
    // asked". Clearing before the broadcast also keeps a new request made by a receiver from being
    // wiped afterwards.
    requester_.clear();
    CElementMessage answer(CElementMessage::kUsed, requester.c_str(), nullptr, kCanvasName,
                           CElementMessage::kBroadcast);
    answer.SetAnswerFlag(1);
    Function().Broadcast(answer);
  }
  // Must be set before the nested loop ends, since RunNested returns it. A failed apply does not
  // show here: it goes back only as this method's return value.
  result_ = ok ? 0 : kResultCancelled;
  if (nested_) {
    // Cleared first, so that a later Finish cannot end a modal loop that belongs to someone else.
    nested_ = false;
    if (auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl())) appl->EndModal(result_);
  }
  return err;
}

int32_t CPictTexturesEditor::RunNested(const char* requester, C3dCImage*& picked) {
  // Each early return, and a cancel, leaves the caller with null.
  picked = nullptr;
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return kResultNotValid;
  if (int32_t err = EnsureSetUp()) return err;
  // The nested flag must be set before the loop starts: without it Finish would never end the loop
  // below.
  SetRequester(requester, true);
  if (int32_t err = ShowPictures(nullptr)) return err;
  BringUpModal(false);
  // Blocks here until Finish calls the application's EndModal; by then result_ is set.
  appl->RunModal();
  // "ok" with no current picture gives result 0 and a null picture, so callers must test both. The
  // picture still belongs to the shared list.
  if (result_ == 0) picked = GetCurrentPicture();
  return result_;
}

int32_t CPictTexturesEditor::ConfirmAndDo(const char* operation, bool actWithoutPicture) {
  if (GetCurrentPicture()) {
    CDeletePresetDialog* confirm = peers_.DeletePresetPrompt();
    if (!confirm) return kResultHandled;
    if (int32_t err = confirm->EnsureSetUp()) return err;
    for (const Question& q : kQuestions)
      if (std::strcmp(q.operation, operation) == 0)
        if (int32_t err = confirm->SetWording(q.wording)) return err;
    // Nothing is done yet. The prompt reports the confirmation under this name, and
    // HandleConfirmed then runs the operation.
    confirm->SetNotifyName(operation);
    confirm->BringUpModal(false);
    return kResultHandled;
  }
  if (!actWithoutPicture) {
    QuorlBeep_();
    return kResultHandled;
  }
  // The same message as a confirmed prompt would send, so both ways end in HandleConfirmed.
  CElementMessage now(CElementMessage::kUsed, operation, nullptr, kConfirmGroup, CElementMessage::kBroadcast);
  Function().Broadcast(now);
  return kResultHandled;
}

int32_t CPictTexturesEditor::Rename() {
  CSaveNewTextureDialog* prompt = peers_.SaveNewTexturePrompt();
  if (!prompt || !prompt->Field()) return 0;
  const std::string typed = prompt->Field()->GetText();
  // Spaces alone name nothing: the well would show no name at all. The field shows the name
  // again, all selected, so the next name typed replaces it instead of following the blanks.
  if (typed.find_first_not_of(" \t") == std::string::npos) {
    // Returning without ending the prompt keeps it open for another try.
    QuorlBeep_();
    prompt->SetInfoText(CSaveNewTextureDialog::kInfoNameNeeded);
    if (const C3dCImage* picture = GetCurrentPicture()) {
      prompt->Field()->SetText(MacToWindows(picture->Name()).c_str());
      prompt->Field()->Redraw(true);
    }
    return 0;
  }
  prompt->EndModal();
  if (C3dCImage* picture = GetCurrentPicture()) {
    // The picture is changed in place, so it keeps its well and its position in the list.
    picture->SetName(WindowsToMac(typed).c_str());
    // The status line may still show the old name, so it is refreshed for the current well.
    if (currentWell_ >= 0) UpdateHoverStatus(wells_[currentWell_]);
  }
  return kResultHandled;
}

int32_t CPictTexturesEditor::DeleteCurrent() {
  C3dCImage* picture = GetCurrentPicture();
  C3dCImageList* list = C3dCImageList::Shared();
  if (!picture || !list) {
    QuorlBeep_();
    return kResultHandled;
  }
  // The well and the current picture let go of the pointer before the list releases the picture;
  // otherwise they would be left pointing at freed memory.
  if (currentWell_ >= 0) {
    wellPictures_[currentWell_] = nullptr;
    wells_[currentWell_]->SetValue(kWellMark, 0);
    wells_[currentWell_]->Hide(true);
  }
  current_ = nullptr;
  currentWell_ = -1;
  list->ReleaseImage(picture);
  // The wells are filled again from the list, which is now one picture shorter.
  return ShowPictures(nullptr);
}

bool CPictTexturesEditor::ReturnToRequester() {
  // False tells Finish that nobody asked, and it then turns to the selection.
  if (requester_.empty()) return false;
  // The document window's current material is dressed here, before the answer goes out. Other
  // requesters get only the message, with the picture's size in point1.
  if (requester_ == kDocWindowName)
    if (auto* window = CEditedDocument::Of(controller_)) ApplyPictureToMaterial(window->CurrentMaterial());
  const C3dCImage* picture = GetCurrentPicture();
  // The message names the requester: the name lives on while it goes out.
  const std::string requester = std::move(requester_);
  requester_.clear();
  CElementMessage answer(CElementMessage::kUsed, requester.c_str(), nullptr, kCanvasName,
                         CElementMessage::kBroadcast);
  answer.SetAnswerFlag(0);
  // Without a picture the answer still goes out with flag 0, but no size is filled in.
  if (picture) answer.point1 = {picture->Width(), picture->Height()};
  Function().Broadcast(answer);
  return true;
}

int32_t CPictTexturesEditor::ApplyToSelection() {
  auto* window = CEditedDocument::Of(controller_);
  if (!window) return 0;
  // One undo record collects all objects, so the whole selection is taken back in a single step.
  auto undo = std::unique_ptr<CMaterialUndo>(new (std::nothrow) CMaterialUndo);
  if (!undo) return kResultOutOfMemory;
  const CObjectTable& objects = window->Model().Objects();
  C3dObject* object = nullptr;
  uint32_t cursor = 0;
  int32_t err = 0;
  // NextSelected returns 0 as long as it finds an object, and the cursor carries the position. The
  // first failure ends the loop.
  while (err == 0 && objects.NextSelected(object, cursor) == 0)
    err = ApplyPictureToObject(object, undo.get());
  // What was changed before a failure can still be taken back.
  if (undo->IsValid())
    if (int32_t pushed = window->PushUndo(std::move(undo))) return pushed;
  if (err) return err;
  // The current material is dressed as well, even with nothing selected. It is not added to the
  // undo record, which holds only objects.
  if (ApplyPictureToMaterial(window->CurrentMaterial()) == 0)
    window->ObjInfoChanged(CEditedDocument::kChangeWholeDocument);
  return 0;
}

bool CPictTexturesEditor::SelectionHoldsObject() const {
  auto* window = CEditedDocument::Of(controller_);
  if (!window) return false;
  // A fresh cursor starts from the beginning, so one successful call is enough to prove that
  // something is selected.
  C3dObject* object = nullptr;
  uint32_t cursor = 0;
  return window->Model().Objects().NextSelected(object, cursor) == 0;
}

int32_t CPictTexturesEditor::ApplyPictureToObject(C3dObject* object, CMaterialUndo* undo) {
  if (!object) return 0;
  // A group gets nothing itself: its children are visited to any depth, and the first error stops
  // the walk.
  if (object->IsGroup()) {
    for (uint32_t i = 0; i < object->ChildCount(); ++i)
      if (int32_t err = ApplyPictureToObject(object->Child(i), undo)) return err;
    return 0;
  }
  C3dBaseMaterial* material = object->Material();
  if (!material) return 0;
  // The object must be recorded before its material changes, or undo would keep the new look.
  if (undo && undo->IsValid())
    if (int32_t err = undo->AddObject(object)) return err;
  return ApplyPictureToMaterial(material);
}

int32_t CPictTexturesEditor::ApplyPictureToMaterial(C3dBaseMaterial* material) {
  C3dCImage* picture = GetCurrentPicture();
  if (!picture || !material) return 0;
  CPictTexture* texture = nullptr;
  // Created before the material is touched, so a failure here leaves the material as it was.
  if (int32_t err = CPictTexture::CreateWithImage(texture, picture)) return err;
  // The defaults come first, because resetting after the loop would undo the channels set there.
  material->SetDefaults();
  for (int32_t channel : {int32_t(C3dBaseMaterial::kDiffuseColor), int32_t(C3dBaseMaterial::kAmbientColor),
                          int32_t(C3dBaseMaterial::kTrans)}) {
    CMatChannel& head = material->Channel(channel);
    // Only the top four bits are replaced. A driver of 0x30000005 keeps 0x00000005 and gains the
    // tray bits.
    head.driver = CMatChannel::kTrayA | (head.driver & kDriverLowBits);
    head.SetTexture(texture, 0);
  }
  material->SetFlags(C3dBaseMaterial::kClear, true);
  // The flag and the cache depend on the channels' textures, so they are brought up to date last.
  material->UpdateTexturedFlag();
  return material->BuildTextureCache();
}
