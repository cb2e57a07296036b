// The heartbeat of the document window and the render pass it runs: a render command only asks
// (render-state word); the next heartbeat prepares the job and runs the passes in that one call,
// polling the input queue so that a key or a click stops it where the job can resume. A movie's
// frames are drawn and rendered here too.
#include <algorithm>
#include <optional>

#include "app/CUIController.h"
#include "docwindow/CCancelRenderDialog.h"
#include "docwindow/CDocRenderInterrupt.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "objects/C3dBaseCamera.h"
#include "objects/GroupOperations.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CProgress.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderPasses.h"
#include "render/CRenderTarget.h"
#include "render/CRenderWorkers.h"
#include "render/SamplingPlan.h"
#include "render/SkyAccess.h"
#include "render/sky/C3dBaseSky.h"

namespace {

// Keys the passes answer: these stop a render, these minimise the program meanwhile.
constexpr int32_t kVkMinimise = 0x4D;  // 'M'
constexpr int32_t kVkKeypadMinus = 0x6D;

bool IsRenderStopKey(const CEvent& e) {
  return e.kind == CEvent::kKeyDown && (e.key == kVkSpace || e.key == kVkEscape || e.key == kVkReturn);
}
bool IsRenderMinimiseKey(const CEvent& e) {
  return e.kind == CEvent::kKeyDown && (e.key == kVkMinimise || e.key == kVkKeypadMinus);
}
bool IsRenderKey(const CEvent& e) { return IsRenderStopKey(e) || IsRenderMinimiseKey(e); }
bool IsRenderStopInput(const CEvent& e) { return IsRenderStopKey(e) || e.kind == CEvent::kButtonDown; }
// In a movie every key but the modifiers and the minimise keys stops a frame.
bool IsMovieStopKey(const CEvent& e) {
  return e.kind == CEvent::kKeyDown && !IsModifierVk(e.key) && !IsRenderMinimiseKey(e);
}
bool IsNoKey(const CEvent& e) { return e.kind != CEvent::kKeyDown && e.kind != CEvent::kKeyUp; }

}  // namespace

int32_t CDocWindow::HeartbeatProc(void* window, CCFEntryParms* parms) {
  return static_cast<CDocWindow*>(window)->Heartbeat(parms);
}

int32_t CDocWindow::Heartbeat(const CCFEntryParms* parms) {
  if (parms && parms->words[1] != 0) return 0;
  // A camera drag raises the modal level to the nano editor, where the view is drawn meanwhile.
  if ((Level() != Function().ModalLevel() && !AtNanoEditorLevel()) || !Visible()) return 0;
  if (displayMode_ & kSceneView) {
    if (dirty_) return UpdateView(false);
    // A table that cannot be held now is tried again at the next beat.
    SceneHover();
    return 0;
  }
  if (displayMode_ & kRenderDisplay) {
    ImageHover();
    const int32_t result = renderState_ ? RenderPass() : 0;
    if (patch_ && patch_->IsShown()) patch_->Invalidated();
    return result;
  }
  return 0;
}

int32_t CDocWindow::PrepareRender() {
  CObjectTable& objects = model_.Objects();
  if (!PrepareGroupsForRender(objects) || !job_.ComputeSceneBounds(true)) return kResultOutOfMemory;
  if (renderSettings_.options & CRenderSettings::kOwnBspTree) {
    const CBspTree::Limits limits = CBspTree::LimitsOfQuality(settings_.Record().partition);
    bsp_.SetLimits(limits.depth, limits.leaf);
    job_.SwapAccelerator(&bsp_);
  }
  if (!job_.BuildAccelerator()) return kResultOutOfMemory;
  // Every core traces: each worker's context gets its scratch from the preparation below.
  if (!job_.SetWorkerCount(CRenderWorkers::MachineCount())) return kResultOutOfMemory;
  if (int32_t err = job_.PrepareMaterials()) return err;
  if (const std::optional<AntiAliasing> aa = AntiAliasingOf(settings_.Record().antiAliasing))
    job_.SetSamplingPlan(SamplingPlanOf(*aa));
  renderSettings_.sky = sky_;
  SetSkyOrthographicFlag();
  return PrepareJobSky(job_);
}

int32_t CDocWindow::RunPasses() {
  CAppl* appl = CAppl::Appl();
  // A press that asked for the render must not stop it. A movie's frame was asked for by the movie:
  // what came since its last frame stops this one, and the movie asks.
  if (appl) {
    while (appl->ButtonStillDown()) {}
    if (!movieRunning_) appl->FlushQueue();
  }
  DocSettingsRecord& record = settings_.Record();
  const QPoint size = RenderSize();
  int32_t* area = record.renderArea;
  area[0] = std::max(area[0], 0);
  area[1] = std::max(area[1], 0);
  area[2] = std::min(area[2], size.y);
  area[3] = std::min(area[3], size.x);
  // A render covers what the screen shows: the patch while its frame stands over it, else the
  // whole picture (Plop Render off, the frame put away), whatever patch was marked before.
  const QRect part = PatchFrameShown() ? RenderRegion() : QRect{0, 0, size.x, size.y};
  // The resume place lies in the part rendered last: another part starts over.
  if (!QIsEmpty(passPart_) && part != passPart_) job_.RestartPasses();
  passPart_ = part;
  CRenderTarget target(renderImage_.get(), QRect{});
  target.destination = &DrawingDest();
  job_.target = &target;
  CRenderPasses::Rects rects{part, source_, docImage_ ? docImage_->PhLocation() : QRect{}};
  CProgress progress(1);
  job_.stats.Reset();
  elapsed_.Start();
  const bool interactive = !(appl && appl->ShiftDown());
  lastPassInteractive_ = interactive;
  CDocRenderInterrupt interrupt(*this);
  CRenderPasses passes(job_, interrupt, &progress, peers_ ? peers_->RenderWorkers() : nullptr);
  const int32_t result = (renderSettings_.options & CRenderSettings::kAdaptivePass)
                             ? passes.AdaptivePass(rects)
                             : passes.ProgressivePass(interactive, rects);
  job_.target = nullptr;
  if (result == kResultOK || result == kResultCancelled) renderImageFilled_ = true;
  if (docImage_) docImage_->Invalidated();
  if (peers_) peers_->ClearRenderButtonHighlight();
  return result;
}

int32_t CDocWindow::RenderPass() {
  int32_t result = 0;
  double seconds = 0.0;
  CAppl* appl = CAppl::Appl();
  const bool requested = renderState_ & kRenderRequested;
  if (requested) {
    UpdateViewProjection();
    if (C3dBaseCamera* camera = ViewCamera()) job_.SetCameraMatrix(*camera);
    model_.Objects().UpdateInverseMatrices();
    CRayAccelerator* own = job_.Accelerator();
    docFlags_ |= kDocChanged;
    const bool wasBusy = appl && appl->PointerBusy();
    if (appl && !wasBusy) appl->SetPointerBusy();
    result = PrepareRender();
    // A failed preparation is told once (the heartbeat's answer) and not retried: the request
    // goes with it.
    if (result == 0) {
      result = RunPasses();
      // The report gives the passes' time, not the wait below for a second press of the click
      // that started them.
      seconds = elapsed_.DeltaSeconds();
    }
    if (job_.Accelerator() != own) job_.SwapAccelerator(own);
    if (appl && !wasBusy) appl->SetPointerReady();
  }
  if ((renderState_ & kRenderCopy) && docImage_) docImage_->Invalidated();
  renderState_ = 0;
  // Render's double click asks for the document setup: its report would come up in the way.
  if (requested && result == 0 && settings_.Record().report && peers_ && !SecondPressComes()) {
    QuorlBeep_();
    job_.stats.FinishWithTenths(seconds);
    Invalidate();
    UpdateIfVisible();
    if (int32_t err = peers_->ShowRenderReport(settings_, job_.stats)) return err;
  }
  return result;
}

bool CDocWindow::PollRenderInterrupt() {
  CConsole* console = Console();
  if (!console) return false;
  console->Poll();
  bool stop = false;
  CEvent event;
  // Keys stay queued, but for those the pass answers: what is typed during a render is handled
  // once the pass ends. The second press of a double click stays queued too: the pass stops and
  // the press then reaches what was clicked twice (Render's double click asks for the document
  // setup, its first click having started this render).
  while (console->PeekEvent(~CEvent::kKeyMask, event)) {
    if (event.kind == CEvent::kButtonDown && event.clicks >= 2 && console->IsFrontProcess()) return true;
    console->TakeEventIf(IsNoKey, event);
    switch (event.kind) {
      case CEvent::kPointerMove:
      case CEvent::kButtonUp:
        break;
      case CEvent::kButtonDown:
        stop = console->IsFrontProcess();
        break;
      case CEvent::kTerminate:
        console->Post(event);  // the render stops, and the program after it
        return true;
      default:
        console->Dispatch(event);
        break;
    }
  }
  if (console->TakeEventIf(IsRenderKey, event)) {
    if (!IsRenderMinimiseKey(event)) return true;
    if (auto* win = dynamic_cast<CWinAppl*>(CAppl::Appl())) win->Minimise();
    return false;
  }
  return stop || (movieRunning_ && console->HasEventIf(IsMovieStopKey));
}

bool CDocWindow::SecondPressComes() {
  CConsole* console = Console();
  if (!console) return false;
  const CConsole::LastClick& last = console->RememberedClick();
  const uint32_t limit = QuorlClock::MillisecondsToTicks(console->DoubleClickTime());
  CEvent press;
  while (last.target && QuorlClock::Ticks() - last.tick < limit) {
    console->Poll();
    if (console->PeekEvent(CEvent::Mask(CEvent::kButtonDown), press)) return press.clicks >= 2;
    console->Backend().Idle(1);
  }
  return false;
}

bool CDocWindow::LookForRenderStop() {
  CConsole* console = Console();
  if (!console) return false;
  console->Poll();
  // The stop key has done its work: left queued, Esc or Enter would act again once the pass ends
  // (the view would switch to the scene), which the full poll never lets them do either.
  CEvent key;
  if (console->TakeEventIf(IsRenderStopKey, key)) return true;
  if (movieRunning_ && console->HasEventIf(IsMovieStopKey)) return true;
  return console->IsFrontProcess() && console->HasEventIf(IsRenderStopInput);
}

int32_t CDocWindow::RenderMovie(bool viewFrames) {
  movieRunning_ = true;
  const int32_t result = movieMaker_->Render(viewFrames);
  movieRunning_ = false;
  return result;
}

bool CDocWindow::StopAfterKey() {
  return CCancelRenderDialog::Ask(*this, CCancelRenderDialog::kDiskCanvasName) != kResultOK;
}

void CDocWindow::ShowMovieSource(bool viewFrames) {
  displayMode_ &= ~kRenderUnderWire;
  if (viewFrames ? (displayMode_ & kRenderDisplay) : (displayMode_ & kSceneView)) ToggleImageMode();
  UpdateIfVisible();
}

void CDocWindow::DrawMovieFrame(bool viewFrames) {
  if (viewFrames) {
    Redraw(true);
  } else {
    job_.RestartPasses();
    renderState_ |= kRenderRequested | kRenderCopy;
  }
  UpdateViewProjection();
  dirty_ |= kDirtyCamera;
  UpdateView(false);
  if (viewFrames && CRealtimeView::IsActive() && viewImage_) CRealtimeView::CopyPictureInto(*viewImage_);
}

void CDocWindow::RequestRenderPass() { renderState_ |= kRenderRequested; }
