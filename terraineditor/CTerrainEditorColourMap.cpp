// The colour map of the previews: the colour table loaded from a strip of "gradients" or from the
// terrain's own gradient, the colour strip beside the 2D preview with the range brackets, the
// strip picker behind "color map icon", and the drags of the shift and the range.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CImVector.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/ColourStripRows.h"

namespace csr = colourstrip;

namespace {

// Strips of the "gradients" picture: 12 pixels wide, 18 apart, colours read down column 4.
constexpr int32_t kStripPitch = 18, kStripReadColumn = 4, kStripEraseColumn = 5;
constexpr int32_t kStripFrameColumns[] = {0, 1, 10, 11};
constexpr int32_t kLastStrip = CTerrainEditor::kGreyColourMap;
constexpr uint32_t kFrameWhite = 0xFFFFFFFFu;
// The own gradient's colours above and below the range.
constexpr uint32_t kOwnAboveColour = 0xFF0000u, kOwnBelowColour = 0x0000FFu;
// The small grey box of "color map icon" that picks the grey map at once.
constexpr QRect kGreyBox{15, 13, 27, 25};
// The bracket area: the strip left of this column, the brackets from it on.
constexpr int32_t kBracketColumn = 13;
// The band the strip is shown in, and where the strip sits in it.
constexpr int32_t kBandLeft = 1, kBandRight = 15, kStripLeft = 2;
constexpr uint32_t kBandBlack = 0xFF000000u;
enum : int32_t { kGripPicture = 0, kTopPicture = 1, kBottomPicture = 2, kBandPicture = 3 };

CTerrainEditor* ColourEditorOf(const CElement* element) {
  return dynamic_cast<CTerrainEditor*>(element ? element->Canvas() : nullptr);
}

int32_t LevelMarkerImageProc(CElement* element, void*, CImage& image) {
  CTerrainEditor* editor = ColourEditorOf(element);
  return editor ? editor->DrawLevelMarker(image) : kResultOK;
}

void DrawStripFrame(CImage& strips, int32_t strip, bool shown) {
  const int32_t left = strip * kStripPitch;
  for (int32_t y = 0; y < strips.Height(); ++y)
    for (int32_t dx : kStripFrameColumns) {
      const int32_t x = left + dx;
      if (x >= strips.Width()) continue;
      strips.SetPixel(x, y, shown ? kFrameWhite : strips.Pixel(left + kStripEraseColumn, y));
    }
}

// Copies `picture` into `dest` with its top left at `at`, inside `clip`.
void Place(CImage& dest, const CImage& picture, QPoint at, const QRect& clip) {
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const int32_t dx = at.x + x, dy = at.y + y;
      if (dx >= clip.left && dx < clip.right && dy >= clip.top && dy < clip.bottom)
        dest.SetPixel(dx, dy, picture.Pixel(x, y));
    }
}

}  // namespace

void CTerrainEditor::SetupBrushAndColourControls() {
  m_brushSize->SetButtonDownProc(&CTerrainEditor::BrushSizeDrag);
  m_brushHard->SetButtonDownProc(&CTerrainEditor::BrushHardDrag);
  m_brushFlow->SetButtonDownProc(&CTerrainEditor::BrushFlowDrag);
  m_levelControl->SetButtonDownProc(&CTerrainEditor::LevelDrag);
  m_levelControl->SetImageProc(&LevelMarkerImageProc);
  m_bracketArea->SetButtonDownProc(&CTerrainEditor::BracketAreaPress);
  m_bracketArea->SetDrawProc(&CTerrainEditor::DrawBracketArea);
  BrushFromSliders();
  UpdateBehaviorIcon(false);
}

int32_t CTerrainEditor::LoadColourMap() {
  std::array<uint32_t, kColourTableSize> table{};
  if (m_colorMapChoice == kOwnGradientColourMap) {
    if (!m_target || m_target->GetGradient(table.data() + 1) != kResultOK) return kResultOutOfMemory;
    table[0] = kOwnAboveColour;
    table[kColourTableSize - 1] = kOwnBelowColour;
  } else if (m_colorMapChoice >= 0 && m_colorMapChoice <= kLastStrip) {
    const auto* gradients = dynamic_cast<const CImElement*>(m_gradients);
    const CImage* strips = gradients ? gradients->Image() : nullptr;
    const int32_t column = kStripPitch * m_colorMapChoice + kStripReadColumn;
    if (!strips || !strips->IsValid() || strips->Width() <= column || strips->Height() < kColourTableSize)
      return kResultOutOfMemory;
    for (int32_t i = 0; i < kColourTableSize; ++i) table[size_t(i)] = strips->Pixel(column, i) & 0xFFFFFFu;
    // The strip's top is the highest height, the map's last entry.
    std::reverse(table.begin() + 1, table.end() - 1);
  } else {
    return kResultNotHandled;
  }
  std::copy(table.begin(), table.end(), m_colourTable);
  return UpdateColourStrip(true, true) ? kResultOK : kResultNotHandled;
}

bool CTerrainEditor::UpdateColourStrip(bool render, bool refresh) {
  if (!m_stripImage || !m_stripImage->IsValid()) return false;
  const csr::StripBounds bounds = csr::BoundsOf(m_clipLow, m_clipHigh, m_gradientShift);
  for (int32_t k = kColourTableSize - 1; k >= 0; --k) {
    const uint32_t colour = csr::RowColour(k, bounds, m_colourTable);
    const QRect row{0, k, m_stripImage->Width(), k + 1};
    m_stripImage->SetIVs(colour | 0xFF000000u, &row);
    if (k < 1 || k > 256) continue;
    const int32_t entry = 256 - k;
    m_preview.SetColor(entry, colour);
    if (m_grid2d) m_grid2d->SetPaletteEntry(entry, colour, false);
  }
  if (m_bracketArea) m_bracketArea->Invalidated();
  if (m_grid2d) {
    if (!m_grid2d->CommitPalette()) return false;
    if (m_preview2d) m_preview2d->Invalidated();
  }
  // The filtered preview sees the new colours through the curve, and a shown curve picture takes
  // them too, whether or not the caller refreshes the panel.
  if (m_gridFilter && m_grid2d && RefreshFilterPreview() != kResultOK) return false;
  if (m_panel == 1 && m_filteringPanel && m_filteringPanel->IsShown() && DrawCurvePicture() != kResultOK)
    return false;
  if (!refresh) return true;
  if (Redraw(render, !m_spin, Visible(), nullptr, nullptr) != kResultOK) return false;
  if (m_panel == 1 && m_filteringPanel && m_filteringPanel->IsShown()) ShowFilteringPanel();
  if (m_panel == 2 && m_imageDest && m_picturesPanel && m_picturesPanel->IsShown())
    m_imageDest->Invalidated();
  return true;
}

void CTerrainEditor::SetGradientShift(int32_t shift) {
  m_gradientShift = shift;
  if (m_liveCopy) m_liveCopy->SetGradShift(shift);
}

int32_t CTerrainEditor::ReverseColourMap() {
  std::reverse(m_colourTable + 1, m_colourTable + kColourTableSize - 1);
  if (!UpdateColourStrip(true, false)) return kResultNotHandled;
  if (m_liveCopy)
    if (int32_t err = m_liveCopy->SetGradient(m_colourTable + 1)) return err;
  return AutoKey(C3dHeightField::kParamGradient);
}

// The chosen map becomes the live copy's gradient, keyed.
int32_t CTerrainEditor::TakeChosenColourMap() {
  if (int32_t err = LoadColourMap()) return err;
  if (m_liveCopy)
    if (int32_t err = m_liveCopy->SetGradient(m_colourTable + 1)) return err;
  return AutoKey(C3dHeightField::kParamGradient);
}

int32_t CTerrainEditor::PickColourMap(QPoint pressed) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !m_colorMapIcon) return kResultHandled;
  const QRect icon = m_colorMapIcon->PhLocation();
  const QPoint local{pressed.x - icon.left, pressed.y - icon.top};
  if (QContains(kGreyBox, local)) {
    while (ButtonStillHeld(CConsole::Console())) Redraw(m_spin, false, false, nullptr, nullptr);
    m_colorMapChoice = kGreyColourMap;
    const int32_t err = TakeChosenColourMap();
    return err ? err : kResultHandled;
  }
  if (!BeginStripPicker()) return kResultOutOfMemory;
  const QPoint start = appl->PointerLoc();
  const bool wasHidden = appl->PointerHidden();
  if (!wasHidden) appl->HidePointer();
  int32_t lastX = start.x;
  while (ButtonStillHeld(CConsole::Console())) {
    const int32_t x = appl->PointerLoc().x;
    StepStripPicker(x - lastX);
    lastX = x;
    Redraw(m_spin, false, false, nullptr, nullptr);
    // The turning preview is drawn straight into the canvas: the strips go back on top of it.
    if (m_spin && m_gradients) m_gradients->Invalidated();
  }
  EndStripPicker();
  appl->MoveCursorTo(start);
  if (!wasHidden) appl->ShowPointer();
  const int32_t err = TakeChosenColourMap();
  return err ? err : kResultHandled;
}

bool CTerrainEditor::BeginStripPicker() {
  auto* gradients = dynamic_cast<CImElement*>(m_gradients);
  if (!gradients || !gradients->Image() || !m_gradientsPanel) return false;
  m_pickerStrips = std::make_unique<CImage>(*gradients->Image());
  if (!m_pickerStrips->IsValid()) {
    m_pickerStrips.reset();
    return false;
  }
  if (m_levelControl) m_levelControl->Hide();
  m_pickerStrip = std::clamp(m_colorMapChoice, 0, kLastStrip);
  m_pickerPosition = m_pickerStrip * kStripPitch;
  m_gradientsPanel->Show();
  DrawStripFrame(*m_pickerStrips, m_pickerStrip, true);
  SetElementImage(gradients, *m_pickerStrips, true);
  return true;
}

void CTerrainEditor::StepStripPicker(int32_t dx) {
  auto* gradients = dynamic_cast<CImElement*>(m_gradients);
  if (!m_pickerStrips || !gradients) return;
  m_pickerPosition = std::clamp(m_pickerPosition + dx, 0, kLastStrip * kStripPitch);
  const int32_t now = std::clamp(m_pickerPosition / kStripPitch, 0, kLastStrip);
  if (now == m_pickerStrip) return;
  DrawStripFrame(*m_pickerStrips, m_pickerStrip, false);
  m_pickerStrip = now;
  DrawStripFrame(*m_pickerStrips, m_pickerStrip, true);
  SetElementImage(gradients, *m_pickerStrips, true);
}

void CTerrainEditor::EndStripPicker() {
  auto* gradients = dynamic_cast<CImElement*>(m_gradients);
  if (!m_pickerStrips) return;
  m_colorMapChoice = m_pickerStrip;
  DrawStripFrame(*m_pickerStrips, m_pickerStrip, false);
  if (gradients) SetElementImage(gradients, *m_pickerStrips, false);
  m_pickerStrips.reset();
  if (m_gradientsPanel) m_gradientsPanel->Hide();
  if (m_levelControl) m_levelControl->Show();
}

int32_t CTerrainEditor::BracketAreaPress(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = ColourEditorOf(element);
  if (!editor) return kResultOK;
  const QRect area = element->PhLocation();
  const QPoint local{where.x - area.left, where.y - area.top};
  const bool alt = CAppl::AltHeld();
  if (local.x < kBracketColumn) return editor->StripShiftDrag(alt);
  return editor->BracketDrag(local, alt);
}

int32_t CTerrainEditor::StripShiftDrag(bool alt) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultOK;
  if (alt) {
    SetGradientShift(0);
    if (!UpdateColourStrip(true, true)) return kResultNotHandled;
    return AutoKey(C3dHeightField::kParamGradShift);
  }
  bool updated = false;
  int32_t lastY = appl->PointerLoc().y;
  while (ButtonStillHeld(CConsole::Console())) {
    const int32_t y = appl->PointerLoc().y;
    if (y != lastY) {
      SetGradientShift(m_gradientShift - (y - lastY));
      lastY = y;
      UpdateColourStrip(appl->ControlDown() || m_livePreview || m_spin, true);
      updated = true;
    } else if (m_spin) {
      Redraw(true, false, false, nullptr, nullptr);
    }
  }
  int32_t result = updated ? AutoKey(C3dHeightField::kParamGradShift) : kResultOK;
  if (!UpdateColourStrip(true, true)) return kResultNotHandled;
  return result;
}

int32_t CTerrainEditor::BracketDrag(QPoint where, bool alt) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !m_bracketArea) return kResultOK;
  const QRect area = m_bracketArea->PhLocation();
  const double h = std::max(area.bottom - area.top, 1);
  if (alt) {
    m_clipLow = 0.0;
    m_clipHigh = 1.0;
    m_bracketArea->Invalidated();
    if (!UpdateColourStrip(true, true)) return kResultNotHandled;
    return KeyChangedClips(m_clipLow, m_clipHigh);
  }
  const csr::BracketGrab grab = csr::GrabAt(1.0 - where.y / h, m_clipLow, m_clipHigh);
  int32_t lastY = appl->PointerLoc().y;
  while (ButtonStillHeld(CConsole::Console())) {
    const int32_t y = appl->PointerLoc().y;
    if (y != lastY) {
      csr::MoveBrackets(grab, (y - lastY) / h, m_clipLow, m_clipHigh);
      lastY = y;
      UpdateColourStrip((appl->ControlDown() || m_livePreview) && !m_spin, false);
    }
    Redraw(m_spin, false, true, nullptr, nullptr);
  }
  const int32_t result = KeyChangedClips(m_clipLow, m_clipHigh);
  if (!UpdateColourStrip(true, true)) return kResultNotHandled;
  return result;
}

// Only the ends that moved are written and keyed.
int32_t CTerrainEditor::KeyChangedClips(double low, double high) {
  if (!m_liveCopy) return kResultOK;
  if (m_liveCopy->ClipMin() != low) {
    m_liveCopy->SetClip(low, m_liveCopy->ClipMax());
    if (int32_t err = AutoKey(C3dHeightField::kParamClipMin)) return err;
  }
  if (m_liveCopy->ClipMax() != high) {
    m_liveCopy->SetClip(m_liveCopy->ClipMin(), high);
    if (int32_t err = AutoKey(C3dHeightField::kParamClipMax)) return err;
  }
  return kResultOK;
}

int32_t CTerrainEditor::DrawBracketArea(CElement* element, CImage& dest, const QRect& area) {
  CTerrainEditor* editor = ColourEditorOf(element);
  if (!editor || !dest.IsValid()) return kResultOK;
  const QRect box = element->PhLocation();
  CImage picture(box.right - box.left, box.bottom - box.top);
  if (!picture.IsValid()) return kResultOutOfMemory;
  editor->DrawBracketPicture(picture);
  Place(dest, picture, QPoint{box.left, box.top}, QIntersect(area, dest.Bounds()));
  return kResultOK;
}

void CTerrainEditor::DrawBracketPicture(CImage& picture) const {
  const int32_t w = picture.Width(), h = picture.Height();
  const CImage* grip = m_brackets.Image(kGripPicture);
  const CImage* top = m_brackets.Count() > kTopPicture ? m_brackets.Image(kTopPicture) : nullptr;
  const CImage* bottom = m_brackets.Count() > kBottomPicture ? m_brackets.Image(kBottomPicture) : nullptr;
  const CImage* band = m_brackets.Count() > kBandPicture ? m_brackets.Image(kBandPicture) : nullptr;
  picture.SetIVs(top && top->IsValid() ? top->Pixel(0, 0) : 0xFF000000u);
  const QRect black{kBandLeft, 0, kBandRight, h};
  picture.SetIVs(kBandBlack, &black);
  if (m_stripImage) {
    // Strip row 1 at the top, level with the brackets' scale.
    for (int32_t y = 0; y < h && y + 1 < m_stripImage->Height(); ++y)
      for (int32_t x = 0; x < m_stripImage->Width() && kStripLeft + x < w; ++x)
        picture.SetPixel(kStripLeft + x, y, m_stripImage->Pixel(x, y + 1));
  }
  const int32_t a = int32_t(256.0 - m_clipHigh * 256.0), b = int32_t(256.0 - m_clipLow * 256.0);
  if (band && band->IsValid() && band->Height() > 0 && b > a) {
    const int32_t left = w - band->Width() + 1;
    for (int32_t y = a; y < b; ++y) {
      const int32_t sy = (y - a) * band->Height() / (b - a);
      for (int32_t x = 0; x < band->Width(); ++x)
        if (left + x >= 0 && left + x < w && y >= 0 && y < h)
          picture.SetPixel(left + x, y, band->Pixel(x, sy));
    }
  }
  const QRect all = picture.Bounds();
  if (top && top->IsValid()) Place(picture, *top, QPoint{w - top->Width(), a}, all);
  if (bottom && bottom->IsValid())
    Place(picture, *bottom, QPoint{w - bottom->Width(), b - bottom->Height()}, all);
  if (grip && grip->IsValid())
    Place(picture, *grip, QPoint{w - grip->Width(), (a + b) / 2 - grip->Height() / 2}, all);
}
