// The editor's element messages, its panels and the elevation buttons' procedures.
#include <cstring>
#include <string>

#include "app/CElementMessage.h"
#include "app/Cursors.h"
#include "app/ElementBinding.h"
#include "quorl/CAppl.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terrain/HeightMapPictures.h"
#include "terraineditor/CHeightGridHolder.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"

namespace {

constexpr int32_t kArrowCursor = kCursorArrow;
constexpr int32_t kBracketCursor = 110;
// The part of the bracket area where the brackets are dragged.
constexpr int32_t kBracketAreaWidth = 12, kBracketAreaHeight = 258;

CTerrainEditor* EditorOf(const CElement* element) {
  return dynamic_cast<CTerrainEditor*>(element ? element->Canvas() : nullptr);
}

void SetCursor(int32_t cursor) { SetCursorKind(cursor, false); }

int32_t PictureIndexOf(const CElement* element) {
  const auto* image = dynamic_cast<const CImElement*>(element);
  return image ? image->Index() : 0;
}

int32_t PictureCountOf(const CElement* element) {
  const auto* image = dynamic_cast<const CImElement*>(element);
  return image ? image->PictureCount() : 0;
}

void ShowPicture(CElement* element, int32_t index) {
  if (auto* image = dynamic_cast<CImElement*>(element)) SetElementImageIndex(image, index, true);
}

}  // namespace

int32_t CTerrainEditor::HandleElementMessage(CElementMessage& m) {
  if (!Visible()) return kResultOK;
  if (int32_t r = m_timeControls.HandleMessage(m)) return r;
  if (m.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(m);
  if (m.GroupIs("dte") && m.NameIs(kCanvasName)) {
    // Only the answer to this editor's own request, once the painter is down: the broadcast is
    // passed on at any other modal level or when no picture waits.
    if (!m_exchangedPicture || Level() != Function().ModalLevel()) return kResultOK;
    if (m.AnswerFlag() != 0) {
      m_exchangedPicture.reset();
      return kResultHandled;
    }
    if (!m_liveCopy) return kResultOutOfMemory;
    m_exchangedPicture->DesaturateIVs();
    CHeightGridHolder hold(m_liveCopy.get());
    m_edited = true;
    int32_t err = kResultOK;
    if (m_liveCopy->HeightMap().ShareCount() >= 2)
      err = m_liveCopy->HeightMap().CopyFrom(m_liveCopy->HeightMap().Block());
    if (!err) err = m_undoCopy ? m_undoCopy->CopyFrom(*m_liveCopy, 0) : kResultNotHandled;
    if (!err) err = m_liveCopy->ImportImage(*m_exchangedPicture);
    if (!err) err = DrawLiveTo2d();
    if (!err) err = Redraw(true, !m_spin, true, nullptr, m_liveCopy.get());
    m_exchangedPicture.reset();
    return err ? err : kResultHandled;
  }
  if (m.GroupIs(CTimeControls::kGroup) && (m.NameIs("cancel") || m.NameIs("ok")))
    return Close(m.NameIs("ok"));
  bool handled = false;
  if (m.GroupIs(kCanvasName)) {
    const int32_t r = HandleCanvasMessage(m, handled);
    if (handled) return r;
  }
  if (m.GroupIs("elevation panel")) {
    if (m.NameIs("elev filtering tab")) return ShowFilteringPanel();
    if (m.NameIs("elev pictures tab")) return ShowPicturesPanel();
    if (m.NameIs("elev switch")) return SwitchElevationSet();
    return HandleElevationButton(m);
  }
  if (m.GroupIs("filtering panel")) {
    if (m.NameIs("filter elevation tab")) return ShowElevationPanel();
    if (m.NameIs("filter pictures tab")) return ShowPicturesPanel();
    return HandleFilterPanel(m);
  }
  if (m.GroupIs("pictures panel")) {
    if (m.NameIs("pictures elevation tab")) return ShowElevationPanel();
    if (m.NameIs("pictures filtering tab")) return ShowFilteringPanel();
    return HandlePicturesPanel(m);
  }
  return HandleOtherMessage(m);
}

int32_t CTerrainEditor::HandleCanvasMessage(CElementMessage& m, bool& handled) {
  handled = false;
  if (m.NameIs("on") || m.NameIs("off")) {
    const bool on = m.NameIs("on");
    ShowPicture(m_on, on ? 1 : 0);
    ShowPicture(m_off, on ? 0 : 1);
    if (on)
      m_cropItem->Show();
    else
      m_cropItem->Hide();
    if (int32_t err = Redraw(true, !m_spin, true, nullptr, nullptr)) {
      handled = true;
      return err;
    }
    return kResultOK;
  }
  if (m.NameIs("color map icon")) {
    handled = true;
    return PickColourMap(m.point2);
  }
  if (m.NameIs("2d preview")) {
    handled = true;
    return PressOn2dPreview(m.point1);
  }
  if (m.NameIs("3d preview")) {
    handled = true;
    return Drag3D(m);
  }
  return kResultOK;
}

// The popups and buttons outside the three panels.
int32_t CTerrainEditor::HandleOtherMessage(CElementMessage& m) {
  if (m.NameIs("resolution popup")) {
    const int32_t err = ResolutionPopup(m.point2);
    return err ? err : kResultHandled;
  }
  // These answer "handled" whatever happened; a failure is told to the user.
  auto told = [](int32_t err) {
    if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
    return kResultHandled;
  };
  if (m.NameIs("terrain options")) return told(TerrainOptions(m.point2));
  if (m.NameIs("hf options")) return told(HfOptions(m.point2));
  // Crop and fit act only on a shown frame.
  if (m.NameIs("crop") || m.NameIs("fit")) return told(CropShown() ? CropOrFit(m.NameIs("fit")) : kResultOK);
  if (m.NameIs("brush behavior popup")) {
    if (int32_t err = ChooseBrushBehavior(m.point2)) return err;
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(m);
}

int32_t CTerrainEditor::DrawLiveTo2d() {
  if (!m_grid2d || !m_liveCopy || !m_liveCopy->DrawPreview(*m_grid2d)) return kResultOutOfMemory;
  if (m_preview2d) m_preview2d->Invalidated();
  return kResultOK;
}

int32_t CTerrainEditor::ShowElevationPanel() {
  m_panel = 0;
  m_filteringPanel->Hide();
  m_picturesPanel->Hide();
  m_elevationPanel->Show();
  return kResultHandled;
}

int32_t CTerrainEditor::ShowFilteringPanel() {
  m_panel = 1;
  m_elevationPanel->Hide();
  m_picturesPanel->Hide();
  if (!m_gridFilter || !m_grid2d || !m_gridFilter->ResampleFrom(*m_grid2d, 0)) return kResultNotHandled;
  // The filtered preview is drawn from the filter grid by the element's image procedure.
  if (DrawCurvePicture() || RefreshFilterPreview()) return kResultNotHandled;
  m_filteringPanel->Show();
  return kResultHandled;
}

int32_t CTerrainEditor::ShowPicturesPanel() {
  m_elevationPanel->Hide();
  m_filteringPanel->Hide();
  m_panel = 2;
  auto* src0 = dynamic_cast<CImElement*>(m_imageSrc0);
  auto* src1 = dynamic_cast<CImElement*>(m_imageSrc1);
  auto* dest = dynamic_cast<CImElement*>(m_imageDest);
  if (!src0 || !src1 || !dest || !src0->Image() || !src1->Image() || !dest->Image()) return kResultNotHandled;
  CImage first(*src0->Image()), second(*src1->Image()), blended(*dest->Image());
  // The heights' grey levels, not the colour map's colours: the mix becomes heights.
  if (CopyGridToImage(*m_grid2d, first) != 1) return kResultNotHandled;
  second.SetIVsRGB(0xFFFFFF);
  if (blended.BlendIVs(kDefaultBlendAmount, first, second) != 0) return kResultNotHandled;
  SetElementImage(src0, first, false);
  SetElementImage(src1, second, false);
  SetElementImage(dest, blended, false);
  m_picturesPanel->Show();
  return kResultHandled;
}

int32_t CTerrainEditor::SwitchElevationSet() {
  const int32_t background = PictureIndexOf(m_elevBackground);
  for (CElement* e : m_elevationPanel->Descendency()) {
    const double first = e->Value(2);
    e->SetValue(2, e->Value(3));
    e->SetValue(3, first);
    if (e->Name().rfind("elev 2", 0) == 0) ShowPicture(e, background == 0 ? 2 : 0);
  }
  ShowPicture(m_elevBackground, background == 0 ? 1 : 0);
  return kResultHandled;
}

// The pointer procedures get the pointer in canvas coordinates.
int32_t CTerrainEditor::ElevationButtonHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = EditorOf(element);
  if (!editor) return kResultOK;
  if (QContains(element->PhLocation(), where)) {
    SetCursor(int32_t(element->Value(2)));
    editor->m_hoverElement = element;
    return kResultHandled;
  }
  if (editor->m_hoverElement == element) {
    SetCursor(kArrowCursor);
    editor->m_hoverElement = nullptr;
  }
  return kResultOK;
}

int32_t CTerrainEditor::BracketHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = EditorOf(element);
  if (!editor) return kResultOK;
  const QRect area = element->PhLocation();
  const QRect brackets{area.left, area.top, area.left + kBracketAreaWidth, area.top + kBracketAreaHeight};
  if (QContains(brackets, where)) {
    SetCursor(kBracketCursor);
    editor->m_hoverElement = element;
    return kResultHandled;
  }
  if (editor->m_hoverElement == element) {
    SetCursor(kArrowCursor);
    editor->m_hoverElement = nullptr;
  }
  return kResultOK;
}

int32_t CTerrainEditor::BareHover(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = EditorOf(element);
  if (editor && editor->m_hoverElement) {
    SetCursor(kArrowCursor);
    editor->m_hoverElement = nullptr;
  }
  return kResultOK;
}

// The button shows pressed while its operation runs; with Space held at the press it stays
// pressed, since the brush then paints that operation.
int32_t CTerrainEditor::ElevationButtonPress(CElement* element, CElement**, QPoint, const CEvent& event) {
  CTerrainEditor* editor = EditorOf(element);
  if (!editor) return kResultOK;
  const bool secondSet = PictureIndexOf(editor->m_elevBackground) == 1;
  auto restingPicture = [secondSet](const CElement* e) {
    const int32_t count = PictureCountOf(e);
    return count > 0 ? (secondSet ? 2 : 0) % count : 0;
  };
  if (editor->m_pressedButton && editor->m_pressedButton != element)
    ShowPicture(editor->m_pressedButton, restingPicture(editor->m_pressedButton));
  editor->m_pressedButton = nullptr;
  const int32_t c = restingPicture(element);
  ShowPicture(element, c + 1);
  CAppl* appl = CAppl::Appl();
  const bool space = appl && appl->IsKeyDown(kVkSpace);
  CElementMessage message(CElementMessage::kUsed, element, 0);
  message.point1 = event.where;
  const int32_t result = element->Notification(message.kind, &message);
  if (space) {
    editor->m_pressedButton = element;
    editor->m_pressedButtonPictures = PictureCountOf(element);
  } else {
    ShowPicture(element, c);
  }
  return result;
}
