// The editor's element messages, its panels and the elevation buttons' procedures.
#include <cstring>
#include <string>

#include "app/CElementMessage.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "app/ElementBinding.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CIxText.h"
#include "quorl/CTxElement.h"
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

// The line at the top that says how the button under the pointer is used, and the list that
// gives its texts: an element's name (" 2" added for a button's second set), then its line.
constexpr const char* kHelpLine = "help line";
constexpr const char* kElevationHelpList = "elevation help";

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

bool IsEscapeDown(const CEvent& event) { return event.kind == CEvent::kKeyDown && event.key == kVkEscape; }

}  // namespace

// The drags run inside the press and leave the keys pressed meanwhile queued. An Escape among them
// was meant for the drag: handed on after the release it would cancel the editor and drop every
// edit of the session. While the release still waits in the queue, every Escape queued so far came
// while the press was being handled, and goes.
int32_t CTerrainEditor::HandleButtonDown(const CEvent& event) {
  const int32_t result = CPaletteCanvas::HandleButtonDown(event);
  CConsole* console = Console();
  if (console && console->ButtonUpPending(event.button)) {
    CEvent escape;
    while (console->TakeEventIf(IsEscapeDown, escape)) {}
  }
  return result;
}

int32_t CTerrainEditor::HandleElementMessage(CElementMessage& m) {
  if (!Visible()) return kResultOK;
  if (int32_t r = timeControls_.HandleMessage(m)) return r;
  if (m.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(m);
  if (m.GroupIs("dte") && m.NameIs(kCanvasName)) {
    // Only the answer to this editor's own request, once the painter is down: the broadcast is
    // passed on at any other modal level or when no picture waits.
    if (!exchangedPicture_ || Level() != Function().ModalLevel()) return kResultOK;
    if (m.AnswerFlag() != 0) {
      exchangedPicture_.reset();
      return kResultHandled;
    }
    if (!liveCopy_) return kResultOutOfMemory;
    exchangedPicture_->DesaturateIVs();
    CHeightGridHolder hold(liveCopy_.get());
    edited_ = true;
    int32_t err = kResultOK;
    if (liveCopy_->HeightMap().ShareCount() >= 2)
      err = liveCopy_->HeightMap().CopyFrom(liveCopy_->HeightMap().Block());
    if (!err) err = undoCopy_ ? undoCopy_->CopyFrom(*liveCopy_, 0) : kResultNotHandled;
    if (!err) err = liveCopy_->ImportImage(*exchangedPicture_);
    if (!err) err = DrawLiveTo2d();
    if (!err) err = Redraw(true, !spin_, true, nullptr, liveCopy_.get());
    exchangedPicture_.reset();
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
    ShowPicture(on_, on ? 1 : 0);
    ShowPicture(off_, on ? 0 : 1);
    if (on)
      cropItem_->Show();
    else
      cropItem_->Hide();
    if (int32_t err = Redraw(true, !spin_, true, nullptr, nullptr)) {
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
  if (!grid2d_ || !liveCopy_ || !liveCopy_->DrawPreview(*grid2d_)) return kResultOutOfMemory;
  if (preview2d_) preview2d_->Invalidated();
  return kResultOK;
}

int32_t CTerrainEditor::ShowElevationPanel() {
  panel_ = 0;
  filteringPanel_->Hide();
  picturesPanel_->Hide();
  elevationPanel_->Show();
  return kResultHandled;
}

int32_t CTerrainEditor::ShowFilteringPanel() {
  panel_ = 1;
  elevationPanel_->Hide();
  picturesPanel_->Hide();
  if (!gridFilter_ || !grid2d_ || !gridFilter_->ResampleFrom(*grid2d_, 0)) return kResultNotHandled;
  // The filtered preview is drawn from the filter grid by the element's image procedure.
  if (DrawCurvePicture() || RefreshFilterPreview()) return kResultNotHandled;
  filteringPanel_->Show();
  return kResultHandled;
}

int32_t CTerrainEditor::ShowPicturesPanel() {
  elevationPanel_->Hide();
  filteringPanel_->Hide();
  panel_ = 2;
  auto* src0 = dynamic_cast<CImElement*>(imageSrc0_);
  auto* src1 = dynamic_cast<CImElement*>(imageSrc1_);
  auto* dest = dynamic_cast<CImElement*>(imageDest_);
  if (!src0 || !src1 || !dest || !src0->Image() || !src1->Image() || !dest->Image()) return kResultNotHandled;
  CImage first(*src0->Image()), second(*src1->Image()), blended(*dest->Image());
  // The heights' grey levels, not the colour map's colours: the mix becomes heights.
  if (CopyGridToImage(*grid2d_, first) != 1) return kResultNotHandled;
  second.SetIVsRGB(0xFFFFFF);
  if (blended.BlendIVs(kDefaultBlendAmount, first, second) != 0) return kResultNotHandled;
  SetElementImage(src0, first, false);
  SetElementImage(src1, second, false);
  SetElementImage(dest, blended, false);
  picturesPanel_->Show();
  return kResultHandled;
}

int32_t CTerrainEditor::SwitchElevationSet() {
  const int32_t background = PictureIndexOf(elevBackground_);
  for (CElement* e : elevationPanel_->Descendency()) {
    const double first = e->Value(2);
    e->SetValue(2, e->Value(3));
    e->SetValue(3, first);
    if (e->Name().rfind("elev 2", 0) == 0) ShowPicture(e, background == 0 ? 2 : 0);
  }
  ShowPicture(elevBackground_, background == 0 ? 1 : 0);
  return kResultHandled;
}

// The pointer procedures get the pointer in canvas coordinates.
void CTerrainEditor::ShowElevationHelp(const CElement* button) {
  auto* line = dynamic_cast<CTxElement*>(Named(kHelpLine));
  if (!line) return;
  std::string text;
  if (button) {
    const auto* background = dynamic_cast<const CImElement*>(elevBackground_);
    const bool second = background && background->Index() == 1 && button->Name().rfind("elev 2 ", 0) == 0;
    const std::string key = button->Name() + (second ? " 2" : "");
    CIxText lines(Environment(), kElevationHelpList);
    for (int32_t i = 0; lines.IsValid() && i + 1 < lines.Count(); i += 2)
      if (const char* name = lines.Text(i); name && key == name) {
        const char* said = lines.Text(i + 1);
        text = said ? said : "";
        break;
      }
  }
  if (line->TxString() != text) line->SetTxString(text);
}

int32_t CTerrainEditor::ElevationButtonHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = EditorOf(element);
  if (!editor) return kResultOK;
  if (QContains(element->PhLocation(), where)) {
    SetCursor(int32_t(element->Value(2)));
    if (editor->hoverElement_ != element) editor->ShowElevationHelp(element);
    editor->hoverElement_ = element;
    return kResultHandled;
  }
  if (editor->hoverElement_ == element) {
    SetCursor(kArrowCursor);
    editor->hoverElement_ = nullptr;
    editor->ShowElevationHelp(nullptr);
  }
  return kResultOK;
}

int32_t CTerrainEditor::BracketHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = EditorOf(element);
  if (!editor) return kResultOK;
  const QRect area = element->PhLocation();
  const QRect brackets{area.left, area.top, area.left + kBracketAreaWidth, area.top + kBracketAreaHeight};
  if (editor->hoverElement_ && editor->hoverElement_ != element) {
    // The strip has no help line of its own: the line and cursor of the element left go with it.
    SetCursor(kArrowCursor);
    editor->hoverElement_ = nullptr;
    editor->ShowElevationHelp(nullptr);
  }
  if (QContains(brackets, where)) {
    SetCursor(kBracketCursor);
    editor->hoverElement_ = element;
    return kResultHandled;
  }
  if (editor->hoverElement_ == element) {
    SetCursor(kArrowCursor);
    editor->hoverElement_ = nullptr;
  }
  return kResultOK;
}

int32_t CTerrainEditor::BareHover(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = EditorOf(element);
  if (editor && editor->hoverElement_) {
    SetCursor(kArrowCursor);
    editor->hoverElement_ = nullptr;
    editor->ShowElevationHelp(nullptr);
  }
  return kResultOK;
}

// The button shows pressed while its operation runs; with Space held at the press it stays
// pressed, since the brush then paints that operation.
int32_t CTerrainEditor::ElevationButtonPress(CElement* element, CElement**, QPoint, const CEvent& event) {
  CTerrainEditor* editor = EditorOf(element);
  if (!editor) return kResultOK;
  const bool secondSet = PictureIndexOf(editor->elevBackground_) == 1;
  auto restingPicture = [secondSet](const CElement* e) {
    const int32_t count = PictureCountOf(e);
    return count > 0 ? (secondSet ? 2 : 0) % count : 0;
  };
  if (editor->pressedButton_ && editor->pressedButton_ != element)
    ShowPicture(editor->pressedButton_, restingPicture(editor->pressedButton_));
  editor->pressedButton_ = nullptr;
  const int32_t c = restingPicture(element);
  ShowPicture(element, c + 1);
  CAppl* appl = CAppl::Appl();
  const bool space = appl && appl->IsKeyDown(kVkSpace);
  CElementMessage message(CElementMessage::kUsed, element, 0);
  message.point1 = event.where;
  const int32_t result = element->Notification(message.kind, &message);
  if (space) {
    editor->pressedButton_ = element;
    editor->pressedButtonPictures_ = PictureCountOf(element);
  } else {
    ShowPicture(element, c);
  }
  return result;
}
