#include "docwindow/CDocDiskRender.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/widgets/CIOProgress.h"
#include "app/PaintPump.h"
#include "docwindow/CDocPluginServices.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/RenderToPlugin.h"
#include "files/plugins/CPluginHost.h"
#include "files/plugins/PluginFailure.h"
#include "files/documents/CDocSettings.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CFailedFile.h"
#include "quorl/QuorlBeep.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "scene/CObjectTable.h"

namespace {

// The output path is the user's choice: only a plain file is removed, never a device it named.
void RemovePlainFile(const char* path) {
  struct stat st;
  if (path[0] && lstat(path, &st) == 0 && S_ISREG(st.st_mode)) unlink(path);
}

}  // namespace

int32_t CDocDiskRender::Prepare() {
  CAppl* appl = CAppl::Appl();
  const bool setBusy = appl && !appl->PointerBusy();
  if (setBusy) appl->SetPointerBusy();
  const int32_t err = host_.PrepareRender();
  if (setBusy) appl->SetPointerReady();
  return err ? kResultOutOfMemory : 0;
}

int32_t CDocDiskRender::Render(QPoint size, bool rotate, int32_t resolution) {
  if (size.x <= 0 || size.y <= 0) return kResultNotHandled;
  // The export dialog takes sides up to 65535; the render is held to a document's largest size,
  // and a larger picture is said to be too large rather than failing without a reason.
  if (!CDocSettings::RenderSizeFits(size.x, size.y)) return kResultTooLarge;
  const QPoint output = rotate ? QPoint{size.y, size.x} : size;
  std::vector<uint32_t> rows;
  try {
    rows.assign(size_t(kDiskBandRows + 1) * size_t(output.x), 0);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (!job_.ResetRayTree()) return kResultOutOfMemory;

  DocSettingsRecord& record = settings_.Record();
  const QPoint savedSize{record.renderWidth, record.renderHeight};
  auto restoreSize = [&] {
    record.renderWidth = savedSize.x;
    record.renderHeight = savedSize.y;
    host_.UpdateViewProjection();
  };
  record.renderWidth = size.x;
  record.renderHeight = size.y;
  if (int32_t err = host_.UpdateViewProjection()) {
    restoreSize();
    return err;
  }
  if (C3dBaseCamera* camera = host_.ViewCamera()) job_.SetCameraMatrix(*camera);
  objects_.UpdateInverseMatrices();

  CPluginHost host(&plugins_);
  int32_t result = host.LoadPlugins(plugins_.SearchFolders(), ".tni");
  if (result == TN_ERR_NO_PLUGIN) result = kResultNoPluginForKind;
  bool completed = false;
  std::string target;  // the file the writer was given, for a failure's message
  CRayAccelerator* own = job_.Accelerator();
  if (result == 0) {
    PlugOutputBlock block{};
    block.dpi = float(resolution);
    block.bitsPerPixel = 32;
    block.width = output.x;
    block.height = output.y;
    block.rowCount = 1;
    block.pixels = rows.data();
    if (Prepare() != 0) {
      result = kResultOutOfMemory;
    } else {
      result = host.BeginImageExport(block, host.GetPluginText(5, "Rendering image as "));
      target.assign(block.path, strnlen(block.path, sizeof block.path));
      PumpPaintMessages();
      if (result == 0) {
        CIOProgress* progress = host_.IOProgress();
        if (progress) {
          progress->SetDescription(host.GetPluginText(6, "Render to Disk"));
          progress->AskOnKeys([this] { return host_.StopAfterKey(); });
        }
        job_.stats.Reset();
        const CTimer elapsed;
        PluginRowOutput out{host,
                            block,
                            rows,
                            host.GetPluginText(7, "%ld%% complete (row:%ld, col:%ld)"),
                            (renderSettings_.options & CRenderSettings::kAntialiasPass) != 0,
                            progress,
                            peers_ ? peers_->RenderWorkers() : nullptr};
        result = rotate ? RenderColumnsToPlugin(job_, out) : RenderRowsToPlugin(job_, out);
        const double seconds = elapsed.DeltaSeconds();
        if (progress) progress->AskOnKeys({});
        const int32_t ended = host.EndImageExport(block);
        if (result == 0) result = ended;
        // A picture cut short, or one its plug-in could not finish, is no picture; a picture that
        // was there before stays, for the writer replaces it only with a finished one.
        if (result != 0 && !host.ExportReplacesAFile()) RemovePlainFile(block.path);
        completed = result == 0 && int64_t(job_.stats.pixelsRendered) == int64_t(size.x) * size.y;
        if (completed) job_.stats.FinishWithTenths(seconds);
      }
    }
  }
  if (job_.Accelerator() != own) job_.SwapAccelerator(own);
  restoreSize();
  host.FreePlugins();
  result = NoteFailedFile(PluginWriteFailure(result, target), target, EFileUse::kWritePicture);
  if (completed && record.report && peers_) {
    QuorlBeep_();
    if (int32_t err = peers_->ShowRenderReport(settings_, job_.stats)) return err;
  }
  return result;
}
