// Opening a height field into the editor's copies, and writing the live copy back on "ok".
#include <cmath>
#include <new>

#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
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
// The change notice that recomputes an object's matrices.
constexpr int32_t kTransformNotice = 6;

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
  m_target = target;
  m_liveCopy = NewCopy(kCopySide);
  m_undoCopy = NewCopy(kCopySide);
  m_workCopy = NewCopy(kCopySide);
  m_previewCopy = NewCopy(kFastPreviewSide);
  if (!m_liveCopy || !m_undoCopy || !m_workCopy || !m_previewCopy) return kResultOutOfMemory;
  if (int32_t err = target->CopyTracksTo(m_liveCopy.get())) return err;
  target->TransformChanged(C3dObject::TakeChangeSerial(), kTransformNotice);
  if (int32_t err = m_liveCopy->CopyFrom(*target, 0)) return err;
  if (int32_t err = m_undoCopy->CopyFrom(*target, 0)) return err;
  // The work copy starts as the terrain too: what reads it before an operation ran (the brush's
  // snapshots after a height key) gets the terrain's side, not the copies' first placeholder.
  if (int32_t err = m_workCopy->CopyFrom(*target, 0)) return err;
  m_keepGradient = target->HasGradient();
  // The height copy leaves the colours and their shift out; "ok" exchanges them back.
  if (m_keepGradient)
    if (int32_t err = CopyGradient(*target, *m_liveCopy)) return err;
  m_liveCopy->SetGradShift(target->GradShift());
  m_gradientShift = m_keepGradient ? target->GradShift() : 0;
  m_colorMapChoice = m_keepGradient ? kOwnGradientColourMap : kGreyColourMap;
  m_clipLow = std::clamp(target->ClipMin(), 0.0, 1.0);
  m_clipHigh = std::clamp(target->ClipMax(), 0.0, 1.0);
  if (int32_t err = LoadColourMap()) return err;
  const int32_t n = m_liveCopy->Side();
  m_brushRadiusPx = n > 0 ? m_brush.size * 256 / n : kDefaultBrushRadiusPx;
  const bool drawn = m_grid2d && m_liveCopy->DrawPreview(*m_grid2d);
  CIxText names(Environment(), kLiveCopyNameList);
  const char* name = names.IsValid() && names.Count() > 0 ? names.Text(0) : nullptr;
  m_liveCopy->SetName(name && *name ? name : kLiveCopyFallbackName);
  m_timeControls.AddTarget(m_liveCopy.get(), kFirstKeyedParam, kLastKeyedParam, true);
  m_timeControls.SyncWithDocument();
  return drawn ? kResultOK : kResultOutOfMemory;
}

int32_t CTerrainEditor::Apply() {
  if (!m_target || !m_liveCopy) return kResultNotHandled;
  CBusyPointer busy;
  double low = m_liveCopy->ClipMin(), high = m_liveCopy->ClipMax();
  if (std::fabs(m_clipLow) < kEndTolerance) low = kDefaultClipLow;
  if (std::fabs(m_clipHigh - 1.0) <= kEndTolerance) high = kDefaultClipHigh;
  m_liveCopy->SetClip(low, high);
  m_target->TransformChanged(C3dObject::TakeChangeSerial(), kTransformNotice);
  if (!m_keepGradient) {
    m_liveCopy->Tracks().DeleteTrack(kGradientParam);
    m_liveCopy->Gradient().Release();
  } else {
    m_target->SetGradShift(m_gradientShift % 256);
  }
  int32_t err = m_target->SwapWith(*m_liveCopy, 1, 0);
  if (!err) err = m_liveCopy->CopyTracksTo(m_target);
  // The object goes back to its heights, so that the edit stays in the live copy for another try.
  if (err) m_target->SwapWith(*m_liveCopy, 1, 0);
  return err;
}

// A failed write-back keeps everything open: the exchange of heights is undone where it happened,
// the copies stay, and the user hears it.
int32_t CTerrainEditor::Close(bool apply) {
  const int32_t shiftBefore = m_target ? m_target->GradShift() : 0;
  // The terrain's tracks before the write-back, for the undo; without them there is no undo.
  std::unique_ptr<C3dHeightField> tracksBefore = apply && m_target ? NewCopy(kCopySide) : nullptr;
  if (tracksBefore && m_target->CopyTracksTo(tracksBefore.get()) != kResultOK) tracksBefore.reset();
  if (apply) {
    if (int32_t err = Apply()) {
      QuorlBeep_();
      return err;
    }
  }
  m_previewReady = false;
  m_undoCopy.reset();
  m_workCopy.reset();
  DeleteHeldPictures();
  Hide();
  m_previewCopy.reset();
  if (apply)
    if (auto* window = dynamic_cast<CDocWindow*>(controller_.DocWindow())) {
      // After the exchange the live copy holds the terrain as it was, and takes its tracks back:
      // the undo keeps it. Without memory for either the edit stays made without undo.
      if (tracksBefore && tracksBefore->CopyTracksTo(m_liveCopy.get()) == kResultOK) {
        std::unique_ptr<CTerrainUndo> undo(new (std::nothrow)
                                               CTerrainUndo(m_target, std::move(m_liveCopy), shiftBefore));
        if (undo) window->PushUndo(std::move(undo));
      }
      window->Redraw(true);
      window->ObjInfoChanged(4);
    }
  m_liveCopy.reset();
  m_target = nullptr;
  EndModal();
  m_timeControls.ClearTargets();
  m_timeControls.SyncTimePalette();
  return kResultHandled;
}
