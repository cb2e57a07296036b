// The clouds tab's previews, rendered a slice at a time from the heartbeat, and the deep texture
// editor on a cloud copy.
#include "app/CUIController.h"
#include "editors/CEditorPeers.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// The preview state lives in the element: word 0 the pass step, word 1 the next row.
constexpr int32_t kPreviewStepWord = 0, kPreviewRowWord = 1;
}  // namespace

// Every value but 0 selects the cumulus element, so callers must range-check before they use the
// same number to index clouds_.
CImElement* CSkyFogEditor::CloudPreviewElement(int32_t which) const {
  return Check(which == 0 ? "cloud preview stratus" : "cloud preview cumulus");
}

// A missing element yields the default state, whose step is kCloudPreviewDone, so
// RenderCloudPreviews counts that layer as not pending.
CloudPreviewState CSkyFogEditor::CloudPreview(int32_t which) const {
  const CImElement* preview = CloudPreviewElement(which);
  if (!preview) return {};
  return {int32_t(preview->UserData(kPreviewStepWord)), int32_t(preview->UserData(kPreviewRowWord))};
}

// Draws nothing itself: it rewinds the stored state to the coarse pass at row 0, and later slices
// pick it up from there.
void CSkyFogEditor::RestartCloudPreview(int32_t which) {
  if (CImElement* preview = CloudPreviewElement(which)) {
    preview->SetUserData(kPreviewStepWord, kCloudPreviewCoarse);
    preview->SetUserData(kPreviewRowWord, 0);
  }
}

// The answer steers the loop in RunCloudPreviewRound: 0 asks for another slice, and any other
// value ends the layer's turn, be it a missing part, a hidden or finished preview, or the end of a
// pass.
int32_t CSkyFogEditor::RenderCloudPreviewSlice(int32_t which) {
  CImElement* preview = CloudPreviewElement(which);
  C3dTexture* copy = which >= 0 && which < kCloudLayers ? clouds_[size_t(which)].get() : nullptr;
  if (!preview || !copy) return 1;
  CloudPreviewState state = CloudPreview(which);
  if (state.step == kCloudPreviewDone || !preview->IsShown()) return kResultHandled;
  CImage& picture = previewPictures_[size_t(which)];
  if (!picture.IsValid()) return 1;
  const int32_t answer = RenderCloudPreviewRows(*copy, picture, state, QuorlClock::Ticks);
  preview->SetImage(picture, false);
  preview->Invalidated();
  // The state above is a local copy that the slice advanced; without writing it back, the next
  // slice would draw the same rows again.
  preview->SetUserData(kPreviewStepWord, state.step);
  preview->SetUserData(kPreviewRowWord, state.row);
  return answer;
}

void CSkyFogEditor::RenderCloudPreviews() { RenderCloudPreviews(QuorlClock::Ticks); }

void CSkyFogEditor::RenderCloudPreviews(const CloudTicks& ticks) {
  // While the tab is hidden the stored step and row stay put, so rendering resumes there once it
  // is shown.
  CElement* tab = Container(2);
  if (!tab || !tab->IsShown()) return;
  const std::array<bool, kCloudLayers> pending = {CloudPreview(0).step != kCloudPreviewDone,
                                                  CloudPreview(1).step != kCloudPreviewDone};
  if (!pending[0] && !pending[1]) return;
  CAppl* appl = CAppl::Appl();
  RunCloudPreviewRound(
      pending, [this](int32_t which) { return RenderCloudPreviewSlice(which); }, ticks,
      [appl] { return appl && appl->InterruptionInQueue(); });
  UpdateIfVisible();
}

void CSkyFogEditor::EditCloud() {
  C3dTexture* copy = clouds_[size_t(selectedCloud_)].get();
  if (!copy || copy->GetKind() != C3dTexture::kProceduralKind) return;
  // The layer is remembered because the selection may have changed by the time TakeEditedCloud
  // runs; a failed opening clears it again.
  cloudInTextureEditor_ = selectedCloud_;
  if (int32_t err = peers_->EditTexture(copy, kCanvasName)) {
    cloudInTextureEditor_ = -1;
    if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
  }
}

// The remembered layer is cleared first, whatever the answer, so a further answer finds -1 and
// changes nothing.
void CSkyFogEditor::TakeEditedCloud(const CElementMessage& answer) {
  const int32_t layer = cloudInTextureEditor_;
  cloudInTextureEditor_ = -1;
  // A cancel leaves the copy, its preview and its chips as they were.
  if (layer < 0 || answer.AnswerFlag() != 0) return;
  edited_[size_t(layer)] = true;
  if (C3dTexture* copy = clouds_[size_t(layer)].get()) copy->Prepare(true);
  RestartCloudPreview(layer);
  RefreshCloudColors(layer);
  Repaint();
}
