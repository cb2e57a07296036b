// The command dispatcher, the controller's filter on the bus, and the menu and key entries.
#include <cstring>

#include "app/CPaletteCanvas.h"
#include "app/CShellPeers.h"
#include "app/CSplashCanvas.h"
#include "app/CUIController.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CWinAppl.h"

namespace {
CAppl* Appl() { return CAppl::Appl(); }
bool ShiftDown() { return Appl() && Appl()->ShiftDown(); }
}  // namespace

int32_t CUIController::SetUp(int32_t word) {
  CPaletteCanvas* c = Canvas(word);
  return c ? c->EnsureSetUp() : 0;
}

int32_t CUIController::BringUp(int32_t word) {
  if (CPaletteCanvas* c = Canvas(word)) c->BringUpModal(false);
  return kResultHandled;
}

// Commands that would lose the document's changes ask first: the pending bits say what to do
// after the answer.
int32_t CUIController::GuardWithPrompt(uint32_t pendingBits) {
  if (!DocumentChanged() || !Canvas(kWordSaveChanges)) return 0;
  if (int32_t err = SetUp(kWordSaveChanges)) return err;
  SetDocBits(pendingBits, 0);
  Canvas(kWordSaveChanges)->BringUpModal(false);
  return kResultHandled;
}

int32_t CUIController::QuitCommand() {
  if (Modal()) return kResultCancelled;
  if (int32_t r = GuardWithPrompt(kDocQuitPending)) return r;
  if (appl_) appl_->Stop();
  return kResultHandled;
}

int32_t CUIController::OpenCommand(bool merge) {
  const bool option = CAppl::AltHeld();
  if (!DocWindow() || !peers_) return kResultHandled;
  const uint32_t bits = kDocOpenPending | (merge ? uint32_t(kDocMergePending) : 0u) |
                        (option ? uint32_t(kDocOptionPending) : 0u);
  if (int32_t r = GuardWithPrompt(bits)) return r;
  if (int32_t err = SetUp(kWordDocSetup)) return err;
  if (int32_t err = SetUp(kWordSaveChanges)) return err;
  peers_->DocSetupSetTitle(nullptr, true);
  const int32_t err = peers_->OpenDocument(nullptr, merge, option);
  if (err == 0) SetDocBits(kDocFromFile, 0);
  UpdateDocumentDependants();
  return err ? err : kResultHandled;
}

int32_t CUIController::DoCommand(FourCC code) {
  CShellPeers* p = peers_;
  const bool doc = DocWindow() && p;
  auto canvasThen = [&](int32_t word, auto&& load, bool bringUp) -> int32_t {
    if (!Canvas(word) || !p) return kResultHandled;
    if (int32_t err = SetUp(word)) return err;
    if (int32_t err = load()) return err;
    return bringUp ? BringUp(word) : kResultHandled;
  };
  switch (code) {
    case MakeFourCC("abot"): {
      const int32_t err = ShowAbout();
      return err ? err : kResultHandled;
    }
    case MakeFourCC("aset"):
      return canvasThen(
          kWordTimeEditor, [&] { return p->TimeEditorLoadFromDocument(); }, true);
    case MakeFourCC("attr"):
      if (doc && p->IsCameraSelection())
        return canvasThen(
            kWordCameraEditor,
            [&] {
              const int32_t err = p->CameraEditorLoad(true);
              return err ? err : p->CameraEditorOpen();
            },
            false);
      return canvasThen(
          kWordObjAttrsEditor, [&] { return p->ObjAttrsEditorOpen(); }, false);
    case MakeFourCC("cler"):
    case MakeFourCC("copy"):
    case MakeFourCC("cpma"):
    case MakeFourCC("cpmt"):
    case MakeFourCC("cut "):
    case MakeFourCC("desa"):
    case MakeFourCC("invs"):
    case MakeFourCC("pama"):
    case MakeFourCC("pamt"):
    case MakeFourCC("pste"):
    case MakeFourCC("sela"):
    case MakeFourCC("undo"): {
      if (!doc) return kResultHandled;
      const int32_t err = p->EditCommand(code);
      return err ? err : kResultHandled;
    }
    case MakeFourCC("crnd"):
    case MakeFourCC("rndr"): {
      if (!DocWindow()) return kResultHandled;
      CElementMessage m(CElementMessage::kUsed,
                        code == MakeFourCC("crnd") ? "clear & render button" : "resume render button",
                        nullptr, "doc window", CElementMessage::kBroadcast);
      const int32_t r = DocWindow()->HandleElementMessage(m);
      return r == 0 ? kResultHandled : r;
    }
    case MakeFourCC("dset"):
      return canvasThen(
          kWordDocSetup,
          [&] {
            p->DocSetupSetTitle(nullptr, false);
            return p->DocSetupOpen();
          },
          false);
    case MakeFourCC("mrep"):
      return canvasThen(
          kWordReplicate, [&] { return p->ReplicateDialogLoad(); }, true);
    case MakeFourCC("e2dP"):
      if (ShiftDown())
        return canvasThen(
            kWordDeepTexture, [] { return 0; }, true);
      return canvasThen(
          kWordPictTextures,
          [&] {
            p->PictTexturesShowPictures();
            return 0;
          },
          true);
    case MakeFourCC("e3dT"):
      return canvasThen(
          kWordDeepTexture, [&] { return p->DeepTextureEditTexture(); }, false);
    case MakeFourCC("emat"):
      return canvasThen(
          kWordMaterialEditor, [&] { return p->MaterialEditorLoadSelection(); }, true);
    case MakeFourCC("crep"):
    case MakeFourCC("dupl"):
    case MakeFourCC("repl"):
    case MakeFourCC("flya"):
    case MakeFourCC("grup"):
    case MakeFourCC("ugrp"):
    case MakeFourCC("help"):
    case MakeFourCC("impt"):
    case MakeFourCC("pict"):
    case MakeFourCC("prnt"):
    case MakeFourCC("save"):
    case MakeFourCC("svas"): {
      if (!doc) return kResultHandled;
      const int32_t err = p->DocumentCommand(code);
      return err ? err : kResultHandled;
    }
    case MakeFourCC("edit"): {
      if (!doc) return kResultHandled;
      // With nothing selected the document window has said so in a warning: no failure to report.
      const int32_t err = p->DocumentCommand(code);
      return err && err != kResultNotHandled ? err : kResultHandled;
    }
    case MakeFourCC("pgst"):
      if (doc) p->DocumentCommand(code);
      return kResultHandled;
    case MakeFourCC("open"):
      return OpenCommand(false);
    case MakeFourCC("mrge"):
      return OpenCommand(true);
    case MakeFourCC("ndoc"): {
      if (!Canvas(kWordSaveChanges) || !Canvas(kWordDocSetup) || !p) return kResultHandled;
      if (int32_t err = SetUp(kWordSaveChanges)) return err;
      if (int32_t err = SetUp(kWordDocSetup)) return err;
      if (int32_t r = GuardWithPrompt(0)) return r;
      p->DocSetupSetTitle(nullptr, true);
      const int32_t err = p->DocSetupOpen();
      return err ? err : kResultHandled;
    }
    case MakeFourCC("mrnd"):
      // A program without the make-movie dialog (the lower layers' own) asks its peers.
      if (!Canvas(kWordMakeMovie) && p) {
        const int32_t err = p->MakeMovieOpen();
        return err ? err : kResultHandled;
      }
      return canvasThen(
          kWordMakeMovie, [&] { return p->MakeMovieOpen(); }, false);
    case MakeFourCC("obox"):
    case MakeFourCC("olat"): {
      if (!doc) return kResultHandled;
      const int32_t err = p->ShowSelectionAsBox(code == MakeFourCC("obox"));
      return err ? err : kResultHandled;
    }
    case MakeFourCC("pref"):
      return canvasThen(
          kWordPrefsDialog, [&] { return p->PrefsDialogLoad(); }, true);
    case MakeFourCC("quit"):
      return QuitCommand();
    case MakeFourCC("rese"): {
      const int32_t err = ResetPalettes();
      return err ? err : kResultHandled;
    }
    case MakeFourCC("resp"):
      LayOutPalettes(false, true);
      return kResultHandled;
    case MakeFourCC("rvrt"): {
      if (!doc) return kResultHandled;
      if (DocumentChanged() && Canvas(kWordRevertChanges)) {
        if (int32_t err = SetUp(kWordRevertChanges)) return err;
        return BringUp(kWordRevertChanges);
      }
      const int32_t err = p->Revert();
      UpdateDocumentDependants();
      if (err) return err;
      CElementMessage m(CElementMessage::kUsed, "doc setup", nullptr, "doc setup",
                        CElementMessage::kBroadcast);
      return function_.Broadcast(m);
    }
    case MakeFourCC("drnd"): {
      if (Canvas(kWordExportRender))
        return canvasThen(
            kWordExportRender, [&] { return p->ExportRenderLoad(); }, true);
      // Without the export dialog, the document's render size goes to disk as it stands.
      if (!doc) return kResultHandled;
      const int32_t err = p->DocumentCommand(code);
      return err ? err : kResultHandled;
    }
    case MakeFourCC("time"):
      return canvasThen(
          kWordTimeRoom, [&] { return p->TimeRoomOpen(); }, false);
    case MakeFourCC("expt"):  // the code is known but has no routine
    default:
      return kResultHandled;
  }
}

int32_t CUIController::HandleMenuCommand(int32_t menuHandle, int32_t itemId) {
  if (Modal()) return 0;
  intptr_t code = 0;
  if (!menuBar_.FindCommand(code, menuHandle, itemId) || code == 0) return 0;
  if (normalLayout_ && appl_) appl_->HideMenuBar();
  return DoCommand(FourCC(code));
}

int32_t CUIController::HandleKey(const CEvent& key, bool systemKey) {
  if (Modal()) return 0;
  if (systemKey && key.key == 115) return DoCommand(MakeFourCC("quit"));
  const bool ctrl = key.modifiers & kModControl;
  const bool alt = key.modifiers & kModOption;
  const bool shift = key.modifiers & kModShift;
  if (ctrl) UpdateMenuCommands();  // greyed items cannot be reached by their keys
  intptr_t code = 0;
  if (menuBar_.FindKeyEquivalent(key.key, code, ctrl, alt, shift)) return DoCommand(FourCC(code));
  if (!ctrl) return 0;
  if (key.key == kVkTab) {
    const int32_t palettes[] = {kWordControlPalette, kWordCreatePalette, kWordEditPalette,
                                kWordSkyFogPalette,  kWordTimePalette,   kWordDisplayPalette};
    bool anyVisible = false;
    for (int32_t w : palettes)
      if (Canvas(w) && Canvas(w)->Visible()) anyVisible = true;
    if (palettesHidden_ && anyVisible) palettesHidden_ = false;
    ShowPalettes(palettesHidden_, true, true);
    return kResultHandled;
  }
  if (key.key == 84 || key.key == 116) return DoCommand(MakeFourCC("edit"));
  return 0;
}

int32_t CUIController::FilterElementMessage(CElementMessage& m) {
  CShellPeers* p = peers_;
  if (m.kind == CElementMessage::kUsed) {
    if (m.NameIs("ui min max")) {
      LayOutPalettes(normalLayout_, true);
      return kResultHandled;
    }
    if (m.GroupIs("control palette") && m.NameIs("fly through control")) return DoCommand(MakeFourCC("flya"));
    if (m.NameIs("reset palettes")) {
      LayOutPalettes(false, true);
      return kResultHandled;
    }
    if (m.GroupIs("time palette") && m.NameIs("time room button")) return DoCommand(MakeFourCC("time"));
    if (m.GroupIs("sky&fog palette") && m.NameIs("edit sky&fog")) {
      if (Canvas(kWordSkyFogEditor) && p && SetUp(kWordSkyFogEditor) == 0) p->SkyFogEditorOpen();
    } else if (m.GroupIs("edit palette") && m.NameIs("3d transformation")) {
      if (Canvas(kWordTransformEditor) && p && SetUp(kWordTransformEditor) == 0 &&
          p->TransformEditorLoad(m.data[0]) == 0)
        BringUp(kWordTransformEditor);
    } else if (m.GroupIs("control palette") && m.NameIs("edit camera")) {
      if (Canvas(kWordCameraEditor) && p && SetUp(kWordCameraEditor) == 0 && p->CameraEditorLoad(false) == 0)
        p->CameraEditorOpen();
      return kResultHandled;
    } else if (m.GroupIs("edit palette")) {
      if (m.NameIs("edit 2d picture")) return DoCommand(MakeFourCC("e2dP"));
      if (m.NameIs("edit 3d texture")) return DoCommand(MakeFourCC("e3dT"));
    } else if (m.GroupIs("menu bar")) {
      if (m.NameIs("doc setup")) return DoCommand(MakeFourCC("dset"));
      if (m.NameIs("attibutes")) return DoCommand(MakeFourCC("attr"));  // so spelled
      if (m.NameIs("preferences")) return DoCommand(MakeFourCC("pref"));
      return kResultNotHandled;
    } else if (m.GroupIs("doc window")) {
      if (m.NameIs("new document")) return NewDocument(m.point1, m.point2, m.Variant(), m.VariantValue());
      if (m.NameIs("update document dependants")) {
        UpdateDocumentDependants();
        return kResultHandled;
      }
    }
  }
  if (!pending_.empty() && m.GroupIs("save changes")) {
    SetDocBits(0, kDocPendingFiles);
    if (m.NameIs("save")) {
      const int32_t r = DoCommand(MakeFourCC("save"));
      if (r != 0 && r != kResultHandled) pending_.clear();
      return r;
    }
    if (m.NameIs("dont save")) {
      SetDocBits(0, kDocChanged);
      return kResultHandled;
    }
    if (m.NameIs("save cancel")) {
      pending_.clear();
      return kResultHandled;
    }
  }
  if (m.GroupIs("doc image") && m.NameIs("mat chiclet")) return DoCommand(MakeFourCC("emat"));
  return 0;
}

int32_t CUIController::ShowAbout() {
  const std::string path = (dataFolder_.empty() ? std::string(".") : dataFolder_) + "/splashscreen.dat";
  CResourceEnv env(CFileSp(path), CFile::kPermRead);
  if (!env.IsOpen()) return 13;
  CSplashCanvas about;
  if (!about.IsValid()) return 13;
  if (int32_t err = about.Setup(env)) return err;
  return about.RunAbout();
}
