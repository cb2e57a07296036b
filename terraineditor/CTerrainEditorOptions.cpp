// The terrain editor's option popups (height field options, resolution, editor options), the
// resampling of the height-map keys, and the full-canvas 3D preview.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "app/CMenuBar.h"
#include "app/CMenuTable.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlResults.h"
#include "quorl/QuorlTypes.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "terrain/C3dHeightField.h"
#include "terrain/CHeightMapTrack.h"
#include "terrain/TerrainGridOps.h"
#include "terraineditor/CTerrainEditor.h"

namespace {

constexpr int32_t kResolutionMenu = 400, kTerrainOptionsMenu = 403, kHfOptionsMenu = 405;
// Menu 400: items 1 to 7 are 16 << (item - 1) samples; item 9 the resize-keys option, offered
// only while the height map has keys.
constexpr int32_t kSmallestResolution = 16, kResolutionItems = 7, kResizeKeysItem = 9;
constexpr intptr_t kResizeKeysCommand = MakeFourCC("unfy");
enum TerrainOptionsItem : int32_t {
  kSpinItem = 1,
  kBigPreviewItem = 3,
  kLivePreviewItem = 5,
  kBrushCircleItem = 6
};
enum HfOptionsItem : int32_t { kSolidSidesItem = 1, kSmoothNormalsItem = 2, kKeepGradientItem = 3 };

// The full-canvas preview: its grey, its picture's share of the canvas, its distance and turn.
constexpr uint32_t kBigPreviewGrey = 0xFF323232u;
constexpr double kBigPreviewShare = 0.5, kBigPreviewDistance = 1.5, kBigPreviewTurn = 0.07857;
// A still preview waits for input without spinning the processor.
constexpr uint32_t kStillWaitMs = 10;

int32_t KeyCount(C3dHeightField& field, int32_t parameter) {
  CAnimTrack* track = field.Tracks().GetTrack(parameter);
  return track ? track->KeyCount() : 0;
}

bool InputWaiting(CAppl& appl) {
  if (appl.InterruptionInQueue()) return true;
  // Scripted input that has run out never brings the key the loop waits for.
  CConsole* console = CConsole::Console();
  return console && console->Backend().InputExhausted();
}

}  // namespace

int32_t CTerrainEditor::HfOptions(QPoint pressed) {
  if (!m_liveCopy) return kResultOK;
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenuResource(Environment(), kHfOptionsMenu, menu, nullptr)) return err;
  const bool anySide = m_liveCopy->SolidSides() != 0;
  menu->CheckItem(kSolidSidesItem, anySide, nullptr, true);
  menu->CheckItem(kSmoothNormalsItem, m_liveCopy->SmoothNormals(), nullptr, true);
  menu->CheckItem(kKeepGradientItem, m_keepGradient, nullptr, true);
  int32_t item = 0;
  if (!menu->PopUp(pressed, item)) return kResultOK;
  switch (item) {
    case kSolidSidesItem:
      // Partly closed sides open all at once; the next choice closes them all.
      m_liveCopy->SetSolidSides(anySide ? 0u : uint32_t(C3dHeightField::kAllSides));
      return kResultOK;
    case kSmoothNormalsItem:
      m_liveCopy->SetSmoothNormals(!m_liveCopy->SmoothNormals());
      return kResultOK;
    case kKeepGradientItem: {
      m_keepGradient = !m_keepGradient;
      CTimeContext* clock = Clock();
      const bool keyed = m_liveCopy->Tracks().GetTrack(C3dHeightField::kParamGradient) != nullptr;
      if (m_keepGradient && clock && clock->autoKey && !keyed) return AutoKey(C3dHeightField::kParamGradient);
      return kResultOK;
    }
    default:
      return kResultOK;
  }
}

int32_t CTerrainEditor::ResolutionPopup(QPoint pressed) {
  if (!m_liveCopy) return kResultOK;
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenuResource(Environment(), kResolutionMenu, menu, nullptr)) return err;
  const int32_t n = m_liveCopy->Side();
  for (int32_t item = 1; item <= kResolutionItems; ++item)
    menu->CheckItem(item, (kSmallestResolution << (item - 1)) == n, nullptr, true);
  menu->CheckItem(kResizeKeysItem, m_resizeKeys, nullptr, true);
  menu->EnableCommand(kResizeKeysCommand, KeyCount(*m_liveCopy, C3dHeightField::kParamHeightMap) > 0);
  int32_t item = 0;
  if (!menu->PopUp(pressed, item)) return kResultOK;
  if (item == kResizeKeysItem) {
    m_resizeKeys = !m_resizeKeys;
    return kResultOK;
  }
  if (item < 1 || item > kResolutionItems) return kResultOK;
  const int32_t wanted = kSmallestResolution << (item - 1);
  return wanted == n ? kResultOK : ChangeResolution(wanted);
}

int32_t CTerrainEditor::ChangeResolution(int32_t side) {
  // An undo step of its own: Ctrl+Z brings back the terrain as it was, at its side.
  if (int32_t err = TakeUndoCopy()) return err;
  {
    CBusyPointer busy;
    if (int32_t err = m_liveCopy->Resample(side)) return err;
  }
  SideChanged();
  if (DrawLiveTo2d()) return kResultOutOfMemory;
  if (int32_t err = Redraw(true, !m_spin, true, nullptr, nullptr)) return err;
  return m_resizeKeys ? ResizeHeightKeys(side) : AutoKey(C3dHeightField::kParamHeightMap);
}

void CTerrainEditor::SideChanged() {
  const int32_t side = m_liveCopy ? m_liveCopy->Side() : 0;
  if (side > 0) m_brushRadiusPx = m_brush.size * 256 / side;
  // A picture's colours are per sample: they no longer fit.
  m_preview.SetColorMap(nullptr, 0);
  m_colorMapLoaded = false;
}

int32_t CTerrainEditor::ResizeHeightKeys(int32_t n) {
  if (!m_liveCopy || n < 1) return kResultOK;
  auto* track =
      dynamic_cast<CHeightMapTrack*>(m_liveCopy->Tracks().GetTrack(C3dHeightField::kParamHeightMap));
  if (!track) return kResultOK;
  std::vector<uint16_t> resampled;
  for (int32_t i = 0; i < track->KeyCount(); ++i) {
    CSharedSpool& value = track->TypedKey(i).value;
    CSpoolMem* block = value.Block();
    const int32_t side = value.GridSize();
    if (!block || side == n) continue;
    // A key whose block does not hold its side's samples is left as it is.
    if (side < 1 || uint64_t(block->Length()) < uint64_t(side) * uint64_t(side) * 2) continue;
    try {
      resampled.assign(size_t(n) * size_t(n), 0);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    if (!block->Hold()) return kResultOutOfMemory;
    ResampleHeights(reinterpret_cast<const uint16_t*>(block->Data()), resampled.data(), side, n);
    block->Release(false, false);
    if (int32_t err = value.SetBytes(resampled.data(), uint32_t(resampled.size() * 2))) return err;
    value.SetGridSize(n);
  }
  return kResultOK;
}

int32_t CTerrainEditor::TerrainOptions(QPoint pressed) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenuResource(Environment(), kTerrainOptionsMenu, menu, nullptr)) return err;
  menu->CheckItem(kSpinItem, m_spin, nullptr, true);
  menu->CheckItem(kLivePreviewItem, m_livePreview, nullptr, true);
  menu->CheckItem(kBrushCircleItem, m_showBrushCircle, nullptr, true);
  int32_t item = 0;
  if (!menu->PopUp(pressed, item)) return kResultOK;
  switch (item) {
    case kSpinItem:
      m_spin = !m_spin;
      return kResultOK;
    case kBigPreviewItem:
      return ShowBigPreview();
    case kLivePreviewItem:
      m_livePreview = !m_livePreview;
      return kResultOK;
    case kBrushCircleItem:
      m_showBrushCircle = !m_showBrushCircle;
      return kResultOK;
    default:
      return kResultOK;
  }
}

bool CTerrainEditor::BigPreviewAnimated() {
  if (!m_liveCopy) return false;
  for (int32_t p = kFirstKeyedParam; p <= kLastKeyedParam; ++p)
    if (KeyCount(*m_liveCopy, p) > 1) return true;
  return false;
}

int32_t CTerrainEditor::ShowBigPreview() {
  CAppl* appl = CAppl::Appl();
  if (!appl || !m_liveCopy) return kResultOK;
  m_bigPreviewFrames = 0;
  const QRect canvas = Local();
  const int32_t m = std::min(canvas.right - canvas.left, canvas.bottom - canvas.top);
  const double aspect = m_rect3d.bottom > m_rect3d.top
                            ? double(m_rect3d.right - m_rect3d.left) / double(m_rect3d.bottom - m_rect3d.top)
                            : 1.0;
  CImage picture(int32_t(m * aspect * kBigPreviewShare), int32_t(m * kBigPreviewShare));
  CImage scratch(picture.Width(), picture.Height());
  if (!picture.IsValid() || !scratch.IsValid()) return kResultOutOfMemory;
  const QPoint origin{canvas.left + (canvas.right - canvas.left - picture.Width()) / 2,
                      canvas.top + (canvas.bottom - canvas.top - picture.Height()) / 2};
  const uint32_t background = BkColor();
  SetBkColor(kBigPreviewGrey);
  Erase(nullptr);
  picture.SetIVs(kBigPreviewGrey);
  const double zoom = m_preview.scale;
  m_preview.scale = zoom * kBigPreviewDistance;
  CTimeContext* clock = Clock();
  const int32_t playMode = clock ? clock->playMode : 0;
  const double savedTime = clock ? clock->clockTime : 0.0;
  if (clock) clock->playMode = CTimeContext::kPlayRepeat;
  const bool animated = clock && BigPreviewAnimated();
  if (animated) clock->SetClockTime(clock->clockTime, false);

  auto show = [&] {
    scratch.SetIVs(kBigPreviewGrey);
    const bool still = !animated && !m_spin;
    if (!Render3D(m_liveCopy.get(), &picture, nullptr, nullptr, still, false, false, &scratch, nullptr))
      return false;
    CDeviceContext dc(this);
    dc.Blit(picture, picture.Bounds(), origin);
    Drawn(QRect{origin.x, origin.y, origin.x + picture.Width(), origin.y + picture.Height()});
    ++m_bigPreviewFrames;
    return true;
  };
  int32_t result = kResultOK;
  if (!animated && !m_spin && !show()) result = kResultNotHandled;
  while (result == kResultOK && !InputWaiting(*appl)) {
    if (animated) {
      if (int32_t err = LoadAnimatedLook(clock->documentTime)) result = err;
      clock->StepFrame();
    }
    if (animated || m_spin) {
      if (!show()) result = kResultNotHandled;
      if (m_spin) m_preview.yaw += kBigPreviewTurn;
    } else {
      CTimer::DelayMilliSeconds(kStillWaitMs);
    }
  }
  appl->FlushQueue();
  m_preview.scale = zoom;
  SetBkColor(background);
  if (clock) clock->playMode = playMode;
  if (animated) {
    clock->SetClockTime(savedTime, false);
    if (int32_t err = EvaluateAtTime(clock->documentTime); err && result == kResultOK) result = err;
  }
  Repaint(nullptr);
  return result;
}

// The animated parameters at a time, without drawing: the full-canvas preview shows them.
int32_t CTerrainEditor::LoadAnimatedLook(double seconds) {
  bool changed = false;
  if (int32_t err = m_liveCopy->EvaluateRange(seconds, changed, kFirstKeyedParam, kLastKeyedParam))
    return err;
  m_gradientShift = m_liveCopy->GradShift();
  m_clipLow = std::clamp(m_liveCopy->ClipMin(), 0.0, 1.0);
  m_clipHigh = std::clamp(m_liveCopy->ClipMax(), 0.0, 1.0);
  if (!m_liveCopy->HasGradient()) return kResultOK;
  if (int32_t err = m_liveCopy->GetGradient(m_colourTable + 1)) return err;
  for (int32_t i = 0; i < 256; ++i) m_preview.SetColor(i, m_colourTable[i + 1]);
  return kResultOK;
}
