// Set-up of the time room from its canvas resource: the elements found and bound, the text styles
// and colours, the ruler's arrows, the preset slots, the heartbeat, the preview camera and the
// labels of the main camera, the sun and the sky.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <utility>

#include "app/CenterOnConsole.h"
#include "app/ElementBinding.h"
#include "app/ElementTable.h"
#include "docwindow/CEditedDocument.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CElement.h"
#include "quorl/CImElement.h"
#include "quorl/CIxColor.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "timeroom/CTimeRoom.h"

namespace {
// The room's colours come as 0x00RRGGBB words.
uint32_t RoomColorWord(const CImVector& c) { return c.v & 0xFFFFFFu; }

// The alpha byte is forced to full because the colour words carry none.
void SetRoomStyleColor(CFoStyle& style, uint32_t rgb) { style.color = 0xFF000000u | rgb; }

}  // namespace

// A null parent gives null, so a lookup below an element that the layout lacks needs no test by
// the caller.
CElement* CTimeRoom::Find(CElement* under, const char* name) const {
  return under ? FindSubElement(under, name) : nullptr;
}

// An element of another kind under this name counts as absent, since the cast then gives null.
CImElement* CTimeRoom::FindImage(CElement* under, const char* name) const {
  return dynamic_cast<CImElement*>(Find(under, name));
}

// Runs in a fixed order: the canvas first, then the element pointers, then whatever works through
// those pointers. It can be run again on the same room: the canvas and the preview camera are
// kept, the slot list is rebuilt and the heartbeat is subscribed afresh. The first error ends it,
// with the steps before it left in place.
int32_t CTimeRoom::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  CElement* root = Root();
  if (!root) return kResultNotValid;
  // The room opens in the middle of the program's window, over the document area, as the
  // other modal editors do.
  CenterOnConsole(*this);
  // The root spans its descendants from the canvas's origin.
  QRect span{0, 0, 0, 0};
  for (const CElement* child : root->Descendency()) {
    const QRect r = child->Location();
    span.right = std::max(span.right, r.right);
    span.bottom = std::max(span.bottom, r.bottom);
  }
  if (span.right > 0 && span.bottom > 0) root->SetLocation(span, false);
  // Has to come before the arrows and the preset slots below, which use TimescaleSelectionArrow_
  // and TopControls_ as bound here.
  if (int32_t err = BindElements()) return err;
  if (int32_t err = SetUpTextStyles(*env)) return err;
  InitTimescaleArrows();

  // A table that is absent or too short is no error: the entries it doesn't cover keep the colours
  // they had.
  const CIxColor curveColors(env, kCurveColorTable);
  if (curveColors.IsValid())
    for (int32_t i = 0; i < kCurveColors && i < curveColors.Count(); ++i)
      CurveColors_[size_t(i)] = RoomColorWord(curveColors.Color(i));

  // Emptied first, so that a second set-up doesn't list the slots twice.
  PresetSlots_.clear();
  QPoint slotSize{0, 0};
  for (int32_t i = 0; i < kPresetSlots; ++i) {
    char name[32];
    // The number follows the name without a space, as in "velocity preset0".
    std::snprintf(name, sizeof name, "%s%d", "velocity preset", int(i));
    CImElement* slot = FindImage(TopControls_, name);
    if (!slot) continue;
    // The slot carries its number from the resource. If a slot is missing, the later ones move up
    // in PresetSlots_, so a place in that list need not equal the number stored here.
    slot->SetUserData(0, i);
    slot->SetButtonDownProc(&CTimeRoom::PresetSlotButtonDown);
    PresetSlots_.push_back(slot);
    const QRect r = slot->Location();
    // The size of the last slot found is the one passed to LoadVelocityPresets; it stays 0 by 0
    // when the layout has no slots.
    slotSize = {r.right - r.left, r.bottom - r.top};
  }
  if (int32_t err = LoadVelocityPresets(slotSize)) return err;
  FirstPresetSlot_ = -1;
  if (int32_t err = ShowPresetsInSlots()) return err;

  if (CAppl* appl = CAppl::Appl()) {
    // Any earlier subscription is dropped first, so a repeated set-up doesn't leave the room
    // subscribed twice. Without an application the room goes on with no heartbeat, but a refused
    // subscription is an error.
    appl->RemoveFromHCF(this, &CTimeRoom::RoomHeartbeat);
    subscribed_ = appl->SubscribeToHCF(this, &CTimeRoom::RoomHeartbeat);
    if (!subscribed_) return kResultNotValid;
  }

  // The camera is made and reset once; a later set-up leaves its view as it is.
  if (!PreviewCamera_) {
    PreviewCamera_ = MakeCamera();
    if (!PreviewCamera_) return kResultOutOfMemory;
    ResetPreviewCamera(*PreviewCamera_, true);
  }
  return SetUpLabels();
}

// Every element of the room is optional: a layout without one goes without what it does. A
// button that lights under the pointer rests unlit over its plate, as it does after a hover.
struct CTimeRoom::Rows {
  using R = CTimeRoom;
  // For elements that are looked up and remembered but get no handlers of their own.
  static constexpr uint8_t kFound = kRowOptional | kRowFindOnly;
  static constexpr uint8_t kLit = kRowOptional | kRowUnlit;
  // In these tables a row gives the element's name, its handlers for press, hover and key, the
  // member that receives the pointer, and its flags. This table goes first because ScrollBar_,
  // ScaleIndicator_, TimescaleBar_, TopControls_ and Drawer_, found here, are the parents under
  // which later tables are searched.
  static constexpr ElementRow<R> kRoot[] = {
      {"timeline area", TimelineAreaButtonDown, nullptr, nullptr, &R::TimelineArea_, nullptr, kRowOptional},
      {"scroll bar", nullptr, nullptr, nullptr, &R::ScrollBar_, nullptr, kFound},
      {"top controls shadow", nullptr, nullptr, nullptr, &R::TopControlsShadow_, nullptr, kFound},
      {"scrubber line", nullptr, nullptr, nullptr, &R::ScrubberLine_, nullptr, kFound},
      {"smpte", SendClickMessage, nullptr, nullptr, &R::Smpte_, nullptr, kRowOptional},
      {"curtimelinetext", nullptr, nullptr, nullptr, &R::CurTimelineText_, nullptr, kFound},
      {"curobjecttext", nullptr, nullptr, nullptr, &R::CurObjectText_, nullptr, kFound},
      {"scale indicator", OpaqueClickButtonDown, HoverScaleIndicatorPointer, nullptr, &R::ScaleIndicator_,
       nullptr, kRowOptional},
      {"timescale bar", nullptr, nullptr, nullptr, &R::TimescaleBar_, nullptr, kFound},
      {"top controls", nullptr, nullptr, nullptr, &R::TopControls_, nullptr, kFound},
      {"drawer", nullptr, nullptr, nullptr, &R::Drawer_, nullptr, kFound},
  };
  // The empty member means that the button is bound but no pointer to it is kept. It is the one
  // row in these tables with a key handler.
  static constexpr ElementRow<R> kBottom[] = {
      {"ok", RoomButtonDown, HoverButtonPointer, OkKeyDown, {}, nullptr, kLit},
  };
  static constexpr ElementRow<R> kScrollBar[] = {
      {"scroll up", SendClickMessage, HoverButtonPointer, nullptr, &R::ScrollUp_, nullptr, kLit},
      {"scroll down", SendClickMessage, HoverButtonPointer, nullptr, &R::ScrollDown_, nullptr, kLit},
      {"scroll knob", SendClickMessage, nullptr, nullptr, &R::ScrollKnob_, nullptr, kRowOptional},
  };
  static constexpr ElementRow<R> kScaleIndicator[] = {
      {"scale indicator arrow", nullptr, nullptr, nullptr, &R::ScaleIndicatorArrow_, nullptr, kFound},
  };
  static constexpr ElementRow<R> kTimescaleBar[] = {
      {"timescale selection arrow", OpaqueClickButtonDown, HoverArrowPointer, nullptr,
       &R::TimescaleSelectionArrow_, nullptr, kRowOptional},
      {"timescale arrow left", OpaqueClickButtonDown, HoverArrowPointer, nullptr, &R::TimescaleArrowLeft_,
       nullptr, kRowOptional},
      {"timescale arrow right", OpaqueClickButtonDown, HoverArrowPointer, nullptr, &R::TimescaleArrowRight_,
       nullptr, kRowOptional},
      {"timescale image", ClickButtonDown, HoverCursorPointer, nullptr, &R::TimescaleImage_, nullptr,
       kRowOptional},
  };
  static constexpr ElementRow<R> kTopControls[] = {
      {"render preview", ToggleButtonDown, nullptr, nullptr, &R::RenderPreview_, nullptr, kRowOptional},
      {"zoom in", RoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"zoom out", RoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"fit in view", RoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"pan", OpaqueClickButtonDown, HoverButtonPointer, nullptr, &R::Pan_, nullptr, kLit},
      {"render selection", SendClickMessage, HoverButtonPointer, nullptr, &R::RenderSelection_, nullptr,
       kLit},
      {"velocity preset", SendClickMessage, nullptr, nullptr, {}, nullptr, kRowOptional},
      {"curve area", OpaqueClickButtonDown, nullptr, nullptr, &R::CurveArea_, nullptr, kRowOptional},
      {"curve scale area top", nullptr, nullptr, nullptr, &R::CurveScaleAreaTop_, nullptr, kFound},
      {"curve scale area right", nullptr, nullptr, nullptr, &R::CurveScaleAreaRight_, nullptr, kFound},
      {"preview screen area", SendClickMessage, nullptr, nullptr, &R::PreviewScreenArea_, nullptr,
       kRowOptional},
  };
  // Drawers 3 and 6 repeat while held.
  static constexpr ElementRow<R> kDrawer[] = {
      {"drawer 1", RoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer 2", RoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer 3", HeldRoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer 4", RoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer 5", RoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer 6", HeldRoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer 7", RoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer 8", RoomButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer arrow left", DrawerArrowButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer arrow right", DrawerArrowButtonDown, HoverButtonPointer, nullptr, {}, nullptr, kLit},
      {"drawer scrubber bar", nullptr, nullptr, nullptr, &R::DrawerScrubberBar_, nullptr, kFound},
  };
  // Kept apart from the drawer's table because its parent, DrawerScrubberBar_, is itself found by
  // a row of that table.
  static constexpr ElementRow<R> kDrawerScrubberBar[] = {
      {"drawer scrubber", OpaqueClickButtonDown, nullptr, nullptr, &R::DrawerScrubber_, nullptr,
       kRowOptional},
  };
};

int32_t CTimeRoom::BindElements() {
  using R = CTimeRoom;
  CElement* root = Root();
  if (int32_t err = BindElementTable<R>(*this, root, Rows::kRoot)) return err;
  CElement* bottom = Find(root, "time room background bottom");
  // The parents are copied into this array as it is built, so the root table must be bound by
  // then. DrawerScrubberBar_ can't be listed here: its pointer would be copied before the drawer's
  // rows have set it.
  const std::pair<CElement*, std::span<const ElementRow<R>>> tables[] = {
      {bottom, Rows::kBottom},
      {ScrollBar_, Rows::kScrollBar},
      {ScaleIndicator_, Rows::kScaleIndicator},
      {TimescaleBar_, Rows::kTimescaleBar},
      {TopControls_, Rows::kTopControls},
      {Drawer_, Rows::kDrawer},
  };
  for (const auto& [under, rows] : tables)
    if (int32_t err = BindElementTable(*this, under, rows)) return err;
  // The drawer's scrubber bar is found with the drawer's elements.
  if (int32_t err = BindElementTable<R>(*this, DrawerScrubberBar_, Rows::kDrawerScrubberBar)) return err;
  // The dots rest unlit and know their numbers; a missing one is passed over.
  const ElementRow<R> timeDot{nullptr, TimeDotButtonDown, nullptr, nullptr, {}, nullptr, Rows::kLit};
  if (int32_t err = BindNumberedImages(*this, bottom, "time dot %d", 0, timeDot, TimeDots_)) return err;
  const ElementRow<R> memoryDot{nullptr, MemoryDotButtonDown, HoverMemoryDotPointer, nullptr, {},
                                nullptr, Rows::kLit};
  if (int32_t err = BindNumberedImages(*this, TopControls_, "memory dot %d", 0, memoryDot, MemoryDots_))
    return err;
  const auto numberDots = [](auto& dots) {
    // The number is the place in the array, gaps included, so a missing dot doesn't shift the
    // numbers of those after it.
    for (size_t i = 0; i < dots.size(); ++i)
      if (dots[i]) {
        dots[i]->SetUserData(2, 1);
        dots[i]->SetUserData(0, int32_t(i));
      }
  };
  numberDots(TimeDots_);
  numberDots(MemoryDots_);

  if (ScaleIndicatorArrow_) {
    ScaleIndicatorArrow_->Translate(kScaleArrowShift, 0, false);
    ScaleIndicatorArrow_->SetUserData(0, 0);
    ScaleArrowWidth_ = ScaleIndicatorArrow_->Location().Width();
  }
  if (ScaleIndicator_) ScaleIndicatorWidth_ = ScaleIndicator_->Location().Width();
  if (ScaleIndicatorArrow_ && ScaleIndicator_) {
    // The arrow opens where the scale shown lies (the pixel at or just below it), so that a drag
    // moves the scale from there; the scale itself is kept as it is.
    const int32_t travel = std::max(ScaleIndicatorWidth_ - ScaleArrowWidth_, 1);
    // SetTimeScale run backwards: there the scale grows with the fourth power of the arrow's
    // position, so here the position is the fourth root of the scale's share of its range. A share
    // of 0.0625 with a travel of 100 gives 0.5 and so pixel 50. A scale outside the range puts the
    // arrow at the nearer end.
    const double e =
        std::clamp((double(SecondsPerPixel_) - kMinSecondsPerPixel) / kSecondsPerPixelRange, 0.0, 1.0);
    // The small addition keeps a root that comes out a hair under a whole pixel, such as
    // 49.9999999, from being floored to the pixel below.
    const int32_t p = std::clamp(int32_t(std::floor(travel * std::sqrt(std::sqrt(e)) + 1e-6)), 0, travel);
    const QRect r = ScaleIndicatorArrow_->Location();
    // Moved directly and not through SetTimeScale, which would recompute SecondsPerPixel_ from the
    // whole pixel and so change the scale slightly.
    ScaleIndicatorArrow_->SetLocation({p, r.top, p + r.Width(), r.bottom}, false);
  }
  for (CImElement* arrow : {TimescaleSelectionArrow_, TimescaleArrowLeft_, TimescaleArrowRight_}) {
    if (!arrow) continue;
    arrow->SetPriority(arrow == TimescaleSelectionArrow_ ? kSelectionArrowPriority : kRangeArrowPriority,
                       false);
    // User data 2 holds the kind of cursor for the element; the ruler, the pan button and the
    // preview area get theirs below in the same way.
    arrow->SetUserData(2, kCursorMarker);
  }
  if (TimescaleImage_) {
    TimescaleImage_->SetDrawProc(&CTimeRoom::DrawTimescale);
    TimescaleImage_->SetUserData(2, kCursorRuler);
  }
  if (TimescaleBar_) {
    const QRect r = TimescaleBar_->Location();
    // Taken with its corner at 0, 0 because PlaceAtTime compares these bounds with arrow
    // locations, which are relative to the bar.
    TimescaleBounds_ = {0, 0, r.Width(), r.Height()};
  }
  if (Pan_) Pan_->SetUserData(2, kCursorCamera);
  if (CurveArea_) {
    // A snapshot in desktop coordinates, right for the window's place at this moment.
    // SetupFromResource centres the window before it binds, and that order has to stay.
    CurveAreaBounds_ = LocalToQuorlDesktopRect(CurveArea_->PhLocation());
    CurveArea_->SetDrawProc(&CTimeRoom::DrawCurvePicture);
  }
  if (CurveScaleAreaTop_) CurveScaleAreaTop_->SetDrawProc(&CTimeRoom::DrawCurveScaleTop);
  if (CurveScaleAreaRight_) CurveScaleAreaRight_->SetDrawProc(&CTimeRoom::DrawCurveScaleRight);
  if (PreviewScreenArea_) PreviewScreenArea_->SetUserData(2, kCursorCamera);
  if (Drawer_) Drawer_->SetUserData(0, 1);
  return kResultOK;
}

// Each style is copied out of the resources, so a row style can be recoloured without touching
// another that came from the same number. SelectedObjectRowStyle_ and ObjectRowStyle_ are such a
// pair: one font, but just the selected one gets a new colour below.
int32_t CTimeRoom::SetUpTextStyles(CResourceEnv& env) {
  CCanvasResources resources;
  if (int32_t err = resources.ReadFrom(env)) return err;
  auto style = [&resources](int32_t number, CFoStyle& out) {
    const CFoStyle* found = resources.Style(number);
    if (!found) return false;
    out = *found;
    return true;
  };
  // The fonts are required, unlike the colours: the first number not found ends the set-up, with
  // the styles copied before it already changed.
  if (!style(kTimescaleFontStyle, TimescaleStyle_) || !style(kBigBarFontStyle, SelectedObjectRowStyle_) ||
      !style(kBigBarFontStyle, ObjectRowStyle_) || !style(kSmallBarFontStyle, TrackRowStyle_) ||
      !style(kSmallBarFontStyle, CurveTrackRowStyle_) || !style(kSmallBarFontStyle, SingleKeyRowStyle_) ||
      !style(kCurveScaleFontStyle, CurveScaleStyle_))
    return kResultNotFound;
  const CIxColor rowColors(&env, kRowColorTable);
  // A table with fewer than three colours is passed over whole, so the room's own colours and the
  // table's are not mixed.
  const bool table = rowColors.IsValid() && rowColors.Count() >= 3;
  SetRoomStyleColor(CurveTrackRowStyle_, table ? RoomColorWord(rowColors.Color(0)) : kCurveTrackRowColor);
  SetRoomStyleColor(SelectedObjectRowStyle_,
                    table ? RoomColorWord(rowColors.Color(1)) : kSelectedObjectRowColor);
  SetRoomStyleColor(SingleKeyRowStyle_, table ? RoomColorWord(rowColors.Color(2)) : kSingleKeyRowColor);
  return kResultOK;
}

// Fills each label from the document's name for the special object, else from the object itself,
// else with an empty string. A missing name is therefore no failure.
int32_t CTimeRoom::SetUpLabels() {
  CEditedDocument* doc = Document();
  struct Label {
    int32_t entry;
    std::string* out;
    const char* own;
  };
  const Label labels[] = {{kMainCameraNameEntry, &MainCameraLabel_, nullptr},
                          {kSunNameEntry, &SunLabel_, nullptr},
                          {kSkyNameEntry, &SkyLabel_, nullptr}};
  for (const Label& label : labels) {
    std::string text;
    // Having no document counts as having no entry, which leads to an empty label below.
    const int32_t err = doc ? doc->SpecialObjectName(label.entry, text) : kResultNotFound;
    if (err == kResultOK) {
      *label.out = text;
      continue;
    }
    // Any other error is a real failure and stops here, with the labels before this one already
    // set.
    if (err != kResultNotFound) return err;
    // Without the entry the label is the object's own name.
    const C3dElement* own = nullptr;
    // The object is picked by the address of the string being filled, so a new label needs its own
    // test here as well as a row in the table.
    if (doc) {
      if (label.out == &MainCameraLabel_) own = doc->Camera(CEditedDocument::kMainCamera);
      if (label.out == &SunLabel_) own = doc->Sun();
      if (label.out == &SkyLabel_) own = doc->Sky();
    }
    *label.out = own && own->Name() ? own->Name() : "";
  }
  return kResultOK;
}
