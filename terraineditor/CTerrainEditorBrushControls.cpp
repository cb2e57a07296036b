// The brush controls: the stepped size, hardness and flow sliders, the level control with its
// marker, and the behaviour popup with its icon.
#include <algorithm>
#include <climits>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/CMenuBar.h"
#include "app/CMenuTable.h"
#include "app/ElementBinding.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CTerrainEditor.h"

namespace {

// The brush behaviours' popup menu.
constexpr int32_t kBehaviorMenu = 402;
// A slider steps once the pointer is more than this many pixels from the last step point.
constexpr int32_t kSliderStepSlack = 5;
// Slider picture index to value: radius 5 per step, hardness 10 down to 1, flow 0.1 per step.
constexpr int32_t kRadiusPerStep = 5;
constexpr int32_t kHardestIndexValue = 10;
constexpr double kFlowPerStep = 0.1;
// The brush circle's radius while sizing, in preview pixels per step, times the side N.
constexpr int32_t kCirclePixelsPerStepTimesSide = 1280;
constexpr int32_t kMarkerRows = 3;
constexpr uint32_t kMarkerRed = 0xFFFF0000u;

CTerrainEditor* BrushEditorOf(const CElement* element) {
  return dynamic_cast<CTerrainEditor*>(element ? element->Canvas() : nullptr);
}

int32_t SliderIndex(const CElement* element) {
  const auto* image = dynamic_cast<const CImElement*>(element);
  return image ? image->Index() : 0;
}

// Hides the pointer for a drag (unless hidden already) and puts it back where the press was.
class CHiddenPointerDrag {
 public:
  explicit CHiddenPointerDrag(CAppl& appl)
      : appl_(appl), pressed_(appl.PointerLoc()), wasHidden_(appl.PointerHidden()) {
    if (!wasHidden_) appl_.HidePointer();
  }
  ~CHiddenPointerDrag() {
    appl_.MoveCursorTo(pressed_);
    if (!wasHidden_) appl_.ShowPointer();
  }
  CHiddenPointerDrag(const CHiddenPointerDrag&) = delete;
  CHiddenPointerDrag& operator=(const CHiddenPointerDrag&) = delete;
  QPoint Pressed() const { return pressed_; }

 private:
  CAppl& appl_;
  QPoint pressed_;
  bool wasHidden_;
};

}  // namespace

int32_t CTerrainEditor::BrushSizeDrag(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = BrushEditorOf(element);
  if (editor) editor->SliderDrag(element, SliderKind::kSize);
  return kResultOK;
}

int32_t CTerrainEditor::BrushHardDrag(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = BrushEditorOf(element);
  if (editor) editor->SliderDrag(element, SliderKind::kHardness);
  return kResultOK;
}

int32_t CTerrainEditor::BrushFlowDrag(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = BrushEditorOf(element);
  if (editor) editor->SliderDrag(element, SliderKind::kFlow);
  return kResultOK;
}

int32_t CTerrainEditor::SliderDrag(CElement* element, SliderKind kind) {
  auto* slider = dynamic_cast<CImElement*>(element);
  CAppl* appl = CAppl::Appl();
  if (!slider || !appl) return kResultOK;
  CHiddenPointerDrag pointer(*appl);
  const int32_t last = std::max(slider->PictureCount() - 1, 0);
  const int32_t n = liveCopy_ ? liveCopy_->Side() : 0;
  const QPoint centre{128, 128};
  int32_t index = slider->Index();
  int32_t stepX = pointer.Pressed().x;
  // A fast jump still steps once: the step point follows the pointer.
  do {
    const int32_t x = appl->PointerLoc().x;
    if (x < stepX - kSliderStepSlack || x > stepX + kSliderStepSlack) {
      index = std::clamp(index + (x < stepX ? -1 : 1), 0, last);
      stepX = x;
      SetElementImageIndex(slider, index, true);
    }
    if (kind == SliderKind::kSize) {
      if (n > 0) brushRadiusPx_ = (index + 1) * kCirclePixelsPerStepTimesSide / n;
      Redraw(spin_, false, true, &centre, nullptr);
    } else {
      Redraw(spin_, false, false, nullptr, nullptr);
    }
  } while (ButtonStillHeld(CConsole::Console()));
  switch (kind) {
    case SliderKind::kSize:
      Redraw(spin_, false, true, nullptr, nullptr);
      brush_.size = kRadiusPerStep * (index + 1);
      brush_.BuildProfile(brush_.size);
      break;
    case SliderKind::kHardness:
      brush_.hardness = kHardestIndexValue - index;
      brush_.UpdateProfile(true);
      break;
    case SliderKind::kFlow:
      brush_.flow = (index + 1) * kFlowPerStep;
      brush_.UpdateProfile(true);
      break;
  }
  return kResultOK;
}

// The brush is built from what the sliders show, so that it never paints larger or softer than
// the controls say.
void CTerrainEditor::BrushFromSliders() {
  brush_.size = kRadiusPerStep * (SliderIndex(brushSize_) + 1);
  brush_.hardness = kHardestIndexValue - SliderIndex(brushHard_);
  brush_.flow = (SliderIndex(brushFlow_) + 1) * kFlowPerStep;
  brush_.BuildProfile(brush_.size);
}

int32_t CTerrainEditor::LevelDrag(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = BrushEditorOf(element);
  if (editor) editor->LevelControlDrag(element);
  return kResultOK;
}

int32_t CTerrainEditor::LevelControlDrag(CElement* element) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultOK;
  CHiddenPointerDrag pointer(*appl);
  const QRect box = LocalToQuorlDesktopRect(element->PhLocation());
  const int32_t h = std::max(box.bottom - box.top, 1);
  int32_t lastY = INT_MIN;
  do {
    QPoint p = appl->PointerLoc();
    if (p.y != lastY) {
      const int32_t y = std::clamp(p.y - box.top, 0, h);
      if (y != p.y - box.top) {
        p.y = box.top + y;
        appl->MoveCursorTo(p);
      }
      lastY = p.y;
      brush_.levelFraction = double(y) / double(h);
      UpdateBehaviorIcon(false);
      if (spin_) Redraw(true, false, false, nullptr, nullptr);
    }
  } while (ButtonStillHeld(CConsole::Console()));
  brush_.level = CTerrainBrush::LevelOfFraction(brush_.levelFraction);
  return kResultOK;
}

int32_t CTerrainEditor::DrawLevelMarker(CImage& picture) const {
  if (!picture.IsValid()) return kResultOutOfMemory;
  const int32_t h = picture.Height(), w = picture.Width();
  if (w <= 3 || h <= 0) return kResultOK;
  // The marker stays whole inside the picture: at the bottom it covers the last rows.
  int32_t first = std::max(int32_t(h * brush_.shownLevelFraction), 0);
  first = std::max(std::min(first, h - kMarkerRows), 0);
  const int32_t end = std::min(first + kMarkerRows, h);
  for (int32_t y = first; y < end; ++y)
    for (int32_t x = w / 2 - 2; x <= w / 2; ++x) picture.SetPixel(x, y, kMarkerRed);
  return kResultOK;
}

void CTerrainEditor::UpdateBehaviorIcon(bool modifier) {
  const int32_t icon = CTerrainBrush::BehaviorIcon(brush_.Behavior(), modifier);
  if (icon != shownBehaviorIcon_) {
    shownBehaviorIcon_ = icon;
    SetElementImageIndex(dynamic_cast<CImElement*>(brushBehaviorText_), icon, true);
  }
  const double shown = brush_.ShownFraction(modifier);
  if (shown != brush_.shownLevelFraction || !markerShown_) {
    brush_.shownLevelFraction = shown;
    markerShown_ = true;
    if (levelControl_) levelControl_->Invalidated();
  }
}

int32_t CTerrainEditor::ChooseBrushBehavior(QPoint pressed) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenuResource(Environment(), kBehaviorMenu, menu, nullptr)) return err;
  menu->CheckItem(brush_.Behavior() + 1, true, nullptr, true);
  int32_t item = 0;
  if (!menu->PopUp(pressed, item) || item < 1 || item > CTerrainBrush::kFill + 1) return kResultOK;
  brush_.SetBehavior(item - 1);
  UpdateBehaviorIcon(false);
  return kResultOK;
}
