/*
 * Registers a factory for each editor and dialog canvas under its word, and forwards the calls of
 * the shell, the document window, the palettes and the editors to those canvases. Wire() must run
 * before the forwarding calls can find these canvases. Each forwarding call asks the controller
 * for the canvas by word and casts it to the expected class, so an absent canvas or one of another
 * class gives null and the call falls back to a neutral answer or to the base class. The current
 * document is looked up again on every call, so no document pointer is held here that could go
 * stale.
 */
#include "editors/CEditorProgramPeers.h"

#include <memory>
#include <new>

#include "app/CUIController.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CObjAttrsEditor.h"
#include "editors/CPrefsDialog.h"
#include "editors/CRenderReportDialog.h"
#include "editors/CReplaceTextureDialog.h"
#include "editors/CRevertChangesDialog.h"
#include "editors/CSaveChangesDialog.h"
#include "editors/CSaveNewTextureDialog.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CCameraEditor.h"
#include "editors/CFamilyEditor.h"
#include "docwindow/CFamilyTable.h"
#include "editors/CDeletePresetDialog.h"
#include "editors/CDocSetupDialog.h"
#include "editors/CExportRenderDialog.h"
#include "editors/CMakeMovieDialog.h"
#include "editors/CReplaceMovieDialog.h"
#include "editors/CReplicateDialog.h"
#include "editors/CHierarchyDialog.h"
#include "editors/CLightEditor.h"
#include "editors/CPolyEditor.h"
#include "editors/CTorusEditor.h"
#include "editors/CTransformEditor.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "palettes/CControlPalette.h"
#include "palettes/CSkyFogPalette.h"
#include "palettes/CTimePalette.h"
#include "quorl/QuorlResults.h"

// The first factory set for a word wins. A factory set before Wire() or by the base class's wiring
// therefore stays, and the one passed here is dropped.
void CEditorProgramPeers::WireOnce(int32_t word, CUIController::Factory factory) {
  if (!controller_.HasCanvasFactory(word)) controller_.SetCanvasFactory(word, std::move(factory));
}

CDocumentView* CEditorProgramPeers::Document() const { return CDocumentView::Of(controller_); }

// The base wiring runs first, so a word it has already given a factory keeps that one when the
// groups below reach it. The order of the groups matters only if two of them use the same word.
void CEditorProgramPeers::Wire() {
  CTimeRoomProgramPeers::Wire();
  WireObjectEditors();
  WirePrompts();
  WireNameDialogs();
  WireTransformEditor();
  WireSkyFogEditor();
  WireDocumentDialogs();
  WireOutputDialogs();
}

// The prompts, the preferences dialog and the render report.
void CEditorProgramPeers::WirePrompts() {
  WireOnce(kWordSaveChanges, [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
    return NewCanvas<CSaveChangesDialog>(f, env);
  });
  WireOnce(kWordRevertChanges,
           [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CRevertChangesDialog>(f, env);
           });
  WireOnce(kWordSaveNewTexture,
           [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CSaveNewTextureDialog>(f, env);
           });
  WireOnce(kWordReplaceTexture,
           [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CReplaceTextureDialog>(f, env);
           });
  // The factory outlives this method, so it captures a pointer to the controller, which must live
  // as long as the factory can be called. PrefsName() is read when the canvas is built, not when
  // it is wired.
  CUIController* controller = &controller_;
  WireOnce(kWordPrefsDialog,
           [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CPrefsDialog>(f, env, controller->PrefsName());
           });
  WireOnce(kWordRenderReport,
           [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CRenderReportDialog>(f, env);
           });
}

// Without the dialog there is nothing to load and the answer is 0; otherwise the result of
// LoadValues is passed on.
int32_t CEditorProgramPeers::PrefsDialogLoad() {
  auto* dialog = dynamic_cast<CPrefsDialog*>(controller_.Canvas(kWordPrefsDialog));
  return dialog ? dialog->LoadValues() : 0;
}

// The leading :: reaches the free function. Inside the class the plain name finds this member,
// which takes no argument.
void CEditorProgramPeers::EnsurePrefsFile() { ::EnsurePrefsFile(controller_.PrefsName()); }

// The settings are not used: the report takes its title from the current document, or an empty one
// when none is open, and its figures from the stats. It is filled before it comes up, and a set-up
// error goes back to the caller with nothing shown.
int32_t CEditorProgramPeers::ShowRenderReport(const CDocSettings&, const CRenderStats& stats) {
  auto* report = dynamic_cast<CRenderReportDialog*>(controller_.Canvas(kWordRenderReport));
  if (!report) return 0;
  if (int32_t err = report->EnsureSetUp()) return err;
  CEditedDocument* window = Document();
  report->SetStats(window ? window->Title().c_str() : "", &stats);
  report->BringUpModal(false);
  return 0;
}

// The object editors.
void CEditorProgramPeers::WireObjectEditors() {
  CUIController* controller = &controller_;
  WireOnce(kWordObjAttrsEditor,
           [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CObjAttrsEditor>(f, env, *controller);
           });
  // The editors get this object through its CEditorPeers base, so they reach the palettes and
  // prompts without knowing this class. The pointer is stored in the factories and handed to the
  // canvases, so this object has to outlive both.
  CEditorPeers* peers = this;
  WireOnce(kWordLightEditor,
           [controller, peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CLightEditor>(f, env, *controller, *peers);
           });
  WireOnce(kWordPolyEditor,
           [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CPolyEditor>(f, env, *controller);
           });
  WireOnce(kWordTorusEditor,
           [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CTorusEditor>(f, env, *controller);
           });
  WireOnce(kWordCameraEditor,
           [controller, peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CCameraEditor>(f, env, *controller, *peers);
           });
  // This editor is built on the shared family table instead of the controller; its document comes
  // later, through UpdateDocumentDependants.
  WireOnce(kWordFamilyEditor,
           [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CFamilyEditor>(f, env, CFamilyTable::Shared());
           });
}

// Only a set-up error reaches the caller. When Open gives anything but 0 the dialog stays down and
// the call still answers 0.
int32_t CEditorProgramPeers::EditMeshes(CObjectTable& objects) {
  auto* editor = dynamic_cast<CPolyEditor*>(controller_.Canvas(kWordPolyEditor));
  if (!editor) return 0;
  if (int32_t err = editor->EnsureSetUp()) return err;
  if (editor->Open(objects) == 0) editor->BringUpModal(false);
  return 0;
}

// The steps depend on each other: set up, read the selection, bring up, then focus the radius
// field. A nonzero answer from Open ends the call with 0 before anything is shown.
int32_t CEditorProgramPeers::EditSelectedTori() {
  auto* editor = dynamic_cast<CTorusEditor*>(controller_.Canvas(kWordTorusEditor));
  if (!editor) return 0;
  if (int32_t err = editor->EnsureSetUp()) return err;
  if (editor->Open() != 0) return 0;
  editor->BringUpModal(false);
  editor->FocusRadiusField();
  return 0;
}

// The base class updates its own dependants first. With no open document the family editor is
// handed null, so it lets go of the previous one.
void CEditorProgramPeers::UpdateDocumentDependants() {
  CPaletteProgramPeers::UpdateDocumentDependants();
  if (auto* family = dynamic_cast<CFamilyEditor*>(controller_.Canvas(kWordFamilyEditor)))
    family->SetDocument(Document());
}

// An absent editor gives kResultNotHandled here, not the 0 that most calls in this class use, so
// the caller can tell that nothing took the request.
int32_t CEditorProgramPeers::CameraEditorLoad(bool mainCamera) {
  auto* editor = dynamic_cast<CCameraEditor*>(controller_.Canvas(kWordCameraEditor));
  return editor ? editor->LoadCamera(mainCamera) : kResultNotHandled;
}

// Neither set-up nor bring-up is done here; both are left to the editor's Open, unlike in
// ObjAttrsEditorOpen.
int32_t CEditorProgramPeers::CameraEditorOpen() {
  auto* editor = dynamic_cast<CCameraEditor*>(controller_.Canvas(kWordCameraEditor));
  return editor ? editor->Open() : kResultNotHandled;
}

// The dialog comes up only after set-up and Open have both succeeded. An error from either is
// returned, so a dialog that could not read the selection is not shown.
int32_t CEditorProgramPeers::ObjAttrsEditorOpen() {
  auto* editor = dynamic_cast<CObjAttrsEditor*>(controller_.Canvas(kWordObjAttrsEditor));
  if (!editor) return 0;
  if (int32_t err = editor->EnsureSetUp()) return err;
  if (int32_t err = editor->Open()) return err;
  editor->BringUpModal(false);
  // The name field takes the keys once the dialog is up.
  editor->FocusRememberedField();
  return 0;
}

bool CEditorProgramPeers::ObjAttrsEditorShown() {
  auto* editor = dynamic_cast<CObjAttrsEditor*>(controller_.Canvas(kWordObjAttrsEditor));
  return editor && editor->Visible();
}

// Having no editor counts as already hidden and gives 0.
int32_t CEditorProgramPeers::HideObjAttrsEditor() {
  auto* editor = dynamic_cast<CObjAttrsEditor*>(controller_.Canvas(kWordObjAttrsEditor));
  return editor ? editor->Dismiss() : 0;
}

// The cast goes to the editor class and the result then converts to its reader base; a null stays
// null, so the caller has to test for it.
CAttributesReader* CEditorProgramPeers::AttributesReader() {
  return dynamic_cast<CObjAttrsEditor*>(controller_.Canvas(kWordObjAttrsEditor));
}

// The preset name dialogs and the hierarchy dialog.
void CEditorProgramPeers::WireNameDialogs() {
  WireOnce(kWordAddPreset, [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
    return NewCanvas<CAddPresetDialog>(f, env);
  });
  WireOnce(kWordDeletePreset,
           [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CDeletePresetDialog>(f, env);
           });
  WireOnce(kWordHierarchy, [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
    return NewCanvas<CHierarchyDialog>(f, env);
  });
}

// The editor gets a function instead of a window pointer: each call of it asks for the document
// open at that moment, so the editor follows a change of document. Both lambdas capture this
// object, which must outlive the factory and the editor.
void CEditorProgramPeers::WireTransformEditor() {
  WireOnce(kWordTransformEditor,
           [this](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             auto editor = NewCanvas<CTransformEditor>(f, env);
             // The window source is set only on a canvas that was built; a null result is returned
             // as it is.
             if (editor) editor->SetWindowSource([this] { return Document(); });
             return editor;
           });
}

// The document is passed along with the group and may be null when none is open. Without the
// editor the answer is kResultNotHandled.
int32_t CEditorProgramPeers::TransformEditorLoad(intptr_t group) {
  auto* editor = dynamic_cast<CTransformEditor*>(controller_.Canvas(kWordTransformEditor));
  return editor ? editor->Open(group, Document()) : kResultNotHandled;
}

void CEditorProgramPeers::WireSkyFogEditor() {
  CEditorPeers* peers = this;
  WireOnce(kWordSkyFogEditor,
           [peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CSkyFogEditor>(f, env, *peers);
           });
}

// Both the editor and the palette are needed, since the palette holds the settings to edit; if
// either is absent nothing happens and the answer is 0. The editor is given a local copy, so its
// changes do not touch the palette's record while it works. That copy dies when this method
// returns, so no reference to it may be kept. The editor comes up through BringUp, not
// BringUpModal as the object dialogs do.
int32_t CEditorProgramPeers::SkyFogEditorOpen() {
  auto* editor = dynamic_cast<CSkyFogEditor*>(controller_.Canvas(kWordSkyFogEditor));
  CSkyFogPalette* palette = SkyPalette();
  if (!editor || !palette) return 0;
  if (int32_t err = editor->EnsureSetUp()) return err;
  SkyFogSettings settings;
  settings.CopyFrom(palette->Record());
  if (int32_t err = editor->Open(settings)) return err;
  editor->BringUp();
  return 0;
}

// The document setup and replicate dialogs.
void CEditorProgramPeers::WireDocumentDialogs() {
  CUIController* controller = &controller_;
  CEditorPeers* peers = this;
  WireOnce(kWordDocSetup,
           [controller, peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CDocSetupDialog>(f, env, *controller, *peers);
           });
  WireOnce(kWordReplicate,
           [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CReplicateDialog>(f, env, *controller);
           });
}

// A missing title is filled in from the window only for the open document. For example, a null
// title with newDocument false becomes the window's title, while with newDocument true the null
// goes through and the dialog picks its new-document title. The dialog is not set up here;
// DocSetupOpen does that.
void CEditorProgramPeers::DocSetupSetTitle(const char* title, bool newDocument) {
  auto* dialog = dynamic_cast<CDocSetupDialog*>(controller_.Canvas(kWordDocSetup));
  if (!dialog) return;
  CEditedDocument* window = Document();
  if (!title && !newDocument && window) title = window->Title().c_str();
  dialog->SetTitle(title, newDocument);
}

// Open centres the dialog and brings it up itself, so there is no bring-up call after it.
int32_t CEditorProgramPeers::DocSetupOpen() {
  auto* dialog = dynamic_cast<CDocSetupDialog*>(controller_.Canvas(kWordDocSetup));
  if (!dialog) return 0;
  if (int32_t err = dialog->EnsureSetUp()) return err;
  return dialog->Open();
}

int32_t CEditorProgramPeers::ReplicateDialogLoad() {
  auto* dialog = dynamic_cast<CReplicateDialog*>(controller_.Canvas(kWordReplicate));
  return dialog ? dialog->Open() : 0;
}

// The export render, make movie and replace movie dialogs.
void CEditorProgramPeers::WireOutputDialogs() {
  WireOnce(kWordExportRender,
           [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CExportRenderDialog>(f, env);
           });
  CUIController* controller = &controller_;
  WireOnce(kWordMakeMovie,
           [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CMakeMovieDialog>(f, env, *controller);
           });
  WireOnce(kWordReplaceMovie,
           [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
             return NewCanvas<CReplaceMovieDialog>(f, env);
           });
}

// The window has to be set before loading, and again on each call: the factory gives the dialog
// none, and LoadFromDocument leaves its values as they are when the window is null.
int32_t CEditorProgramPeers::ExportRenderLoad() {
  auto* dialog = dynamic_cast<CExportRenderDialog*>(controller_.Canvas(kWordExportRender));
  if (!dialog) return 0;
  dialog->SetDocWindow(Document());
  return dialog->LoadFromDocument(true);
}

// The one lookup behind the make movie calls, including HasMakeMovieDialog. It gives null when the
// word has no canvas or holds one of another class.
CMakeMovieDialog* CEditorProgramPeers::MakeMovieDialog() const {
  return dynamic_cast<CMakeMovieDialog*>(controller_.Canvas(kWordMakeMovie));
}

// Set-up comes before Open, and its error is returned with the dialog unopened. A missing dialog
// gives 0 here, while MakeMovieOpen turns to the base class instead.
int32_t CEditorProgramPeers::OpenMakeMovieDialog() {
  CMakeMovieDialog* dialog = MakeMovieDialog();
  if (!dialog) return 0;
  if (int32_t err = dialog->EnsureSetUp()) return err;
  return dialog->Open();
}

// The test is needed because OpenMakeMovieDialog would answer 0 for a missing dialog, and the base
// class would never be asked.
int32_t CEditorProgramPeers::MakeMovieOpen() {
  return HasMakeMovieDialog() ? OpenMakeMovieDialog() : CPaletteProgramPeers::MakeMovieOpen();
}

// Without the dialog the base class fills in the request, so the caller still gets that class's
// answer.
int32_t CEditorProgramPeers::MovieRequest(CMovieRequest& out) {
  CMakeMovieDialog* dialog = MakeMovieDialog();
  if (!dialog) return CPaletteProgramPeers::MovieRequest(out);
  return dialog->MovieRequest(out);
}

// The editor edits the palette's settings whether or not the palette was set up.
CSkyFogPalette* CEditorProgramPeers::SkyPalette() {
  return dynamic_cast<CSkyFogPalette*>(controller_.Canvas(kWordSkyFogPalette));
}

// A palette that has not been set up is skipped, since the update works on its controls.
void CEditorProgramPeers::ShowMainCameraControls() {
  if (CControlPalette* palette = ControlPalette(); palette && palette->IsSetUp())
    palette->UpdateCameraControls(false);
}

// `on` is written only when the answer is true, so a caller can put its own default there first.
// The flag is read even from a palette that is not set up.
bool CEditorProgramPeers::RenderReportChoice(bool& on) {
  CControlPalette* palette = ControlPalette();
  if (!palette) return false;
  on = palette->ReportFlag();
  return true;
}

// Without the palette the choice is dropped silently.
void CEditorProgramPeers::SetRenderReportChoice(bool on) {
  if (CControlPalette* palette = ControlPalette()) palette->SetReportFlag(on);
}

// This prompt and the two below are returned as they are found, without being set up here, and are
// null when their canvas is absent.
CAddPresetDialog* CEditorProgramPeers::AddPresetPrompt() {
  return dynamic_cast<CAddPresetDialog*>(controller_.Canvas(kWordAddPreset));
}

CDeletePresetDialog* CEditorProgramPeers::DeletePresetPrompt() {
  return dynamic_cast<CDeletePresetDialog*>(controller_.Canvas(kWordDeletePreset));
}

CSaveNewTextureDialog* CEditorProgramPeers::SaveNewTexturePrompt() {
  return dynamic_cast<CSaveNewTextureDialog*>(controller_.Canvas(kWordSaveNewTexture));
}
