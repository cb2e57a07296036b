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

// Runs the editor's three option popups, rescales the terrain and its height keys, and plays a
// full-canvas 3D preview until input arrives. Each popup loads its menu, ticks the items from the
// editor's current state, and acts on the item picked; a cancelled popup changes nothing and
// returns OK. Terrain settings go straight into the live copy, while the rest are flags that other
// methods read later. A new resolution passes through undo copy, resampling, side-dependent state,
// redraw and keys, in that order. The big preview borrows the view scale, background colour and
// clock, and puts them back before it returns.
constexpr int32_t kResolutionMenu = 400, kTerrainOptionsMenu = 403, kHfOptionsMenu = 405;
// Menu 400: items 1 to 7 are 16 << (item - 1) samples; item 9 the resize-keys option, offered
// only while the height map has keys.
constexpr int32_t kSmallestResolution = 16, kResolutionItems = 7, kResizeKeysItem = 9;
constexpr intptr_t kResizeKeysCommand = MakeFourCC("unfy");
// These values are compared with the item number PopUp returns, so they must match the item
// positions in menu 403.
enum TerrainOptionsItem : int32_t {
  kSpinItem = 1,
  kBigPreviewItem = 3,
  kLivePreviewItem = 5,
  kBrushCircleItem = 6
};
enum HfOptionsItem : int32_t { kSolidSidesItem = 1, kSmoothNormalsItem = 2, kKeepGradientItem = 3 };

// The full-canvas preview: its grey, its picture's share of the canvas, its distance and turn.
constexpr uint32_t kBigPreviewGrey = 0xFF323232u;
// The picture's height is half the canvas's shorter side. The distance divides the view scale, and
// the turn is added to the yaw once per drawn frame.
constexpr double kBigPreviewShare = 0.5, kBigPreviewDistance = 1.5, kBigPreviewTurn = 0.07857;
// A still preview waits for input without spinning the processor.
constexpr uint32_t kStillWaitMs = 10;

// A parameter without a track counts as zero keys, so callers can compare the result without a
// null check.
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
  if (!liveCopy_) return kResultOK;
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenuResource(Environment(), kHfOptionsMenu, menu, nullptr)) return err;
  // Read before the popup opens, because it decides both the tick and which way the choice
  // switches the sides.
  const bool anySide = liveCopy_->SolidSides() != 0;
  menu->CheckItem(kSolidSidesItem, anySide, nullptr, true);
  menu->CheckItem(kSmoothNormalsItem, liveCopy_->SmoothNormals(), nullptr, true);
  menu->CheckItem(kKeepGradientItem, keepGradient_, nullptr, true);
  int32_t item = 0;
  if (!menu->PopUp(pressed, item)) return kResultOK;
  switch (item) {
    case kSolidSidesItem:
      // Partly closed sides open all at once; the next choice closes them all.
      liveCopy_->SetSolidSides(anySide ? 0u : uint32_t(C3dHeightField::kAllSides));
      return kResultOK;
    case kSmoothNormalsItem:
      liveCopy_->SetSmoothNormals(!liveCopy_->SmoothNormals());
      return kResultOK;
    case kKeepGradientItem: {
      // Only the flag changes here. The gradient stays in the live copy until Apply drops it, so
      // switching off and on again within a session loses no colours.
      keepGradient_ = !keepGradient_;
      CTimeContext* clock = Clock();
      const bool keyed = liveCopy_->Tracks().GetTrack(C3dHeightField::kParamGradient) != nullptr;
      // A first gradient key is made only when the option was just switched on, the clock keys
      // automatically and no gradient track exists yet.
      if (keepGradient_ && clock && clock->autoKey && !keyed) return AutoKey(C3dHeightField::kParamGradient);
      return kResultOK;
    }
    default:
      return kResultOK;
  }
}

int32_t CTerrainEditor::ResolutionPopup(QPoint pressed) {
  if (!liveCopy_) return kResultOK;
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenuResource(Environment(), kResolutionMenu, menu, nullptr)) return err;
  const int32_t n = liveCopy_->Side();
  // Item 1 is 16 samples a side, item 5 is 16 << 4 = 256 and item 7 is 1024. A side that is none
  // of these sizes leaves all seven unticked.
  for (int32_t item = 1; item <= kResolutionItems; ++item)
    menu->CheckItem(item, (kSmallestResolution << (item - 1)) == n, nullptr, true);
  menu->CheckItem(kResizeKeysItem, resizeKeys_, nullptr, true);
  menu->EnableCommand(kResizeKeysCommand, KeyCount(*liveCopy_, C3dHeightField::kParamHeightMap) > 0);
  int32_t item = 0;
  if (!menu->PopUp(pressed, item)) return kResultOK;
  if (item == kResizeKeysItem) {
    resizeKeys_ = !resizeKeys_;
    return kResultOK;
  }
  if (item < 1 || item > kResolutionItems) return kResultOK;
  const int32_t wanted = kSmallestResolution << (item - 1);
  // Picking the current side returns before ChangeResolution, so it neither takes an undo copy nor
  // resamples.
  return wanted == n ? kResultOK : ChangeResolution(wanted);
}

int32_t CTerrainEditor::ChangeResolution(int32_t side) {
  // An undo step of its own: Ctrl+Z brings back the terrain as it was, at its side.
  if (int32_t err = TakeUndoCopy()) return err;
  {
    CBusyPointer busy;
    if (int32_t err = liveCopy_->Resample(side)) return err;
  }
  // Must follow the resampling and precede the drawing: the brush radius and the colour map both
  // depend on the new side.
  SideChanged();
  if (DrawLiveTo2d()) return kResultOutOfMemory;
  if (int32_t err = Redraw(true, !spin_, true, nullptr, nullptr)) return err;
  // Either the existing height keys are brought to the new side, or the resampled heights are
  // handed to AutoKey.
  return resizeKeys_ ? ResizeHeightKeys(side) : AutoKey(C3dHeightField::kParamHeightMap);
}

void CTerrainEditor::SideChanged() {
  const int32_t side = liveCopy_ ? liveCopy_->Side() : 0;
  // The radius is measured on a canvas of 256 pixels: a brush of size 16 on a side of 128 gives 16
  // * 256 / 128 = 32.
  if (side > 0) brushRadiusPx_ = brush_.size * 256 / side;
  // A picture's colours are per sample: they no longer fit.
  preview_.SetColorMap(nullptr, 0);
  colorMapLoaded_ = false;
}

// Converts each height key to n samples a side. Keys already at n are skipped, so a call after a
// failure passes over those already done. A missing height track is not an error.
int32_t CTerrainEditor::ResizeHeightKeys(int32_t n) {
  if (!liveCopy_ || n < 1) return kResultOK;
  auto* track = dynamic_cast<CHeightMapTrack*>(liveCopy_->Tracks().GetTrack(C3dHeightField::kParamHeightMap));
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
    // The resampled heights are in their own buffer by now, so the block can be let go before
    // SetBytes replaces the key's data.
    block->Release(false, false);
    if (int32_t err = value.SetBytes(resampled.data(), uint32_t(resampled.size() * 2))) return err;
    // Set only after the bytes are stored; if SetBytes fails, the key still states its earlier
    // side.
    value.SetGridSize(n);
  }
  return kResultOK;
}

int32_t CTerrainEditor::TerrainOptions(QPoint pressed) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenuResource(Environment(), kTerrainOptionsMenu, menu, nullptr)) return err;
  menu->CheckItem(kSpinItem, spin_, nullptr, true);
  menu->CheckItem(kLivePreviewItem, livePreview_, nullptr, true);
  menu->CheckItem(kBrushCircleItem, showBrushCircle_, nullptr, true);
  int32_t item = 0;
  if (!menu->PopUp(pressed, item)) return kResultOK;
  switch (item) {
    case kSpinItem:
      spin_ = !spin_;
      return kResultOK;
    case kBigPreviewItem:
      return ShowBigPreview();
    case kLivePreviewItem:
      livePreview_ = !livePreview_;
      return kResultOK;
    case kBrushCircleItem:
      showBrushCircle_ = !showBrushCircle_;
      return kResultOK;
    default:
      return kResultOK;
  }
}

bool CTerrainEditor::BigPreviewAnimated() {
  if (!liveCopy_) return false;
  // One key gives the same value at all times, so a parameter needs at least two keys to count as
  // animated.
  for (int32_t p = kFirstKeyedParam; p <= kLastKeyedParam; ++p)
    if (KeyCount(*liveCopy_, p) > 1) return true;
  return false;
}

int32_t CTerrainEditor::ShowBigPreview() {
  CAppl* appl = CAppl::Appl();
  if (!appl || !liveCopy_) return kResultOK;
  bigPreviewFrames_ = 0;
  const QRect canvas = Local();
  // With a canvas of 800 by 600 and a 3D view of 300 by 200, m is 600 and the aspect 1.5. The
  // picture is then 450 by 300, placed 175 from the left and 150 from the top.
  const int32_t m = std::min(canvas.right - canvas.left, canvas.bottom - canvas.top);
  const double aspect = rect3d_.bottom > rect3d_.top
                            ? double(rect3d_.right - rect3d_.left) / double(rect3d_.bottom - rect3d_.top)
                            : 1.0;
  CImage picture(int32_t(m * aspect * kBigPreviewShare), int32_t(m * kBigPreviewShare));
  CImage scratch(picture.Width(), picture.Height());
  // Checked before the background, scale or clock are touched, so this return has nothing to
  // restore. Later failures set result instead, to reach the restoring code below the loop.
  if (!picture.IsValid() || !scratch.IsValid()) return kResultOutOfMemory;
  const QPoint origin{canvas.left + (canvas.right - canvas.left - picture.Width()) / 2,
                      canvas.top + (canvas.bottom - canvas.top - picture.Height()) / 2};
  const uint32_t background = BkColor();
  SetBkColor(kBigPreviewGrey);
  Erase(nullptr);
  picture.SetIVs(kBigPreviewGrey);
  const double zoom = preview_.scale;
  // The view stands farther back: the terrain's plate shrinks, and stays inside the picture.
  preview_.scale = zoom / kBigPreviewDistance;
  CTimeContext* clock = Clock();
  const int32_t playMode = clock ? clock->playMode : 0;
  const double savedTime = clock ? clock->clockTime : 0.0;
  if (clock) clock->playMode = CTimeContext::kPlayRepeat;
  // True only with a clock, which is why the animated branches below use it without a null check.
  const bool animated = clock && BigPreviewAnimated();
  if (animated) clock->SetClockTime(clock->clockTime, false);

  auto show = [&] {
    scratch.SetIVs(kBigPreviewGrey);
    const bool still = !animated && !spin_;
    if (!Render3D(liveCopy_.get(), &picture, nullptr, nullptr, still, false, false, &scratch, nullptr))
      return false;
    CDeviceContext dc(this);
    dc.Blit(picture, picture.Bounds(), origin);
    Drawn(QRect{origin.x, origin.y, origin.x + picture.Width(), origin.y + picture.Height()});
    // The loop below waits for a key and draws nothing else: the screen shows the preview now.
    UpdateIfVisible();
    ++bigPreviewFrames_;
    return true;
  };
  int32_t result = kResultOK;
  // A still preview is drawn once here; the loop then only waits.
  if (!animated && !spin_ && !show()) result = kResultNotHandled;
  while (result == kResultOK && !InputWaiting(*appl)) {
    if (animated) {
      // The look is loaded before the clock steps, so the first frame shows the starting time.
      if (int32_t err = LoadAnimatedLook(clock->documentTime)) result = err;
      clock->StepFrame();
    }
    if (animated || spin_) {
      if (!show()) result = kResultNotHandled;
      if (spin_) preview_.yaw += kBigPreviewTurn;
    } else {
      CTimer::DelayMilliSeconds(kStillWaitMs);
    }
  }
  // Discards the input that ended the preview, so that the editor does not act on it as well.
  appl->FlushQueue();
  preview_.scale = zoom;
  SetBkColor(background);
  if (clock) clock->playMode = playMode;
  if (animated) {
    clock->SetClockTime(savedTime, false);
    // Brings the animated parameters back to the restored time. Its error is reported only if
    // nothing failed earlier.
    if (int32_t err = EvaluateAtTime(clock->documentTime); err && result == kResultOK) result = err;
  }
  Repaint(nullptr);
  return result;
}

// The animated parameters at a time, without drawing: the full-canvas preview shows them.
int32_t CTerrainEditor::LoadAnimatedLook(double seconds) {
  bool changed = false;
  if (int32_t err = liveCopy_->EvaluateRange(seconds, changed, kFirstKeyedParam, kLastKeyedParam)) return err;
  gradientShift_ = liveCopy_->GradShift();
  clipLow_ = std::clamp(liveCopy_->ClipMin(), 0.0, 1.0);
  clipHigh_ = std::clamp(liveCopy_->ClipMax(), 0.0, 1.0);
  if (!liveCopy_->HasGradient()) return kResultOK;
  // The 256 gradient colours fill entries 1 to 256 and leave entry 0 alone, so preview colour i
  // comes from entry i + 1.
  if (int32_t err = liveCopy_->GetGradient(colourTable_ + 1)) return err;
  for (int32_t i = 0; i < 256; ++i) preview_.SetColor(i, colourTable_[i + 1]);
  return kResultOK;
}
