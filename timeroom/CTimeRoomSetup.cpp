// Set-up of the time room from its canvas resource: the elements found and bound, the text styles
// and colours, the ruler's arrows, the preset slots, the heartbeat, the preview camera and the
// labels of the main camera, the sun and the sky.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/CenterOnConsole.h"
#include "app/ElementBinding.h"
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

void SetRoomStyleColor(CFoStyle& style, uint32_t rgb) { style.color = 0xFF000000u | rgb; }

void BindRoomProcedures(CElement* e, CElEventProc press, CElEventProc hover, CElEventProc key = nullptr) {
  if (!e) return;
  e->SetButtonDownProc(press);
  e->SetPointerProc(hover);
  e->SetKeyDownProc(key);
  // A button that lights under the pointer rests unlit over its plate, as it does after a hover.
  if (hover == &CTimeRoom::HoverButtonPointer)
    if (auto* im = dynamic_cast<CImElement*>(e)) im->SetImOpacity(0.0, false);
}
}  // namespace

CElement* CTimeRoom::Find(CElement* under, const char* name) const {
  return under ? FindSubElement(under, name) : nullptr;
}

CImElement* CTimeRoom::FindImage(CElement* under, const char* name) const {
  return dynamic_cast<CImElement*>(Find(under, name));
}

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
  if (int32_t err = BindElements()) return err;
  if (int32_t err = SetUpTextStyles(*env)) return err;
  InitTimescaleArrows();

  const CIxColor curveColors(env, kCurveColorTable);
  if (curveColors.IsValid())
    for (int32_t i = 0; i < kCurveColors && i < curveColors.Count(); ++i)
      CurveColors_[size_t(i)] = RoomColorWord(curveColors.Color(i));

  PresetSlots_.clear();
  QPoint slotSize{0, 0};
  for (int32_t i = 0; i < kPresetSlots; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", "velocity preset", int(i));
    CImElement* slot = FindImage(TopControls_, name);
    if (!slot) continue;
    slot->SetUserData(0, i);
    slot->SetButtonDownProc(&CTimeRoom::PresetSlotButtonDown);
    PresetSlots_.push_back(slot);
    const QRect r = slot->Location();
    slotSize = {r.right - r.left, r.bottom - r.top};
  }
  if (int32_t err = LoadVelocityPresets(slotSize)) return err;
  FirstPresetSlot_ = -1;
  if (int32_t err = ShowPresetsInSlots()) return err;

  if (CAppl* appl = CAppl::Appl()) {
    appl->RemoveFromHCF(this, &CTimeRoom::RoomHeartbeat);
    subscribed_ = appl->SubscribeToHCF(this, &CTimeRoom::RoomHeartbeat);
    if (!subscribed_) return kResultNotValid;
  }

  if (!PreviewCamera_) {
    PreviewCamera_ = MakeCamera();
    if (!PreviewCamera_) return kResultOutOfMemory;
    ResetPreviewCamera(*PreviewCamera_, true);
  }
  return SetUpLabels();
}

int32_t CTimeRoom::BindElements() {
  CElement* root = Root();
  TimelineArea_ = Find(root, "timeline area");
  BindRoomProcedures(TimelineArea_, &CTimeRoom::TimelineAreaButtonDown, nullptr);
  CElement* bottom = Find(root, "time room background bottom");
  BindRoomProcedures(Find(bottom, "ok"), &CTimeRoom::RoomButtonDown, &CTimeRoom::HoverButtonPointer,
                     &CTimeRoom::OkKeyDown);
  for (int32_t i = 0; i < kTimeDots; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "time dot %d", int(i));
    CImElement* dot = FindImage(bottom, name);
    TimeDots_[size_t(i)] = dot;
    if (!dot) continue;
    BindRoomProcedures(dot, &CTimeRoom::TimeDotButtonDown, nullptr);
    dot->SetUserData(2, 1);
    dot->SetUserData(0, i);
    dot->SetImOpacity(0.0, false);
  }
  ScrollBar_ = Find(root, "scroll bar");
  ScrollUp_ = FindImage(ScrollBar_, "scroll up");
  ScrollDown_ = FindImage(ScrollBar_, "scroll down");
  ScrollKnob_ = FindImage(ScrollBar_, "scroll knob");
  BindRoomProcedures(ScrollUp_, &CTimeRoom::SendClickMessage, &CTimeRoom::HoverButtonPointer);
  BindRoomProcedures(ScrollDown_, &CTimeRoom::SendClickMessage, &CTimeRoom::HoverButtonPointer);
  BindRoomProcedures(ScrollKnob_, &CTimeRoom::SendClickMessage, nullptr);
  TopControlsShadow_ = Find(root, "top controls shadow");
  ScrubberLine_ = Find(root, "scrubber line");
  Smpte_ = dynamic_cast<CTxElement*>(Find(root, "smpte"));
  BindRoomProcedures(Smpte_, &CTimeRoom::SendClickMessage, nullptr);
  CurTimelineText_ = dynamic_cast<CTxElement*>(Find(root, "curtimelinetext"));
  CurObjectText_ = dynamic_cast<CTxElement*>(Find(root, "curobjecttext"));
  ScaleIndicator_ = FindImage(root, "scale indicator");
  BindRoomProcedures(ScaleIndicator_, &CTimeRoom::OpaqueClickButtonDown,
                     &CTimeRoom::HoverScaleIndicatorPointer);
  ScaleIndicatorArrow_ = FindImage(ScaleIndicator_, "scale indicator arrow");
  if (ScaleIndicatorArrow_) {
    ScaleIndicatorArrow_->Translate(kScaleArrowShift, 0, false);
    ScaleIndicatorArrow_->SetUserData(0, 0);
    ScaleArrowWidth_ = ScaleIndicatorArrow_->Location().Width();
  }
  if (ScaleIndicator_) ScaleIndicatorWidth_ = ScaleIndicator_->Location().Width();

  TimescaleBar_ = Find(root, "timescale bar");
  TimescaleSelectionArrow_ = FindImage(TimescaleBar_, "timescale selection arrow");
  TimescaleArrowLeft_ = FindImage(TimescaleBar_, "timescale arrow left");
  TimescaleArrowRight_ = FindImage(TimescaleBar_, "timescale arrow right");
  TimescaleImage_ = Find(TimescaleBar_, "timescale image");
  for (CImElement* arrow : {TimescaleSelectionArrow_, TimescaleArrowLeft_, TimescaleArrowRight_}) {
    if (!arrow) continue;
    BindRoomProcedures(arrow, &CTimeRoom::OpaqueClickButtonDown, &CTimeRoom::HoverArrowPointer);
    arrow->SetPriority(arrow == TimescaleSelectionArrow_ ? kSelectionArrowPriority : kRangeArrowPriority,
                       false);
    arrow->SetUserData(2, kCursorMarker);
  }
  if (TimescaleImage_) {
    BindRoomProcedures(TimescaleImage_, &CTimeRoom::ClickButtonDown, &CTimeRoom::HoverCursorPointer);
    TimescaleImage_->SetDrawProc(&CTimeRoom::DrawTimescale);
    TimescaleImage_->SetUserData(2, kCursorRuler);
  }
  if (TimescaleBar_) {
    const QRect r = TimescaleBar_->Location();
    TimescaleBounds_ = {0, 0, r.Width(), r.Height()};
  }

  TopControls_ = Find(root, "top controls");
  RenderPreview_ = FindImage(TopControls_, "render preview");
  BindRoomProcedures(RenderPreview_, &CTimeRoom::ToggleButtonDown, nullptr);
  for (const char* name : {"zoom in", "zoom out", "fit in view"})
    BindRoomProcedures(Find(TopControls_, name), &CTimeRoom::RoomButtonDown, &CTimeRoom::HoverButtonPointer);
  Pan_ = FindImage(TopControls_, "pan");
  BindRoomProcedures(Pan_, &CTimeRoom::OpaqueClickButtonDown, &CTimeRoom::HoverButtonPointer);
  if (Pan_) Pan_->SetUserData(2, kCursorCamera);
  RenderSelection_ = FindImage(TopControls_, "render selection");
  BindRoomProcedures(RenderSelection_, &CTimeRoom::SendClickMessage, &CTimeRoom::HoverButtonPointer);
  BindRoomProcedures(Find(TopControls_, "velocity preset"), &CTimeRoom::SendClickMessage, nullptr);

  CurveArea_ = Find(TopControls_, "curve area");
  BindRoomProcedures(CurveArea_, &CTimeRoom::OpaqueClickButtonDown, nullptr);
  if (CurveArea_) {
    CurveAreaBounds_ = LocalToQuorlDesktopRect(CurveArea_->PhLocation());
    CurveArea_->SetDrawProc(&CTimeRoom::DrawCurvePicture);
  }
  CurveScaleAreaTop_ = Find(TopControls_, "curve scale area top");
  CurveScaleAreaRight_ = Find(TopControls_, "curve scale area right");
  if (CurveScaleAreaTop_) CurveScaleAreaTop_->SetDrawProc(&CTimeRoom::DrawCurveScaleTop);
  if (CurveScaleAreaRight_) CurveScaleAreaRight_->SetDrawProc(&CTimeRoom::DrawCurveScaleRight);

  for (int32_t i = 0; i < kMemoryDots; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "memory dot %d", int(i));
    CImElement* dot = FindImage(TopControls_, name);
    MemoryDots_[size_t(i)] = dot;
    if (!dot) continue;
    BindRoomProcedures(dot, &CTimeRoom::MemoryDotButtonDown, &CTimeRoom::HoverMemoryDotPointer);
    dot->SetUserData(2, 1);
    dot->SetUserData(0, i);
    dot->SetImOpacity(0.0, false);
  }
  PreviewScreenArea_ = Find(TopControls_, "preview screen area");
  BindRoomProcedures(PreviewScreenArea_, &CTimeRoom::SendClickMessage, nullptr);
  if (PreviewScreenArea_) PreviewScreenArea_->SetUserData(2, kCursorCamera);

  Drawer_ = Find(root, "drawer");
  for (int32_t i = 1; i <= 8; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "drawer %d", int(i));
    const bool repeats = i == 3 || i == 6;
    BindRoomProcedures(Find(Drawer_, name),
                       repeats ? &CTimeRoom::HeldRoomButtonDown : &CTimeRoom::RoomButtonDown,
                       &CTimeRoom::HoverButtonPointer);
  }
  for (const char* name : {"drawer arrow left", "drawer arrow right"})
    BindRoomProcedures(Find(Drawer_, name), &CTimeRoom::DrawerArrowButtonDown,
                       &CTimeRoom::HoverButtonPointer);
  if (Drawer_) Drawer_->SetUserData(0, 1);
  DrawerScrubberBar_ = Find(Drawer_, "drawer scrubber bar");
  DrawerScrubber_ = FindImage(DrawerScrubberBar_, "drawer scrubber");
  BindRoomProcedures(DrawerScrubber_, &CTimeRoom::OpaqueClickButtonDown, nullptr);
  return kResultOK;
}

int32_t CTimeRoom::SetUpTextStyles(CResourceEnv& env) {
  CCanvasResources resources;
  if (int32_t err = resources.ReadFrom(env)) return err;
  auto style = [&resources](int32_t number, CFoStyle& out) {
    const CFoStyle* found = resources.Style(number);
    if (!found) return false;
    out = *found;
    return true;
  };
  if (!style(kTimescaleFontStyle, TimescaleStyle_) || !style(kBigBarFontStyle, SelectedObjectRowStyle_) ||
      !style(kBigBarFontStyle, ObjectRowStyle_) || !style(kSmallBarFontStyle, TrackRowStyle_) ||
      !style(kSmallBarFontStyle, CurveTrackRowStyle_) || !style(kSmallBarFontStyle, SingleKeyRowStyle_) ||
      !style(kCurveScaleFontStyle, CurveScaleStyle_))
    return kResultNotFound;
  const CIxColor rowColors(&env, kRowColorTable);
  const bool table = rowColors.IsValid() && rowColors.Count() >= 3;
  SetRoomStyleColor(CurveTrackRowStyle_, table ? RoomColorWord(rowColors.Color(0)) : kCurveTrackRowColor);
  SetRoomStyleColor(SelectedObjectRowStyle_,
                    table ? RoomColorWord(rowColors.Color(1)) : kSelectedObjectRowColor);
  SetRoomStyleColor(SingleKeyRowStyle_, table ? RoomColorWord(rowColors.Color(2)) : kSingleKeyRowColor);
  return kResultOK;
}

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
    const int32_t err = doc ? doc->SpecialObjectName(label.entry, text) : kResultNotFound;
    if (err == kResultOK) {
      *label.out = text;
      continue;
    }
    if (err != kResultNotFound) return err;
    // Without the entry the label is the object's own name.
    const C3dElement* own = nullptr;
    if (doc) {
      if (label.out == &MainCameraLabel_) own = doc->Camera(CEditedDocument::kMainCamera);
      if (label.out == &SunLabel_) own = doc->Sun();
      if (label.out == &SkyLabel_) own = doc->Sky();
    }
    *label.out = own && own->Name() ? own->Name() : "";
  }
  return kResultOK;
}
