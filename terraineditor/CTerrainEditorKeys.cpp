// Keying the live copy: auto-keys after edits, the strip's key commands and time changes, the
// bring-up and the repaint hook of the 3D preview.
#include <algorithm>

#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"

namespace {

// The strip's key commands.
enum : int32_t { kAddKey = 0, kDeleteKey = 1, kNextKey = 4, kPrevKey = 5, kTimeShown = 7, kKeyHere = 8 };

// The comparisons are strict, so areas that only touch do not overlap: one ending at 10 and one
// starting at 10 give false.
bool Overlaps(const CiRect& a, const CiRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Returns kResultOK without setting a key when auto-key is off or there is no clock, so edits can
// end with this call unconditionally.
int32_t CTerrainEditor::AutoKey(int32_t parameter) {
  CTimeContext* clock = Clock();
  if (!clock || !clock->autoKey || !liveCopy_) return kResultOK;
  clock->ExtendDuration();
  bool changed = false;
  if (int32_t err = liveCopy_->SetKey(clock->documentTime, changed, parameter)) return err;
  return timeControls_.KeyChanged();
}

// Evaluates the tracks into the live copy, then brings the editor's own gradient shift, clip range
// and colour table into line before drawing, since the colour strip is updated from these.
int32_t CTerrainEditor::EvaluateAtTime(double seconds) {
  if (!liveCopy_) return kResultOK;
  bool changed = false;
  if (int32_t err = liveCopy_->EvaluateRange(seconds, changed, kFirstKeyedParam, kLastKeyedParam)) return err;
  gradientShift_ = liveCopy_->GradShift();
  // Held to 0..1 as on opening: the range of operations never reaches past the heights.
  clipLow_ = std::clamp(liveCopy_->ClipMin(), 0.0, 1.0);
  clipHigh_ = std::clamp(liveCopy_->ClipMax(), 0.0, 1.0);
  // The gradient is written from the table's second entry on; entry 0 is not passed.
  if (liveCopy_->HasGradient())
    if (int32_t err = liveCopy_->GetGradient(colourTable_ + 1)) return err;
  if (!UpdateColourStrip(true, false)) return kResultNotHandled;
  if (int32_t err = DrawLiveTo2d()) return err;
  Render3D(liveCopy_.get(), nullptr, nullptr, nullptr, !spin_, false, false, nullptr, nullptr);
  return kResultOK;
}

int32_t CTerrainEditor::KeyCommand(int32_t command) {
  CTimeContext* clock = Clock();
  if (!liveCopy_ || !clock) return kResultOK;
  const double now = clock->documentTime;
  switch (command) {
    case kAddKey: {
      clock->ExtendDuration();
      // Both ends are included. The first error stops the loop, and keys set before it stay.
      for (int32_t p = kFirstKeyedParam; p <= kLastKeyedParam; ++p) {
        if (p == kGradientParam && !liveCopy_->HasGradient()) continue;
        bool changed = false;
        if (int32_t err = liveCopy_->SetKey(now, changed, p)) return err;
      }
      return kResultOK;
    }
    case kDeleteKey: {
      const CAppl* appl = CAppl::Appl();
      // Shift removes the keyed parameters' whole tracks; without it only the keys at the present
      // time go.
      if (appl && appl->ShiftDown()) {
        liveCopy_->Tracks().DeleteTracks(kFirstKeyedParam, kLastKeyedParam);
        return kResultOK;
      }
      return liveCopy_->Tracks().DeleteKeysAtInRange(now, kFirstKeyedParam, kLastKeyedParam);
    }
    case kNextKey:
    case kPrevKey: {
      double found = 0.0;
      bool any = false;
      if (command == kNextKey) {
        liveCopy_->GetNextKeyTimeRange(found, now, CAnimTrack::kNoNextKeyTime, kFirstKeyedParam,
                                       kLastKeyedParam);
        // The search's upper bound doubles as its "none" answer, so a key was found only if the
        // time lies below it.
        any = found < CAnimTrack::kNoNextKeyTime;
      } else {
        liveCopy_->GetPrevKeyTimeRange(found, now, kFirstKeyedParam, kLastKeyedParam);
        any = found > CAnimTrack::kNoPrevKeyTime;
      }
      // With no key in the chosen direction the clock goes to 0. A key past the end is held to the
      // duration: 12 seconds in a document of 10 gives 10.
      clock->SetTime(any ? std::min(found, clock->documentDuration) : 0.0);
      return kResultOK;
    }
    case kTimeShown: {
      if (int32_t err = DrawLiveTo2d()) return err;
      return Redraw(true, true, false, nullptr, nullptr);
    }
    case kKeyHere:
      // The result code is the answer to a question here: kResultHandled means there is a key at
      // this time.
      return liveCopy_->Tracks().HasKeyAtInRange(now, kFirstKeyedParam, kLastKeyedParam + 1) ? kResultHandled
                                                                                             : kResultOK;
    default:
      return kResultOK;
  }
}

void CTerrainEditor::BringUp() {
  blendAmount_ = kDefaultBlendAmount;
  // Converts the brush size from samples to pixels of a 256-pixel preview: size 16 on a side of
  // 1024 gives 4. The test for a positive side also guards the division.
  if (liveCopy_ && liveCopy_->Side() > 0) brushRadiusPx_ = brush_.size * 256 / liveCopy_->Side();
  if (preview2d_)
    rect2d_ = CiRect{preview2d_->PhLocation().top, preview2d_->PhLocation().left,
                     preview2d_->PhLocation().bottom, preview2d_->PhLocation().right};
  if (preview3d_)
    rect3d_ = CiRect{preview3d_->PhLocation().top, preview3d_->PhLocation().left,
                     preview3d_->PhLocation().bottom, preview3d_->PhLocation().right};
  // The crop frame is hidden while the editor comes up and shown again only if it was visible
  // before.
  const bool cropShown = cropItem_ && cropItem_->IsShown();
  if (cropItem_) cropItem_->Hide(false);
  BringUpModal(false);
  if (cropShown) cropItem_->Show();
  if (preview3d_) preview3d_->Show();
}

// A still 3D preview is rendered again when the repainted area reaches it; a turning one is left
// to the heartbeat.
bool CTerrainEditor::Repaint(const CiRect* area) {
  if (area) {
    // The edges are passed in a different order: CiRect is filled top first, QRect left first.
    const QRect local{area->left, area->top, area->right, area->bottom};
    CCanvas::Repaint(&local);
  } else {
    CCanvas::Repaint(nullptr);
  }
  if (!Visible() || !previewReady_ || spin_) return true;
  // No area means the whole canvas, so the 3D view is then redrawn without the overlap test.
  if (!area || Overlaps(*area, rect3d_)) Redraw(true, true, false, nullptr, nullptr);
  return true;
}
