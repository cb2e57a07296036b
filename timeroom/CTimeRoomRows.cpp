// The row elements that show the visible part of the track tree: which tree row each shows, its
// indent, texts, toggles and styles, and the key markers on its strip (kept in a pool so that
// scrolling and relayouts reuse them).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/CharacterSets.h"
#include "docwindow/CEditedDocument.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CCanvas.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CImElement.h"
#include "quorl/CMemBlock.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/C3dAnimElement.h"
#include "scene/C3dObject.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CTimeRoom.h"

namespace {
std::string RowParameterName(const TrackRow& row) {
  CMemBlock text;
  if (!row.element || !row.track) return {};
  // The name is empty when the element reports a failure or supplies no bytes.
  if (row.element->GetParamName(row.track->Parameter(), text) != kResultOK || !text.Bytes()) return {};
  // The search for the terminator stops at the block's length, so a name without one is still read
  // within bounds.
  const size_t n = strnlen(reinterpret_cast<const char*>(text.Bytes()), text.Length());
  return std::string(reinterpret_cast<const char*>(text.Bytes()), n);
}

C3dObject* RowObject(const TrackRow& row) {
  return row.element && row.element->IsFamily(C3dObject::kFamily) ? static_cast<C3dObject*>(row.element)
                                                                  : nullptr;
}

// Only the horizontal place changes: the width and the vertical place are kept.
void PlaceLeft(CElement* element, int32_t left) {
  if (!element) return;
  const QRect r = element->Location();
  element->SetLocation({left, r.top, left + r.Width(), r.bottom}, false);
}

// One source pixel over one destination pixel by the source's alpha.
uint32_t BlendPixel(uint32_t under, uint32_t over) {
  // The top byte is the alpha. With alpha 128, a source channel of 200 over 100 gives (200 * 128 +
  // 100 * 127) / 255 = 150. The destination keeps its own top byte.
  const uint32_t a = over >> 24;
  auto channel = [&](int shift) {
    const uint32_t u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    return ((o * a + u * (255 - a)) / 255) << shift;
  };
  return (under & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}
}  // namespace

// The list is returned by value, so a caller can walk it while elements change. Its order is the
// order of the rows from the top, which LayoutRows relies on.
std::vector<CElement*> CTimeRoom::RowElements() const {
  if (!TimelineArea_) return {};
  return TimelineArea_->Descendency();
}

CElement* CTimeRoom::RowPart(const CElement* rowElement, int32_t index) {
  // A missing part gives null, so callers can cast the result and test once.
  if (!rowElement || index < 0 || size_t(index) >= rowElement->Descendency().size()) return nullptr;
  return rowElement->Descendency()[size_t(index)];
}

CElement* CTimeRoom::RowElementOf(const CElementMessage& message) const {
  CCanvas* canvas = TimelineArea_ ? TimelineArea_->Canvas() : nullptr;
  if (!canvas) return nullptr;
  // The message carries a desktop point while the rows are measured in canvas coordinates.
  const QPoint local = canvas->QuorlDesktopToLocal(message.point1);
  for (CElement* row : RowElements()) {
    if (!row->IsShown()) continue;
    // Right and bottom edges are excluded, so a point on the border between two adjoining rows
    // belongs to the lower one only.
    const QRect r = row->PhLocation();
    if (local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom) return row;
  }
  return nullptr;
}

const CCanvasResources* CTimeRoom::Templates() {
  // The templates are read on first use and then kept. A failed read leaves nothing behind, so the
  // next call tries again.
  if (Templates_) return Templates_.get();
  CResourceEnv* env = Environment();
  if (!env) return nullptr;
  auto resources = std::make_unique<CCanvasResources>();
  if (resources->ReadFrom(*env) != kResultOK) return nullptr;
  Templates_ = std::move(resources);
  return Templates_.get();
}

// Binds the fixed set of row elements to a window of the visible tree rows that starts at
// ScrollRow_. With recount the scroll range is worked out first. A quick pass refreshes names and
// buttons only, without touching markers.
int32_t CTimeRoom::LayoutRows(bool invalidate, bool quick, bool recount) {
  if (recount) {
    const int32_t total = CountVisibleRows(RootRows_);
    // With 30 visible rows and 12 elements the last scroll position is 18, and a position of 25
    // left from a longer list is pulled back to it. With 8 rows the difference is negative, so
    // everything becomes 0.
    ScrollRowMax_ = total - RowElementCount_;
    if (ScrollRowMax_ > 0) {
      FirstShownRow_ = ScrollRow_;
    } else {
      ScrollRow_ = FirstShownRow_ = ScrollRowMax_ = 0;
    }
    if (FirstShownRow_ > ScrollRowMax_) FirstShownRow_ = ScrollRow_ = ScrollRowMax_;
  } else {
    // The scroll range isn't checked on this path, so the caller must already have kept ScrollRow_
    // within it.
    FirstShownRow_ = ScrollRow_;
  }
  // The hovered element and marker may be rebound or returned to the pool below, so they are
  // forgotten first.
  HoveredElement_ = nullptr;
  HoveredMarker_ = nullptr;
  const std::vector<CElement*> rows = RowElements();
  for (int32_t k = 0; k < int32_t(rows.size()); ++k) {
    CElement* rowElement = rows[size_t(k)];
    rowElement->Hide(false);
    int32_t n = FirstShownRow_ + k;
    TrackRow* row = nullptr;
    FindVisibleRow(RootRows_, n, row);
    // The row is stored before SetUpRow runs, because CreateKeyMarkers reads it back from the
    // strip's parent. A null is stored too, which clears the previous row from an unused element.
    rowElement->SetUserData(0, reinterpret_cast<intptr_t>(row));
    if (!row) continue;
    // An error leaves this and the following elements unfinished, and the scroll bar isn't
    // updated.
    if (const int32_t err = SetUpRow(rowElement, row, k, quick)) return err;
    rowElement->Show(false);
  }
  if (recount && ScrollBar_) {
    if (ScrollRowMax_ <= 0) {
      ScrollBar_->Hide(false);
    } else {
      if (ScrollKnob_) {
        const CImage* picture = ScrollKnob_->Pictures().Image();
        // The knob travels over the element's height less the picture's, plus the slack. With a
        // travel of 200 and row 9 of 18 the origin becomes -100. The product is taken in 64 bits
        // so that it can't overflow, and the branch ensures a divisor above zero.
        const int32_t travel =
            ScrollKnob_->Location().Height() - (picture ? picture->Height() : 0) + kKnobSlack;
        const QPoint at = ScrollKnob_->ImLogicalOrigin();
        // The framework draws a picture shifted up by its logical origin: down is negative.
        ScrollKnob_->SetImLogicalOrigin({at.x, -int32_t(int64_t(travel) * ScrollRow_ / ScrollRowMax_)},
                                        false);
      }
      ScrollBar_->Show(false);
    }
    if (ScrollBar_->Canvas()) ScrollBar_->Invalidated();
  }
  if (CurveRow_) {
    DrawCurveArea();
    if (CurveArea_ && CurveArea_->Canvas()) CurveArea_->Invalidated();
  }
  if (invalidate && TimelineArea_ && TimelineArea_->Canvas()) {
    if (quick) {
      const QRect area = TimelineArea_->PhLocation();
      // The name column is kept relative to the timeline area, so it is moved by the area's corner
      // before that part of the canvas is invalidated.
      const QRect names = QOffset(NameColumnRect_, area.left, area.top);
      TimelineArea_->Canvas()->Invalidate(&names);
    } else {
      TimelineArea_->Invalidated();
    }
  }
  return kResultOK;
}

// Buttons and strip start hidden, and only those that suit the row are shown again. A quick pass
// leaves the strip hidden with its old markers still on it, so a full layout is needed to bring it
// back.
int32_t CTimeRoom::SetUpRow(CElement* rowElement, TrackRow* row, int32_t index, bool quick) {
  (void)index;
  CElement* strip = RowPart(rowElement, kRowStrip);
  auto* toggle = dynamic_cast<CImElement*>(RowPart(rowElement, kRowToggle));
  auto* arrow = dynamic_cast<CImElement*>(RowPart(rowElement, kRowArrow));
  auto* text = dynamic_cast<CTxElement*>(RowPart(rowElement, kRowText));
  // The four parts must exist with these types, or the whole layout stops with an error.
  if (!strip || !toggle || !arrow || !text || !row) return kResultNotValid;
  toggle->Hide(false);
  arrow->Hide(false);
  strip->Hide(false);
  {
    const QRect r = text->Location();
    // The indent is added to the position taken from the template, not to the current one, so
    // repeated layouts don't push the text further right.
    text->SetLocation({RowTextLeft_ + row->indent, r.top, r.right, r.bottom}, false);
  }
  PlaceLeft(arrow, RowArrowLeft_ + row->indent);

  C3dObject* object = RowObject(*row);
  CEditedDocument* doc = Document();
  const bool isSun = object && object->GetKind() == C3dSunLight::kKind;
  if (!quick) {
    strip->Show(false);
    // The strip still holds the keys of the row it showed before, so it is emptied before new
    // markers are made.
    if (const int32_t err = ReleaseStripMarkers(strip)) return err;
    // The pattern must be in slot 2 before CreateKeyMarkers runs, since markers choose their
    // pictures by it. The background drawing reads it as well.
    strip->SetUserData(2, row->pattern);
    rowElement->SetButtonDownProc(&CTimeRoom::RowButtonDown);
  }
  // Track rows have neither toggle nor arrow, so both stay hidden.
  if (row->track) {
    if (const int32_t err = SetTrackRowStyle(row->track, text, false)) return err;
    if (!quick) {
      // The same element may show a track now and an object after scrolling, so the press handler
      // is chosen anew in each full pass.
      text->SetButtonDownProc(&CTimeRoom::TrackTextButtonDown);
      if (const int32_t err = CreateKeyMarkers(strip, row->track)) return err;
    }
  } else {
    if (!quick) text->SetButtonDownProc(&CTimeRoom::ElementTextButtonDown);
    // In a quick pass the sun's row skips this block: it shows no toggle or arrow and takes the
    // plain object style.
    if (object && (!quick || !isSun)) {
      // Only objects whose hidden state was taken over by SwapHiddenStates get a toggle.
      if (object->TimelineFlags() & kTimelineHiddenTaken) {
        toggle->SetIndex((object->Flags() & kObjectHidden) ? 1 : 0, false);
        toggle->SetButtonDownProc(&CTimeRoom::ToggleButtonDown);
        toggle->Show(false);
      }
      if (row->flags & TrackRow::kHasChildRows) {
        arrow->SetIndex((row->flags & TrackRow::kChildRowsShown) ? 1 : 0, false);
        arrow->SetButtonDownProc(&CTimeRoom::ToggleButtonDown);
        arrow->Show(false);
      }
      text->SetTxStyle(object->IsSelected() ? SelectedObjectRowStyle_ : ObjectRowStyle_, false);
    } else {
      text->SetTxStyle(ObjectRowStyle_, false);
    }
  }

  std::string label;
  if (row->track) {
    // A track is named by its parameter. The main camera, sun and sky are recognised by identity
    // with the document's own and get the room's labels instead of their names.
    label = RowParameterName(*row);
  } else if (doc && row->element == doc->Camera(CEditedDocument::kMainCamera)) {
    label = MainCameraLabel_;
  } else if (doc && row->element == doc->Sun()) {
    label = SunLabel_;
  } else if (doc && row->element == doc->Sky()) {
    label = SkyLabel_;
  } else {
    // Names are kept in Mac Roman; the row shows the interface's character set.
    label = MacToWindows(row->element && row->element->Name() ? row->element->Name() : "");
  }
  text->SetTxString(label, false);

  if (strip->IsShown()) {
    // A row element may be new or have been hidden while the ruler scrolled: its strip, markers
    // or span alike, scrolls with the ruler from here.
    strip->SetOrigin({ScrollX_, 0}, false);
    // With markers on the strip the span is fitted to them. Only a strip without markers goes on
    // to take its span from the owner or the element.
    if (!strip->Descendency().empty()) return FitStripSpan(strip, false, false);
    // The starting values have the start after the end, which stands for no span until real times
    // replace them.
    double start = std::numeric_limits<double>::max(), end = -1.0;
    if (row->owner) {
      start = row->owner->SpanStart();
      end = row->owner->SpanEnd();
    } else if (row->element) {
      row->element->GetAnimationSpan(start, end);
    }
    // A missing clock or a time scale of zero counts as 1, so the division below is always
    // possible.
    const double scale = Clock_ && Clock_->timeScale != 0.0 ? Clock_->timeScale : 1.0;
    const double perPixel = double(SecondsPerPixel_);
    // At scale 1000 and 0.25 seconds per pixel, times 2000 to 4000 give columns 8 to 18. The end
    // is rounded with 2 pixels added, so a span whose start and end coincide is still 2 pixels
    // wide.
    if (start > end) {
      SetStripSpan(strip, kEmptySpanStart, kEmptySpanEnd, false, false);
    } else {
      SetStripSpan(strip, int32_t(start / scale / perPixel + 0.5), int32_t(end / scale / perPixel + 2.5),
                   false, false);
    }
  }
  return kResultOK;
}

// Picks the style from the number of keys and the curve mark. It can also change the room's curve
// selection, so it does more than restyle the text.
int32_t CTimeRoom::SetTrackRowStyle(CAnimTrack* track, CTxElement* text, bool redraw) {
  if (!track || !text) return kResultOK;
  // A track without keys is treated here like one with several.
  if (track->KeyCount() != 1) {
    if (track->CurveMarked()) {
      text->SetTxStyle(CurveTrackRowStyle_, redraw);
      // The text is remembered so that its highlight can be removed when another row becomes the
      // curve row.
      CurveRowText_ = text;
    } else {
      text->SetTxStyle(TrackRowStyle_, redraw);
    }
    return kResultOK;
  }
  text->SetTxStyle(SingleKeyRowStyle_, redraw);
  // Either sign is enough: the mark on the track itself, or the room's current curve row pointing
  // to it.
  if (track->CurveMarked() || (CurveRow_ && CurveRow_->track == track)) {
    // A single key has no curve to edit: the track stops being the curve track.
    if (CurveRowText_ && CurveRowText_ != text && redraw) CurveRowText_->SetTxStyle(TrackRowStyle_, true);
    ClearCurveSelection(false);
    const int32_t err = DrawCurveArea(nullptr);
    if (err == kResultOK) track->SetCurveMarked(false);
  }
  return kResultOK;
}

// Takes a marker from the pool, or builds one from the template, and hands it to the strip. The
// caller still has to set its time and place and enter it in the selected or unselected list.
int32_t CTimeRoom::AcquireMarker(CElement* strip, CElement*& marker, bool selected) {
  marker = nullptr;
  if (!strip) return kResultNotValid;
  std::unique_ptr<CElement> taken;
  if (!MarkerPool_.empty()) {
    taken = std::move(MarkerPool_.back());
    MarkerPool_.pop_back();
  } else {
    const CCanvasResources* templates = Templates();
    if (!templates) return kResultNotFound;
    taken.reset(CElement::CreateFromRes(*templates, kTemplateCanvas, kMarkerResource));
    if (!taken) return kResultNotFound;
    // The hover handler is set only when a marker is built, since pooled markers keep theirs.
    taken->SetPointerProc(&CTimeRoom::HoverKeyMarkerPointer);
  }
  // Ownership leaves the smart pointer here, because the marker becomes a child of the strip.
  marker = taken.release();
  const bool shown = strip->IsShown();
  strip->Hide(false);
  // The count is read before the marker is added, so the first gets the base priority and later
  // keys get higher ones.
  marker->SetPriority(kMarkerPriorityBase + int32_t(strip->Descendency().size()), false);
  strip->AddDescendent(marker);
  marker->SetUserData(0, selected ? 1 : 0);
  if (auto* image = dynamic_cast<CImElement*>(marker)) {
    image->Pictures() = MarkerPictures_;
    // The pictures come in pairs for each pattern, unselected first. Pattern 3 uses picture 6, or
    // 7 when selected.
    image->SetIndex(2 * int32_t(strip->UserData(2)) + (selected ? 1 : 0), false);
  }
  (void)shown;
  // The strip is shown on leaving, even if it was hidden when the call began.
  strip->Show(false);
  marker->Show(false);
  return kResultOK;
}

// Undoes AcquireMarker: the marker leaves its strip and its selection list and goes back to the
// pool, which then owns it.
int32_t CTimeRoom::ReleaseMarker(CElement* marker) {
  if (!marker) return kResultOK;
  marker->Hide(false);
  HoveredElement_ = nullptr;
  HoveredMarker_ = nullptr;
  std::unique_ptr<CElement> owned;
  // The strip gives up ownership as it removes the marker. A marker that had no parent is adopted
  // from the bare pointer instead, so in both cases the pool ends up holding it.
  if (CElement* strip = marker->Parent()) owned = strip->RemoveDescendent(marker);
  if (!owned) owned.reset(marker);
  auto drop = [marker](std::vector<CElement*>& list) {
    const auto it = std::find(list.begin(), list.end(), marker);
    if (it != list.end()) list.erase(it);
  };
  // Slot 0 decides which list is searched, so it must always agree with the list that holds the
  // marker. Otherwise a pointer to a pooled marker would stay in the other list.
  if (marker->UserData(0)) {
    drop(SelectedMarkers_);
    marker->SetUserData(0, 0);
  } else {
    drop(UnselectedMarkers_);
  }
  MarkerPool_.push_back(std::move(owned));
  return kResultOK;
}

int32_t CTimeRoom::CreateKeyMarkers(CElement* strip, CAnimTrack* track) {
  if (!strip || !track) return kResultOK;
  const double scale = Clock_ && Clock_->timeScale != 0.0 ? Clock_->timeScale : 1.0;
  // The tree row comes from the strip's parent, where LayoutRows has already stored it. Without
  // one, markers are still made but no keyed track is recorded.
  const auto* row =
      strip->Parent() ? reinterpret_cast<const TrackRow*>(strip->Parent()->UserData(0)) : nullptr;
  for (int32_t i = 0; i < track->KeyCount(); ++i) {
    const bool selected = track->Key(i)->IsSelected();
    // A key still selected from before (the keyed tracks are dropped with the markers) keeps
    // its track keyed, so that a drag of its marker moves it and a deselection reaches it.
    if (selected && row)
      if (const int32_t err = AddKeyedTrack(row->element, track)) return err;
    CElement* marker = nullptr;
    if (const int32_t err = AcquireMarker(strip, marker, selected)) return err;
    float clockTime = float(track->Key(i)->time / scale);
    // Keys before time zero are placed at the very start of the strip.
    if (clockTime < 0.0f) clockTime = 0.0f;
    SetMarkerTime(marker, clockTime);
    // The time is rounded to the nearest pixel: 2 seconds at 0.25 seconds per pixel puts the
    // marker's left edge at 8.
    const int32_t x = int32_t(double(clockTime) / double(SecondsPerPixel_) + 0.5);
    const QRect r = marker->Location();
    marker->SetLocation({x, 0, x + r.Width(), r.Height()}, false);
    marker->SetUserData(0, selected ? 1 : 0);
    // The marker knows its key only by index, so adding, removing or reordering keys calls for new
    // markers.
    marker->SetUserData(1, i);
    (selected ? SelectedMarkers_ : UnselectedMarkers_).push_back(marker);
  }
  return kResultOK;
}

int32_t CTimeRoom::ReleaseStripMarkers(CElement* strip) {
  if (!strip) return kResultOK;
  // The list is copied because each release takes an element out of the strip. Going backwards
  // puts the first marker on top of the pool, so it is also the first to be used again.
  std::vector<CElement*> markers = strip->Descendency();
  for (auto it = markers.rbegin(); it != markers.rend(); ++it)
    if (const int32_t err = ReleaseMarker(*it)) return err;
  return kResultOK;
}

int32_t CTimeRoom::ClearRowTextStyles() {
  // A default style replaces the current one without a redraw, and the next layout gives the shown
  // rows their styles again.
  for (CElement* row : RowElements())
    if (auto* text = dynamic_cast<CTxElement*>(RowPart(row, kRowText))) text->SetTxStyle(CFoStyle{}, false);
  return kResultOK;
}

int32_t CTimeRoom::ScrollKeyStrips() {
  for (CElement* row : RowElements()) {
    // Hidden rows can be passed over because SetUpRow sets the origin again when it shows their
    // strip.
    if (!row->IsShown()) continue;
    if (CElement* strip = KeyStripOf(row)) strip->SetOrigin({ScrollX_, 0}, strip->Canvas() != nullptr);
  }
  return kResultOK;
}

// Tiles the row's pattern over the span of the strip and leaves the rest untouched. Slots 0 and 1
// of the strip hold the span's ends in unscrolled pixels, and slot 2 the pattern.
int32_t CTimeRoom::DrawKeyStripBackground(CElement* element, CImage& dest, const QRect& area) {
  CTimeRoom* room = Of(element);
  if (!room || !dest.IsValid()) return kResultOK;
  const int32_t pattern = int32_t(element->UserData(2));
  const CImage* picture = room->StripPictures_.Image(pattern);
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return kResultOK;
  const QRect strip = element->PhLocation();
  // The origin is the scrolled distance, so it is subtracted from both ends. For a strip at 100
  // with a span of 8 to 18 and a shift of 5, columns 103 to 113 are filled.
  const int32_t shift = element->Origin().x;
  QRect span{strip.left + int32_t(element->UserData(0)) - shift, strip.top,
             strip.left + int32_t(element->UserData(1)) - shift, strip.bottom};
  // Clipping to the strip, the drawing area and the image keeps the pixel access below within the
  // destination.
  span = QIntersect(QIntersect(QIntersect(span, strip), area), dest.Bounds());
  if (QIsEmpty(span)) return kResultOK;
  for (int32_t y = span.top; y < span.bottom; ++y) {
    // Clipping ensures that y isn't above the strip's top, so a plain remainder will do here.
    const int32_t py = (y - strip.top) % picture->Height();
    for (int32_t x = span.left; x < span.right; ++x) {
      // Adding the shift makes the pattern move with the keys. The second remainder keeps the
      // column valid for a negative sum: with a width of 8, -3 becomes 5.
      const int32_t px = ((x - strip.left + shift) % picture->Width() + picture->Width()) % picture->Width();
      dest.SetPixel(x, y, BlendPixel(dest.Pixel(x, y), picture->Pixel(px, py)));
    }
  }
  return kResultOK;
}
