// The terrain editor's keyboard commands: panel cycling, the height commands that take an undo
// copy first, the clipboard, the undo exchange and the full-canvas preview.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/CImageClipboard.h"
#include "app/CUIController.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "quorl/CAppl.h"
#include "quorl/CEvent.h"
#include "quorl/CImage.h"
#include "quorl/CSpoolGrid.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainErosion.h"
#include "terrain/TerrainGridOps.h"
#include "terraineditor/CHeightGridHolder.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"

namespace {

// The kernels the keys run on the undo copy.
constexpr int32_t kInvertKernel = 8, kEqualizeKernel = 9;
// The pause after a panel change, so that a held Tab does not race through the panels.
constexpr uint32_t kPanelPauseMs = 500;
// Panel numbers as kept in panel_: 0 elevation, 1 filtering, 2 pictures.
constexpr int32_t kPanelCount = 3;
// Ctrl+X: the step below the level fraction's share of the half range.
constexpr int32_t kLowerBase = 256;
constexpr double kLowerHalfRange = 32767.5;
constexpr int32_t kWaitCursor = 1;

// Shows the wait cursor while a key's command runs and brings back the cursor before it.
class CKeyWaitCursor {
 public:
  // The destructor restores the cursor, so the commands can return early on an error without doing
  // it themselves.
  CKeyWaitCursor() : previous_(RememberedCursorKind()) { SetCursorKind(kWaitCursor, false); }
  ~CKeyWaitCursor() { SetCursorKind(previous_, false); }
  CKeyWaitCursor(const CKeyWaitCursor&) = delete;
  CKeyWaitCursor& operator=(const CKeyWaitCursor&) = delete;

 private:
  int32_t previous_;
};

bool IsLetter(const CEvent& event, char upper) { return event.key == upper; }

}  // namespace

// Keys are ignored while the editor is hidden or another modal level is active. The base canvas
// sees a key only when the command asked for it through passOn and did not fail.
int32_t CTerrainEditor::HandleKeyDown(const CEvent& event) {
  if (!Visible() || Level() != Function().ModalLevel()) return kResultOK;
  bool passOn = false;
  const int32_t result = RunKeyCommand(event, passOn);
  if (!passOn) return result;
  if (result != kResultOK) return result;
  return CPaletteCanvas::HandleKeyDown(event);
}

int32_t CTerrainEditor::RunKeyCommand(const CEvent& event, bool& passOn) {
  passOn = false;
  const bool control = (event.modifiers & kModControl) != 0;
  const bool shift = (event.modifiers & kModShift) != 0;
  const bool alt = (event.modifiers & kModOption) != 0;
  if (event.key == kVkTab) {
    // Shift does not reverse the cycle: it switches the elevation buttons' set, and the next panel
    // is shown as usual.
    if (shift) SwitchElevationSet();
    return CycleToNextPanel();
  }
  // Tab works without the copies. The commands below use both without testing them again, so this
  // check has to stay ahead of them.
  if (!liveCopy_ || !undoCopy_) {
    passOn = true;
    return kResultOK;
  }
  if (!control) {
    // Plain N leaves the heights alone: it makes the present terrain the new undo state and the
    // brush's new "before".
    if (IsLetter(event, 'N') && !alt) {
      if (int32_t err = TakeUndoCopy()) return err;
      return FinishHeightCommand(true);
    }
    // Lower case only: an upper-case K is left to the canvas.
    if (event.character == 'k' && !alt) {
      CKeyWaitCursor wait;
      if (int32_t err = ResizeHeightKeys(liveCopy_->Side())) return err;
    }
    passOn = true;
    return kResultOK;
  }
  switch (event.key) {
    case 'A': {
      SetClipRange(0.0, 1.0);
      if (bracketArea_) bracketArea_->Invalidated();
      if (!UpdateColourStrip(true, false)) return kResultNotHandled;
      return FinishHeightCommand(false);
    }
    case 'F': {
      if (int32_t err = ReverseColourMap()) return err;
      return FinishHeightCommand(false);
    }
    case 'L': {
      passOn = true;
      brush_.levelFraction = shift ? 1.0 : 0.0;
      brush_.level = CTerrainBrush::LevelOfFraction(brush_.levelFraction);
      UpdateBehaviorIcon(alt);
      return kResultOK;
    }
    case 'C': {
      passOn = true;
      return CopyHeightsToClipboard();
    }
    case 'E': {
      if (int32_t err = TakeUndoCopy()) return err;
      if (shift) {
        CHeightGridHolder live(liveCopy_.get());
        if (!live.Held()) return kResultOutOfMemory;
        const int32_t before = live.Side();
        int32_t side = before;
        // The error is held back, not returned at once: the side may already have changed, and the
        // height field and the editor must be told of that first.
        const int32_t err = ErodedFractalTerrain(live.Samples(), side, RangeLow(), RangeHigh());
        // The hold on the samples is given up before the grid's size is changed.
        live.Release();
        if (side != before) {
          liveCopy_->HeightMap().SetGridSize(side);
          // The box and scale follow the new side, so that the terrain keeps its size.
          if (int32_t changed = liveCopy_->HeightMapChanged(before); changed && !err) return changed;
          SideChanged();
        }
        if (err) return err;
      } else if (int32_t err = KernelToWork(kEqualizeKernel, liveCopy_.get())) {
        return err;
      }
      return FinishHeightCommand(true);
    }
    case 'I': {
      if (int32_t err = TakeUndoCopy()) return err;
      if (int32_t err = KernelToWork(kInvertKernel, liveCopy_.get())) return err;
      return FinishHeightCommand(false);
    }
    case 'N': {
      if (int32_t err = TakeUndoCopy()) return err;
      // With Alt the heights come back from target_; without it the terrain is flattened to 0.
      if (alt) {
        if (!target_) return kResultNotHandled;
        if (int32_t err = liveCopy_->CopyFrom(*target_, 0)) return err;
      } else {
        CHeightGridHolder live(liveCopy_.get());
        if (!live.Held()) return kResultOutOfMemory;
        std::fill_n(live.Samples(), size_t(live.Side()) * size_t(live.Side()), uint16_t(0));
      }
      return FinishHeightCommand(true);
    }
    case 'O': {
      if (int32_t err = TakeUndoCopy()) return err;
      // When no picture was loaded the command ends quietly: nothing is redrawn and no key is set.
      if (!LoadPictureIntoHeights(liveCopy_.get(), true)) return kResultOK;
      return FinishHeightCommand(true);
    }
    case 'V':
      return PasteHeightsFromClipboard();
    case 'W': {
      passOn = true;
      return ShowBigPreview();
    }
    case 'X':
      return LowerOrRaise(shift);
    case 'Z': {
      if (int32_t err = ExchangeUndoHeights()) return err;
      return FinishHeightCommand(false);
    }
    default:
      passOn = true;
      return kResultOK;
  }
}

int32_t CTerrainEditor::CycleToNextPanel() {
  // The remainder closes the cycle: from panel 2, (2 + 1) % 3 is 0, which the default case turns
  // into the elevation panel.
  switch ((panel_ + 1) % kPanelCount) {
    case 1:
      ShowFilteringPanel();
      break;
    case 2:
      ShowPicturesPanel();
      break;
    default:
      ShowElevationPanel();
      break;
  }
  SetCursorNamed(nullptr, false);
  if (CAppl* appl = CAppl::Appl()) appl->FlushQueue();
  CTimer::DelayMilliSeconds(kPanelPauseMs);
  return kResultHandled;
}

// What every height command does after it changed the live copy: the views, the shown panel, the
// brush's snapshots for the commands that leave a new "before", and the key.
int32_t CTerrainEditor::FinishHeightCommand(bool refreshBrush) {
  if (DrawLiveTo2d()) return kResultOutOfMemory;
  const QPoint pointer = PointerIn2d();
  const int32_t w = Preview2dWidth();
  // The 2D preview is square, so its width bounds both axes: with a width of 256, 255 is inside
  // and 256 is outside. Outside it, Redraw gets a null pointer position.
  const bool over = pointer.x >= 0 && pointer.y >= 0 && pointer.x < w && pointer.y < w;
  if (int32_t err = Redraw(true, !spin_, true, over ? &pointer : nullptr, nullptr)) return err;
  if (int32_t err = RefreshShownPanel()) return err;
  if (refreshBrush) {
    // The "after" stays the work copy: a brush painting an operation's result keeps painting it.
    CHeightGridHolder undo(undoCopy_.get());
    CHeightGridHolder work(workCopy_.get());
    if (!undo.Held() || !work.Held()) return kResultOutOfMemory;
    // The brush's "before" comes from the undo copy, so the commands that refresh the brush must
    // have taken that copy before they changed the heights.
    if (int32_t err = brush_.SaveReferenceHeights(undo.Samples(), undo.Side())) return err;
    if (int32_t err = brush_.SaveCurrentHeights(work.Samples(), work.Side())) return err;
  }
  return AutoKey(C3dHeightField::kParamHeightMap);
}

// Raising is lowering by a negative step, so one loop serves both directions.
int32_t CTerrainEditor::LowerOrRaise(bool raise) {
  if (int32_t err = TakeUndoCopy()) return err;
  {
    // The inner block ends the hold on the live samples before FinishHeightCommand draws from the
    // live copy.
    CHeightGridHolder live(liveCopy_.get());
    if (!live.Held()) return kResultOutOfMemory;
    const double fraction = std::clamp(brush_.levelFraction, 0.0, 1.0);
    // The step grows with the brush's level: fraction 0 gives 256, 0.5 gives 256 + 16383 = 16639,
    // and 1 gives 256 + 32767 = 33023.
    const int32_t step = std::min(kLowerBase + int32_t(fraction * kLowerHalfRange), 65535);
    const int32_t s = raise ? -step : step;
    uint16_t* samples = live.Samples();
    const size_t count = size_t(live.Side()) * size_t(live.Side());
    // The subtraction is done in 64 bits so that it can go below zero before clamping: 100 - 256
    // is -156, which would wrap to 65380 in a uint16_t.
    for (size_t i = 0; i < count; ++i) samples[i] = ClampHeight(int64_t(samples[i]) - s);
  }
  return FinishHeightCommand(true);
}

int32_t CTerrainEditor::CopyHeightsToClipboard() {
  CKeyWaitCursor wait;
  const int32_t n = liveCopy_->Side();
  CSgCreation creation;
  CIndexedImageGrid::MakeGridCreation(creation, nullptr, uint32_t(n), uint32_t(n));
  CIndexedImageGrid grid(creation);
  if (!grid.IsGridValid()) return kResultOutOfMemory;
  // A grey ramp replaces the colour map here, so the copied picture shows heights and not map
  // colours: entry 128 becomes 0x808080.
  for (int32_t i = 0; i < 256; ++i) grid.SetPaletteEntry(i, uint32_t(i) * 0x010101u, false);
  grid.CommitPalette();
  if (int32_t err = liveCopy_->DrawToGrid(grid)) return err;
  CImage picture(n, n);
  if (!picture.IsValid()) return kResultOutOfMemory;
  if (!grid.DrawToImage(picture)) return kResultNotValid;
  CImageClipboard::FlipImageRows(picture);
  return controller_.ImageClipboard().CopyImage(picture) ? kResultOK : kResultNotHandled;
}

// An empty clipboard is not an error: the command returns kResultOK and changes nothing.
int32_t CTerrainEditor::PasteHeightsFromClipboard() {
  const CImageClipboard& clipboard = controller_.ImageClipboard();
  if (!clipboard.HoldsImage()) return kResultOK;
  std::unique_ptr<CImage> pasted;
  CImage picture;
  {
    CKeyWaitCursor wait;
    pasted = clipboard.PasteImage();
    if (!pasted) return kResultNotHandled;
    // The picture is resampled to the live copy's side, so pasting does not change the terrain's
    // resolution.
    const int32_t n = liveCopy_->Side();
    if (picture.Create(n, n) != 0 || !picture.IsValid()) return kResultOutOfMemory;
    if (picture.Resample(*pasted, 1) != 0) return kResultNotHandled;
    picture.DesaturateIVs();
    // Taken only once the picture is ready, so a paste that fails earlier leaves the undo copy as
    // it was.
    if (int32_t err = TakeUndoCopy()) return err;
    if (int32_t err = liveCopy_->ImportImage(picture)) return err;
  }
  return FinishHeightCommand(true);
}
