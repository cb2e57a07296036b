// The command dispatcher, the controller's filter on the bus, and the menu and key entries.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/CPaletteCanvas.h"
#include "app/CShellPeers.h"
#include "app/CSplashCanvas.h"
#include "app/CUIController.h"
#include "quorl/CConsole.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CWinAppl.h"

namespace {
CAppl* Appl() { return CAppl::Appl(); }
// Reads as not held when there is no application object, so commands still run, in their plain
// form.
bool ShiftDown() { return Appl() && Appl()->ShiftDown(); }
}  // namespace

// A word without a canvas answers 0 like a successful set-up, so callers that go on to use the
// canvas have to test for it themselves.
int32_t CUIController::SetUp(int32_t word) {
  CPaletteCanvas* c = Canvas(word);
  return c ? c->EnsureSetUp() : 0;
}

// Answers kResultHandled even when the word is empty, so a command can return this result
// directly.
int32_t CUIController::BringUp(int32_t word) {
  if (CPaletteCanvas* c = Canvas(word)) c->BringUpModal(false);
  return kResultHandled;
}

// Commands that would lose the document's changes ask first: the pending bits say what to do
// after the answer.
int32_t CUIController::GuardWithPrompt(uint32_t pendingBits) {
  // 0 tells the caller to go ahead at once: there is nothing to lose, or no prompt to ask with.
  // Any other value, the prompt's kResultHandled included, makes the caller return without doing
  // its work.
  if (!DocumentChanged() || !Canvas(kWordSaveChanges)) return 0;
  if (int32_t err = SetUp(kWordSaveChanges)) return err;
  // Set only after the prompt's set-up succeeded. A failed set-up returns above and leaves no
  // pending bit for a question that was never asked.
  SetDocBits(pendingBits, 0);
  Canvas(kWordSaveChanges)->BringUpModal(false);
  return kResultHandled;
}

// The application stops only when the guard answers 0. With unsaved changes this returns with the
// prompt up and kDocQuitPending set, and the application still running.
int32_t CUIController::QuitCommand() {
  if (Modal()) return kResultCancelled;
  if (int32_t r = GuardWithPrompt(kDocQuitPending)) return r;
  if (appl_) appl_->Stop();
  return kResultHandled;
}

int32_t CUIController::OpenCommand(bool merge) {
  // Read first, so the choice reflects the key as it was when the command began and not after a
  // prompt or dialog has been up.
  const bool option = CAppl::AltHeld();
  if (!DocWindow() || !peers_) return kResultHandled;
  // The whole request is packed into the flags so that it outlives this call while the prompt is
  // up. A merge with Alt held gives 0x8 | 0x10 | 0x20 = 0x38, a plain open 0x8.
  const uint32_t bits = kDocOpenPending | (merge ? uint32_t(kDocMergePending) : 0u) |
                        (option ? uint32_t(kDocOptionPending) : 0u);
  if (int32_t r = GuardWithPrompt(bits)) return r;
  // Both dialogs are set up before the document is touched, so a set-up failure leaves the present
  // document as it was. An empty word passes as success.
  if (int32_t err = SetUp(kWordDocSetup)) return err;
  if (int32_t err = SetUp(kWordSaveChanges)) return err;
  peers_->DocSetupSetTitle(nullptr, true);
  const int32_t err = peers_->OpenDocument(nullptr, merge, option);
  // Only a plain open marks the document as coming from a file; a merge leaves that bit alone and
  // sets kDocChanged further down.
  if (err == 0 && !merge) SetDocBits(kDocFromFile, 0);
  // Runs after a failed open too, before the error is returned.
  UpdateDocumentDependants();
  // The merged objects are a change to the scene, to be saved or let go when it closes.
  if (err == 0 && merge) SetDocBits(kDocChanged, 0);
  return err ? err : kResultHandled;
}

// The command handlers: each answers as the command's result, kResultHandled when the command is
// done or has nothing to work on (no document, no peers, no canvas).
struct CUIController::Commands {
  using Handler = int32_t (*)(CUIController& c, FourCC code);
  // One line of the command table. DoCommand passes the matched code on to the handler, so one
  // handler can serve several codes and tell them apart.
  struct Route {
    FourCC code;
    Handler handler;
  };
  // The canvases a command sets up and loads through a peer, and perhaps brings up.
  struct CanvasRoute {
    FourCC code;
    int32_t word;
    // Called on the peers after the canvas has been set up; a non-zero answer ends the command and
    // the canvas is not brought up.
    int32_t (CShellPeers::*load)();
    // False where LoadCanvas is to stop after the load and leave the canvas as the peer's call
    // left it.
    bool bringUp;
  };

  // Turns a success of 0 into kResultHandled, because HandleMenuCommand and HandleKey answer 0
  // when they found nothing to do. Errors pass through unchanged.
  static int32_t Done(int32_t err) { return err ? err : kResultHandled; }
  // Handlers test this before they use peers_ directly; the document window and the peers can each
  // be missing.
  static bool HasDocument(const CUIController& c) { return c.DocWindow() && c.peers_; }

  // The common path of the dialog commands: test for canvas and peers, set up, load, then perhaps
  // bring up. The order matters, since load works on a canvas that is already set up, and a dialog
  // whose load failed must not appear. The peers are tested before load is called, so a load that
  // captured a null peers pointer is not run.
  template <class Load>
  static int32_t LoadCanvas(CUIController& c, int32_t word, Load&& load, bool bringUp) {
    if (!c.Canvas(word) || !c.peers_) return kResultHandled;
    if (int32_t err = c.SetUp(word)) return err;
    if (int32_t err = load()) return err;
    return bringUp ? c.BringUp(word) : kResultHandled;
  }

  static int32_t Canvas(CUIController& c, FourCC code) {
    static constexpr CanvasRoute kCanvases[] = {
        {MakeFourCC("aset"), kWordTimeEditor, &CShellPeers::TimeEditorLoadFromDocument, true},
        {MakeFourCC("mrep"), kWordReplicate, &CShellPeers::ReplicateDialogLoad, true},
        {MakeFourCC("e3dT"), kWordDeepTexture, &CShellPeers::DeepTextureEditTexture, false},
        {MakeFourCC("emat"), kWordMaterialEditor, &CShellPeers::MaterialEditorLoadSelection, true},
        {MakeFourCC("pref"), kWordPrefsDialog, &CShellPeers::PrefsDialogLoad, true},
        {MakeFourCC("time"), kWordTimeRoom, &CShellPeers::TimeRoomOpen, false},
    };
    for (const CanvasRoute& r : kCanvases)
      if (r.code == code)
        return LoadCanvas(
            c, r.word, [&] { return (c.peers_->*r.load)(); }, r.bringUp);
    // Reached only by a code routed here in kRoutes without a line in kCanvases; a new canvas
    // command needs both.
    return kResultHandled;
  }

  static int32_t About(CUIController& c, FourCC) { return Done(c.ShowAbout()); }

  // The camera editor for a camera, else the object's attributes.
  static int32_t Attributes(CUIController& c, FourCC) {
    CShellPeers* p = c.peers_;
    // HasDocument comes first because it also proves p non-null for the selection test.
    if (HasDocument(c) && p->IsCameraSelection())
      return LoadCanvas(
          c, kWordCameraEditor,
          [p] {
            const int32_t err = p->CameraEditorLoad(true);
            return err ? err : p->CameraEditorOpen();
          },
          false);
    // p may be null here; LoadCanvas returns before calling the lambda in that case.
    return LoadCanvas(
        c, kWordObjAttrsEditor, [p] { return p->ObjAttrsEditorOpen(); }, false);
  }

  static int32_t Edit(CUIController& c, FourCC code) {
    return HasDocument(c) ? Done(c.peers_->EditCommand(code)) : kResultHandled;
  }

  static int32_t Document(CUIController& c, FourCC code) {
    return HasDocument(c) ? Done(c.peers_->DocumentCommand(code)) : kResultHandled;
  }

  // With nothing selected the document window has said so in a warning: no failure to report.
  static int32_t EditSelection(CUIController& c, FourCC code) {
    if (!HasDocument(c)) return kResultHandled;
    const int32_t err = c.peers_->DocumentCommand(code);
    // Only kResultNotHandled is swallowed; other errors are still returned to the caller.
    return err && err != kResultNotHandled ? err : kResultHandled;
  }

  static int32_t PageSetup(CUIController& c, FourCC code) {
    // The peer's result is dropped, so this command answers kResultHandled whatever came of it.
    if (HasDocument(c)) c.peers_->DocumentCommand(code);
    return kResultHandled;
  }

  static int32_t RenderButton(CUIController& c, FourCC code) {
    if (!c.DocWindow()) return kResultHandled;
    // The command is passed to the document window as if its button had been used: "crnd" becomes
    // the clear and render button, "rndr" the resume button. It needs the window but not the
    // peers.
    CElementMessage m(CElementMessage::kUsed,
                      code == MakeFourCC("crnd") ? "clear & render button" : "resume render button", nullptr,
                      "doc window", CElementMessage::kBroadcast);
    const int32_t r = c.DocWindow()->HandleElementMessage(m);
    return r == 0 ? kResultHandled : r;
  }

  static int32_t DocSetup(CUIController& c, FourCC) {
    CShellPeers* p = c.peers_;
    return LoadCanvas(
        c, kWordDocSetup,
        [p] {
          p->DocSetupSetTitle(nullptr, false);
          return p->DocSetupOpen();
        },
        false);
  }

  // With shift, the deep texture editor on its own.
  static int32_t PictureEditor(CUIController& c, FourCC) {
    // The load does nothing and answers 0, so LoadCanvas goes straight from set-up to bringing the
    // editor up.
    if (ShiftDown())
      return LoadCanvas(
          c, kWordDeepTexture, [] { return 0; }, true);
    CShellPeers* p = c.peers_;
    return LoadCanvas(
        c, kWordPictTextures,
        [p] {
          p->PictTexturesShowPictures();
          return 0;
        },
        true);
  }

  static int32_t Open(CUIController& c, FourCC code) { return c.OpenCommand(code == MakeFourCC("mrge")); }

  static int32_t NewDocument(CUIController& c, FourCC) {
    // Both dialogs must exist, or the command does nothing; this keeps the guard below from
    // passing a changed document merely because its prompt is missing.
    if (!c.Canvas(kWordSaveChanges) || !c.Canvas(kWordDocSetup) || !c.peers_) return kResultHandled;
    if (int32_t err = c.SetUp(kWordSaveChanges)) return err;
    if (int32_t err = c.SetUp(kWordDocSetup)) return err;
    // No pending bits are given, unlike open and quit: the flags carry no follow-up action while
    // the prompt is up.
    if (int32_t r = c.GuardWithPrompt(0)) return r;
    c.peers_->DocSetupSetTitle(nullptr, true);
    return Done(c.peers_->DocSetupOpen());
  }

  // A program without the make-movie dialog (the lower layers' own) asks its peers.
  static int32_t MakeMovie(CUIController& c, FourCC) {
    CShellPeers* p = c.peers_;
    // Without peers as well, control falls to LoadCanvas, which answers kResultHandled for the
    // empty word.
    if (!c.Canvas(kWordMakeMovie) && p) return Done(p->MakeMovieOpen());
    return LoadCanvas(
        c, kWordMakeMovie, [p] { return p->MakeMovieOpen(); }, false);
  }

  static int32_t SelectionAsBox(CUIController& c, FourCC code) {
    return HasDocument(c) ? Done(c.peers_->ShowSelectionAsBox(code == MakeFourCC("obox"))) : kResultHandled;
  }

  static int32_t Quit(CUIController& c, FourCC) { return c.QuitCommand(); }

  static int32_t ResetPalettes(CUIController& c, FourCC) { return Done(c.ResetPalettes()); }

  static int32_t RestorePalettes(CUIController& c, FourCC) {
    c.LayOutPalettes(false, true);
    return kResultHandled;
  }

  static int32_t Revert(CUIController& c, FourCC) {
    if (!HasDocument(c)) return kResultHandled;
    // A changed document gets the confirmation dialog and the command ends there. The direct
    // revert below is for an unchanged document, or for a program without that dialog.
    if (c.DocumentChanged() && c.Canvas(kWordRevertChanges)) {
      if (int32_t err = c.SetUp(kWordRevertChanges)) return err;
      return c.BringUp(kWordRevertChanges);
    }
    const int32_t err = c.peers_->Revert();
    c.UpdateDocumentDependants();
    if (err) return err;
    // Sent only after a successful revert, whereas the dependants are updated either way.
    CElementMessage m(CElementMessage::kUsed, "doc setup", nullptr, "doc setup", CElementMessage::kBroadcast);
    return c.function_.Broadcast(m);
  }

  // Without the export dialog, the document's render size goes to disk as it stands.
  static int32_t ExportRender(CUIController& c, FourCC code) {
    CShellPeers* p = c.peers_;
    if (c.Canvas(kWordExportRender))
      return LoadCanvas(
          c, kWordExportRender, [p] { return p->ExportRenderLoad(); }, true);
    return Document(c, code);
  }

  // "expt" is known but has no routine: like an unknown code, it is handled by doing nothing.
  static constexpr Route kRoutes[] = {
      {MakeFourCC("abot"), About},          {MakeFourCC("aset"), Canvas},
      {MakeFourCC("attr"), Attributes},     {MakeFourCC("cler"), Edit},
      {MakeFourCC("copy"), Edit},           {MakeFourCC("cpma"), Edit},
      {MakeFourCC("cpmt"), Edit},           {MakeFourCC("cut "), Edit},
      {MakeFourCC("desa"), Edit},           {MakeFourCC("invs"), Edit},
      {MakeFourCC("pama"), Edit},           {MakeFourCC("pamt"), Edit},
      {MakeFourCC("pste"), Edit},           {MakeFourCC("sela"), Edit},
      {MakeFourCC("undo"), Edit},           {MakeFourCC("crnd"), RenderButton},
      {MakeFourCC("rndr"), RenderButton},   {MakeFourCC("dset"), DocSetup},
      {MakeFourCC("mrep"), Canvas},         {MakeFourCC("e2dP"), PictureEditor},
      {MakeFourCC("e3dT"), Canvas},         {MakeFourCC("emat"), Canvas},
      {MakeFourCC("crep"), Document},       {MakeFourCC("dupl"), Document},
      {MakeFourCC("repl"), Document},       {MakeFourCC("flya"), Document},
      {MakeFourCC("grup"), Document},       {MakeFourCC("ugrp"), Document},
      {MakeFourCC("help"), Document},       {MakeFourCC("impt"), Document},
      {MakeFourCC("pict"), Document},       {MakeFourCC("prnt"), Document},
      {MakeFourCC("save"), Document},       {MakeFourCC("svas"), Document},
      {MakeFourCC("edit"), EditSelection},  {MakeFourCC("pgst"), PageSetup},
      {MakeFourCC("open"), Open},           {MakeFourCC("mrge"), Open},
      {MakeFourCC("ndoc"), NewDocument},    {MakeFourCC("mrnd"), MakeMovie},
      {MakeFourCC("obox"), SelectionAsBox}, {MakeFourCC("olat"), SelectionAsBox},
      {MakeFourCC("pref"), Canvas},         {MakeFourCC("quit"), Quit},
      {MakeFourCC("rese"), ResetPalettes},  {MakeFourCC("resp"), RestorePalettes},
      {MakeFourCC("rvrt"), Revert},         {MakeFourCC("drnd"), ExportRender},
      {MakeFourCC("time"), Canvas},
  };
};

// The first route with the code wins. A code without a route answers kResultHandled, so a caller
// cannot tell it from a command that was carried out.
int32_t CUIController::DoCommand(FourCC code) {
  for (const Commands::Route& r : Commands::kRoutes)
    if (r.code == code) return r.handler(*this, code);
  return kResultHandled;
}

// 0 means that no command was run: a modal canvas is up, the item is not in the menu bar, or it
// carries no code.
int32_t CUIController::HandleMenuCommand(int32_t menuHandle, int32_t itemId) {
  if (Modal()) return 0;
  intptr_t code = 0;
  if (!menuBar_.FindCommand(code, menuHandle, itemId) || code == 0) return 0;
  // In the normal layout the bar is put away before the command runs, so it is already gone when a
  // dialog comes up. The desktop-wide layout keeps it shown.
  if (normalLayout_ && appl_) appl_->HideMenuBar();
  return DoCommand(FourCC(code));
}

// Keys are tried in a fixed order: the quit system key, the menu equivalents, then the
// controller's own Ctrl keys. A menu item with the same key therefore wins over the Ctrl keys
// below. 0 leaves the key to others.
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
    // The flag can be out of date when a palette was shown singly after all were hidden. Clearing
    // it makes this press hide what is visible instead of showing the rest.
    if (palettesHidden_ && anyVisible) palettesHidden_ = false;
    // Passing the flag as "show" makes the key a toggle, since ShowPalettes then stores the
    // opposite. With the flag false, the palettes are hidden and it becomes true; the next press
    // shows them and it becomes false.
    ShowPalettes(palettesHidden_, true, true);
    return kResultHandled;
  }
  if (key.key == 84 || key.key == 116) return DoCommand(MakeFourCC("edit"));
  // The digit becomes a zero-based index into kPalettes: Ctrl+4 gives 3, the control palette. Alt
  // or Shift leaves the digit to others.
  if (!alt && !shift && key.key >= '1' && key.key <= '6') return HidePaletteInFront(key.key - '1');
  return 0;
}

int32_t CUIController::HidePaletteInFront(int32_t index) {
  // Ctrl+1 to Ctrl+6 in the order the document window's keys show them. The create, edit and
  // sky & fog palettes share one place and a row of tabs: they hide together, or the next of them
  // would show where the user asked for none.
  constexpr int32_t kPalettes[] = {kWordCreatePalette,  kWordEditPalette, kWordSkyFogPalette,
                                   kWordControlPalette, kWordTimePalette, kWordDisplayPalette};
  constexpr int32_t kTabbedPalettes = 3;
  // An index outside the table or an empty word gives null, and the test below then leaves the key
  // alone.
  CCanvas* pressed = index >= 0 && index < int32_t(std::size(kPalettes)) ? Canvas(kPalettes[index]) : nullptr;
  CConsole* console = pressed ? pressed->Console() : nullptr;
  if (!console || !pressed->Visible()) return 0;  // the document window's key shows it
  const bool tabbed = index < kTabbedPalettes;
  if (tabbed) {
    // Only the one in front hides them; a key of one behind brings that one forward.
    const std::vector<CCanvas*>& order = console->ZOrder();
    // A palette's position in the console's order; a higher position counts as further in front.
    const auto place = [&](const CCanvas* c) {
      return std::find(order.begin(), order.end(), c) - order.begin();
    };
    for (int32_t i = 0; i < kTabbedPalettes; ++i)
      if (CCanvas* mate = Canvas(kPalettes[i]);
          mate && mate != pressed && mate->Visible() && place(mate) > place(pressed))
        return 0;
  }
  // With index 1, a tabbed palette, the loop covers 0 to 2 and hides every visible mate. With
  // index 4 it covers only 4, the time palette.
  for (int32_t i = tabbed ? 0 : index; i < (tabbed ? kTabbedPalettes : index + 1); ++i)
    if (CCanvas* c = Canvas(kPalettes[i]); c && c->Visible()) c->Hide();
  return kResultHandled;
}

// Turns messages from the palettes and the document window into commands or layout work. A return
// of 0 lets the message pass. Within the used messages the tests run from special to general, so
// "3d transformation" must stay ahead of the broader "edit palette" branch.
int32_t CUIController::FilterElementMessage(CElementMessage& m) {
  CShellPeers* p = peers_;
  if (m.kind == CElementMessage::kUsed) {
    if (m.NameIs("ui min max")) {
      // normalLayout_ is the opposite of desktop-wide, so passing it as desktopWide switches
      // layouts: true asks for the desktop-wide one, which sets it false, and the next message
      // goes back. The choice is also saved in the preferences.
      LayOutPalettes(normalLayout_, true);
      return kResultHandled;
    }
    if (m.GroupIs("control palette") && m.NameIs("fly through control")) return DoCommand(MakeFourCC("flya"));
    if (m.NameIs("reset palettes")) {
      // From the document window this follows a change of document size, so palettes that still
      // fit stay where they are. From elsewhere the normal layout is applied in full.
      if (m.GroupIs("doc window"))
        FrameResizedDocument();
      else
        LayOutPalettes(false, true);
      return kResultHandled;
    }
    if (m.GroupIs("time palette") && m.NameIs("time room button")) return DoCommand(MakeFourCC("time"));
    if (m.GroupIs("sky&fog palette") && m.NameIs("edit sky&fog")) {
      if (Canvas(kWordSkyFogEditor) && p && SetUp(kWordSkyFogEditor) == 0) p->SkyFogEditorOpen();
    } else if (m.GroupIs("edit palette") && m.NameIs("3d transformation")) {
      // Each step runs only if the one before succeeded, so the editor appears only once it has
      // been loaded with the message's value.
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
      // The message carries the arguments: point1 is the document size, point2 the render size,
      // and the variant the render option with its value.
      if (m.NameIs("new document")) return NewDocument(m.point1, m.point2, m.Variant(), m.VariantValue());
      if (m.NameIs("update document dependants")) {
        UpdateDocumentDependants();
        return kResultHandled;
      }
    }
  }
  // The prompt's answers are taken here only while files wait to be opened; otherwise they pass
  // on. This test stands outside the kUsed block, so it applies to messages of other kinds too.
  if (!pending_.empty() && m.GroupIs("save changes")) {
    SetDocBits(0, kDocPendingFiles);
    if (m.NameIs("save")) {
      const int32_t r = DoCommand(MakeFourCC("save"));
      // A failed save drops the waiting files, so that opening them cannot replace a document that
      // was not saved.
      if (r != 0 && r != kResultHandled) pending_.clear();
      return r;
    }
    if (m.NameIs("dont save")) {
      // With the changed bit cleared, the document no longer counts as having changes to ask
      // about.
      SetDocBits(0, kDocChanged);
      return kResultHandled;
    }
    if (m.NameIs("save cancel")) {
      // Cancelling forgets the waiting files as well and keeps the changed bit, so the document
      // stays as it was.
      pending_.clear();
      return kResultHandled;
    }
  }
  if (m.GroupIs("doc image") && m.NameIs("mat chiclet")) return DoCommand(MakeFourCC("emat"));
  return 0;
}

int32_t CUIController::ShowAbout() {
  // With no data folder set, the picture is looked for in the current directory, as
  // "./splashscreen.dat".
  const std::string path = (dataFolder_.empty() ? std::string(".") : dataFolder_) + "/splashscreen.dat";
  // Declared before the canvas, so the resource file stays open until the canvas that was set up
  // from it is destroyed.
  CResourceEnv env(CFileSp(path), CFile::kPermRead);
  if (!env.IsOpen()) return 13;
  CSplashCanvas about;
  if (!about.IsValid()) return 13;
  if (int32_t err = about.Setup(env)) return err;
  return about.RunAbout();
}
