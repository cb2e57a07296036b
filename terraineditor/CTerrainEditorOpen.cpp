// Opening a height field into the editor's copies, and writing the live copy back on "ok".
#include <cmath>
#include <new>

#include "app/CUIController.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CTerrainUndo.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CIxText.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"

namespace {

constexpr const char* kLiveCopyNameList = "time controls menu name";
constexpr const char* kLiveCopyFallbackName = "Terrain";
// The resolution the copies are made at before they copy the target.
constexpr int32_t kCopySide = 8;
constexpr double kEndTolerance = 1e-10;

std::unique_ptr<C3dHeightField> NewCopy(int32_t side) {
  C3dHeightField* made = nullptr;
  if (C3dHeightField::Create(made, side) != kResultOK) return nullptr;
  return std::unique_ptr<C3dHeightField>(made);
}

int32_t CopyGradient(C3dHeightField& from, C3dHeightField& to) {
  uint32_t colours[256] = {};
  if (int32_t err = from.GetGradient(colours)) return err;
  return to.SetGradient(colours);
}

}  // namespace

int32_t CTerrainEditor::Open(C3dHeightField* target) {
  if (!target) return kResultNotHandled;
  CBusyPointer busy;
  target_ = target;
  liveCopy_ = NewCopy(kCopySide);
  undoCopy_ = NewCopy(kCopySide);
  workCopy_ = NewCopy(kCopySide);
  previewCopy_ = NewCopy(kFastPreviewSide);
  if (!liveCopy_ || !undoCopy_ || !workCopy_ || !previewCopy_) return kResultOutOfMemory;
  if (int32_t err = target->CopyTracksTo(liveCopy_.get())) return err;
  target->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeMoved);
  if (int32_t err = liveCopy_->CopyFrom(*target, 0)) return err;
  if (int32_t err = undoCopy_->CopyFrom(*target, 0)) return err;
  // The work copy starts as the terrain too: what reads it before an operation ran (the brush's
  // snapshots after a height key) gets the terrain's side, not the copies' first placeholder.
  if (int32_t err = workCopy_->CopyFrom(*target, 0)) return err;
  keepGradient_ = target->HasGradient();
  // The height copy leaves the colours and their shift out; "ok" exchanges them back.
  if (keepGradient_)
    if (int32_t err = CopyGradient(*target, *liveCopy_)) return err;
  liveCopy_->SetGradShift(target->GradShift());
  gradientShift_ = keepGradient_ ? target->GradShift() : 0;
  colorMapChoice_ = keepGradient_ ? kOwnGradientColourMap : kGreyColourMap;
  clipLow_ = std::clamp(target->ClipMin(), 0.0, 1.0);
  clipHigh_ = std::clamp(target->ClipMax(), 0.0, 1.0);
  if (int32_t err = LoadColourMap()) return err;
  // The brush paints back toward its snapshots: they must be this terrain as opened, not what an
  // earlier session (or another terrain) left in them.
  if (int32_t err = RefreshBrushSnapshots()) return err;
  const int32_t n = liveCopy_->Side();
  brushRadiusPx_ = n > 0 ? brush_.size * 256 / n : kDefaultBrushRadiusPx;
  const bool drawn = grid2d_ && liveCopy_->DrawPreview(*grid2d_);
  CIxText names(Environment(), kLiveCopyNameList);
  const char* name = names.IsValid() && names.Count() > 0 ? names.Text(0) : nullptr;
  liveCopy_->SetName(name && *name ? name : kLiveCopyFallbackName);
  timeControls_.AddTarget(liveCopy_.get(), kFirstKeyedParam, kLastKeyedParam, true);
  timeControls_.SyncWithDocument();
  return drawn ? kResultOK : kResultOutOfMemory;
}

int32_t CTerrainEditor::Apply() {
  if (!target_ || !liveCopy_) return kResultNotHandled;
  CBusyPointer busy;
  double low = liveCopy_->ClipMin(), high = liveCopy_->ClipMax();
  if (std::fabs(clipLow_) < kEndTolerance) low = kDefaultClipLow;
  if (std::fabs(clipHigh_ - 1.0) <= kEndTolerance) high = kDefaultClipHigh;
  liveCopy_->SetClip(low, high);
  target_->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeMoved);
  if (!keepGradient_) {
    liveCopy_->Tracks().DeleteTrack(kGradientParam);
    liveCopy_->Gradient().Release();
  } else {
    target_->SetGradShift(gradientShift_ % 256);
  }
  int32_t err = target_->SwapWith(*liveCopy_, 1, 0);
  if (!err) err = liveCopy_->CopyTracksTo(target_);
  // The object goes back to its heights, so that the edit stays in the live copy for another try.
  if (err) target_->SwapWith(*liveCopy_, 1, 0);
  return err;
}

// A failed write-back keeps everything open: the exchange of heights is undone where it happened,
// the copies stay, and the user hears it.
int32_t CTerrainEditor::Close(bool apply) {
  const int32_t shiftBefore = target_ ? target_->GradShift() : 0;
  // The terrain's tracks before the write-back, for the undo; without them there is no undo.
  std::unique_ptr<C3dHeightField> tracksBefore = apply && target_ ? NewCopy(kCopySide) : nullptr;
  if (tracksBefore && target_->CopyTracksTo(tracksBefore.get()) != kResultOK) tracksBefore.reset();
  if (apply) {
    if (int32_t err = Apply()) {
      QuorlBeep_();
      return err;
    }
  }
  previewReady_ = false;
  undoCopy_.reset();
  workCopy_.reset();
  DeleteHeldPictures();
  Hide();
  previewCopy_.reset();
  if (apply)
    if (auto* window = CEditedDocument::Of(controller_)) {
      // After the exchange the live copy holds the terrain as it was, and takes its tracks back:
      // the undo keeps it. Without memory for either the edit stays made without undo.
      if (tracksBefore && tracksBefore->CopyTracksTo(liveCopy_.get()) == kResultOK) {
        std::unique_ptr<CTerrainUndo> undo(new (std::nothrow)
                                               CTerrainUndo(target_, std::move(liveCopy_), shiftBefore));
        if (undo) window->PushUndo(std::move(undo));
      }
      window->Redraw(true);
      window->ObjInfoChanged(CEditedDocument::kChangeProperties);
    }
  liveCopy_.reset();
  target_ = nullptr;
  EndModal();
  timeControls_.ClearTargets();
  timeControls_.SyncTimePalette();
  return kResultHandled;
}
