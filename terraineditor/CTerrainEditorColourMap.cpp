// The colour map of the previews: the colour table loaded from a strip of "gradients" or from the
// terrain's own gradient, the colour strip beside the 2D preview with the range brackets, the
// strip picker behind "color map icon", and the drags of the shift and the range.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/Cursors.h"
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
// The frame takes two pixels at each edge of a 12-pixel strip, so the columns that are read for
// colours (4) and for erasing (5) are never painted over.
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
// Indices into the `brackets_` pictures. The drawing checks the picture count before it asks for
// any but the first.
enum : int32_t { kGripPicture = 0, kTopPicture = 1, kBottomPicture = 2, kBandPicture = 3 };

CTerrainEditor* ColourEditorOf(const CElement* element) {
  return dynamic_cast<CTerrainEditor*>(element ? element->Canvas() : nullptr);
}

int32_t LevelMarkerImageProc(CElement* element, void*, CImage& image) {
  CTerrainEditor* editor = ColourEditorOf(element);
  return editor ? editor->DrawLevelMarker(image) : kResultOK;
}

// Erasing keeps no saved pixels: each frame pixel takes the colour of column 5 in its own row,
// which restores the strip only where a row has one colour across its width. Frames of
// neighbouring strips cannot touch, since strips are 12 wide and 18 apart.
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
  // Clips pixel by pixel, so `at` may be negative or the picture may hang over an edge. Pixels
  // replace what was there, with no blending.
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const int32_t dx = at.x + x, dy = at.y + y;
      if (dx >= clip.left && dx < clip.right && dy >= clip.top && dy < clip.bottom)
        dest.SetPixel(dx, dy, picture.Pixel(x, y));
    }
}

}  // namespace

// The three sliders, the level control and the bracket area must already be bound: they are used
// here without a null test.
void CTerrainEditor::SetupBrushAndColourControls() {
  brushSize_->SetButtonDownProc(&CTerrainEditor::BrushSizeDrag);
  brushHard_->SetButtonDownProc(&CTerrainEditor::BrushHardDrag);
  brushFlow_->SetButtonDownProc(&CTerrainEditor::BrushFlowDrag);
  levelControl_->SetButtonDownProc(&CTerrainEditor::LevelDrag);
  levelControl_->SetImageProc(&LevelMarkerImageProc);
  // The strip comes up where the colour-map row's last strip stood, and looks much like it: the
  // help line names it.
  levelControl_->SetPointerProc(&CTerrainEditor::ElevationButtonHover);
  levelControl_->SetValue(2, kCursorArrow);
  bracketArea_->SetButtonDownProc(&CTerrainEditor::BracketAreaPress);
  bracketArea_->SetDrawProc(&CTerrainEditor::DrawBracketArea);
  // Without this the brush would keep its own defaults until a slider was first dragged.
  BrushFromSliders();
  UpdateBehaviorIcon(false);
}

// The table is built in a local array and copied over only once it is complete, so a missing
// gradient or strip leaves the current colours alone. In the finished table, entry 1 is the lowest
// height and entry 256 the highest.
int32_t CTerrainEditor::LoadColourMap() {
  std::array<uint32_t, kColourTableSize> table{};
  if (colorMapChoice_ == kOwnGradientColourMap) {
    // The own gradient is read from the document's object, not from the live copy, so gradient
    // changes made in the editor do not show up in this choice.
    if (!target_ || target_->GetGradient(table.data() + 1) != kResultOK) return kResultOutOfMemory;
    table[0] = kOwnAboveColour;
    table[kColourTableSize - 1] = kOwnBelowColour;
  } else if (colorMapChoice_ >= 0 && colorMapChoice_ <= kLastStrip) {
    const auto* gradients = dynamic_cast<const CImElement*>(gradients_);
    const CImage* strips = gradients ? gradients->Image() : nullptr;
    const int32_t column = kStripPitch * colorMapChoice_ + kStripReadColumn;
    // The read column must lie inside the picture: strip 14 reads column 18 * 14 + 4 = 256, so it
    // needs a width of at least 257. All 258 rows must exist as well.
    if (!strips || !strips->IsValid() || strips->Width() <= column || strips->Height() < kColourTableSize)
      return kResultOutOfMemory;
    // The top byte is dropped here; the strip picture gets it back as opaque when its rows are
    // filled.
    for (int32_t i = 0; i < kColourTableSize; ++i) table[size_t(i)] = strips->Pixel(column, i) & 0xFFFFFFu;
    // The strip's top is the highest height, the map's last entry.
    std::reverse(table.begin() + 1, table.end() - 1);
  } else {
    return kResultNotHandled;
  }
  std::copy(table.begin(), table.end(), colourTable_);
  return UpdateColourStrip(true, true) ? kResultOK : kResultNotHandled;
}

// Recolours everything that depends on the table, the clip range or the shift: the strip picture,
// the 3D preview's colours and the 2D grid's palette. `render` matters only together with
// `refresh`; without `refresh` the elements are invalidated but the previews are not redrawn here,
// so the caller does that if it needs it.
bool CTerrainEditor::UpdateColourStrip(bool render, bool refresh) {
  if (!stripImage_ || !stripImage_->IsValid()) return false;
  const csr::StripBounds bounds = csr::BoundsOf(clipLow_, clipHigh_, gradientShift_);
  for (int32_t k = kColourTableSize - 1; k >= 0; --k) {
    const uint32_t colour = csr::RowColour(k, bounds, colourTable_);
    const QRect row{0, k, stripImage_->Width(), k + 1};
    stripImage_->SetIVs(colour | 0xFF000000u, &row);
    // Rows 0 and 257 are the colours outside the map. They appear in the strip picture but have no
    // palette entry.
    if (k < 1 || k > 256) continue;
    // Rows run down from the highest height while palette entries run up from the lowest: row 1
    // sets entry 255 and row 256 sets entry 0.
    const int32_t entry = 256 - k;
    preview_.SetColor(entry, colour);
    if (grid2d_) grid2d_->SetPaletteEntry(entry, colour, false);
  }
  if (bracketArea_) bracketArea_->Invalidated();
  if (grid2d_) {
    // One commit serves all 256 entries set in the loop; the 2D element is invalidated only once
    // it has succeeded.
    if (!grid2d_->CommitPalette()) return false;
    if (preview2d_) preview2d_->Invalidated();
  }
  // The filtered preview sees the new colours through the curve, and a shown curve picture takes
  // them too, whether or not the caller refreshes the panel.
  if (gridFilter_ && grid2d_ && RefreshFilterPreview() != kResultOK) return false;
  if (panel_ == 1 && filteringPanel_ && filteringPanel_->IsShown() && DrawCurvePicture() != kResultOK)
    return false;
  if (!refresh) return true;
  // Full quality is asked for only while the view is not turning, and the overlay only while the
  // canvas is visible.
  if (Redraw(render, !spin_, Visible(), nullptr, nullptr) != kResultOK) return false;
  if (panel_ == 1 && filteringPanel_ && filteringPanel_->IsShown()) ShowFilteringPanel();
  if (panel_ == 2 && imageDest_ && picturesPanel_ && picturesPanel_->IsShown()) imageDest_->Invalidated();
  return true;
}

// Keeps the editor's shift and the live copy's equal. It neither redraws nor keys, so callers
// follow it with UpdateColourStrip and AutoKey.
void CTerrainEditor::SetGradientShift(int32_t shift) {
  gradientShift_ = shift;
  if (liveCopy_) liveCopy_->SetGradShift(shift);
}

// Entries 0 and 257 stay in place, while 1 changes places with 256, 2 with 255 and so on.
// `colorMapChoice_` is not touched, so the next LoadColourMap brings the map back unreversed.
int32_t CTerrainEditor::ReverseColourMap() {
  std::reverse(colourTable_ + 1, colourTable_ + kColourTableSize - 1);
  if (!UpdateColourStrip(true, false)) return kResultNotHandled;
  if (liveCopy_)
    if (int32_t err = liveCopy_->SetGradient(colourTable_ + 1)) return err;
  return AutoKey(C3dHeightField::kParamGradient);
}

// The chosen map becomes the live copy's gradient, keyed.
int32_t CTerrainEditor::TakeChosenColourMap() {
  // Loading comes first: if it fails, the live copy keeps its gradient and no key is set.
  if (int32_t err = LoadColourMap()) return err;
  if (liveCopy_)
    if (int32_t err = liveCopy_->SetGradient(colourTable_ + 1)) return err;
  return AutoKey(C3dHeightField::kParamGradient);
}

int32_t CTerrainEditor::PickColourMap(QPoint pressed) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !colorMapIcon_) return kResultHandled;
  const QRect icon = colorMapIcon_->PhLocation();
  const QPoint local{pressed.x - icon.left, pressed.y - icon.top};
  // A press in the grey box is decided by where it began. The grey map is taken on release, even
  // if the pointer has left the box by then.
  if (QContains(kGreyBox, local)) {
    while (ButtonStillHeld(CConsole::Console())) Redraw(spin_, false, false, nullptr, nullptr);
    colorMapChoice_ = kGreyColourMap;
    const int32_t err = TakeChosenColourMap();
    return err ? err : kResultHandled;
  }
  if (!BeginStripPicker()) return kResultOutOfMemory;
  // The start point is kept because the hidden pointer travels during the drag; it is put back
  // there before it is shown again.
  const QPoint start = appl->PointerLoc();
  const bool wasHidden = appl->PointerHidden();
  if (!wasHidden) appl->HidePointer();
  int32_t lastX = start.x;
  while (ButtonStillHeld(CConsole::Console())) {
    const int32_t x = appl->PointerLoc().x;
    StepStripPicker(x - lastX);
    lastX = x;
    // The turning preview is drawn straight into the canvas: the strips go back on top of it
    // before the screen shows the pass.
    if (spin_ && gradients_) gradients_->Invalidated();
    Redraw(spin_, false, false, nullptr, nullptr);
  }
  // The motion that came with the release, between the last pass and the button going up, counts:
  // a quick drag during one slow pass would otherwise move nothing.
  StepStripPicker(appl->PointerLoc().x - lastX);
  // This stores the framed strip in `colorMapChoice_`, so it has to run before TakeChosenColourMap
  // reads the choice.
  EndStripPicker();
  appl->MoveCursorTo(start);
  if (!wasHidden) appl->ShowPointer();
  const int32_t err = TakeChosenColourMap();
  return err ? err : kResultHandled;
}

bool CTerrainEditor::BeginStripPicker() {
  auto* gradients = dynamic_cast<CImElement*>(gradients_);
  if (!gradients || !gradients->Image() || !gradientsPanel_) return false;
  // Frames are drawn into this private copy. It is checked before any panel is shown or hidden, so
  // a failed start leaves the screen as it was.
  pickerStrips_ = std::make_unique<CImage>(*gradients->Image());
  if (!pickerStrips_->IsValid()) {
    pickerStrips_.reset();
    return false;
  }
  if (levelControl_) levelControl_->Hide();
  // The own gradient (15) has no strip, so the picker opens on 14 for it. Releasing without moving
  // then chooses the grey map.
  pickerStrip_ = std::clamp(colorMapChoice_, 0, kLastStrip);
  // The position starts at the strip's left edge, so the two directions differ. From strip 3
  // (position 54) one pixel left gives 53 / 18 = 2, while strip 4 is reached only after 18 pixels
  // right, at 72.
  pickerPosition_ = pickerStrip_ * kStripPitch;
  gradientsPanel_->Show();
  DrawStripFrame(*pickerStrips_, pickerStrip_, true);
  SetElementImage(gradients, *pickerStrips_, true);
  return true;
}

void CTerrainEditor::StepStripPicker(int32_t dx) {
  auto* gradients = dynamic_cast<CImElement*>(gradients_);
  if (!pickerStrips_ || !gradients) return;
  // Clamping the running position, and not just the strip, discards travel beyond the ends, so
  // turning back takes effect without first undoing the overshoot.
  pickerPosition_ = std::clamp(pickerPosition_ + dx, 0, kLastStrip * kStripPitch);
  const int32_t now = std::clamp(pickerPosition_ / kStripPitch, 0, kLastStrip);
  if (now == pickerStrip_) return;
  // The old frame must be erased before `pickerStrip_` changes, because that field is the only
  // record of where the frame is.
  DrawStripFrame(*pickerStrips_, pickerStrip_, false);
  pickerStrip_ = now;
  DrawStripFrame(*pickerStrips_, pickerStrip_, true);
  SetElementImage(gradients, *pickerStrips_, true);
}

// Undoes BeginStripPicker: the element gets the strips back without a frame, and the level control
// returns in place of the panel. With no picker open it does nothing and the choice stays.
void CTerrainEditor::EndStripPicker() {
  auto* gradients = dynamic_cast<CImElement*>(gradients_);
  if (!pickerStrips_) return;
  colorMapChoice_ = pickerStrip_;
  DrawStripFrame(*pickerStrips_, pickerStrip_, false);
  if (gradients) SetElementImage(gradients, *pickerStrips_, false);
  pickerStrips_.reset();
  if (gradientsPanel_) gradientsPanel_->Hide();
  if (levelControl_) levelControl_->Show();
}

int32_t CTerrainEditor::BracketAreaPress(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTerrainEditor* editor = ColourEditorOf(element);
  if (!editor) return kResultOK;
  const QRect area = element->PhLocation();
  const QPoint local{where.x - area.left, where.y - area.top};
  const bool alt = CAppl::AltHeld();
  // The press column alone decides between the two drags: left of column 13 shifts the colours,
  // the rest moves the range. Alt is read once, at the press, and makes either one a reset.
  if (local.x < kBracketColumn) return editor->StripShiftDrag(alt);
  return editor->BracketDrag(local, alt);
}

// The shift follows the pointer live but is keyed once, after release, and not at all if the
// pointer never moved vertically.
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
      // One pixel is one step, and down lowers the shift: from 0, dragging 10 pixels down gives
      // -10.
      SetGradientShift(gradientShift_ - (y - lastY));
      lastY = y;
      // The 2D picture follows each move. The 3D view is rendered along with it only when Control,
      // the live preview or the spin asks for it.
      UpdateColourStrip(appl->ControlDown() || livePreview_ || spin_, true);
      updated = true;
    } else if (spin_) {
      Redraw(true, false, false, nullptr, nullptr);
    }
  }
  // The key's result is held back so that the final full redraw happens even when keying fails.
  int32_t result = updated ? AutoKey(C3dHeightField::kParamGradShift) : kResultOK;
  if (!UpdateColourStrip(true, true)) return kResultNotHandled;
  return result;
}

// `where` is relative to the bracket area, not the desktop. While the button is down only the
// editor's own clip values change; the live copy receives them after release, through
// KeyChangedClips.
int32_t CTerrainEditor::BracketDrag(QPoint where, bool alt) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !bracketArea_) return kResultOK;
  const QRect area = bracketArea_->PhLocation();
  const double h = std::max(area.bottom - area.top, 1);
  if (alt) {
    clipLow_ = 0.0;
    clipHigh_ = 1.0;
    bracketArea_->Invalidated();
    if (!UpdateColourStrip(true, true)) return kResultNotHandled;
    return KeyChangedClips(clipLow_, clipHigh_);
  }
  // Rows count down but heights count up, hence the flip: in an area 256 high, a press at row 64
  // is height 1 - 64 / 256 = 0.75. What was grabbed is settled here once and holds for the whole
  // drag.
  const csr::BracketGrab grab = csr::GrabAt(1.0 - where.y / h, clipLow_, clipHigh_);
  int32_t lastY = appl->PointerLoc().y;
  while (ButtonStillHeld(CConsole::Console())) {
    const int32_t y = appl->PointerLoc().y;
    if (y != lastY) {
      csr::MoveBrackets(grab, (y - lastY) / h, clipLow_, clipHigh_);
      lastY = y;
      UpdateColourStrip((appl->ControlDown() || livePreview_) && !spin_, false);
    }
    Redraw(spin_, false, true, nullptr, nullptr);
  }
  const int32_t result = KeyChangedClips(clipLow_, clipHigh_);
  if (!UpdateColourStrip(true, true)) return kResultNotHandled;
  return result;
}

// Only the ends that moved are written and keyed.
int32_t CTerrainEditor::KeyChangedClips(double low, double high) {
  if (!liveCopy_) return kResultOK;
  // SetClip takes both ends, so the unchanged one is passed back as it stands. With a live range
  // of 0 to 1 and a call for 0 to 0.75, only the high end is written and keyed.
  if (liveCopy_->ClipMin() != low) {
    liveCopy_->SetClip(low, liveCopy_->ClipMax());
    if (int32_t err = AutoKey(C3dHeightField::kParamClipMin)) return err;
  }
  if (liveCopy_->ClipMax() != high) {
    liveCopy_->SetClip(liveCopy_->ClipMin(), high);
    if (int32_t err = AutoKey(C3dHeightField::kParamClipMax)) return err;
  }
  return kResultOK;
}

// The whole area is composed in a picture of its own and then copied, limited to the part being
// redrawn, so the layers never reach the canvas half drawn.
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

// Layers go from back to front: ground, black band, colour strip, range band, top and bottom
// brackets, grip. A missing top, bottom or band picture just leaves its layer out.
void CTerrainEditor::DrawBracketPicture(CImage& picture) const {
  const int32_t w = picture.Width(), h = picture.Height();
  const CImage* grip = brackets_.Image(kGripPicture);
  const CImage* top = brackets_.Count() > kTopPicture ? brackets_.Image(kTopPicture) : nullptr;
  const CImage* bottom = brackets_.Count() > kBottomPicture ? brackets_.Image(kBottomPicture) : nullptr;
  const CImage* band = brackets_.Count() > kBandPicture ? brackets_.Image(kBandPicture) : nullptr;
  // The ground colour is taken from the top bracket's corner pixel, so the bracket's own
  // background blends into the area around it.
  picture.SetIVs(top && top->IsValid() ? top->Pixel(0, 0) : 0xFF000000u);
  const QRect black{kBandLeft, 0, kBandRight, h};
  picture.SetIVs(kBandBlack, &black);
  if (stripImage_) {
    // Strip row 1 at the top, level with the brackets' scale.
    for (int32_t y = 0; y < h && y + 1 < stripImage_->Height(); ++y)
      for (int32_t x = 0; x < stripImage_->Width() && kStripLeft + x < w; ++x)
        picture.SetPixel(kStripLeft + x, y, stripImage_->Pixel(x, y + 1));
  }
  // `a` and `b` are the rows of the range's upper and lower ends on a fixed scale of 256 rows,
  // whatever the picture's height. A range of 0.25 to 0.75 gives a = 64 and b = 192.
  const int32_t a = int32_t(256.0 - clipHigh_ * 256.0), b = int32_t(256.0 - clipLow_ * 256.0);
  // An empty range draws no band, which also keeps the division by `b - a` below from being by
  // zero.
  if (band && band->IsValid() && band->Height() > 0 && b > a) {
    const int32_t left = w - band->Width() + 1;
    for (int32_t y = a; y < b; ++y) {
      // The band picture is stretched to the range by picking the nearest row above: with 16 rows
      // over a range of 128, the 64th row down reads row 8. The result stays below the band's
      // height because `y` stays below `b`.
      const int32_t sy = (y - a) * band->Height() / (b - a);
      for (int32_t x = 0; x < band->Width(); ++x)
        if (left + x >= 0 && left + x < w && y >= 0 && y < h)
          picture.SetPixel(left + x, y, band->Pixel(x, sy));
    }
  }
  const QRect all = picture.Bounds();
  // The top bracket hangs down from `a` and the bottom one stands up from `b`, so their outer
  // edges mark the exact ends of the range. The grip is centred between them, at row 128 for 64
  // and 192.
  if (top && top->IsValid()) Place(picture, *top, QPoint{w - top->Width(), a}, all);
  if (bottom && bottom->IsValid())
    Place(picture, *bottom, QPoint{w - bottom->Width(), b - bottom->Height()}, all);
  if (grip && grip->IsValid())
    Place(picture, *grip, QPoint{w - grip->Width(), (a + b) / 2 - grip->Height() / 2}, all);
}
