#include "editors/CEditorProgramPeers.h"

#include <new>

#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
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
#include "editors/CHierarchyDialog.h"
#include "editors/CLightEditor.h"
#include "editors/CPolyEditor.h"
#include "editors/CTorusEditor.h"
#include "editors/CTransformEditor.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "palettes/CSkyFogPalette.h"
#include "quorl/QuorlResults.h"

void CEditorProgramPeers::WireOnce(int32_t word, CUIController::Factory factory) {
  if (!controller_.HasCanvasFactory(word)) controller_.SetCanvasFactory(word, std::move(factory));
}

void CEditorProgramPeers::Wire() {
  CTimeRoomProgramPeers::Wire();
  WireObjectEditors();
  WirePrompts();
  WireNameDialogs();
  WireTransformEditor();
  WireSkyFogEditor();
}

// The prompts, the preferences dialog and the render report.
void CEditorProgramPeers::WirePrompts() {
  WireOnce(kWordSaveChanges, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CSaveChangesDialog(f, env);
  });
  WireOnce(kWordRevertChanges, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CRevertChangesDialog(f, env);
  });
  WireOnce(kWordSaveNewTexture, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CSaveNewTextureDialog(f, env);
  });
  WireOnce(kWordReplaceTexture, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CReplaceTextureDialog(f, env);
  });
  CUIController* controller = &controller_;
  WireOnce(kWordPrefsDialog, [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CPrefsDialog(f, env, controller->PrefsName());
  });
  WireOnce(kWordRenderReport, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CRenderReportDialog(f, env);
  });
}

int32_t CEditorProgramPeers::PrefsDialogLoad() {
  auto* dialog = dynamic_cast<CPrefsDialog*>(controller_.Canvas(kWordPrefsDialog));
  return dialog ? dialog->LoadValues() : 0;
}

void CEditorProgramPeers::EnsurePrefsFile() { ::EnsurePrefsFile(controller_.PrefsName()); }

int32_t CEditorProgramPeers::ShowRenderReport(const CDocSettings&, const CRenderStats& stats) {
  auto* report = dynamic_cast<CRenderReportDialog*>(controller_.Canvas(kWordRenderReport));
  if (!report) return 0;
  if (int32_t err = report->EnsureSetUp()) return err;
  CDocWindow* window = Window();
  report->SetStats(window ? window->Title().c_str() : "", &stats);
  report->BringUpModal(false);
  return 0;
}

// The object editors.
void CEditorProgramPeers::WireObjectEditors() {
  CUIController* controller = &controller_;
  WireOnce(kWordObjAttrsEditor, [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CObjAttrsEditor(f, env, *controller);
  });
  CEditorPeers* peers = this;
  WireOnce(kWordLightEditor,
           [controller, peers](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
             return new (std::nothrow) CLightEditor(f, env, *controller, *peers);
           });
  WireOnce(kWordPolyEditor, [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CPolyEditor(f, env, *controller);
  });
  WireOnce(kWordTorusEditor, [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CTorusEditor(f, env, *controller);
  });
  WireOnce(kWordCameraEditor, [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CCameraEditor(f, env, *controller);
  });
  WireOnce(kWordFamilyEditor, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CFamilyEditor(f, env, CFamilyTable::Shared());
  });
}

int32_t CEditorProgramPeers::EditMeshes(CObjectTable& objects) {
  auto* editor = dynamic_cast<CPolyEditor*>(controller_.Canvas(kWordPolyEditor));
  if (!editor) return 0;
  if (int32_t err = editor->EnsureSetUp()) return err;
  if (editor->Open(objects) == 0) editor->BringUpModal(false);
  return 0;
}

int32_t CEditorProgramPeers::EditSelectedTori() {
  auto* editor = dynamic_cast<CTorusEditor*>(controller_.Canvas(kWordTorusEditor));
  if (!editor) return 0;
  if (int32_t err = editor->EnsureSetUp()) return err;
  if (editor->Open() == 0) editor->BringUpModal(false);
  return 0;
}

void CEditorProgramPeers::UpdateDocumentDependants() {
  CPaletteProgramPeers::UpdateDocumentDependants();
  if (auto* family = dynamic_cast<CFamilyEditor*>(controller_.Canvas(kWordFamilyEditor)))
    family->SetDocument(Window());
}

int32_t CEditorProgramPeers::CameraEditorLoad(bool mainCamera) {
  auto* editor = dynamic_cast<CCameraEditor*>(controller_.Canvas(kWordCameraEditor));
  return editor ? editor->LoadCamera(mainCamera) : kResultNotHandled;
}

int32_t CEditorProgramPeers::CameraEditorOpen() {
  auto* editor = dynamic_cast<CCameraEditor*>(controller_.Canvas(kWordCameraEditor));
  return editor ? editor->Open() : kResultNotHandled;
}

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

// The preset name dialogs and the hierarchy dialog.
void CEditorProgramPeers::WireNameDialogs() {
  WireOnce(kWordAddPreset, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CAddPresetDialog(f, env);
  });
  WireOnce(kWordDeletePreset, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CDeletePresetDialog(f, env);
  });
  WireOnce(kWordHierarchy, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CHierarchyDialog(f, env);
  });
}

void CEditorProgramPeers::WireTransformEditor() {
  WireOnce(kWordTransformEditor, [this](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    auto* editor = new (std::nothrow) CTransformEditor(f, env);
    if (editor) editor->SetWindowSource([this] { return Window(); });
    return editor;
  });
}

int32_t CEditorProgramPeers::TransformEditorLoad(intptr_t group) {
  auto* editor = dynamic_cast<CTransformEditor*>(controller_.Canvas(kWordTransformEditor));
  return editor ? editor->Open(group, Window()) : kResultNotHandled;
}

void CEditorProgramPeers::WireSkyFogEditor() {
  CUIController* controller = &controller_;
  WireOnce(kWordSkyFogEditor, [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CSkyFogEditor(f, env, *controller);
  });
}

int32_t CEditorProgramPeers::SkyFogEditorOpen() {
  auto* editor = dynamic_cast<CSkyFogEditor*>(controller_.Canvas(kWordSkyFogEditor));
  auto* palette = dynamic_cast<CSkyFogPalette*>(controller_.Canvas(kWordSkyFogPalette));
  if (!editor || !palette) return 0;
  if (int32_t err = editor->EnsureSetUp()) return err;
  SkyFogSettings settings;
  settings.CopyFrom(palette->Record());
  if (int32_t err = editor->Open(settings)) return err;
  editor->BringUp();
  return 0;
}
