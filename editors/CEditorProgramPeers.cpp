#include "editors/CEditorProgramPeers.h"

#include <new>

#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "editors/CPrefsDialog.h"
#include "editors/CRenderReportDialog.h"
#include "editors/CReplaceTextureDialog.h"
#include "editors/CRevertChangesDialog.h"
#include "editors/CSaveChangesDialog.h"
#include "editors/CSaveNewTextureDialog.h"

void CEditorProgramPeers::Wire() {
  CPaletteProgramPeers::Wire();
  WirePrompts();
}

// The prompts, the preferences dialog and the render report.
void CEditorProgramPeers::WirePrompts() {
  auto wire = [this](int32_t word, CUIController::Factory factory) {
    if (!controller_.HasCanvasFactory(word)) controller_.SetCanvasFactory(word, std::move(factory));
  };
  wire(kWordSaveChanges, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CSaveChangesDialog(f, env);
  });
  wire(kWordRevertChanges, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CRevertChangesDialog(f, env);
  });
  wire(kWordSaveNewTexture, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CSaveNewTextureDialog(f, env);
  });
  wire(kWordReplaceTexture, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CReplaceTextureDialog(f, env);
  });
  CUIController* controller = &controller_;
  wire(kWordPrefsDialog, [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CPrefsDialog(f, env, controller->PrefsName());
  });
  wire(kWordRenderReport, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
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
