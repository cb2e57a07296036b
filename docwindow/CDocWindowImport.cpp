// The import, picture, page set-up and print commands.
#include "app/ApplResources.h"
#include "docwindow/CDocPluginServices.h"
#include "docwindow/CDocWindow.h"
#include "files/pictures/CImageFile.h"
#include "files/pictures/ReadImageFile.h"
#include "files/plugins/CPluginHost.h"
#include "files/plugins/PluginFailure.h"
#include "quorl/CAppl.h"
#include "quorl/CFailedFile.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlResults.h"
#include "files/documents/SceneFormat.h"
#include "scene/CElementTable.h"

int32_t CDocWindow::ImportObjects() {
  int32_t result = 0;
  pluginServices_->ForgetChosenPath();
  {
    CPluginHost host(pluginServices_.get());
    result = host.LoadPlugins(pluginServices_->SearchFolders(), ".tno");
    // No importer at all: said in words, for no file was chosen.
    if (result == TN_ERR_NO_PLUGIN) result = kResultNoPluginForKind;
    if (result == 0) {
      result = host.ImportObjectWithPlugin();
      const std::string& path = pluginServices_->ChosenPath();
      result = NoteFailedFile(PluginReadFailure(result, path), path, EFileUse::kImport);
      host.UnloadPluginLibraries();
      if (result == 0) {
        std::string text;
        if (!ApplicationText("progress reset load", 0, text)) text = "Preparing Objects";
        CProgress progress(1, text.c_str());
        RefreshObjects(model_.Elements());
        progress.Advance();
      }
    }
    host.FreePlugins();
  }
  Redraw(true);
  RebuildObjectLists(true);
  model_.Selection().Remove(0, model_.Selection().Count());
  selection_.Rebuild();
  ObjInfoChanged(kChangeObjects);
  // The imported objects have no undo of their own: Undo must not take back an older edit with
  // them still in the scene.
  if (result == 0)
    if (int32_t err = ForgetUndo()) return err;
  return result;
}

int32_t CDocWindow::OpenPicture() {
  CImageFile file;
  CFileSp spec;
  int32_t type = 0;
  bool cancelled = false;
  Function().RaiseModalLevel();
  const int32_t chosen = file.ChooseForOpen(spec, type, cancelled);
  Function().LowerModalLevel();
  if (chosen != 0) return 0;  // a cancelled or failed dialog changes nothing
  CAppl* appl = CAppl::Appl();
  const bool setBusy = appl && !appl->PointerBusy();
  if (setBusy) appl->SetPointerBusy();
  auto finish = [&](int32_t result) {
    if (setBusy) appl->SetPointerReady();
    return result;
  };
  std::unique_ptr<CImage> picture;
  if (int32_t err = ReadImageFile(spec, type, picture))
    return finish(NoteFailedFile(err, spec.PathString(), EFileUse::kReadPicture));
  if (!picture || !picture->IsValid() || !renderImage_) return finish(kResultOutOfMemory);
  // The render image keeps the document's render size, which the passes draw into.
  const QPoint size = RenderSize();
  if (picture->Width() != size.x || picture->Height() != size.y)
    if (int32_t err = picture->Resample(size.x, size.y)) return finish(err);
  if (int32_t err = renderImage_->CopyIVs(*picture)) return finish(err);
  renderImageFilled_ = true;
  for (CElement* chiclet : chiclets_)
    if (chiclet) chiclet->Show();
  displayMode_ &= ~kRenderUnderWire;
  if (displayMode_ & kSceneView) ToggleImageMode();
  Invalidate();
  return finish(0);
}

int32_t CDocWindow::PageSetup() { return printing_->PageSetup(); }

int32_t CDocWindow::Print() {
  // What the window shows: the scene (with or without the picture under it), else the picture.
  const CImage* picture =
      displayMode_ & (kSceneView | kRenderUnderWire) ? viewImage_.get() : renderImage_.get();
  return printing_->Print(picture, title_);
}

CPluginServices* CDocWindow::PluginServices() { return pluginServices_.get(); }
