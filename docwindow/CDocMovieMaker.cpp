/*
 * Takes a movie from the plug-in's begin call to its end call. Render loads the movie plug-ins,
 * gets the request from the peers, sets aside the clock's time and range and the report setting,
 * and lets RenderFrames evaluate, draw and write frame after frame before it puts them back. One
 * output block carries the picture, the frame number and the path through the plug-in calls. The
 * status line reads the shared clock, so it speaks of the movie only while Render has the movie's
 * range in place; it is refreshed after each written frame and, through StatusTick, while a frame
 * is still being worked on.
 */
#include "docwindow/CDocMovieMaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "app/ApplResources.h"
#include "app/CPaletteCanvas.h"
#include "app/CharacterSets.h"
#include "app/CUICommandFunction.h"
#include "docwindow/CCancelRenderDialog.h"
#include "docwindow/CDocPluginServices.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/MovieStatusText.h"
#include "files/documents/CDocSettings.h"
#include "files/plugins/CPluginHost.h"
#include "files/plugins/PluginFailure.h"
#include "quorl/CAppl.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CIxText.h"
#include "quorl/CProgress.h"
#include "quorl/CSafeSave.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "quorl/CImage.h"
#include "render/CRenderPasses.h"
#include "scene/CDocumentModel.h"

namespace {

// Shown when the "special text" list has no such entry.
constexpr const char* kCalculatingDefault = "Calculating...";
constexpr int32_t kCalculatingEntry = 3;
// The status line is refreshed from the progress service at most once a second.
constexpr uint32_t kStatusTicks = 60;
constexpr float kMovieDpi = 72.0f;

// Cuts to the frame that has begun: 2.5 seconds at 25 frames per second is 62.5, so frame 62.
// Negative times and a NaN give 0, and a huge product stops at UINT32_MAX, because converting a
// double outside the range of uint32_t is undefined.
uint32_t FrameOf(double seconds, double framesPerSecond) {
  const double f = std::trunc(seconds * framesPerSecond);
  return f > 0.0 ? uint32_t(std::min(f, double(UINT32_MAX))) : 0u;
}

}  // namespace

CDocMovieMaker::CDocMovieMaker(Host& host, const CPaletteCanvas& canvas, CTimeContext& clock,
                               CDocSettings& settings, CDocPluginServices& plugins, CDocWindowPeers* peers)
    : host_(host), canvas_(canvas), clock_(clock), settings_(settings), plugins_(plugins), peers_(peers) {}

CDocMovieMaker::~CDocMovieMaker() = default;

// The progress service calls this with the pointer given at the subscription, which is the movie
// maker itself. Only the time since the last refresh counts; the event and its record are not
// looked at.
void CDocMovieMaker::StatusTick(void* maker, int32_t, const CProgressRecord&) {
  auto* m = static_cast<CDocMovieMaker*>(maker);
  const uint32_t now = QuorlClock::Ticks();
  // The unsigned difference stays right when the tick counter wraps. A refresh at tick 1000 lets
  // the next one through at 1061, not at 1060.
  if (now - m->statusTick_ <= kStatusTicks) return;
  m->UpdateStatus();
  m->statusTick_ = now;
}

void CDocMovieMaker::UpdateStatus() {
  MovieProgress progress;
  progress.startFrame = clock_.rangeStartFrame;
  progress.endFrame = clock_.rangeEndFrame;
  progress.currentFrame = clock_.currentFrame;
  progress.frameMilliseconds = frameMilliseconds_;
  // Cut to whole seconds: 1999 milliseconds count as 1.
  progress.elapsedSeconds = uint32_t(movieWatch_.DeltaMilliSeconds() / 1000);
  std::string calculating;
  if (!ApplicationText("special text", kCalculatingEntry, calculating)) calculating = kCalculatingDefault;
  // Resource texts are stored Mac Roman; the calculating text came converted already.
  const std::string format = MacToWindows(texts_ ? texts_->Text(0) : "");
  if (peers_) peers_->SetMovieStatus(FormatMovieStatus(format, progress, calculating));
}

int32_t CDocMovieMaker::AskCancelRender() { return CCancelRenderDialog::Ask(canvas_); }

int32_t CDocMovieMaker::Render(bool viewFrames) {
  CAppl* appl = CAppl::Appl();
  host_.ShowMovieSource(viewFrames);

  // Input left over from before the movie would otherwise be found by the look for an interruption
  // in RenderFrames.
  if (appl) appl->FlushQueue();
  // The format is loaded before the plug-ins, the subscription and the clock are touched, so the
  // two returns below have nothing to undo.
  auto texts = std::unique_ptr<CIxText>(new CIxText(canvas_.Environment(), kStatusList));
  if (!texts) return kResultOutOfMemory;
  if (!texts->IsValid()) return texts->Error();
  texts_ = std::move(texts);

  CPluginHost host(&plugins_);
  int32_t result = host.LoadPlugins(plugins_.SearchFolders(), ".tnm");
  // A load that succeeds but brings no library is the same to the user as finding no plug-in, so
  // both give one result.
  if (result == TN_ERR_NO_PLUGIN || (result == 0 && host.LibraryCount() == 0))
    result = kResultNoPluginForKind;
  CMovieRequest request;
  if (result == 0) {
    // A request without an output block is refused here, since everything below writes through
    // that block.
    if (!peers_ || peers_->MovieRequest(request) != 0 || !request.block) result = kResultNotHandled;
  }
  if (result != 0) {
    host.FreePlugins();
    texts_.reset();
    return result;
  }

  // From here to the clean-up there is no return: a failure is kept in result and runs on, so that
  // the subscription, the clock, the report setting and the playback mode are all put back.
  statusTick_ = QuorlClock::Ticks();
  CProgress::SubscribeToTLCF(this, &CDocMovieMaker::StatusTick);
  const uint32_t animation = CDocumentModel::AnimationMode();
  CDocumentModel::SetAnimationMode(viewFrames ? animation | CDocumentModel::kPlayingBit
                                              : animation & ~CDocumentModel::kPlayingBit);
  // The real-time view's frames leave out every editing mark while they are a movie's.
  const bool realtime = viewFrames && CRealtimeView::IsActive();
  if (realtime) CRealtimeView::SetPlaybackMode(true);

  CTimeContext& clock = clock_;
  const double savedTime = clock.clockTime;
  // Seconds and frames are kept separately, because the movie overwrites all four values.
  const double savedStart = clock.rangeStartSeconds, savedEnd = clock.rangeEndSeconds;
  const uint32_t savedStartFrame = clock.rangeStartFrame, savedEndFrame = clock.rangeEndFrame;
  DocSettingsRecord& record = settings_.Record();
  const int32_t savedReport = record.report;
  record.report = 0;
  CImage* frame = viewFrames ? host_.ViewImage() : host_.RenderImage();

  PlugOutputBlock& block = *request.block;
  if (frame && frame->IsValid()) {
    // The block is filled once for the whole movie. Its pixel pointer is not renewed per frame, so
    // every frame has to be drawn into this same image, with the same size and row length.
    block.dpi = kMovieDpi;
    block.bitsPerPixel = 32;
    block.width = frame->Width();
    block.height = frame->Height();
    block.movieWord = frame->RowBytes();
    block.rowsDelivered = 0;
    block.rowCount = frame->Height();
    block.pixels = frame->Pixels();
    block.framesPerSecond = float(clock.framesPerSecond);
    // The plug-in is asked to begin only when the path could be prepared.
    result = CPluginHost::PrepareOutputPath(block.path);
    if (result == 0) result = host.CallPlugin(Plug_eBeginOutput, &block, request.formatIndex);
  } else {
    result = kResultNotValid;
  }

  if (result == 0) {
    // The clock's range becomes the movie's for as long as it runs. A request from 1 to 3 seconds
    // at 24 frames per second gives frames 24 to 72.
    clock.rangeStartSeconds = request.startTime;
    clock.rangeEndSeconds = request.endTime;
    clock.rangeStartFrame = FrameOf(request.startTime, clock.framesPerSecond);
    clock.rangeEndFrame = FrameOf(request.endTime, clock.framesPerSecond);
    clock.SetClockTime(request.startTime, false);
    movieWatch_.Start();
    frameMilliseconds_ = 0;
    if (peers_) peers_->ShowMovieProgress(true);
    UpdateStatus();
    result = RenderFrames(host, request, viewFrames);
  }

  clock.rangeStartSeconds = savedStart;
  clock.rangeEndSeconds = savedEnd;
  clock.rangeStartFrame = savedStartFrame;
  clock.rangeEndFrame = savedEndFrame;
  // The document goes back to the time it showed before the movie, so that the time palette, the
  // clock display, the next render and auto-key all speak of the same time.
  if (clock.clockTime != savedTime) {
    clock.SetClockTime(savedTime, false);
    bool changed = false;
    const int32_t evaluated = host_.EvaluateScene(changed);
    // An earlier failure keeps its place; the error of this last evaluation counts only when the
    // movie itself went well.
    if (result == 0) result = evaluated;
    if (viewFrames) host_.DrawMovieFrame(true);
    if (peers_) peers_->SetTimeDisplayText(clock.FormatCurrentTime());
  }
  // A movie whose end failed is not a whole file; say so when nothing else did.
  const int32_t ended = host.CallPlugin(Plug_eEndOutput, &block, request.formatIndex);
  if (result == 0) result = ended;
  CProgress::RemoveFromTLCF(this);
  if (peers_) peers_->ShowMovieProgress(false);
  CDocumentModel::SetAnimationMode(CDocumentModel::AnimationMode() & ~CDocumentModel::kPlayingBit);
  if (realtime) CRealtimeView::SetPlaybackMode(false);
  record.report = savedReport;
  // The pixels belong to the view's or the render's image, so the block does not keep the pointer
  // beyond the movie.
  block.pixels = nullptr;
  // The path field may be full to its last byte without a terminator, so the length is bounded by
  // the field.
  const std::string target(block.path, strnlen(block.path, sizeof block.path));
  // A failure the writer answered that the movie's folder does not explain (it is there, takes
  // files and has room) is the writer's own: a damaged writer that passed its try, named as the
  // cause and left out from now on.
  const bool writersOwn = result != kResultPluginFailed && result != kResultDiskFull &&
                          result != kResultCancelled && result != kResultHandled &&
                          result != kResultOutOfMemory && PluginWriteFailure(result, target) == result &&
                          !host.WriterThatAnswered(result).empty();
  // The writer is looked up by the error it answered, so this has to happen before result is
  // replaced.
  if (writersOwn) {
    host.RefuseWriter(host.WriterThatAnswered(result), "it answered error " + std::to_string(result) +
                                                           " while writing though the folder takes files and "
                                                           "has room");
    result = kResultWriterFailed;
  }
  host.FreePlugins();
  texts_.reset();
  if (writersOwn) CSafeSave::RemoveStaleTemporaries(CFileSp(target));
  // The writer that failed is named; the movie's file is as it was before.
  if ((result == kResultPluginFailed || result == kResultWriterFailed) && !host.FailedWriter().empty())
    return NoteFailedFile(result, host.FailedWriter(), EFileUse::kWriterFailed);
  // A finished movie and one the user stopped come through here as well, with a result of 0.
  return NoteFailedFile(PluginWriteFailure(result, target), target, EFileUse::kMakeMovie);
}

// Writes one frame per turn, beginning at the clock's present time, so at least one frame is tried
// even when the range is empty. Errors go straight back, because Render does the clean-up.
int32_t CDocMovieMaker::RenderFrames(CPluginHost& host, const CMovieRequest& request, bool viewFrames) {
  CAppl* appl = CAppl::Appl();
  CTimeContext& clock = clock_;
  PlugOutputBlock& block = *request.block;
  for (;;) {
    frameWatch_.Start();
    if (peers_) peers_->SetTimeDisplayText(clock.FormatCurrentTime());
    bool changed = false;
    if (int32_t err = host_.EvaluateScene(changed)) return err;
    host_.DrawMovieFrame(viewFrames);
    if (!viewFrames) {
      // A pass that ends with 0 has finished the frame. After a stop the user is asked: resuming
      // requests a pass that goes on with the same picture, so the results stopped, stopped, 0
      // mean two questions and one written frame. Resuming after another error leaves the loop.
      for (int32_t r = host_.RenderPass(); r != 0;) {
        // The unfinished frame is not handed on.
        if (AskCancelRender() != kResultOK) return kResultOK;
        if (r != kResultCancelled) break;
        host_.RequestRenderPass();
        r = host_.RenderPass();
      }
    }
    block.frame = int32_t(clock.currentFrame);
    if (int32_t err = host.CallPlugin(Plug_eWriteImage, &block, request.formatIndex)) return err;
    UpdateStatus();
    // Asked after the frame was written, so the movie keeps that frame even if the user cancels
    // now.
    const bool last = appl && appl->InterruptionInQueue() && AskCancelRender() != kResultOK;
    frameMilliseconds_ += frameWatch_.DeltaMilliSeconds();
    if (last) return kResultOK;
    // A clock that does not move forward (a loop or a backward run) has no next frame here.
    const double before = clock.clockTime;
    // The end time is left out: with an end of 2 seconds, a step that lands on exactly 2.0 ends
    // the movie without a frame for it.
    if (!clock.StepFrame() || clock.clockTime <= before || !(request.endTime > clock.clockTime))
      return kResultOK;
  }
}
