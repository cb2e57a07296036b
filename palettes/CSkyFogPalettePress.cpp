// The presses of the palette's controls: the four sliders, the fog pad, the two pads that start a
// drag in the palette (or open the sky & fog editor on a double click), the sky mode dial and the
// memory dots. Each drag polls the pointer until the button is released, keeps the pointer pinned
// where it was pressed and reports its end to the palette, which writes the record.
#include <algorithm>
#include <cstdio>

#include "app/CPinnedPointer.h"
#include "app/ButtonBehaviours.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "palettes/CSkyFogPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
// The record field a slider sets.
int32_t* SliderField(CSkyFogPalette& palette, const CElement* element) {
  SkyFogSettings& r = palette.Record();
  const std::string& name = element->Name();
  if (name == "shadow intensity") return &r.shadowIntensity;
  if (name == "haze intensity") return &r.hazeIntensity;
  if (name == "cloud height") return &r.cloudHeight;
  if (name == "cloud cover") return &r.cloudCover;
  return nullptr;
}

int32_t SendToPalette(CElement* element, int32_t kind, QPoint point) {
  CElementMessage m(kind, element, point, {}, 0);
  return element->Notification(m.kind, &m);
}
}  // namespace

int32_t SkySliderButtonDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  CConsole* console = self ? self->Console() : nullptr;
  int32_t* field = self ? SliderField(*self, element) : nullptr;
  if (!console || !im || !field) return 0;
  int32_t value = *field;
  char help[24];
  {
    CPinnedPointer pointer(*console, event.where);
    bool first = true;
    while (ButtonStillHeld(console)) {
      const QPoint d = pointer.Offset();
      if (d.x != 0) value = std::clamp(value + d.x, 0, CSkyFogPalette::kSliderMax);
      std::snprintf(help, sizeof help, "%ld", long(value));
      self->SendDragHelp(element, help);
      // The help first, then the screen: shown before it, the help would lag one move behind.
      if (d.x != 0)
        CSkyFogPalette::ShowPicture(im, CSkyFogPalette::PictureForValue(im->PictureCount(), value));
      else if (first)
        console->Update();
      first = false;
    }
  }
  *field = value;
  self->ResetLevel();
  return SendToPalette(element, CElementMessage::kNotify, event.where);
}

int32_t FogPadButtonDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  CConsole* console = self ? self->Console() : nullptr;
  if (!console || !im) return 0;
  SkyFogSettings& r = self->Record();
  char help[48];
  {
    CPinnedPointer pointer(*console, event.where);
    bool first = true;
    while (ButtonStillHeld(console)) {
      const QPoint d = pointer.Offset();
      const bool moved = d.x != 0 || d.y != 0;
      if (moved) {
        r.fogIntensity = std::clamp(r.fogIntensity + d.x, 0, CSkyFogPalette::kSliderMax);
        // Up raises the fog.
        r.fogHeight = std::clamp(r.fogHeight - d.y, 0, CSkyFogPalette::kSliderMax);
      }
      std::snprintf(help, sizeof help, "%ld  %ld", long(r.fogIntensity), long(r.fogHeight));
      self->SendDragHelp(element, help);
      // The help first, then the screen, as on the sliders.
      if (moved)
        CSkyFogPalette::ShowPicture(
            im, CSkyFogPalette::FogPadPicture(im->PictureCount(), r.fogIntensity, r.fogHeight));
      else if (first)
        console->Update();
      first = false;
    }
  }
  self->ResetLevel();
  return SendToPalette(element, CElementMessage::kNotify, event.where);
}

int32_t SkyPadButtonDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  if (!self) return 0;
  if (IsDoubleClick(element)) {
    CElementMessage m(CElementMessage::kUsed, "edit sky&fog", nullptr, CSkyFogPalette::kCanvasName,
                      CElementMessage::kBroadcast);
    return self->Function().Broadcast(m);
  }
  self->ResetLevel();
  return SendToPalette(element, CElementMessage::kNotify, event.where);
}

int32_t SkyModeButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  CConsole* console = self ? self->Console() : nullptr;
  if (!console || !im || im->PictureCount() < 2) return 0;
  const QRect r = element->PhLocation();
  // The strip along the bottom only shows the mode.
  if (!(where.x > r.left && where.x < r.right && where.y > r.top &&
        where.y < r.bottom - CSkyFogPalette::kModeStripRows))
    return 0;
  const int32_t last = im->PictureCount() - 1;
  int32_t value = im->Index() * (CSkyFogPalette::kSliderMax / last);
  int32_t picture = im->Index();
  bool moved = false;
  SetCursorKind(CSkyFogPalette::kCursorSlider, false);
  {
    CPinnedPointer pointer(*console, event.where);
    while (ButtonStillHeld(console)) {
      const QPoint d = pointer.Offset();
      if (d.x == 0) continue;
      moved = true;
      value = std::clamp(value + d.x, 0, CSkyFogPalette::kSliderMax);
      picture = CSkyFogPalette::PictureForValue(im->PictureCount(), value);
      CSkyFogPalette::ShowPicture(im, picture);
    }
  }
  SetCursorKind(kCursorArrow, false);
  if (!moved) {
    picture = picture >= last ? 0 : picture + 1;
    CSkyFogPalette::ShowPicture(im, picture);
  }
  const auto& modes = CSkyFogPalette::kModes;
  self->Record().skyMode = modes[size_t(std::clamp(picture, 0, int32_t(modes.size()) - 1))];
  self->ResetLevel();
  return SendToPalette(element, CElementMessage::kNotify, event.where);
}

int32_t SkyMemoryDotButtonDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CSkyFogPalette* self = CSkyFogPalette::Of(element);
  auto* dot = dynamic_cast<CImElement*>(element);
  if (!self || !dot) return 0;
  const auto number = int32_t(element->Value(0));
  const bool alt = CAppl::AltHeld();
  if (alt) {
    // Dot 0 is the default sky: there is nothing to forget.
    if (number == 0) {
      QuorlBeep_();
      return kResultHandled;
    }
    CSkyFogPalette::ShowPicture(dot, CSkyFogPalette::kDotEmpty);
    if (self->LitDot() == dot) self->ForgetLitDot();
  } else {
    self->LightDot(dot);
  }
  CElementMessage m(CElementMessage::kUsed, element, event.where, {}, 0);
  m.data[0] = number;
  m.data[1] = alt ? 1 : 0;
  return element->Notification(m.kind, &m);
}
