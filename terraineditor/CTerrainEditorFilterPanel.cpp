// The filtering panel: a transfer curve of 128 points drawn with the pointer, loaded from the
// preset pictures, smoothed or reset, previewed through the filter grid's palette (and in the 3D
// view on a small copy), and applied to the live copy.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CMenuBar.h"
#include "app/CMenuTable.h"
#include "app/ElementBinding.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CSharedSpool.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainGridOps.h"
#include "terraineditor/CHeightGridHolder.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/FilterCurveRules.h"

namespace fc = filtercurve;

namespace {

// Above the curve the picture is mid-grey.
constexpr uint32_t kAboveCurve = 0xFF7F7F7Fu;
constexpr uint32_t kOpaque = 0xFF000000u;

void ShowFilterButtonPicture(CElement* element, int32_t index) {
  auto* image = dynamic_cast<CImElement*>(element);
  if (image && index >= 0 && index < image->PictureCount()) SetElementImageIndex(image, index, true);
}

}  // namespace

// The colour the maps give a grey level: what the 2D preview shows for it.
uint32_t CTerrainEditor::ColourMapEntry(int32_t level) const {
  return m_grid2d ? m_grid2d->PaletteEntry(level & 255) & 0x00FFFFFFu : 0u;
}

int32_t CTerrainEditor::HandleFilterPanel(CElementMessage& m) {
  int32_t result = kResultOK;
  if (m.NameIs("filter src image")) {
    result = DrawCurveByDragging(m.point1);
  } else if (m.NameIs("filter dest image")) {
    result = ShowFilteredWhilePressed();
  } else if (m.NameIs("filter reset")) {
    result = ResetCurve();
  } else if (m.NameIs("filter smooth")) {
    result = SmoothCurveWhileHeld();
  } else if (m.NameIs("filter apply")) {
    result = ApplyFilterCurve();
  } else if (m.NameIs("filter options")) {
    result = FilterOptions(m.point2);
    if (!result) result = RefreshFilterPreview();
  } else {
    for (int32_t preset = 0; preset < fc::kPresetCount; ++preset)
      if (m.NameIs(("filter " + std::to_string(preset)).c_str())) result = LoadPresetCurve(preset);
  }
  if (m_filterSrcImage) m_filterSrcImage->Invalidated();
  return result;
}

int32_t CTerrainEditor::DrawCurvePicture() {
  auto* element = dynamic_cast<CImElement*>(m_filterSrcImage);
  if (!element || !element->Image()) return kResultNotHandled;
  CImage picture(*element->Image());
  CFilterColumn columns[fc::kCurveSide];
  for (int32_t i = 0; i < fc::kCurveSide; ++i) columns[i].colour = ColourMapEntry(2 * i);
  if (!m_filterProfile.Draw(&picture, columns, fc::kCurveSide, m_colorMapChoice)) return kResultNotHandled;
  // The curve is drawn in colour words without their opacity.
  picture.SetIVsA(0xFF);
  SetElementImage(element, picture, true);
  return kResultOK;
}

int32_t CTerrainEditor::RefreshFilterPreview() {
  if (!m_gridFilter) return kResultNotHandled;
  for (int32_t i = 0; i < fc::kCurveSide; ++i) {
    const uint32_t colour = ColourMapEntry(m_filterProfile.Point(i) / 256);
    m_gridFilter->SetPaletteEntry(2 * i, colour, false);
    m_gridFilter->SetPaletteEntry(2 * i + 1, colour, false);
  }
  if (!m_gridFilter->CommitPalette()) return kResultNotHandled;
  if (m_filterDestImage) m_filterDestImage->Invalidated();
  return kResultOK;
}

int32_t CTerrainEditor::DrawFilterPreview(CElement* element, void*, CImage& image) {
  auto* editor = dynamic_cast<CTerrainEditor*>(element ? element->Canvas() : nullptr);
  if (!editor || !editor->m_gridFilter) return kResultNotHandled;
  return editor->m_gridFilter->DrawToImage(image) ? kResultOK : kResultNotHandled;
}

int32_t CTerrainEditor::ResetCurve() {
  m_filterProfile.Reset();
  if (int32_t err = DrawCurvePicture()) return err;
  return RefreshFilterPreview();
}

int32_t CTerrainEditor::LoadPresetCurve(int32_t preset) {
  if (!m_filterProfile.SetFromImage(m_ramps.Image(preset))) return kResultNotHandled;
  for (int32_t pass = 0; pass < fc::kPresetSmoothing; ++pass) m_filterProfile.Smooth();
  if (int32_t err = DrawCurvePicture()) return err;
  return RefreshFilterPreview();
}

// The work copy, at the small side, filtered from the live copy for the 3D view. It is made on
// the first call of a drag; false when it cannot be.
bool CTerrainEditor::FilterWorkCopyForPreview(bool& workMade) {
  if (!m_workCopy || !m_liveCopy) return false;
  if (!workMade) {
    if (m_workCopy->CopyFrom(*m_liveCopy, 0) != kResultOK) return false;
    if (m_workCopy->SetResolution(fc::kLivePreviewSide) != kResultOK) return false;
    workMade = true;
  }
  if (!m_liveCopy->CopyRegionTo(*m_workCopy, nullptr)) return false;
  CHeightGridHolder work(m_workCopy.get());
  if (!work.Held()) return false;
  m_filterProfile.Apply(work.Samples(), work.Side(), RangeLow(), RangeHigh());
  return true;
}

int32_t CTerrainEditor::DrawCurveByDragging(QPoint press) {
  CAppl* appl = CAppl::Appl();
  auto* element = dynamic_cast<CImElement*>(m_filterSrcImage);
  if (!appl || !element || !element->Image() || !m_gridFilter) return kResultNotHandled;
  CImage picture(*element->Image());
  if (!picture.IsValid()) return kResultNotHandled;
  const QRect at = element->PhLocation();
  auto inPicture = [&](QPoint desktop) {
    const QPoint local = QuorlDesktopToLocal(desktop);
    return QPoint{local.x - at.left, local.y - at.top};
  };
  QPoint current = inPicture(press);
  // The first pass draws the pressed column.
  QPoint previous{current.x + 1, current.y + 1};
  bool livePreviewOn = true, workMade = false;
  for (;;) {
    if (current.x != previous.x || current.y != previous.y) {
      const fc::ColumnSpan span = fc::PassColumns(previous.x, current.x);
      const int32_t rows = std::min(picture.Height(), fc::kCurveSide);
      for (int32_t x = span.first; x < span.last && x < picture.Width(); ++x) {
        const int32_t row = fc::PassRow(x, previous.x, previous.y, current.x, current.y);
        m_filterProfile.SetPoint(x, fc::PointForRow(row));
        const uint32_t below = m_colorMapChoice == kGreyColourMap ? kOpaque : kOpaque | ColourMapEntry(2 * x);
        for (int32_t y = 0; y < rows; ++y) picture.SetPixel(x, y, y < row ? kAboveCurve : below);
        const uint32_t seen = ColourMapEntry(2 * (fc::kCurveSide - 1 - row));
        m_gridFilter->SetPaletteEntry(2 * x, seen, false);
        m_gridFilter->SetPaletteEntry(2 * x + 1, seen, false);
      }
      m_gridFilter->CommitPalette();
      SetElementImage(element, picture, true);
      if (m_filterDestImage) m_filterDestImage->Invalidated();
      if (livePreviewOn && LivePreviewWanted()) {
        // A failure only ends the live preview; the curve goes on being drawn.
        livePreviewOn = FilterWorkCopyForPreview(workMade) &&
                        Redraw(true, false, false, nullptr, m_workCopy.get()) == kResultOK;
      }
    }
    previous = current;
    current = inPicture(appl->PointerLoc());
    if (int32_t err = Redraw(m_spin, !m_spin, false, nullptr, workMade ? m_workCopy.get() : m_liveCopy.get()))
      return err;
    if (!ButtonStillHeld(CConsole::Console())) break;
  }
  if (workMade) return Redraw(true, !m_spin, false, nullptr, m_liveCopy.get());
  return kResultOK;
}

int32_t CTerrainEditor::ShowFilteredWhilePressed() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotHandled;
  bool workMade = false;
  if (!FilterWorkCopyForPreview(workMade)) return kResultNotHandled;
  if (int32_t err = Redraw(true, !m_spin, false, nullptr, m_workCopy.get())) return err;
  while (ButtonStillHeld(CConsole::Console()))
    if (int32_t err = Redraw(m_spin, !m_spin, false, nullptr, m_workCopy.get())) return err;
  return Redraw(true, !m_spin, false, nullptr, m_liveCopy.get());
}

int32_t CTerrainEditor::SmoothCurveWhileHeld() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotHandled;
  CElement* button = m_filteringPanel ? FindSubElement(m_filteringPanel, "filter smooth") : nullptr;
  auto* image = dynamic_cast<CImElement*>(button);
  const int32_t rest = image ? image->Index() : 0;
  ShowFilterButtonPicture(button, rest + 1);
  bool livePreviewOn = true, workMade = false;
  int32_t result = kResultOK;
  do {
    m_filterProfile.Smooth();
    if (DrawCurvePicture() || RefreshFilterPreview()) {
      result = kResultNotHandled;
      break;
    }
    bool previewed = false;
    if (livePreviewOn && LivePreviewWanted()) {
      livePreviewOn = FilterWorkCopyForPreview(workMade) &&
                      Redraw(true, false, false, nullptr, m_workCopy.get()) == kResultOK;
      previewed = livePreviewOn;
    }
    if (int32_t err = Redraw(m_spin && !previewed, false, false, nullptr, nullptr)) {
      result = err;
      break;
    }
  } while (ButtonStillHeld(CConsole::Console()));
  if (workMade && !result) result = Redraw(true, !m_spin, false, nullptr, m_liveCopy.get());
  ShowFilterButtonPicture(button, rest);
  return result;
}

int32_t CTerrainEditor::ApplyFilterCurve() {
  if (!m_liveCopy || !m_undoCopy || !m_gridFilter || !m_grid2d) return kResultNotHandled;
  m_edited = true;
  CSharedSpool& liveMap = m_liveCopy->HeightMap();
  if (liveMap.ShareCount() >= 2)
    if (int32_t err = liveMap.CopyFrom(liveMap.Block())) return err;
  if (int32_t err = m_undoCopy->CopyFrom(*m_liveCopy, 0)) return err;
  CHeightGridHolder live(m_liveCopy.get());
  if (!live.Held()) return kResultOutOfMemory;
  m_filterProfile.Apply(live.Samples(), live.Side(), RangeLow(), RangeHigh());
  // The filter grid keeps the picture from before the apply: seen through the curve it shows the
  // result.
  if (!m_gridFilter->ResampleFrom(*m_grid2d, 0)) return kResultNotHandled;
  if (int32_t err = RefreshFilterPreview()) return err;
  if (!m_liveCopy->DrawPreview(*m_grid2d)) return kResultOutOfMemory;
  if (m_preview2d) m_preview2d->Invalidated();
  if (int32_t err = Redraw(!m_spin, !m_spin, true, nullptr, nullptr)) return err;
  return AutoKey(C3dHeightField::kParamHeightMap);
}

int32_t CTerrainEditor::FilterOptions(QPoint desktop) {
  CElement* button = m_filteringPanel ? FindSubElement(m_filteringPanel, "filter options") : nullptr;
  auto* image = dynamic_cast<CImElement*>(button);
  const int32_t rest = image ? image->Index() : 0;
  ShowFilterButtonPicture(button, rest + 1);
  std::unique_ptr<CMenuTable> menu;
  int32_t item = 0;
  const int32_t loaded = LoadMenuResource(Environment(), fc::kOptionsMenu, menu, nullptr);
  if (loaded || !menu->PopUp(desktop, item) || item < 1) {
    ShowFilterButtonPicture(button, rest);
    return loaded;
  }
  int32_t result = kResultOK;
  if (!m_liveCopy || !m_undoCopy || !m_grid2d) {
    result = kResultNotHandled;
  } else {
    CBusyPointer busy;
    CSharedSpool& liveMap = m_liveCopy->HeightMap();
    // A height map shared with a key is made private first, so that the key keeps its heights.
    if (liveMap.ShareCount() >= 2) result = liveMap.CopyFrom(liveMap.Block());
    if (!result) result = m_undoCopy->CopyFrom(*m_liveCopy, 0);
    if (!result) {
      m_edited = true;
      CHeightGridHolder live(m_liveCopy.get());
      if (!live.Held()) {
        result = kResultOutOfMemory;
      } else {
        MapHeights(live.Samples(), live.Side(), m_filterProfile.Points(), fc::OptionKind(item), RangeLow(),
                   RangeHigh());
        live.Release();
        if (!m_liveCopy->DrawPreview(*m_grid2d)) result = kResultOutOfMemory;
      }
    }
    if (!result) {
      if (m_preview2d) m_preview2d->Invalidated();
      // The filtered preview takes the changed terrain.
      result = RefreshShownPanel();
    }
    if (!result) result = Redraw(true, !m_spin, true, nullptr, nullptr);
    if (!result) result = AutoKey(C3dHeightField::kParamHeightMap);
  }
  ShowFilterButtonPicture(button, rest);
  return result;
}
