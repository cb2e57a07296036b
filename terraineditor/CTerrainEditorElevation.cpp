// The elevation panel: each button computes its operation into the work copy, then either hands
// it to the brush (Space), mixes it in by a sideways drag, or commits it at once.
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
  CWaitCursorScope() : previous_(RememberedCursorKind()) { SetCursorKind(1, false); }
  ~CWaitCursorScope() { SetCursorKind(previous_, false); }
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
  held.Release();
  if (side == before) return err;
  field->HeightMap().SetGridSize(side);
  // The box and scale follow the new side, so that the terrain keeps its size in the scene.
  const int32_t changed = field->HeightMapChanged(before);
  return err ? err : changed;
}

template <typename Generator>
int32_t RunGenerator(C3dHeightField* field, Generator generator) {
  CHeightGridHolder held(field);
  if (!held.Held()) return kResultOutOfMemory;
  return generator(held.Samples(), held.Side());
}

}  // namespace

void CTerrainEditor::ResetOperationFlags() {
  m_weightClamped = false;
  m_weightMin = 0;
  m_weightMax = elevationops::kFullWeight;
  m_weightSign = 0;
  m_opEffect = false;
  m_opDragAdjusts = true;
  m_opShowWork = false;
  m_opImmediate = false;
  m_opRefreshBrush = true;
  m_opBlend = false;
  m_opDampen = false;
  m_opCommitCopy = true;
}

int32_t CTerrainEditor::CopyHeights(C3dHeightField* source, C3dHeightField* destination) {
  if (!source || !destination) return kResultNotHandled;
  return destination->CopyFrom(*source, 0);
}

int32_t CTerrainEditor::ExchangeUndoHeights() {
  if (!m_undoCopy || !m_liveCopy) return kResultNotHandled;
  // Only the heights, with the box and scale of their side, change places: the colours, the range
  // and the options the user set stay as they are.
  const double low = m_liveCopy->ClipMin(), high = m_liveCopy->ClipMax();
  const uint32_t sides = m_liveCopy->SolidSides(), faces = m_liveCopy->BooleanFaces();
  const bool smooth = m_liveCopy->SmoothNormals();
  const int32_t side = m_liveCopy->Side();
  const int32_t err = m_undoCopy->SwapWith(*m_liveCopy, 0, 0);
  if (m_liveCopy->Side() != side) SideChanged();
  std::swap(m_undoCopy->Gradient(), m_liveCopy->Gradient());
  m_undoCopy->SetClip(m_liveCopy->ClipMin(), m_liveCopy->ClipMax());
  m_liveCopy->SetClip(low, high);
  for (C3dHeightField* copy : {m_undoCopy.get(), m_liveCopy.get()}) {
    copy->SetSolidSides(sides);
    copy->SetBooleanFaces(faces);
    copy->SetSmoothNormals(smooth);
  }
  return err;
}

int32_t CTerrainEditor::KernelToWork(int32_t kind, C3dHeightField* destination) {
  C3dHeightField* into = destination ? destination : m_workCopy.get();
  if (int32_t err = CopyHeights(m_undoCopy.get(), into)) return err;
  CHeightGridHolder undo(m_undoCopy.get());
  CHeightGridHolder held(into);
  if (!undo.Held() || !held.Held()) return kResultOutOfMemory;
  return ApplyGridKernel(undo.Samples(), held.Samples(), held.Side(), kind);
}

int32_t CTerrainEditor::EffectToWork(int32_t kind, int32_t amount) {
  if (int32_t err = CopyHeights(m_undoCopy.get(), m_workCopy.get())) return err;
  CHeightGridHolder undo(m_undoCopy.get());
  CHeightGridHolder work(m_workCopy.get());
  if (!undo.Held() || !work.Held()) return kResultOutOfMemory;
  // The amount matters only to the brush; a drag sets it from the pointer.
  ApplyGridEffect(undo.Samples(), work.Samples(), work.Side(), kind, m_brushMode ? amount : 0, 0, 0, 0);
  return kResultOK;
}

int32_t CTerrainEditor::DragBlendStep(int32_t weight, QPoint press, QPoint current) {
  const int32_t w = elevationops::DragWeight(weight, m_weightClamped, m_weightMin, m_weightMax, m_weightSign);
  CHeightGridHolder undo(m_undoCopy.get());
  CHeightGridHolder work(m_workCopy.get());
  CHeightGridHolder live(m_liveCopy.get());
  if (!undo.Held() || !work.Held() || !live.Held()) return kResultOK;
  const int32_t n = live.Side();
  // A generator that changed the side leaves nothing to mix sample by sample.
  if (undo.Side() != n || work.Side() != n) return kResultOK;
  if (m_opEffect) {
    ApplyGridEffect(undo.Samples(), live.Samples(), n, m_effectKind, current.x, current.y, press.x, press.y);
  } else if (m_opBlend) {
    BlendHeightGrids(undo.Samples(), work.Samples(), live.Samples(), n, w, RangeLow(), RangeHigh());
  }
  return kResultOK;
}

int32_t CTerrainEditor::ElevationCommand(CElementMessage& message) {
  auto* background = dynamic_cast<CImElement*>(m_elevBackground);
  const int32_t set = background && background->Index() == 1 ? 1 : 0;
  CAppl* appl = CAppl::Appl();
  const bool alt = CAppl::AltHeld();
  const bool control = appl && appl->ControlDown();
  ResetOperationFlags();
  CWaitCursorScope wait;
  const OperationRow* row = elevationops::FindOperation(message.elementName, set);

  if (row && row->work == Work::kUndo) {
    m_opRefreshBrush = false;
    m_opDragAdjusts = false;
    m_opBlend = false;
    m_opCommitCopy = false;
    if (!m_edited || !m_undoCopy || !m_liveCopy) return kResultOK;
    return ExchangeUndoHeights();
  }
  if (!m_liveCopy || !m_undoCopy || !m_workCopy) return kResultNotHandled;

  m_edited = true;
  CSharedSpool& liveMap = m_liveCopy->HeightMap();
  if (liveMap.ShareCount() >= 2) {
    if (int32_t err = liveMap.CopyFrom(liveMap.Block())) return err;
  }
  // The heights "elev undo" would bring back stay aside until the operation succeeded, so that a
  // failed operation does not lose them.
  CSharedSpool previousUndo;
  previousUndo.ShareFrom(m_undoCopy->HeightMap());
  if (int32_t err = CopyHeights(m_liveCopy.get(), m_undoCopy.get())) {
    m_undoCopy->HeightMap() = std::move(previousUndo);
    return err;
  }
  const int32_t err = row ? RunOperation(*row, alt, control) : kResultNotHandled;
  if (err) m_undoCopy->HeightMap() = std::move(previousUndo);
  return err;
}

int32_t CTerrainEditor::RunOperation(const elevationops::OperationRow& row, bool alt, bool control) {
  m_weightClamped = row.clamped;
  m_weightMin = row.weightMin;
  m_weightMax = row.weightMax;
  m_weightSign = row.sign;
  m_opEffect = row.effect;
  m_opShowWork = row.showWork;
  m_opImmediate = row.immediate;
  m_opBlend = row.blend;
  m_opDampen = row.dampen;
  m_opDragAdjusts = row.dragAdjusts;
  if (row.effect) m_effectKind = row.kind;
  const int32_t lo = RangeLow();
  const int32_t hi = RangeHigh();
  C3dHeightField* work = m_workCopy.get();
  auto workFromLive = [&] { return CopyHeights(m_liveCopy.get(), work); };

  switch (row.work) {
    case Work::kUndo:
      return kResultOK;
    case Work::kNew:
      return control ? CopyHeights(m_target, work) : KernelToWork(row.kind, nullptr);
    case Work::kKernel:
      return KernelToWork(row.kind, nullptr);
    case Work::kLiveThenKernel:
      if (int32_t err = workFromLive()) return err;
      return KernelToWork(row.kind, nullptr);
    case Work::kEffect:
      return EffectToWork(row.kind, row.amount);
    case Work::kPosterize:
      m_effectKind = alt ? elevationops::kPixelateKind : row.kind;
      return EffectToWork(m_effectKind, alt ? elevationops::kPixelateAmount : row.amount);
    case Work::kErode:
      if (int32_t err = workFromLive()) return err;
      // The full erosion only feeds the brush; holding the button erodes the terrain itself.
      RunGenerator(work, [&](uint16_t* s, int32_t n) {
        return ErodeTerrain(s, n, nullptr, elevationops::kErosionPaths, elevationops::kErosionDepthStep, lo,
                            hi);
      });
      return kResultOK;
    case Work::kPicture: {
      if (!m_liveCopy || !work) return kResultNotHandled;
      if (int32_t err = work->CopyFrom(*m_liveCopy, 1)) return err;
      return LoadPictureIntoHeights(work, true) ? kResultOK : kResultNotHandled;
    }
    default:
      break;
  }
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
      return kResultNotHandled;
  }
}

int32_t CTerrainEditor::RefreshBrushSnapshots() {
  CHeightGridHolder undo(m_undoCopy.get());
  CHeightGridHolder live(m_liveCopy.get());
  if (!undo.Held() || !live.Held()) return kResultOutOfMemory;
  if (int32_t err = m_brush.SaveReferenceHeights(undo.Samples(), undo.Side())) return err;
  return m_brush.SaveCurrentHeights(live.Samples(), live.Side());
}

int32_t CTerrainEditor::CommitWork() {
  if (m_opDampen) {
    CHeightGridHolder undo(m_undoCopy.get());
    CHeightGridHolder work(m_workCopy.get());
    CHeightGridHolder live(m_liveCopy.get());
    if (!undo.Held() || !work.Held() || !live.Held()) return kResultOutOfMemory;
    const int32_t n = live.Side();
    if (undo.Side() == n && work.Side() == n) {
      BlendHeightGrids(undo.Samples(), work.Samples(), live.Samples(), n, elevationops::kDampenWeight,
                       RangeLow(), RangeHigh());
    }
    return kResultOK;
  }
  if (!m_opCommitCopy) return kResultOK;
  return CopyHeights(m_workCopy.get(), m_liveCopy.get());
}

int32_t CTerrainEditor::HandleElevationButton(CElementMessage& message) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotHandled;
  const QPoint p0 = appl->PointerLoc();
  m_brushMode = appl->IsKeyDown(kVkSpace);
  if (m_brushMode) m_brush.SetBehavior(CTerrainBrush::kToCurrent);
  if (int32_t err = ElevationCommand(message)) {
    m_brushMode = false;
    return err;
  }
  if (m_opShowWork && !m_brushMode) {
    if (!m_grid2d || !m_workCopy || !m_workCopy->DrawPreview(*m_grid2d)) return kResultOutOfMemory;
    Redraw(m_spin || m_livePreview, false, true, nullptr, m_workCopy.get());
  }
  if (m_opRefreshBrush && m_brushMode) {
    CHeightGridHolder undo(m_undoCopy.get());
    CHeightGridHolder work(m_workCopy.get());
    if (!undo.Held() || !work.Held()) {
      m_brushMode = false;
      return kResultOutOfMemory;
    }
    int32_t err = m_brush.SaveReferenceHeights(undo.Samples(), undo.Side());
    if (!err && m_opDampen && undo.Side() == work.Side()) {
      BlendHeightGrids(undo.Samples(), work.Samples(), work.Samples(), work.Side(),
                       elevationops::kDampenWeight, RangeLow(), RangeHigh());
    }
    if (!err) err = m_brush.SaveCurrentHeights(work.Samples(), work.Side());
    if (err) {
      m_brushMode = false;
      return err;
    }
  }
  bool dragged = m_opImmediate;
  while (!dragged && ButtonStillHeld(CConsole::Console())) {
    dragged = std::abs(appl->PointerLoc().x - p0.x) > elevationops::kDragThreshold;
    Redraw(m_spin, false, false, nullptr, nullptr);
  }
  if (m_brushMode) {
    // The brush paints the operation from now on.
    m_brushMode = false;
    return kResultOK;
  }
  if (m_opDragAdjusts && dragged) return DragOperation(p0);

  {
    if (int32_t err = CommitWork()) return err;
  }
  if (DrawLiveTo2d()) return kResultOutOfMemory;
  if (int32_t err = Redraw(true, !m_spin, true, nullptr, nullptr)) return err;
  if (m_opRefreshBrush) {
    if (int32_t err = RefreshBrushSnapshots()) return err;
  }
  return AutoKey(C3dHeightField::kParamHeightMap);
}

int32_t CTerrainEditor::DragOperation(QPoint p0) {
  CAppl& appl = *CAppl::Appl();
  bool dragChanged = false;
  {
    CHeightGridHolder undo(m_undoCopy.get());
    CHeightGridHolder work(m_workCopy.get());
    CHeightGridHolder live(m_liveCopy.get());
    if (!undo.Held() || !work.Held() || !live.Held()) return kResultOutOfMemory;
    const int32_t lo = RangeLow();
    const int32_t hi = RangeHigh();
    appl.HidePointer();
    int32_t offset = 0;
    QPoint last = p0;
    do {
      bool passChanged = false;
      if (m_opImmediate) {
        ErodeTerrain(live.Samples(), live.Side(), nullptr, elevationops::kErosionPassPaths,
                     elevationops::kErosionDepthStep, lo, hi);
        passChanged = true;
        if (DrawLiveTo2d()) {
          appl.ShowPointer();
          return kResultOutOfMemory;
        }
      } else {
        const QPoint current = appl.PointerLoc();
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
      Redraw(m_spin || LivePreviewWanted(), false, passChanged, nullptr, nullptr);
    } while (ButtonStillHeld(CConsole::Console()));
    appl.ShowPointer();
    appl.MoveCursorTo(p0);
  }
  if (!dragChanged) {
    if (int32_t err = CommitWork()) return err;
  }
  const bool liveWanted = LivePreviewWanted();
  if (int32_t err = Redraw(!(dragChanged && liveWanted), !m_spin, !dragChanged, nullptr, nullptr)) return err;
  if (m_opRefreshBrush) {
    if (int32_t err = RefreshBrushSnapshots()) return err;
  }
  return AutoKey(C3dHeightField::kParamHeightMap);
}
