#include <gtest/gtest.h>

#include "ControllerFixture.h"

namespace {

class Commands : public ControllerTest {
 protected:
  Commands() {
    Stubs({kWordDocWindow,     kWordControlPalette, kWordCreatePalette,  kWordEditPalette,
           kWordSkyFogPalette, kWordTimePalette,    kWordDisplayPalette, kWordTimeEditor,
           kWordCameraEditor,  kWordObjAttrsEditor, kWordDocSetup,       kWordReplicate,
           kWordDeepTexture,   kWordPictTextures,   kWordMaterialEditor, kWordMakeMovie,
           kWordPrefsDialog,   kWordTimeRoom,       kWordSaveChanges,    kWordRevertChanges,
           kWordExportRender,  kWordSkyFogEditor,   kWordTransformEditor});
    build = Build();
    peers.calls.clear();
  }
  void Modifiers(uint32_t m) {
    CEvent e;
    e.kind = CEvent::kKeyDown;
    e.key = 0;
    e.modifiers = m;
    appl.Console().Post(e);
    CEvent taken;
    appl.Console().TakeEvent(CEvent::kAllMask, taken);
  }
  int32_t build = -1;
};

TEST_F(Commands, DispatchTable) {
  ASSERT_EQ(build, 0);
  using V = std::vector<std::string>;
  struct Case {
    const char* code;
    uint32_t flags;  // document flags before
    bool camera;
    uint32_t modifiers;
    V calls;
    int32_t result;
    int32_t modalWord;    // the canvas brought up (0: none)
    uint32_t flagsAfter;  // document flags after
  };
  const Case cases[] = {
      {"aset", 0, false, 0, {"TimeEditorLoadFromDocument"}, 26, kWordTimeEditor, 0},
      {"attr", 0, false, 0, {"IsCameraSelection", "ObjAttrsEditorOpen"}, 26, 0, 0},
      {"attr", 0, true, 0, {"IsCameraSelection", "CameraEditorLoadMain", "CameraEditorOpen"}, 26, 0, 0},
      {"copy", 0, false, 0, {"EditCommand"}, 26, 0, 0},
      {"dset", 0, false, 0, {"DocSetupTitle", "DocSetupOpen"}, 26, 0, 0},
      {"mrep", 0, false, 0, {"ReplicateDialogLoad"}, 26, kWordReplicate, 0},
      {"e2dP", 0, false, 0, {"PictTexturesShowPictures"}, 26, kWordPictTextures, 0},
      {"e2dP", 0, false, kModShift, {}, 26, kWordDeepTexture, 0},
      {"e3dT", 0, false, 0, {"DeepTextureEditTexture"}, 26, 0, 0},
      {"emat", 0, false, 0, {"MaterialEditorLoadSelection"}, 26, kWordMaterialEditor, 0},
      {"dupl", 0, false, 0, {"DocumentCommand"}, 26, 0, 0},
      {"obox", 0, false, 0, {"ShowAsBox"}, 26, 0, 0},
      {"olat", 0, false, 0, {"ShowAsObject"}, 26, 0, 0},
      {"pref", 0, false, 0, {"PrefsDialogLoad"}, 26, kWordPrefsDialog, 0},
      {"time", 0, false, 0, {"TimeRoomOpen"}, 26, 0, 0},
      {"mrnd", 0, false, 0, {"MakeMovieOpen"}, 26, 0, 0},
      {"drnd", 0, false, 0, {"ExportRenderLoad"}, 26, kWordExportRender, 0},
      {"expt", 0, false, 0, {}, 26, 0, 0},
      {"zzzz", 0, false, 0, {}, 26, 0, 0},
      {"open", 0, false, 0, {"DocSetupTitleNew", "OpenDocument", "UpdateDocumentDependants"}, 26, 0, 0x40},
      // A merge adds to the scene: a change to save, on a scene with or without a file of its own.
      {"mrge", 0, false, 0, {"DocSetupTitleNew", "MergeDocument", "UpdateDocumentDependants"}, 26, 0, 0x1},
      {"mrge",
       0x40,
       false,
       0,
       {"DocSetupTitleNew", "MergeDocument", "UpdateDocumentDependants"},
       26,
       0,
       0x41},
      // A changed document asks first: the pending bits say what follows the answer.
      {"open", 0x1, false, 0, {}, 26, kWordSaveChanges, 0x1 | 0x8},
      {"mrge", 0x1, false, kModOption, {}, 26, kWordSaveChanges, 0x1 | 0x8 | 0x10 | 0x20},
      {"quit", 0x1, false, 0, {}, 26, kWordSaveChanges, 0x1 | 0x4},
      {"ndoc", 0x1, false, 0, {}, 26, kWordSaveChanges, 0x1},
      {"ndoc", 0, false, 0, {"DocSetupTitleNew", "DocSetupOpen"}, 26, 0, 0},
      {"rvrt", 0x1, false, 0, {}, 26, kWordRevertChanges, 0x1},
      {"rvrt", 0, false, 0, {"Revert", "UpdateDocumentDependants"}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    peers.calls.clear();
    peers.codes.clear();
    peers.flags = c.flags;
    peers.cameraSelection = c.camera;
    Modifiers(c.modifiers);
    const FourCC code = MakeFourCC(*reinterpret_cast<const char(*)[5]>(c.code));
    EXPECT_EQ(ui.DoCommand(code), c.result) << c.code;
    EXPECT_EQ(peers.calls, c.calls) << c.code;
    EXPECT_EQ(ui.Function().ModalLevel(), c.modalWord ? 1 : 0) << c.code;
    if (c.modalWord) {
      EXPECT_TRUE(Stub(c.modalWord)->Visible()) << c.code;
      EXPECT_EQ(Stub(c.modalWord)->Level(), 1) << c.code;
      Stub(c.modalWord)->EndModal();
    }
    EXPECT_EQ(peers.flags, c.flagsAfter) << c.code;
    if (c.calls.size() == 1 && (c.calls[0] == "EditCommand" || c.calls[0] == "DocumentCommand")) {
      EXPECT_EQ(peers.codes, std::vector<FourCC>{code}) << c.code;
    }
  }
  Modifiers(0);
}

TEST_F(Commands, ErrorsComeBackAndModalRefusesQuit) {
  ASSERT_EQ(build, 0);
  struct Case {
    const char* code;
    const char* call;
    int32_t answer;
    int32_t result;
  };
  const Case cases[] = {{"save", "DocumentCommand", 7, 7},
                        {"pgst", "DocumentCommand", 7, 26},  // page setup always answers 26
                        // With nothing selected the edit command has warned already: no failure.
                        {"edit", "DocumentCommand", kResultNotHandled, 26},
                        {"edit", "DocumentCommand", 7, 7},
                        {"drnd", "ExportRenderLoad", 5, 5},
                        {"mrep", "ReplicateDialogLoad", 5, 5},
                        {"copy", "EditCommand", -43, -43}};
  for (const Case& c : cases) {
    peers.answers[c.call] = c.answer;
    EXPECT_EQ(ui.DoCommand(MakeFourCC(*reinterpret_cast<const char(*)[5]>(c.code))), c.result) << c.code;
    EXPECT_EQ(ui.Function().ModalLevel(), 0) << c.code << ": nothing is brought up after an error";
    peers.answers.clear();
  }
  Stub(kWordPrefsDialog)->BringUpModal(false);
  EXPECT_EQ(ui.DoCommand(MakeFourCC("quit")), kResultCancelled);
  EXPECT_EQ(ui.QueryEndSession(), kResultCancelled);
  EXPECT_EQ(ui.HandleMenuCommand(ui.MenuBar().Menu(0)->Handle(), 1), 0) << "menus do nothing while modal";
}

TEST_F(Commands, FilterTurnsElementMessagesIntoCommands) {
  ASSERT_EQ(build, 0);
  using V = std::vector<std::string>;
  struct Case {
    int32_t kind;
    const char* element;
    const char* group;
    V calls;
    int32_t result;
  };
  const Case cases[] = {
      {0, "attibutes", "menu bar", {"IsCameraSelection", "ObjAttrsEditorOpen"}, 26},
      {0, "attributes", "menu bar", {}, 1},
      {0, "preferences", "menu bar", {"PrefsDialogLoad"}, 26},
      {0, "doc setup", "menu bar", {"DocSetupTitle", "DocSetupOpen"}, 26},
      {0, "edit sky&fog", "sky&fog palette", {"SkyFogEditorOpen"}, 0},
      {0, "3d transformation", "edit palette", {"TransformEditorLoad"}, 0},
      {0, "edit camera", "control palette", {"CameraEditorLoadView", "CameraEditorOpen"}, 26},
      {0, "edit 3d texture", "edit palette", {"DeepTextureEditTexture"}, 26},
      // The edit palette's materials menu sends only the two texture editors' names.
      {0, "edit material", "edit palette", {}, 0},
      {0, "edit object", "edit palette", {}, 0},
      {0, "time room button", "time palette", {"TimeRoomOpen"}, 26},
      {0, "fly through control", "control palette", {"DocumentCommand"}, 26},
      {0, "update document dependants", "doc window", {"UpdateDocumentDependants"}, 26},
      {2, "mat chiclet", "doc image", {"MaterialEditorLoadSelection"}, 26},
      {2, "ui min max", nullptr, {}, 0},   // only kind 0 lays out
      {0, "save", "save changes", {}, 0},  // without pending files the document window answers
      {0, "whatever", "nobody", {}, 0},
  };
  for (const Case& c : cases) {
    peers.calls.clear();
    CElementMessage m(c.kind, c.element, nullptr, c.group, CElementMessage::kBroadcast);
    EXPECT_EQ(ui.FilterElementMessage(m), c.result) << c.element;
    EXPECT_EQ(peers.calls, c.calls) << c.element;
    while (ui.Function().ModalLevel() > 0) ui.Function().LowerModalLevel();
  }
  // "ui min max" toggles the layout, "reset palettes" always returns to the normal one.
  const bool normal = ui.NormalLayout();
  CElementMessage toggle(0, "ui min max", nullptr, "display palette", 1);
  ui.FilterElementMessage(toggle);
  EXPECT_EQ(ui.NormalLayout(), !normal);
  CElementMessage reset(0, "reset palettes", nullptr, nullptr, 1);
  ui.FilterElementMessage(reset);
  ui.FilterElementMessage(reset);
  EXPECT_TRUE(ui.NormalLayout());
}

TEST_F(Commands, PendingFilesWaitForTheAnswerOfTheSavePrompt) {
  ASSERT_EQ(build, 0);
  struct Case {
    const char* answer;
    int32_t saveResult;
    std::vector<std::string> opened;
  };
  const Case cases[] = {{"dont save", 0, {"/scenes/a.tn3", "/scenes/b c.tn3"}},
                        {"save", 0, {"/scenes/a.tn3", "/scenes/b c.tn3"}},
                        {"save", 7, {}},  // a failed save drops the files
                        {"save cancel", 0, {}}};
  for (const Case& c : cases) {
    peers.opened.clear();
    peers.answers["DocumentCommand"] = c.saveResult;
    peers.flags = kDocChanged;
    ui.AddFileToOpen("/scenes/a.tn3");
    ui.AddFileToOpen("/scenes/b c.tn3");
    appl.Process();
    EXPECT_TRUE(peers.opened.empty()) << c.answer << ": nothing opens before the answer";
    EXPECT_EQ(peers.flags & kDocPendingFiles, uint32_t(kDocPendingFiles));
    EXPECT_EQ(ui.Function().ModalLevel(), 1);
    appl.Process();
    EXPECT_EQ(ui.PendingFiles().size(), 2u) << "kept while the prompt is up";
    CElementMessage answer(0, c.answer, nullptr, "save changes", 1);
    ui.FilterElementMessage(answer);
    Stub(kWordSaveChanges)->EndModal();
    EXPECT_EQ(peers.flags & kDocPendingFiles, 0u);
    appl.Process();
    EXPECT_EQ(peers.opened, c.opened) << c.answer;
    EXPECT_TRUE(ui.PendingFiles().empty());
  }
  // An unchanged document opens the files at once.
  peers.opened.clear();
  peers.flags = 0;
  ui.AddFileToOpen("/x.tn3");
  appl.Process();
  EXPECT_EQ(peers.opened, std::vector<std::string>{"/x.tn3"});
  EXPECT_EQ(peers.flags & kDocFromFile, uint32_t(kDocFromFile));
}

TEST_F(Commands, KeysReachCommandsThroughTheMenus) {
  ASSERT_EQ(build, 0);
  struct Case {
    int32_t key;
    uint32_t modifiers;
    bool system;
    int32_t result;
    std::vector<FourCC> codes;
  };
  const Case cases[] = {
      {'S', kModControl, false, 26, {MakeFourCC("save")}},
      {'S', kModControl | kModShift, false, 26, {MakeFourCC("svas")}},
      {'S', 0, false, 0, {}},          // no modifier never matches
      {'S', kModOption, true, 0, {}},  // Alt alone is not Ctrl
      {'T', kModControl, false, 26, {MakeFourCC("edit")}},
      {'D', kModControl | kModShift, false, 26, {MakeFourCC("dupl")}},
      {'W', kModControl, false, 0, {}},
  };
  for (const Case& c : cases) {
    peers.codes.clear();
    peers.calls.clear();
    CEvent key;
    key.kind = CEvent::kKeyDown;
    key.key = c.key;
    key.modifiers = c.modifiers;
    EXPECT_EQ(ui.HandleKey(key, c.system), c.result) << c.key << "/" << c.modifiers;
    EXPECT_EQ(peers.codes, c.codes) << c.key << "/" << c.modifiers;
    if (c.modifiers & kModControl) {
      EXPECT_EQ(peers.Count("UpdateEditMenu"), 1u) << "edit items updated first";
    }
  }
  // A greyed item cannot be reached by its key.
  ui.MenuBar().EnableCommand(MakeFourCC("save"), false);
  peers.codes.clear();
  CEvent save;
  save.kind = CEvent::kKeyDown, save.key = 'S', save.modifiers = kModControl;
  EXPECT_EQ(ui.HandleKey(save, false), 0);
  EXPECT_TRUE(peers.codes.empty());
  // Ctrl+Tab hides the six palettes and shows them again.
  ui.ShowPalettes(true, false, false);
  CEvent tab;
  tab.kind = CEvent::kKeyDown, tab.key = kVkTab, tab.modifiers = kModControl;
  EXPECT_EQ(ui.HandleKey(tab, false), kResultHandled);
  EXPECT_FALSE(Stub(kWordTimePalette)->Visible());
  EXPECT_TRUE(ui.PalettesHidden());
  EXPECT_EQ(ui.HandleKey(tab, false), kResultHandled);
  EXPECT_TRUE(Stub(kWordTimePalette)->Visible());
  // One palette shown by other means while they are marked hidden: Ctrl+Tab hides the rest.
  ui.HandleKey(tab, false);
  Stub(kWordEditPalette)->Show();
  ui.HandleKey(tab, false);
  EXPECT_FALSE(Stub(kWordEditPalette)->Visible());
  // Alt+F4 quits unless a dialog is up.
  CEvent f4;
  f4.kind = CEvent::kKeyDown, f4.key = 115, f4.modifiers = kModOption;
  Stub(kWordPrefsDialog)->BringUpModal(false);
  EXPECT_EQ(ui.HandleKey(f4, true), 0);
  Stub(kWordPrefsDialog)->EndModal();
  peers.flags = 0;
  EXPECT_EQ(ui.HandleKey(f4, true), kResultHandled);
  EXPECT_FALSE(appl.Loop().Running());
}

// With a changed document the window's close asks first; a termination request (a signal) ends
// the program without asking and without saving, also while the prompt of a close is up.
TEST_F(Commands, ATerminationRequestEndsWithoutThePromptAWindowCloseAsks) {
  ASSERT_EQ(build, 0);
  struct Case {
    const char* what;
    bool closeFirst;  // the window's close before the request
    bool terminate;
  };
  const Case cases[] = {{"a close asks and the program goes on", true, false},
                        {"a request ends at once", false, true},
                        {"a request ends under the prompt", true, true}};
  std::vector<int32_t> levelAfterClose(std::size(cases), -1);
  std::vector<bool> lost(std::size(cases), false);
  size_t current = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    current = i;
    peers.flags = kDocChanged;
    peers.calls.clear();
    if (c.closeFirst)
      script.Quit().Wait(3).Then([&, i](CConsole&) { levelAfterClose[i] = ui.Function().ModalLevel(); });
    if (c.terminate) script.Terminate();
    // Only a loop nobody stopped gets this far.
    script.Wait(30).Then([&, i](CConsole&) {
      if (current != i) return;
      lost[i] = true;
      appl.Stop();
    });
    appl.Loop().Run();
    EXPECT_EQ(lost[i], !c.terminate) << "the loop stopped at the request, and only then";
    if (c.closeFirst) {
      EXPECT_EQ(levelAfterClose[i], 1) << "the close brought up the prompt";
    }
    if (c.terminate) {
      EXPECT_EQ(peers.Count("DocumentCommand"), 0u) << "nothing is saved";
      EXPECT_EQ(peers.flags & kDocChanged, uint32_t(kDocChanged));
    }
    if (!c.closeFirst) {
      EXPECT_EQ(ui.Function().ModalLevel(), 0) << "no prompt";
      EXPECT_FALSE(Stub(kWordSaveChanges)->Visible());
    }
    if (ui.Function().ModalLevel() > 0) Stub(kWordSaveChanges)->EndModal();
  }
}

}  // namespace
