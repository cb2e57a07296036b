// The elevation panel: each button computes its operation into the work copy, then either hands
// it to the brush (Space), mixes it in by a sideways drag, or commits it at once.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/Cursors.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CSharedSpool.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainErosion.h"
#include "terrain/TerrainGenerators.h"
#include "terrain/TerrainGridOps.h"
#include "terraineditor/CHeightGridHolder.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/ElevationOperationTable.h"

namespace {

using elevationops::OperationRow;
using elevationops::Work;

// Shows the wait cursor for the life of the record and brings back the one before it.
class CWaitCursorScope {
 public:
  // The initialiser runs before the body, so the earlier cursor is remembered before it is
  // replaced.
  CWaitCursorScope() : previous_(RememberedCursorKind()) { SetCursorKind(1, false); }
  ~CWaitCursorScope() { SetCursorKind(previous_, false); }
  // A copy would restore the cursor a second time, at the end of its own life.
  CWaitCursorScope(const CWaitCursorScope&) = delete;
  CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

 private:
  int32_t previous_;
};

// Runs a generator that may change the grid's side on a held height field, keeping the map's
// side word in step with it.
template <typename Generator>
int32_t RunSideGenerator(C3dHeightField* field, Generator generator) {
  CHeightGridHolder held(field);
  if (!held.Held()) return kResultOutOfMemory;
  const int32_t before = held.Side();
  int32_t side = before;
  const int32_t err = generator(held.Samples(), side);
  // The hold on the samples ends before the map's side word and the field's box are changed.
  held.Release();
  if (side == before) return err;
  field->HeightMap().SetGridSize(side);
  // The box and scale follow the new side, so that the terrain keeps its size in the scene.
  const int32_t changed = field->HeightMapChanged(before);
  // The side is brought up to date even when the generator failed after changing it. Its error
  // then takes precedence over one from HeightMapChanged.
  return err ? err : changed;
}

// The side goes in by value here, so this is for generators that keep the grid's size. Those that
// may change it need RunSideGenerator.
template <typename Generator>
int32_t RunGenerator(C3dHeightField* field, Generator generator) {
  CHeightGridHolder held(field);
  if (!held.Held()) return kResultOutOfMemory;
  return generator(held.Samples(), held.Side());
}

}  // namespace

// ElevationCommand calls this before looking up the button, so nothing carries over from the
// previous operation. RunOperation then overwrites most flags from the table row. opRefreshBrush_
// and opCommitCopy_ are not in the row and keep these defaults unless undo or raise/lower changes
// them.
void CTerrainEditor::ResetOperationFlags() {
  weightClamped_ = false;
  weightMin_ = 0;
  weightMax_ = elevationops::kFullWeight;
  weightSign_ = 0;
  opEffect_ = false;
  opDragAdjusts_ = true;
  opShowWork_ = false;
  opImmediate_ = false;
  opRefreshBrush_ = true;
  opBlend_ = false;
  opDampen_ = false;
  opCommitCopy_ = true;
}

int32_t CTerrainEditor::CopyHeights(C3dHeightField* source, C3dHeightField* destination) {
  if (!source || !destination) return kResultNotHandled;
  return destination->CopyFrom(*source, 0);
}

// Swaps instead of copying, so the heights just left go into the undo copy and a second undo
// brings them back.
int32_t CTerrainEditor::ExchangeUndoHeights() {
  if (!undoCopy_ || !liveCopy_) return kResultNotHandled;
  // Only the heights, with the box and scale of their side, change places: the colours, the range
  // and the options the user set stay as they are.
  const double low = liveCopy_->ClipMin(), high = liveCopy_->ClipMax();
  const uint32_t sides = liveCopy_->SolidSides(), faces = liveCopy_->BooleanFaces();
  const bool smooth = liveCopy_->SmoothNormals();
  const int32_t side = liveCopy_->Side();
  // An error is returned only at the end, so that the settings below are put back in either case.
  const int32_t err = undoCopy_->SwapWith(*liveCopy_, 0, 0);
  if (liveCopy_->Side() != side) SideChanged();
  // The gradients are swapped once more, which returns each to the copy it came from.
  std::swap(undoCopy_->Gradient(), liveCopy_->Gradient());
  // The undo copy must read its range from the live copy before that is overwritten. If live had 0
  // to 100 and undo 20 to 80, live holds 20 to 80 after the swap; undo takes that back, then live
  // gets its saved 0 to 100.
  undoCopy_->SetClip(liveCopy_->ClipMin(), liveCopy_->ClipMax());
  liveCopy_->SetClip(low, high);
  for (C3dHeightField* copy : {undoCopy_.get(), liveCopy_.get()}) {
    copy->SetSolidSides(sides);
    copy->SetBooleanFaces(faces);
    copy->SetSmoothNormals(smooth);
  }
  return err;
}

// Reads the undo copy, which ElevationCommand has just filled with the live heights, and writes
// into the destination, or into the work copy when that is null. Copying first gives the
// destination the same side as the source, which the kernel call relies on as it passes one side
// for both grids.
int32_t CTerrainEditor::KernelToWork(int32_t kind, C3dHeightField* destination) {
  C3dHeightField* into = destination ? destination : workCopy_.get();
  if (int32_t err = CopyHeights(undoCopy_.get(), into)) return err;
  CHeightGridHolder undo(undoCopy_.get());
  CHeightGridHolder held(into);
  if (!undo.Held() || !held.Held()) return kResultOutOfMemory;
  return ApplyGridKernel(undo.Samples(), held.Samples(), held.Side(), kind);
}

int32_t CTerrainEditor::EffectToWork(int32_t kind, int32_t amount) {
  if (int32_t err = CopyHeights(undoCopy_.get(), workCopy_.get())) return err;
  CHeightGridHolder undo(undoCopy_.get());
  CHeightGridHolder work(workCopy_.get());
  if (!undo.Held() || !work.Held()) return kResultOutOfMemory;
  // The amount matters only to the brush; a drag sets it from the pointer.
  ApplyGridEffect(undo.Samples(), work.Samples(), work.Side(), kind, brushMode_ ? amount : 0, 0, 0, 0);
  return kResultOK;
}

// Each step computes the live heights afresh from the undo copy and the whole weight so far. Steps
// therefore do not pile up, and dragging back takes the change back.
int32_t CTerrainEditor::DragBlendStep(int32_t weight, QPoint press, QPoint current) {
  const int32_t w = elevationops::DragWeight(weight, weightClamped_, weightMin_, weightMax_, weightSign_);
  CHeightGridHolder undo(undoCopy_.get());
  CHeightGridHolder work(workCopy_.get());
  CHeightGridHolder live(liveCopy_.get());
  // A failed hold skips this step and does not end the drag.
  if (!undo.Held() || !work.Held() || !live.Held()) return kResultOK;
  const int32_t n = live.Side();
  // A generator that changed the side leaves nothing to mix sample by sample.
  if (undo.Side() != n || work.Side() != n) return kResultOK;
  if (opEffect_) {
    // Effects take the current and the press position directly, and the weight computed above is
    // not used for them.
    ApplyGridEffect(undo.Samples(), live.Samples(), n, effectKind_, current.x, current.y, press.x, press.y);
  } else if (opBlend_) {
    BlendHeightGrids(undo.Samples(), work.Samples(), live.Samples(), n, w, RangeLow(), RangeHigh());
  }
  return kResultOK;
}

int32_t CTerrainEditor::ElevationCommand(CElementMessage& message) {
  auto* background = dynamic_cast<CImElement*>(elevBackground_);
  // The panel's background picture selects the operation set, so the same element name can stand
  // for different operations.
  const int32_t set = background && background->Index() == 1 ? 1 : 0;
  CAppl* appl = CAppl::Appl();
  const bool alt = CAppl::AltHeld();
  const bool control = appl && appl->ControlDown();
  ResetOperationFlags();
  CWaitCursorScope wait;
  const OperationRow* row = elevationops::FindOperation(message.elementName, set);

  // Undo is handled before the undo copy is refilled below, which would overwrite the very heights
  // it has to bring back.
  if (row && row->work == Work::kUndo) {
    opRefreshBrush_ = false;
    opDragAdjusts_ = false;
    opBlend_ = false;
    opCommitCopy_ = false;
    if (!edited_ || !undoCopy_ || !liveCopy_) return kResultOK;
    return ExchangeUndoHeights();
  }
  if (!liveCopy_ || !undoCopy_ || !workCopy_) return kResultNotHandled;

  edited_ = true;
  CSharedSpool& liveMap = liveCopy_->HeightMap();
  if (liveMap.ShareCount() >= 2) {
    if (int32_t err = liveMap.CopyFrom(liveMap.Block())) return err;
  }
  // The heights "elev undo" would bring back stay aside until the operation succeeded, so that a
  // failed operation does not lose them.
  CSharedSpool previousUndo;
  previousUndo.ShareFrom(undoCopy_->HeightMap());
  if (int32_t err = CopyHeights(liveCopy_.get(), undoCopy_.get())) {
    undoCopy_->HeightMap() = std::move(previousUndo);
    return err;
  }
  // A name without a table row counts as a failure too, so the earlier undo heights return in that
  // case as well.
  const int32_t err = row ? RunOperation(*row, alt, control) : kResultNotHandled;
  if (err) undoCopy_->HeightMap() = std::move(previousUndo);
  return err;
}

// Copies the row's settings into the operation flags and computes the full result into the work
// copy. The live heights are only read here; CommitWork or the drag changes them later, and the
// brush can take the result without touching them. The first switch holds the operations that
// prepare the work copy themselves, the second the generators that all start from the live
// heights.
int32_t CTerrainEditor::RunOperation(const elevationops::OperationRow& row, bool alt, bool control) {
  weightClamped_ = row.clamped;
  weightMin_ = row.weightMin;
  weightMax_ = row.weightMax;
  weightSign_ = row.sign;
  opEffect_ = row.effect;
  opShowWork_ = row.showWork;
  opImmediate_ = row.immediate;
  opBlend_ = row.blend;
  opDampen_ = row.dampen;
  opDragAdjusts_ = row.dragAdjusts;
  // DragBlendStep runs after the row is gone and finds the effect here.
  if (row.effect) effectKind_ = row.kind;
  const int32_t lo = RangeLow();
  const int32_t hi = RangeHigh();
  C3dHeightField* work = workCopy_.get();
  auto workFromLive = [&] { return CopyHeights(liveCopy_.get(), work); };

  switch (row.work) {
    case Work::kUndo:
      return kResultOK;
    case Work::kNew:
      // With Control held the heights of target_ are taken in place of the kernel's result.
      return control ? CopyHeights(target_, work) : KernelToWork(row.kind, nullptr);
    case Work::kKernel:
      return KernelToWork(row.kind, nullptr);
    case Work::kRaiseLower:
      // The full result is a flat terrain at 0: only the drag's weight makes sense of it, so a
      // click without a drag keeps the heights.
      opCommitCopy_ = false;
      return KernelToWork(row.kind, nullptr);
    case Work::kLiveThenKernel:
      if (int32_t err = workFromLive()) return err;
      return KernelToWork(row.kind, nullptr);
    case Work::kEffect:
      return EffectToWork(row.kind, row.amount);
    case Work::kNoise: {
      // Without an amount noise changes nothing, so a click gives it the row's amount as the
      // brush does; a drag still sets its own.
      if (int32_t err = CopyHeights(undoCopy_.get(), work)) return err;
      CHeightGridHolder undo(undoCopy_.get());
      CHeightGridHolder noisy(work);
      if (!undo.Held() || !noisy.Held()) return kResultOutOfMemory;
      // The amount is passed directly because EffectToWork would replace it with 0 outside brush
      // mode.
      ApplyGridEffect(undo.Samples(), noisy.Samples(), noisy.Side(), row.kind, row.amount, 0, 0, 0);
      return kResultOK;
    }
    case Work::kPosterize:
      // Alt switches to pixelating. The kind is stored again so that a following drag goes on with
      // the effect chosen here and not with the row's.
      effectKind_ = alt ? elevationops::kPixelateKind : row.kind;
      return EffectToWork(effectKind_, alt ? elevationops::kPixelateAmount : row.amount);
    case Work::kErode:
      if (int32_t err = workFromLive()) return err;
      // The full erosion is what a click gives (and what the brush paints); holding the button
      // goes on eroding the terrain itself.
      RunGenerator(work, [&](uint16_t* s, int32_t n) {
        return ErodeTerrain(s, n, nullptr, elevationops::kErosionPaths, elevationops::kErosionDepthStep, lo,
                            hi, ErosionSediment::kLaidDown);
      });
      return kResultOK;
    case Work::kPicture: {
      if (!liveCopy_ || !work) return kResultNotHandled;
      if (int32_t err = work->CopyFrom(*liveCopy_, 1)) return err;
      return LoadPictureIntoHeights(work, true) ? kResultOK : kResultNotHandled;
    }
    default:
      break;
  }
  // The generators below work in place, so the work copy must first have the live side and
  // heights.
  if (int32_t err = workFromLive()) return err;
  switch (row.work) {
    case Work::kFractal:
      return RunSideGenerator(work, [](uint16_t* s, int32_t& n) { return FractalTerrain(s, n); });
    case Work::kErodedFractal:
      return RunSideGenerator(work,
                              [&](uint16_t* s, int32_t& n) { return ErodedFractalTerrain(s, n, lo, hi); });
    case Work::kBlobMaker:
      return RunSideGenerator(work, [&](uint16_t* s, int32_t& n) { return Mounds(s, n, lo, hi); });
    case Work::kCrossRidges:
      return RunGenerator(work, [&](uint16_t* s, int32_t n) { return SlopeNoise(s, n, lo, hi); });
    case Work::kHeightNoise:
      return RunGenerator(work, [](uint16_t* s, int32_t n) { return HeightNoise(s, n); });
    case Work::kSpikes:
      return RunGenerator(work, [](uint16_t* s, int32_t n) { return SpikesOnFlats(s, n); });
    case Work::kReliefNoise:
      return RunGenerator(work, [&](uint16_t* s, int32_t n) { return SubPlateaus(s, n, lo, hi); });
    case Work::kRandomRidges:
      return RunGenerator(work, [](uint16_t* s, int32_t n) { return SawtoothWaves(s, n); });
    case Work::kEdgeContours:
      return RunGenerator(work, [&](uint16_t* s, int32_t n) { return SubContours(s, n, lo, hi); });
    default:
      // A work value that neither switch names ends here as not handled, and ElevationCommand then
      // restores the earlier undo heights.
      return kResultNotHandled;
  }
}

// After a finished operation the brush gets the heights before it as reference and the live ones
// as current. In brush mode HandleElevationButton stores the work copy as current instead, because
// nothing was committed.
int32_t CTerrainEditor::RefreshBrushSnapshots() {
  CHeightGridHolder undo(undoCopy_.get());
  CHeightGridHolder live(liveCopy_.get());
  if (!undo.Held() || !live.Held()) return kResultOutOfMemory;
  if (int32_t err = brush_.SaveReferenceHeights(undo.Samples(), undo.Side())) return err;
  return brush_.SaveCurrentHeights(live.Samples(), live.Side());
}

// Puts a click's result into the live copy. A dampened operation gets only part of its effect, by
// mixing undo and work heights at kDampenWeight; others are copied whole.
int32_t CTerrainEditor::CommitWork() {
  if (opDampen_) {
    CHeightGridHolder undo(undoCopy_.get());
    CHeightGridHolder work(workCopy_.get());
    CHeightGridHolder live(liveCopy_.get());
    if (!undo.Held() || !work.Held() || !live.Held()) return kResultOutOfMemory;
    const int32_t n = live.Side();
    if (undo.Side() == n && work.Side() == n) {
      BlendHeightGrids(undo.Samples(), work.Samples(), live.Samples(), n, elevationops::kDampenWeight,
                       RangeLow(), RangeHigh());
    }
    return kResultOK;
  }
  // Undo has already swapped its heights into the live copy, and raise/lower has nothing to give a
  // click, so both leave the live copy as it is.
  if (!opCommitCopy_) return kResultOK;
  return CopyHeights(workCopy_.get(), liveCopy_.get());
}

// Computes the operation first and then watches the button to decide what becomes of it. Space
// leaves it to the brush, a sideways drag goes to DragOperation, and a plain click commits it,
// redraws and sets a key.
int32_t CTerrainEditor::HandleElevationButton(CElementMessage& message) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotHandled;
  // The position is taken before the operation runs, so movement during a long computation already
  // counts towards the drag.
  const QPoint p0 = appl->PointerLoc();
  // This must be known before ElevationCommand, since EffectToWork uses the row's amount only in
  // brush mode.
  brushMode_ = appl->IsKeyDown(kVkSpace);
  if (brushMode_) brush_.SetBehavior(CTerrainBrush::kToCurrent);
  if (int32_t err = ElevationCommand(message)) {
    brushMode_ = false;
    return err;
  }
  if (opShowWork_ && !brushMode_) {
    if (!grid2d_ || !workCopy_ || !workCopy_->DrawPreview(*grid2d_)) return kResultOutOfMemory;
    // The work copy is shown while the button is still down; the live heights have not changed
    // yet.
    Redraw(spin_ || livePreview_, false, true, nullptr, workCopy_.get());
  }
  if (opRefreshBrush_ && brushMode_) {
    CHeightGridHolder undo(undoCopy_.get());
    CHeightGridHolder work(workCopy_.get());
    if (!undo.Held() || !work.Held()) {
      brushMode_ = false;
      return kResultOutOfMemory;
    }
    int32_t err = brush_.SaveReferenceHeights(undo.Samples(), undo.Side());
    if (!err && opDampen_ && undo.Side() == work.Side()) {
      // The mix is written over the work copy itself, so the brush paints the dampened result.
      BlendHeightGrids(undo.Samples(), work.Samples(), work.Samples(), work.Side(),
                       elevationops::kDampenWeight, RangeLow(), RangeHigh());
    }
    if (!err) err = brush_.SaveCurrentHeights(work.Samples(), work.Side());
    if (err) {
      brushMode_ = false;
      return err;
    }
  }
  // An immediate operation counts as dragged from the start, which skips the wait below.
  bool dragged = opImmediate_;
  while (!dragged && ButtonStillHeld(CConsole::Console())) {
    // Only sideways movement counts, in either direction, and it has to exceed the threshold.
    dragged = std::abs(appl->PointerLoc().x - p0.x) > elevationops::kDragThreshold;
    // Redrawing during the wait keeps a spinning terrain turning.
    Redraw(spin_, false, false, nullptr, nullptr);
  }
  if (brushMode_) {
    // The brush paints the operation from now on.
    brushMode_ = false;
    // The live heights were not touched, so there is nothing to commit and no key to set.
    return kResultOK;
  }
  if (opDragAdjusts_ && dragged) return DragOperation(p0);

  {
    // Undo passes through here as well; its cleared opCommitCopy_ keeps the work copy from
    // replacing the heights it has just swapped in.
    if (int32_t err = CommitWork()) return err;
  }
  if (DrawLiveTo2d()) return kResultOutOfMemory;
  if (int32_t err = Redraw(true, !spin_, true, nullptr, nullptr)) return err;
  if (opRefreshBrush_) {
    if (int32_t err = RefreshBrushSnapshots()) return err;
  }
  return AutoKey(C3dHeightField::kParamHeightMap);
}

// Changes the live heights until the button is released. Immediate operations repeat erosion
// passes by the clock, and the others follow the pointer's sideways movement. Snapshots and key
// follow once, after the release, so a whole drag makes one key.
int32_t CTerrainEditor::DragOperation(QPoint p0) {
  CAppl& appl = *CAppl::Appl();
  bool dragChanged = false;
  {
    CHeightGridHolder undo(undoCopy_.get());
    CHeightGridHolder work(workCopy_.get());
    CHeightGridHolder live(liveCopy_.get());
    if (!undo.Held() || !work.Held() || !live.Held()) return kResultOutOfMemory;
    const int32_t lo = RangeLow();
    const int32_t hi = RangeHigh();
    // From here to the end of the loop each return must show the pointer again first.
    appl.HidePointer();
    // The sum of all sideways movement since the press: 100 to 110 gives 10, and going on to 104
    // gives 4.
    int32_t offset = 0;
    QPoint last = p0;
    uint32_t nextPass = QuorlClock::Milliseconds();
    // The loop body runs at least once, so an immediate operation shows its first pass even if the
    // button is already up.
    do {
      bool passChanged = false;
      if (opImmediate_) {
        const uint32_t now = QuorlClock::Milliseconds();
        if (!dragChanged) {
          // The first pass is the full erosion already in the work copy: a click shows it.
          if (work.Side() == live.Side())
            std::copy_n(work.Samples(), size_t(live.Side()) * size_t(live.Side()), live.Samples());
          passChanged = true;
        } else if (int32_t(now - nextPass) >= 0) {
          // The signed difference in the test above survives the wrap of the 32-bit clock. With
          // nextPass at 0xFFFFFFF0 and now at 0x10 it is 32, so the pass is due.
          ErodeTerrain(live.Samples(), live.Side(), nullptr, elevationops::kErosionPassPaths,
                       elevationops::kErosionDepthStep, lo, hi, ErosionSediment::kLaidDown);
          passChanged = true;
        } else {
          // Waiting a moment between passes keeps the loop from using a whole processor core.
          QuorlClock::SleepMilliseconds(1);
        }
        if (passChanged) {
          // The interval counts from the start of the pass, so the time spent eroding is part of
          // it and not added to it.
          nextPass = now + elevationops::kErosionPassMs;
          if (DrawLiveTo2d()) {
            appl.ShowPointer();
            return kResultOutOfMemory;
          }
        }
      } else {
        const QPoint current = appl.PointerLoc();
        // Purely vertical movement makes no step, although effects receive the y position when a
        // step does happen.
        if (current.x != last.x) {
          offset += current.x - last.x;
          passChanged = true;
          DragBlendStep(offset, p0, current);
          if (DrawLiveTo2d()) {
            appl.ShowPointer();
            return kResultOutOfMemory;
          }
        }
        last = current;
      }
      dragChanged = dragChanged || passChanged;
      Redraw(spin_ || LivePreviewWanted(), false, passChanged, nullptr, nullptr);
    } while (ButtonStillHeld(CConsole::Console()));
    appl.ShowPointer();
    // The hidden pointer returns to where it was pressed, so a long drag does not leave it far
    // from the button.
    appl.MoveCursorTo(p0);
  }
  // The pointer can cross the threshold and be back at its starting column before the loop reads
  // it. No step ran then, and the press is treated as a click.
  if (!dragChanged) {
    if (int32_t err = CommitWork()) return err;
  }
  const bool liveWanted = LivePreviewWanted();
  // The rendering is left out when the live preview already rendered the drag's steps.
  if (int32_t err = Redraw(!(dragChanged && liveWanted), !spin_, !dragChanged, nullptr, nullptr)) return err;
  if (opRefreshBrush_) {
    if (int32_t err = RefreshBrushSnapshots()) return err;
  }
  return AutoKey(C3dHeightField::kParamHeightMap);
}
