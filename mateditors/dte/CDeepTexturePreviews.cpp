// The deep texture editor's four previews: rendered in time slices, coarse then fine; dragged
// onto another component to copy it; shown large over the main panel; played through the
// caller's animation.
#include <initializer_list>
#include <algorithm>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "docwindow/CEditedDocument.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImNavigator.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

namespace {
// The renderer leaves its own alpha; the previews show opaque.
void MakeRowsOpaque(CImage& image, int32_t first, int32_t end) {
  // The range is half open and cut to the image, so callers may pass a row count that overshoots:
  // rows 96 to 104 of a 100-row image become 96 to 99.
  end = std::min(end, image.Height());
  for (int32_t y = std::max(first, 0); y < end; ++y)
    for (int32_t x = 0; x < image.Width(); ++x) image.SetPixel(x, y, image.Pixel(x, y) | 0xFF000000u);
}

// Edges that merely touch do not overlap: a right edge at 50 against a left edge at 50 is false.
bool Overlaps(const QRect& a, const QRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

// A preview carries its own progress: UserData(0) is the step of the current pass or kPreviewDone,
// UserData(1) the next row. Nothing is rendered here; the work is done slice by slice later.
void CDeepTextureEditor::RestartPreview(int32_t slot) {
  if (CImElement* p = Preview(slot)) {
    p->SetUserData(0, kCoarseStep);
    p->SetUserData(1, 0);
  }
}

void CDeepTextureEditor::RestartAllPreviews() {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) RestartPreview(slot);
}

// Renders one time slice of the current pass and stores the row to go on from. kResultHandled
// means a pass has just ended; 0 means rows are left, or that there was nothing to do. A loop that
// waits for kResultHandled must therefore first make sure a pass is due.
int32_t CDeepTextureEditor::RefreshComponentPreview(int32_t slot) {
  CImElement* preview = Preview(slot);
  if (!preview) return 0;
  CImage& image = previewImages_[size_t(slot)];
  if (image.Width() <= 0 || image.Height() <= 0) return 0;
  const int32_t step = int32_t(preview->UserData(0));
  if (step == kPreviewDone) return 0;
  int32_t row = int32_t(preview->UserData(1));
  const int32_t first = row;
  CImNavigator navigator(image);
  CTimer timer;
  while (row < image.Height() && timer.DeltaTicks() < kPreviewSliceTicks) {
    working_->RenderPreview(navigator, row, step, slot, previewShape_);
    row += step;
  }
  // The last step can carry row past the bottom; MakeRowsOpaque cuts that off.
  MakeRowsOpaque(image, first, row);
  preview->SetImage(image, false);
  preview->Invalidated();
  preview->SetUserData(1, row);
  if (row < image.Height()) return 0;
  preview->SetUserData(1, 0);
  // The end of the coarse pass makes the fine one due from row 0; the end of the fine pass marks
  // the preview done.
  preview->SetUserData(0, step == kCoarseStep ? kFineStep : kPreviewDone);
  return kResultHandled;
}

// Takes the pending previews in turn and runs the current pass of each to its end, one pass per
// call: a preview in its coarse pass is left with the fine one due. Waiting input ends the work
// early, and the stored row lets a later call resume.
int32_t CDeepTextureEditor::FinishPreviewPasses() {
  CAppl* appl = CAppl::Appl();
  CTimer timer;
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    CImElement* preview = Preview(slot);
    if (!preview || preview->UserData(0) == kPreviewDone) continue;
    while (RefreshComponentPreview(slot) != kResultHandled) {
      if (timer.DeltaTicks() <= kInterruptCheckTicks) continue;
      if (appl && appl->InterruptionInQueue()) return 0;
      timer.Start();
    }
  }
  return 0;
}

// Gives each unfinished preview one slice, short enough to call from inside a scrub loop without
// stalling the hand.
void CDeepTextureEditor::RefreshPendingPreviews() {
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (CImElement* p = Preview(slot); p && p->UserData(0) != kPreviewDone) RefreshComponentPreview(slot);
}

int32_t CDeepTextureEditor::SetPreviewShape(int32_t button) {
  const char* names[3] = {"sphere preview", "cube preview", "flat preview"};
  for (int32_t i = 0; i < 3; ++i) {
    auto* b = dynamic_cast<CImElement*>(Element(names[i]));
    if (!b) continue;
    b->SetIndex(i == button ? 1 : 0, false);
    b->SetImOpacity(i == button ? kLit : 0, true);
  }
  // Buttons and shapes count in opposite directions: sphere is button 0 and shape 2, cube 1 and 1,
  // flat 2 and 0.
  previewShape_ = 2 - button;
  RestartAllPreviews();
  return 0;
}

int32_t CDeepTextureEditor::PreviewProc(CElement* element, CElement** out, QPoint where,
                                        const CEvent& event) {
  if (out) *out = element;
  CDeepTextureEditor* self = Of(element);
  return self ? self->PreviewButtonDown(element, where, event) : 0;
}

// Control is tested before Option, so with both held the animation plays. The global preview
// cannot be dragged, as it is no single component, but its press still counts as handled.
int32_t CDeepTextureEditor::PreviewButtonDown(CElement* preview, QPoint where, const CEvent& event) {
  int32_t slot = -1;
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (previews_[size_t(i)] == preview) slot = i;
  if (slot < 0) return 0;
  if (event.modifiers & kModControl) return PlayAnimationPreview(slot);
  if (event.modifiers & kModOption) return ShowLargePreview(slot);
  if (slot < kGlobalSlot) return DragComponent(slot, where);
  return kResultHandled;
}

// Drags a picture of the source over the other components and copies the component on release.
// While it overlaps a target, that preview shows the source's image; moving off gives its own
// image back. Released over none, nothing changes.
int32_t CDeepTextureEditor::DragComponent(int32_t source, QPoint press) {
  CConsole* console = Console();
  CImElement* from = Preview(source);
  if (!console || !from || !dragPreview_) return 0;
  dragPreview_->SetImage(previewImages_[size_t(source)], false);
  const QRect start = from->Location();
  dragPreview_->SetLocation(start, false);
  dragPreview_->Show(true);
  console->Update();
  QPoint last = press;
  int32_t target = -1;
  auto giveBack = [&](int32_t slot) {
    if (slot >= 0) Preview(slot)->SetImage(previewImages_[size_t(slot)], true);
  };
  while (ButtonStillHeld(console)) {
    const QPoint now = QuorlDesktopToLocal(console->PointerLoc());
    if (now.x == last.x && now.y == last.y) continue;
    dragPreview_->Translate(now.x - last.x, now.y - last.y, true);
    last = now;
    int32_t over = -1;
    // The lowest overlapping slot wins when the picture covers two, and the source itself is no
    // target.
    for (int32_t slot = 0; slot < kGlobalSlot && over < 0; ++slot)
      if (slot != source && Overlaps(Preview(slot)->PhLocation(), dragPreview_->PhLocation())) over = slot;
    if (over != target) {
      giveBack(target);
      target = over;
      if (target >= 0) Preview(target)->SetImage(previewImages_[size_t(source)], true);
    }
    console->Update();
  }
  if (target >= 0) {
    // Kept before the target component is overwritten.
    KeepUndo();
    CImElement* to = Preview(target);
    previewImages_[size_t(target)].CopyIVs(previewImages_[size_t(source)]);
    to->SetImage(previewImages_[size_t(target)], true);
    // The target takes over the source's progress with its image, so a half-rendered copy goes on
    // from the same row.
    to->SetUserData(0, from->UserData(0));
    to->SetUserData(1, from->UserData(1));
    Data().components[target] = Data().components[source];
    // A drop on a component that is not shown yet raises the count to include it: dropping on the
    // third with one shown gives 3.
    if (target == 1 && shownCount_ == 1) SetComponentCount(2);
    if (target == 2 && shownCount_ < 3) SetComponentCount(3);
    RefreshAllControls();
    PrepareWorking();
    RestartPreview(kGlobalSlot);
  }
  dragPreview_->Hide(true);
  return kResultHandled;
}

// Renders the slot over the whole main panel, coarse then fine, and keeps it up until there is
// input or the application loses the front.
int32_t CDeepTextureEditor::ShowLargePreview(int32_t slot) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  CElement* main = panels_[kMainPanel];
  if (!appl || !console || !main) return 0;
  const QRect area = main->PhLocation();
  CImage large(area.Width(), area.Height());
  if (large.Width() <= 0) return kResultOutOfMemory;
  CImNavigator navigator(large);
  // The release of the opening press is waited for and flushed; left in the queue, it would end
  // the view at once.
  while (ButtonStillHeld(console)) {}
  appl->FlushQueue();
  auto abandoned = [&] { return appl->InterruptionInQueue() || !appl->IsFrontProcess(); };
  for (int32_t step : {kCoarseStep, kFineStep}) {
    int32_t row = 0;
    CTimer check;
    while (row < large.Height()) {
      const int32_t first = row;
      CTimer chunk;
      while (row < large.Height() && chunk.DeltaTicks() < kLargeChunkTicks) {
        working_->RenderPreview(navigator, row, step, slot, previewShape_);
        row += step;
        // Two timers run here: chunk decides when rows are shown, check how long the queue has
        // gone unread. Both are needed, as a chunk may outlast the interrupt interval.
        if (check.DeltaTicks() > kInterruptCheckTicks) {
          if (abandoned()) {
            // The picture was drawn straight over the panel, so the panel has to redraw itself.
            main->Invalidated();
            return kResultHandled;
          }
          check.Start();
        }
      }
      MakeRowsOpaque(large, first, row + step);
      const QRect rows{0, first, large.Width(), std::min(row + step, large.Height())};
      // Only the chunk's rows are copied, at the same distance down the panel: first = 40 lands at
      // area.top + 40.
      Destination().Blit(large, rows, area.left, area.top + first);
      Drawn(QRect{area.left, area.top + first, area.right, area.top + rows.bottom});
      console->Update();
      // Each chunk shown is a moment to look at the queue too, however quickly it was rendered.
      if (abandoned()) {
        main->Invalidated();
        return kResultHandled;
      }
      check.Start();
    }
  }
  while (!abandoned()) console->Update();
  Invalidate();
  // Drops the input that ended the view, so it does not also act on the editor.
  appl->FlushQueue();
  return kResultHandled;
}

// Plays the caller's keyed texture in one preview, frame by frame, from the start of its tracks.
// It borrows the document clock, the caller's texture and the working data, and restores them at
// the end. Without a caller's texture there is nothing to play.
int32_t CDeepTextureEditor::PlayAnimationPreview(int32_t slot) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  auto* window = CEditedDocument::Of(ui_);
  if (!callerTexture_ || !appl || !console || !window) return kResultHandled;
  while (ButtonStillHeld(console)) {}
  appl->FlushQueue();
  CTimeContext& clock = window->Model().Clock();
  const double kept = clock.documentTime;
  clock.SetTime(callerTexture_->GetTrackStart(-1));
  const double end = callerTexture_->GetTrackEnd(-1);
  // Holds the edits made so far, which each frame overwrites in the working data.
  const CTxtData keptData = Data();
  bool changed = false;
  auto evaluate = [&] {
    return callerTexture_->EvaluateRange(clock.documentTime, changed, C3dTexture::kParamTxtData,
                                         C3dTexture::kParamTxtData);
  };
  CImElement* preview = Preview(slot);
  bool stop = false;
  while (!stop && evaluate() == 0) {
    Data() = callerTexture_->TextureData();
    PrepareWorking();
    if (preview) {
      // Goes straight to the fine pass from row 0, so one finished pass is one complete frame.
      preview->SetUserData(0, kFineStep);
      preview->SetUserData(1, 0);
      while (RefreshComponentPreview(slot) != kResultHandled) {
        // A press is noticed between slices, so a slow frame need not finish before playing stops.
        if (appl->ButtonDownsInQueue() > 0) {
          stop = true;
          break;
        }
      }
      console->Update();
    }
    if (appl->ButtonDownsInQueue() > 0) stop = true;
    if (stop || clock.documentTime > end || !clock.StepFrame()) break;
  }
  clock.SetTime(kept);
  // Evaluating wrote the last frame's values into the caller's texture; doing it again at the kept
  // time brings back those of the current moment.
  callerTexture_->EvaluateRange(kept, changed, C3dTexture::kParamTxtData, C3dTexture::kParamTxtData);
  Data() = keptData;
  PrepareWorking();
  // The preview still shows the last frame played, so it is rendered anew from the restored data.
  RestartPreview(slot);
  return kResultHandled;
}
