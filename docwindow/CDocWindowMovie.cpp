// Movie output: every frame of the requested range is evaluated, ray-traced into the render image
// (or taken from the editing view) and handed to the chosen movie plug-in; a stopped frame asks
// whether to go on. The time palette shows the status line meanwhile.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "app/ApplResources.h"
#include "app/CharacterSets.h"
#include "docwindow/CCancelRenderDialog.h"
#include "docwindow/CDocPluginServices.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/MovieStatusText.h"
#include "files/plugins/CPluginHost.h"
#include "files/plugins/PluginFailure.h"
#include "files/plugins/PluginFolder.h"
#include "quorl/CAppl.h"
#include "quorl/CFailedFile.h"
#include "quorl/CIxText.h"
#include "quorl/CProgress.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderPasses.h"

namespace {

constexpr const char* kCalculatingDefault = "Calculating...";
constexpr int32_t kCalculatingEntry = 3;
// The status line is refreshed from the progress service at most once a second.
constexpr uint32_t kStatusTicks = 60;
constexpr float kMovieDpi = 72.0f;

uint32_t FrameOf(double seconds, double framesPerSecond) {
  const double f = std::trunc(seconds * framesPerSecond);
  return f > 0.0 ? uint32_t(std::min(f, double(UINT32_MAX))) : 0u;
}

}  // namespace

// Progress callback, static because the service passes back the pointer given at subscription,
// here the window itself.
void CDocWindow::MovieStatusTick(void* window, int32_t, const CProgressRecord&) {
  auto* w = static_cast<CDocWindow*>(window);
  const uint32_t now = QuorlClock::Ticks();
  // Unsigned subtraction keeps the difference right when the tick counter wraps around. A
  // difference of exactly 60 still waits; 61 refreshes.
  if (now - w->statusTick_ <= kStatusTicks) return;
  w->UpdateMovieStatus();
  w->statusTick_ = now;
}

// Reads the range from the clock, which RenderMovie sets to the requested range for the length of
// the movie, so the line describes the movie and not the document's own range.
void CDocWindow::UpdateMovieStatus() {
  const CTimeContext& clock = model_.Clock();
  MovieProgress progress;
  progress.startFrame = clock.rangeStartFrame;
  progress.endFrame = clock.rangeEndFrame;
  progress.currentFrame = clock.currentFrame;
  progress.frameSeconds = frameSeconds_;
  progress.elapsedSeconds = uint32_t(movieWatch_.DeltaMilliSeconds() / 1000);
  std::string calculating;
  if (!ApplicationText("special text", kCalculatingEntry, calculating)) calculating = kCalculatingDefault;
  // Resource texts are stored Mac Roman; the calculating text came converted already.
  const std::string format = MacToWindows(movieTexts_ ? movieTexts_->Text(0) : "");
  if (peers_) peers_->SetMovieStatus(FormatMovieStatus(format, progress, calculating));
}

// kResultOK means go on; every other value makes the callers stop. A dialog that cannot be made or
// set up therefore ends the movie instead of letting it run on unasked.
int32_t CDocWindow::AskCancelRender() {
  auto dialog =
      std::unique_ptr<CCancelRenderDialog>(new (std::nothrow) CCancelRenderDialog(Function(), Environment()));
  if (!dialog) return kResultHandled;
  if (!dialog->IsValid()) return kResultHandled;
  dialog->SetCancelled(false);
  QuorlBeep_();
  CAppl* appl = CAppl::Appl();
  // Empties the queue first, so that input already waiting does not reach the dialog.
  if (appl) appl->FlushQueue();
  if (int32_t err = dialog->EnsureSetUp()) return err;
  dialog->BringUpModal(false);
  auto* winAppl = dynamic_cast<CWinAppl*>(appl);
  const int32_t answer = winAppl ? winAppl->RunModal() : CCancelRenderDialog::kAnswerCancel;
  // A scripted answer (or the program stopping) never reached the buttons.
  if (dialog->Visible()) {
    dialog->EndModal();
    dialog->SetCancelled(answer != CCancelRenderDialog::kAnswerResume);
  }
  const bool cancelled = dialog->Cancelled();
  dialog.reset();
  // Events left over from the dialog would otherwise look like a new interruption to
  // RenderMovieFrames after the next frame.
  if (appl) appl->FlushQueue();
  return cancelled ? kResultHandled : kResultOK;
}

int32_t CDocWindow::RenderMovie(bool viewFrames) {
  CAppl* appl = CAppl::Appl();
  displayMode_ &= ~kRenderUnderWire;
  // The picture on show has to be the one being recorded: a view movie toggles away from the
  // render display, a ray-traced one away from the scene view.
  if (viewFrames ? (displayMode_ & kRenderDisplay) : (displayMode_ & kSceneView)) ToggleImageMode();
  UpdateIfVisible();

  if (appl) appl->FlushQueue();
  auto texts = std::unique_ptr<CIxText>(new CIxText(Environment(), kMovieStatusList));
  if (!texts) return kResultOutOfMemory;
  if (!texts->IsValid()) return texts->Error();
  movieTexts_ = std::move(texts);

  if (!pluginServices_) pluginServices_ = std::make_unique<CDocPluginServices>(*this);
  // The host gets a bare pointer to the services; they belong to the window and so outlive this
  // local host.
  CPluginHost host(pluginServices_.get());
  const std::vector<std::string> folders = pluginFolders_.empty() ? DefaultPluginFolders() : pluginFolders_;
  int32_t result = host.LoadPlugins(folders, ".tnm");
  if (result == TN_ERR_NO_PLUGIN || (result == 0 && host.LibraryCount() == 0))
    result = kResultNoPluginForKind;
  CMovieRequest request;
  if (result == 0) {
    if (!peers_ || peers_->MovieRequest(request) != 0 || !request.block) result = kResultNotHandled;
  }
  // Up to here only the plug-ins and the texts need releasing. Further down the clock, settings
  // and modes are changed too, so failures there go into result and run through to the restoring
  // code at the end.
  if (result != 0) {
    host.FreePlugins();
    movieTexts_.reset();
    return result;
  }

  statusTick_ = QuorlClock::Ticks();
  CProgress::SubscribeToTLCF(this, &CDocWindow::MovieStatusTick);
  const uint32_t animation = CDocumentModel::AnimationMode();
  CDocumentModel::SetAnimationMode(viewFrames ? animation | CDocumentModel::kPlayingBit
                                              : animation & ~CDocumentModel::kPlayingBit);
  // The real-time view's frames leave out every editing mark while they are a movie's.
  const bool realtime = viewFrames && CRealtimeView::IsActive();
  if (realtime) CRealtimeView::SetPlaybackMode(true);

  CTimeContext& clock = model_.Clock();
  const double savedStart = clock.rangeStartSeconds, savedEnd = clock.rangeEndSeconds;
  const uint32_t savedStartFrame = clock.rangeStartFrame, savedEndFrame = clock.rangeEndFrame;
  DocSettingsRecord& record = settings_.Record();
  const int32_t savedReport = record.report;
  record.report = 0;
  // The window keeps ownership of the image. The block receives its pixel address once, before the
  // first frame, so the buffer must stay in place until the output has ended.
  CImage* frame = viewFrames ? viewImage_.get() : renderImage_.get();

  PlugOutputBlock& block = *request.block;
  if (frame && frame->IsValid()) {
    block.dpi = kMovieDpi;
    block.bitsPerPixel = 32;
    block.width = frame->Width();
    block.height = frame->Height();
    block.movieWord = frame->RowBytes();
    block.rowsDelivered = 0;
    block.rowCount = frame->Height();
    block.pixels = frame->Pixels();
    block.framesPerSecond = float(clock.framesPerSecond);
    result = host.CallPlugin(Plug_eBeginOutput, &block, request.formatIndex);
  } else {
    result = kResultNotValid;
  }

  if (result == 0) {
    // The clock borrows the requested range: 1.0 to 2.5 s at 24 frames per second becomes frames
    // 24 to 60.
    clock.rangeStartSeconds = request.startTime;
    clock.rangeEndSeconds = request.endTime;
    clock.rangeStartFrame = FrameOf(request.startTime, clock.framesPerSecond);
    clock.rangeEndFrame = FrameOf(request.endTime, clock.framesPerSecond);
    clock.SetClockTime(request.startTime, false);
    movieWatch_.Start();
    frameSeconds_ = 0;
    if (peers_) peers_->ShowMovieProgress(true);
    UpdateMovieStatus();
    result = RenderMovieFrames(host, request, viewFrames);
  }

  clock.rangeStartSeconds = savedStart;
  clock.rangeEndSeconds = savedEnd;
  clock.rangeStartFrame = savedStartFrame;
  clock.rangeEndFrame = savedEndFrame;
  // A movie whose end failed is not a whole file; say so when nothing else did.
  const int32_t ended = host.CallPlugin(Plug_eEndOutput, &block, request.formatIndex);
  // The first error wins; a failure at the end is reported only if the frames went well.
  if (result == 0) result = ended;
  CProgress::RemoveFromTLCF(this);
  if (peers_) peers_->ShowMovieProgress(false);
  CDocumentModel::SetAnimationMode(CDocumentModel::AnimationMode() & ~CDocumentModel::kPlayingBit);
  if (realtime) CRealtimeView::SetPlaybackMode(false);
  record.report = savedReport;
  // The block belongs to the request, so it must not keep an address inside the window's image.
  block.pixels = nullptr;
  host.FreePlugins();
  movieTexts_.reset();
  // The length is bounded because a path filling the whole array may have no terminator.
  const std::string target(block.path, strnlen(block.path, sizeof block.path));
  return NoteFailedFile(PluginWriteFailure(result, target), target, EFileUse::kMakeMovie);
}

// Writes one frame per turn. Stopping by the user returns kResultOK just as reaching the end does,
// so RenderMovie closes the movie normally with the frames written so far.
int32_t CDocWindow::RenderMovieFrames(CPluginHost& host, const CMovieRequest& request, bool viewFrames) {
  CAppl* appl = CAppl::Appl();
  CTimeContext& clock = model_.Clock();
  PlugOutputBlock& block = *request.block;
  for (;;) {
    frameWatch_.Start();
    if (peers_) peers_->SetTimeDisplayText(clock.FormatCurrentTime());
    bool changed = false;
    if (int32_t err = EvaluateScene(changed)) return err;
    if (viewFrames) {
      Redraw(true);
    } else {
      // Each frame starts again from the first pass; without this the passes of the previous frame
      // would count for the new one.
      job_.RestartPasses();
      renderState_ |= kRenderRequested | kRenderCopy;
    }
    UpdateViewProjection();
    dirty_ |= kDirtyCamera;
    UpdateView(false);
    // The plug-in reads viewImage_, so the real-time picture has to be copied there before the
    // write call.
    if (viewFrames && CRealtimeView::IsActive() && viewImage_) CRealtimeView::CopyPictureInto(*viewImage_);
    if (!viewFrames) {
      // A cancelled pass that the user resumes is requested again without restarting the passes.
      // Any other nonzero result is not retried: choosing to go on leaves the loop with the frame
      // as it stands.
      for (int32_t r = RenderPass(); r != 0;) {
        // The unfinished frame is not handed on.
        if (AskCancelRender() != kResultOK) return kResultOK;
        if (r != kResultCancelled) break;
        renderState_ |= kRenderRequested;
        r = RenderPass();
      }
    }
    block.frame = int32_t(clock.currentFrame);
    if (int32_t err = host.CallPlugin(Plug_eWriteImage, &block, request.formatIndex)) return err;
    UpdateMovieStatus();
    // Asked after the write, so stopping here keeps this frame. The dialog comes up only if an
    // interruption is waiting.
    const bool last = appl && appl->InterruptionInQueue() && AskCancelRender() != kResultOK;
    frameSeconds_ += uint32_t(frameWatch_.DeltaMilliSeconds() / 1000);
    if (last) return kResultOK;
    // A clock that does not move forward (a loop or a backward run) has no next frame here.
    const double before = clock.clockTime;
    // The end time is exclusive: 0 to 1 s at 24 frames per second writes frames 0 to 23, as the
    // step to 1.0 ends the loop. The test follows the write, so even an empty range yields one
    // frame.
    if (!clock.StepFrame() || clock.clockTime <= before || !(request.endTime > clock.clockTime))
      return kResultOK;
  }
}
