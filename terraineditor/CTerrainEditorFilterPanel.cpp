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

// An index without a picture is ignored, so callers can ask for rest + 1 without checking that the
// button has a pressed picture.
void ShowFilterButtonPicture(CElement* element, int32_t index) {
  auto* image = dynamic_cast<CImElement*>(element);
  if (image && index >= 0 && index < image->PictureCount()) SetElementImageIndex(image, index, true);
}

}  // namespace

// The colour the maps give a grey level: what the 2D preview shows for it.
uint32_t CTerrainEditor::ColourMapEntry(int32_t level) const {
  // The level is masked to 0..255, so 256 wraps round to entry 0. The top byte is cleared; code
  // that needs an opaque pixel adds kOpaque itself. Without a 2D grid the answer is black.
  return grid2d_ ? grid2d_->PaletteEntry(level & 255) & 0x00FFFFFFu : 0u;
}

// The actions that follow the pointer button run their own loops inside this call. A name that
// matches nothing leaves kResultOK, and the curve picture is invalidated after failures too.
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
  if (filterSrcImage_) filterSrcImage_->Invalidated();
  return result;
}

// Draws on a copy of the element's picture and hands it to the element only after Draw succeeded.
int32_t CTerrainEditor::DrawCurvePicture() {
  auto* element = dynamic_cast<CImElement*>(filterSrcImage_);
  if (!element || !element->Image()) return kResultNotHandled;
  CImage picture(*element->Image());
  CFilterColumn columns[fc::kCurveSide];
  // A column stands for two grey levels and takes the colour of the even one: column 10 gets level
  // 20, and the last, column 127, gets level 254.
  for (int32_t i = 0; i < fc::kCurveSide; ++i) columns[i].colour = ColourMapEntry(2 * i);
  if (!filterProfile_.Draw(&picture, columns, fc::kCurveSide, colorMapChoice_)) return kResultNotHandled;
  // The curve is drawn in colour words without their opacity.
  picture.SetIVsA(0xFF);
  SetElementImage(element, picture, true);
  return kResultOK;
}

// The filtered preview changes through the palette alone. Point i recolours entries 2i and 2i + 1
// with the colour of its output height, divided by 256 to make a level: a point of 32768 shows as
// level 128.
int32_t CTerrainEditor::RefreshFilterPreview() {
  if (!gridFilter_) return kResultNotHandled;
  for (int32_t i = 0; i < fc::kCurveSide; ++i) {
    const uint32_t colour = ColourMapEntry(filterProfile_.Point(i) / 256);
    gridFilter_->SetPaletteEntry(2 * i, colour, false);
    gridFilter_->SetPaletteEntry(2 * i + 1, colour, false);
  }
  if (!gridFilter_->CommitPalette()) return kResultNotHandled;
  if (filterDestImage_) filterDestImage_->Invalidated();
  return kResultOK;
}

int32_t CTerrainEditor::DrawFilterPreview(CElement* element, void*, CImage& image) {
  auto* editor = dynamic_cast<CTerrainEditor*>(element ? element->Canvas() : nullptr);
  if (!editor || !editor->gridFilter_) return kResultNotHandled;
  return editor->gridFilter_->DrawToImage(image) ? kResultOK : kResultNotHandled;
}

int32_t CTerrainEditor::ResetCurve() {
  filterProfile_.Reset();
  if (int32_t err = DrawCurvePicture()) return err;
  return RefreshFilterPreview();
}

int32_t CTerrainEditor::LoadPresetCurve(int32_t preset) {
  if (!filterProfile_.SetFromImage(ramps_.Image(preset))) return kResultNotHandled;
  for (int32_t pass = 0; pass < fc::kPresetSmoothing; ++pass) filterProfile_.Smooth();
  if (int32_t err = DrawCurvePicture()) return err;
  return RefreshFilterPreview();
}

// The work copy, at the small side, filtered from the live copy for the 3D view. It is made on
// the first call of a drag; false when it cannot be.
bool CTerrainEditor::FilterWorkCopyForPreview(bool& workMade) {
  if (!workCopy_ || !liveCopy_) return false;
  // The full copy and the change to the small side happen once; the caller keeps workMade, and
  // later passes go straight to the refill below.
  if (!workMade) {
    if (workCopy_->CopyFrom(*liveCopy_, 0) != kResultOK) return false;
    if (workCopy_->SetResolution(fc::kLivePreviewSide) != kResultOK) return false;
    workMade = true;
  }
  // The heights are taken afresh from the live copy on each pass. Without this the curve would act
  // on the result of the pass before, and its effect would pile up during a drag.
  if (!liveCopy_->CopyRegionTo(*workCopy_, nullptr)) return false;
  CHeightGridHolder work(workCopy_.get());
  if (!work.Held()) return false;
  filterProfile_.Apply(work.Samples(), work.Side(), RangeLow(), RangeHigh());
  return true;
}

// Runs the whole drag inside the press: draw the columns for the latest move, read the pointer
// again, redraw the view, until the button is released. The curve, its picture and the palette
// change; the live copy's heights wait for ApplyFilterCurve.
int32_t CTerrainEditor::DrawCurveByDragging(QPoint press) {
  CAppl* appl = CAppl::Appl();
  auto* element = dynamic_cast<CImElement*>(filterSrcImage_);
  if (!appl || !element || !element->Image() || !gridFilter_) return kResultNotHandled;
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
      // The span comes from both pointer positions and PassRow gives a row for each column in it,
      // so a fast move draws more than the column under the pointer. span.last itself is left out.
      const fc::ColumnSpan span = fc::PassColumns(previous.x, current.x);
      const int32_t rows = std::min(picture.Height(), fc::kCurveSide);
      for (int32_t x = span.first; x < span.last && x < picture.Width(); ++x) {
        const int32_t row = fc::PassRow(x, previous.x, previous.y, current.x, current.y);
        filterProfile_.SetPoint(x, fc::PointForRow(row));
        // With the grey map the area under the curve is solid black; the other maps show the
        // column's own colour there.
        const uint32_t below = colorMapChoice_ == kGreyColourMap ? kOpaque : kOpaque | ColourMapEntry(2 * x);
        for (int32_t y = 0; y < rows; ++y) picture.SetPixel(x, y, y < row ? kAboveCurve : below);
        // Rows count downwards and heights upwards: with 128 rows, row 0 gives level 254 and row
        // 127 gives level 0.
        const uint32_t seen = ColourMapEntry(2 * (fc::kCurveSide - 1 - row));
        gridFilter_->SetPaletteEntry(2 * x, seen, false);
        gridFilter_->SetPaletteEntry(2 * x + 1, seen, false);
      }
      gridFilter_->CommitPalette();
      SetElementImage(element, picture, true);
      if (filterDestImage_) filterDestImage_->Invalidated();
      if (livePreviewOn && LivePreviewWanted()) {
        // A failure only ends the live preview; the curve goes on being drawn.
        livePreviewOn = FilterWorkCopyForPreview(workMade) &&
                        Redraw(true, false, false, nullptr, workCopy_.get()) == kResultOK;
      }
    }
    previous = current;
    current = inPicture(appl->PointerLoc());
    // Once the work copy is made, the view stays on it for the rest of the drag, even after the
    // live preview has been given up.
    if (int32_t err = Redraw(spin_, !spin_, false, nullptr, workMade ? workCopy_.get() : liveCopy_.get()))
      return err;
    // Tested at the end, so a press released at once still draws its column.
    if (!ButtonStillHeld(CConsole::Console())) break;
  }
  if (workMade) return Redraw(true, !spin_, false, nullptr, liveCopy_.get());
  return kResultOK;
}

// The curve does not change while this picture is pressed, so the work copy is filtered once and
// the loop only redraws it.
int32_t CTerrainEditor::ShowFilteredWhilePressed() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotHandled;
  bool workMade = false;
  if (!FilterWorkCopyForPreview(workMade)) return kResultNotHandled;
  if (int32_t err = Redraw(true, !spin_, false, nullptr, workCopy_.get())) return err;
  while (ButtonStillHeld(CConsole::Console()))
    if (int32_t err = Redraw(spin_, !spin_, false, nullptr, workCopy_.get())) return err;
  return Redraw(true, !spin_, false, nullptr, liveCopy_.get());
}

// Smooths once per pass and tests the button afterwards: a click gives one smoothing, and a longer
// press goes on smoothing the result.
int32_t CTerrainEditor::SmoothCurveWhileHeld() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotHandled;
  CElement* button = filteringPanel_ ? FindSubElement(filteringPanel_, "filter smooth") : nullptr;
  auto* image = dynamic_cast<CImElement*>(button);
  const int32_t rest = image ? image->Index() : 0;
  ShowFilterButtonPicture(button, rest + 1);
  bool livePreviewOn = true, workMade = false;
  int32_t result = kResultOK;
  do {
    filterProfile_.Smooth();
    // Errors leave the loop by break, not by return, so that the button gets its resting picture
    // back below.
    if (DrawCurvePicture() || RefreshFilterPreview()) {
      result = kResultNotHandled;
      break;
    }
    bool previewed = false;
    if (livePreviewOn && LivePreviewWanted()) {
      livePreviewOn = FilterWorkCopyForPreview(workMade) &&
                      Redraw(true, false, false, nullptr, workCopy_.get()) == kResultOK;
      previewed = livePreviewOn;
    }
    if (int32_t err = Redraw(spin_ && !previewed, false, false, nullptr, nullptr)) {
      result = err;
      break;
    }
  } while (ButtonStillHeld(CConsole::Console()));
  if (workMade && !result) result = Redraw(true, !spin_, false, nullptr, liveCopy_.get());
  ShowFilterButtonPicture(button, rest);
  return result;
}

// Makes the curve permanent in the live copy. The order matters: the height map is made private,
// the old heights go to the undo copy, and only then are the samples rewritten in place. An undo
// copy taken later would hold filtered heights.
int32_t CTerrainEditor::ApplyFilterCurve() {
  if (!liveCopy_ || !undoCopy_ || !gridFilter_ || !grid2d_) return kResultNotHandled;
  edited_ = true;
  CSharedSpool& liveMap = liveCopy_->HeightMap();
  if (liveMap.ShareCount() >= 2)
    if (int32_t err = liveMap.CopyFrom(liveMap.Block())) return err;
  if (int32_t err = undoCopy_->CopyFrom(*liveCopy_, 0)) return err;
  CHeightGridHolder live(liveCopy_.get());
  if (!live.Held()) return kResultOutOfMemory;
  filterProfile_.Apply(live.Samples(), live.Side(), RangeLow(), RangeHigh());
  // The filter grid keeps the picture from before the apply: seen through the curve it shows the
  // result.
  if (!gridFilter_->ResampleFrom(*grid2d_, 0)) return kResultNotHandled;
  if (int32_t err = RefreshFilterPreview()) return err;
  // Must come after the filter grid took the old picture. Resampled from the new one, the filtered
  // preview would show the curve applied twice.
  if (!liveCopy_->DrawPreview(*grid2d_)) return kResultOutOfMemory;
  if (preview2d_) preview2d_->Invalidated();
  if (int32_t err = Redraw(!spin_, !spin_, true, nullptr, nullptr)) return err;
  return AutoKey(C3dHeightField::kParamHeightMap);
}

int32_t CTerrainEditor::FilterOptions(QPoint desktop) {
  CElement* button = filteringPanel_ ? FindSubElement(filteringPanel_, "filter options") : nullptr;
  auto* image = dynamic_cast<CImElement*>(button);
  const int32_t rest = image ? image->Index() : 0;
  ShowFilterButtonPicture(button, rest + 1);
  std::unique_ptr<CMenuTable> menu;
  int32_t item = 0;
  const int32_t loaded = LoadMenuResource(Environment(), fc::kOptionsMenu, menu, nullptr);
  // A failed load stops the test before menu is used. When the menu is dismissed, loaded is 0, so
  // the caller sees success with no heights changed.
  if (loaded || !menu->PopUp(desktop, item) || item < 1) {
    ShowFilterButtonPicture(button, rest);
    return loaded;
  }
  // From here a step runs only while result is 0, so success and failure both reach the line that
  // restores the button's picture.
  int32_t result = kResultOK;
  if (!liveCopy_ || !undoCopy_ || !grid2d_) {
    result = kResultNotHandled;
  } else {
    CBusyPointer busy;
    CSharedSpool& liveMap = liveCopy_->HeightMap();
    // A height map shared with a key is made private first, so that the key keeps its heights.
    if (liveMap.ShareCount() >= 2) result = liveMap.CopyFrom(liveMap.Block());
    if (!result) result = undoCopy_->CopyFrom(*liveCopy_, 0);
    if (!result) {
      edited_ = true;
      CHeightGridHolder live(liveCopy_.get());
      if (!live.Held()) {
        result = kResultOutOfMemory;
      } else {
        MapHeights(live.Samples(), live.Side(), filterProfile_.Points(), fc::OptionKind(item), RangeLow(),
                   RangeHigh());
        live.Release();
        if (!liveCopy_->DrawPreview(*grid2d_)) result = kResultOutOfMemory;
      }
    }
    if (!result) {
      if (preview2d_) preview2d_->Invalidated();
      // The filtered preview takes the changed terrain.
      result = RefreshShownPanel();
    }
    if (!result) result = Redraw(true, !spin_, true, nullptr, nullptr);
    if (!result) result = AutoKey(C3dHeightField::kParamHeightMap);
  }
  ShowFilterButtonPicture(button, rest);
  return result;
}
