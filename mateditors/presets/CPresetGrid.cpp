/*
 * Draws one page of a preset category into a single picture of wells, and turns clicks and scroll
 * steps into changes of the category's marks and first shown preset. Bind comes first: it finds
 * the elements and makes the picture that the other methods draw into. Well w stands for preset
 * FirstShown() + w, and the well's user data 0 repeats that preset's mark for the frame, so code
 * that changes a mark has to change both. Drawing alters only the picture; the screen follows when
 * the grid element is invalidated.
 */
#include "mateditors/presets/CPresetGrid.h"

#include <algorithm>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetPreview.h"
#include "quorl/CConsole.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// The well's rectangle in the grid picture, grown by `by` on each side.
QRect WellArea(const CElement* well, int32_t by) {
  // Grown by 0 it is the preview itself, by 1 it includes the frame: a well at 10 to 74 gets its
  // frame in columns 9 and 74, outside the preview. So a frame can be redrawn without reading the
  // preview again.
  const QRect r = well->Location();
  return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// The right and bottom edges are exclusive, which makes each side one pixel thick. Full alpha is
// added to the colour.
void FrameRect(CImage& picture, const QRect& r, uint32_t colour) {
  const QRect sides[] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom},
                         {r.right - 1, r.top, r.right, r.bottom}};
  for (const QRect& side : sides) picture.SetIVs(0xFF000000u | colour, &side);
}
}  // namespace

CPresetGrid::CPresetGrid(CPresetCategory& category) : category_(category) {}

int32_t CPresetGrid::Bind(CHoCanvas& canvas, CElEventProc scrollPress) {
  if (int32_t err =
          FindAndBindElement(&canvas, "preset grid", &grid_, ForwardEventAsMessage, nullptr, nullptr))
    return err;
  wells_.clear();
  const auto& children = grid_->Descendency();
  // The last child of the grid is no well: 17 children give 16 wells. Writing i + 1 < size, not i
  // < size - 1, keeps an empty list from wrapping around to a huge unsigned bound.
  for (size_t i = 0; i + 1 < children.size(); ++i) wells_.push_back(children[i]);
  if (wells_.empty()) return kResultNotValid;
  if (auto* grid = dynamic_cast<CImElement*>(grid_); grid && grid->Image()) {
    picture_ = std::make_unique<CImage>(*grid->Image());
  } else {
    picture_ = std::make_unique<CImage>(grid_->Location().Width(), grid_->Location().Height());
  }
  if (!picture_->IsValid()) return 13;
  // The element keeps a bare pointer to the picture, so `picture_` has to live as long as the grid
  // draws, and a new picture must be set here again.
  grid_->SetUserData(kImageSlot, reinterpret_cast<intptr_t>(picture_.get()));
  grid_->SetImageProc(CopyUserDataImage);
  CElement* e = nullptr;
  if (int32_t err = canvas.FindByName("scroll item", &e)) return err;
  // Null if the element is no CImElement; UpdateScrollItem then does nothing, though presses are
  // still bound.
  scroll_ = dynamic_cast<CImElement*>(e);
  e->SetButtonDownProc(scrollPress);
  return 0;
}

bool CPresetGrid::WellSelected(int32_t well) const {
  const CElement* e = Well(well);
  return e && e->UserData(0) != 0;
}

// With 10 presets, 4 wells and the first shown at 8, wells 0 and 1 are drawn and 2 and 3 cleared.
// A closed category counts as 0 presets, which clears them all.
void CPresetGrid::Fill(bool visible) {
  if (!picture_) return;
  const bool open = category_.IsOpen();
  const int32_t count = open ? category_.Count() : 0;
  const int32_t first = open ? category_.FirstShown() : 0;
  for (int32_t w = 0; w < WellCount(); ++w) {
    CElement* well = wells_[size_t(w)];
    if (first + w < count) {
      if (!LoadWellPreview(w) && missing_) missing_(w);
      well->SetUserData(0, category_.MarkAt(first + w) > 0);
      DrawWellFrame(w, false);
    } else {
      // Grown by 1 so that the old frame goes with the preview.
      const QRect area = WellArea(well, 1);
      picture_->SetIVs(0, &area);
      well->SetUserData(0, 0);
    }
  }
  if (grid_ && visible) grid_->Invalidated();
}

// Returns false without touching the picture if there is no stored preview to read; Fill and Step
// then call `missing_` for the well, if it is set.
bool CPresetGrid::LoadWellPreview(int32_t well) {
  CElement* e = Well(well);
  if (!e || !category_.File() || !picture_) return false;
  const int32_t id = category_.IdAt(category_.FirstShown() + well);
  CImage stored;
  if (ReadPresetPreview(*category_.File(), PresetKindNamesOf(category_.Kind()).previewType, id, stored) != 0)
    return false;
  // The active area confines the resampling to this well. It is put back before the result is
  // looked at, so a failure does not leave later drawing confined.
  const QRect saved = picture_->ActiveArea();
  picture_->SetActiveArea(WellArea(e, 0));
  // Older files may hold previews with any alpha: the wells show them opaque.
  stored.SetIVsA(0xFF);
  const int32_t err = picture_->Resample(stored, 1);
  picture_->SetActiveArea(saved);
  return err == 0;
}

void CPresetGrid::FillWell(int32_t well, uint32_t colour) {
  CElement* e = Well(well);
  if (!e || !picture_) return;
  const QRect area = WellArea(e, 0);
  picture_->SetIVs(colour, &area);
}

// The frame colour comes from user data 0, so set that before the call. Fill and Step pass false
// and invalidate the grid once after their loops.
void CPresetGrid::DrawWellFrame(int32_t well, bool invalidate) {
  CElement* e = Well(well);
  if (!e || !picture_) return;
  FrameRect(*picture_, WellArea(e, 1), e->UserData(0) ? kSelectedFrame : kPlainFrame);
  if (invalidate && grid_) grid_->Invalidated();
}

void CPresetGrid::UpdateScrollItem() {
  if (!scroll_) return;
  const int32_t count = category_.IsOpen() ? category_.Count() : 0;
  // The grid's children are the wells and one more: the end is at count - wells.
  if (count <= WellCount()) {
    scroll_->Hide(true);
    return;
  }
  const int32_t first = category_.FirstShown();
  // State 0 is the start, 2 the end and 1 in between. With 20 presets and 16 wells, first 0 gives
  // 0, first 1 to 3 give 1 and first 4 gives 2.
  const int32_t state = first <= 0 ? 0 : first >= count - WellCount() ? 2 : 1;
  if (state != 1 || scroll_->Index() != 1) scroll_->SetIndex(state, true);
  scroll_->Show(true);
}

// Only wells that show a preset can be hit. The right and bottom edges count as inside, and where
// two wells touch the lower one wins. No hit gives -1.
int32_t CPresetGrid::WellAt(QPoint gridPoint) const {
  const int32_t shown = std::min(WellCount(), category_.Count() - category_.FirstShown());
  for (int32_t i = 0; i < shown; ++i) {
    const QRect r = wells_[size_t(i)]->Location();
    if (gridPoint.x >= r.left && gridPoint.x <= r.right && gridPoint.y >= r.top && gridPoint.y <= r.bottom)
      return i;
  }
  return -1;
}

int32_t CPresetGrid::WellAtCanvasPoint(QPoint canvasPoint) const {
  if (!grid_) return -1;
  const QRect g = grid_->PhLocation();
  return WellAt({canvasPoint.x - g.left, canvasPoint.y - g.top});
}

// The category loses its marks on other pages too, while only the wells shown as selected are
// redrawn.
void CPresetGrid::ClearAllMarks() {
  category_.ClearMarks();
  for (int32_t w = 0; w < WellCount(); ++w) {
    if (!WellSelected(w)) continue;
    wells_[size_t(w)]->SetUserData(0, 0);
    DrawWellFrame(w, true);
  }
}

// A plain click leaves just the hit preset marked, command toggles it, and shift adds it without
// clearing the others. The result is the preset's index in the category, or -1. A plain click
// beside the presets still clears the marks, as that comes before the test of the hit.
int32_t CPresetGrid::MarkClick(QPoint canvasPoint, bool shift, bool command) {
  int32_t firstSelected = -1;
  for (int32_t w = 0; w < WellCount() && firstSelected < 0; ++w)
    if (WellSelected(w)) firstSelected = w;
  const int32_t hit = WellAtCanvasPoint(canvasPoint);
  const int32_t first = category_.FirstShown();
  if (!shift && !command) ClearAllMarks();
  if (hit < 0 || first + hit >= category_.Count()) return -1;
  const bool selected = command && !shift ? !WellSelected(hit) : true;
  wells_[size_t(hit)]->SetUserData(0, selected);
  DrawWellFrame(hit, true);
  category_.SetMark(first + hit, selected ? 1 : 0);
  // The range runs upwards only, from the first selected well on this page: with well 2 selected,
  // a shift click on 5 marks 2 to 5, but one on 1 marks just 1.
  if (shift && !command && firstSelected >= 0 && firstSelected < hit) {
    for (int32_t w = firstSelected; w <= hit; ++w) {
      wells_[size_t(w)]->SetUserData(0, 1);
      DrawWellFrame(w, true);
      category_.SetMark(first + w, 1);
    }
  }
  return first + hit;
}

// `step` has to be 1 or -1, since pictures move by one well and a single well is read anew. A step
// past either end changes no picture and returns false, which ends Scroll's loop.
bool CPresetGrid::Step(int32_t step) {
  const int32_t last = category_.Count() - WellCount();
  const int32_t next = category_.FirstShown() + step;
  if (next < 0 || next > last) {
    category_.SetFirstShown(std::clamp(category_.FirstShown(), 0, std::max(last, 0)));
    return false;
  }
  category_.SetFirstShown(next);
  // Every well takes its neighbour's picture; only the newly exposed well is read.
  CImage copy(*picture_);
  const int32_t n = WellCount();
  for (int32_t k = 0; k + 1 < n; ++k) {
    const int32_t to = step > 0 ? k : n - 1 - k;
    const int32_t from = step > 0 ? k + 1 : n - 2 - k;
    const QRect src = WellArea(wells_[size_t(from)], 0);
    const QRect dst = WellArea(wells_[size_t(to)], 0);
    picture_->Blit(copy, src, dst.left, dst.top);
  }
  const int32_t exposed = step > 0 ? n - 1 : 0;
  if (!LoadWellPreview(exposed) && missing_) missing_(exposed);
  UpdateScrollItem();
  // The blits moved previews without their frames, so marks and frames are set again for the new
  // presets.
  for (int32_t w = 0; w < n; ++w) {
    wells_[size_t(w)]->SetUserData(0, category_.MarkAt(next + w) > 0);
    DrawWellFrame(w, false);
  }
  if (grid_) grid_->Invalidated();
  return true;
}

// The first step is made at once; further ones follow only if `animate` is set and the button
// stays held. The delay shrinks by one tick per step, so a long press speeds up until the delay is
// 0.
void CPresetGrid::Scroll(int32_t step, bool animate, CConsole* console) {
  if (!category_.IsOpen() || !picture_ || step == 0) return;
  uint32_t delay = kFirstPageDelayTicks;
  for (;;) {
    // Taken before the step, so the time spent on reading and drawing counts towards the delay.
    const uint32_t began = QuorlClock::Ticks();
    if (!Step(step)) break;
    if (!animate || !ButtonStillHeld(console)) break;
    if (console) console->Update();
    // Bounded, so that a clock that stands still cannot hold the loop.
    for (uint32_t guard = delay + 2; QuorlClock::Ticks() - began < delay && guard > 0; --guard) {
      if (!ButtonStillHeld(console)) break;
      // With a delay of 10 the guard allows at most 12 of these sleeps, about 204 ms.
      QuorlClock::SleepMilliseconds(17);
    }
    if (delay > 0) --delay;
    if (!ButtonStillHeld(console)) break;
  }
}
