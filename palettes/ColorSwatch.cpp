/*
 * Handles a press on a colour swatch, either by opening the colour picker or by sampling the
 * screen until the button is released. Both press procedures test Alt first and otherwise enter
 * the same sampling loop, which holds control for the whole drag. The loop reports to the swatch
 * through Notification: an optional begin message, one step per pointer move, and an end message
 * whose answer becomes the result of the press. The picker lends its sampling window to the loop
 * when there is one, but sampling works without it.
 */
#include "palettes/ColorSwatch.h"

#include <algorithm>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/Cursors.h"
#include "palettes/CColorPicker.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr int32_t kSwatchEyedropperCursor = 117;
constexpr uint32_t kSwatchColorMask = 0xFFFFFF;
constexpr uint32_t kSwatchOpaque = 0xFF000000;
// The sampling window's distance from the swatch.
constexpr int32_t kSwatchSamplerGap = 4;

// The composed screen's colour at a desktop point; black where there is no screen.
uint32_t SwatchScreenColor(const CConsole* console, QPoint desktop) {
  if (!console || desktop.x < 0 || desktop.y < 0 || desktop.x >= console->Width() ||
      desktop.y >= console->Height())
    return 0;
  return console->ReadPixel(desktop) & kSwatchColorMask;
}

// Right of the swatch, or left of it where the desktop ends, and always inside the desktop.
void PlaceSwatchSampler(CHoCanvas& sampler, const QRect& swatch, const CConsole& console) {
  const int32_t w = sampler.Location().Width(), h = sampler.Location().Height();
  int32_t left = swatch.right + kSwatchSamplerGap;
  if (left + w > console.Width()) left = swatch.left - kSwatchSamplerGap - w;
  // The inner max keeps the upper bound from dropping below 0 when the window is wider than the
  // desktop, since std::clamp needs ordered bounds. On a desktop 1024 wide, a window of 200 beside
  // a swatch spanning 880 to 900 would reach 1104, so it goes to 880 - 4 - 200 = 676.
  left = std::clamp(left, 0, std::max(0, console.Width() - w));
  const int32_t top = std::clamp(swatch.top, 0, std::max(0, console.Height() - h));
  sampler.MoveTo(left, top);
}

// A copy of the swatch's picture with `area` (all of it without one) filled, shown at once.
void FillSwatchPicture(CImElement* swatch, uint32_t color, bool rightHalf) {
  // A null swatch is the normal case for a swatch drawn by its canvas; the sampling loop calls
  // this either way.
  if (!swatch || !swatch->Image()) return;
  CImage picture(*swatch->Image());
  // With an odd width the middle column belongs to the right half: a width of 41 fills columns 20
  // to 40.
  picture.SetActiveArea(rightHalf ? QRect{picture.Width() / 2, 0, picture.Width(), picture.Height()}
                                  : picture.Bounds());
  picture.SetIVs(kSwatchOpaque | color);
  swatch->SetImage(picture, true);
}

int32_t SampleScreenForSwatch(CElement* element, QPoint where, bool ownPicture) {
  CCanvas* canvas = element->Canvas();
  CConsole* console = canvas ? canvas->Console() : nullptr;
  if (!console) return kResultOK;
  SetCursorKind(kSwatchEyedropperCursor, false);
  const QPoint pressed = canvas->LocalToQuorlDesktop(where);
  // Read before the sampler window is shown or the swatch repainted, so the start colour is what
  // the user pressed on.
  const uint32_t start = SwatchScreenColor(console, pressed);
  uint32_t last = start;
  auto* swatch = ownPicture ? dynamic_cast<CImElement*>(element) : nullptr;
  ColorSamplePass perPass;
  if (!ownPicture) {
    CElementMessage begin(CElementMessage::kDragBegin, element, where, {}, 0);
    // The receiver gets the address of a local variable, so it may set the procedure during the
    // drag but must not keep the pointer after the end message.
    begin.data[1] = reinterpret_cast<intptr_t>(&perPass);
    element->Notification(begin.kind, &begin);
  }
  CColorPicker* picker = CColorPicker::Current();
  CHoCanvas* sampler = picker ? picker->Sampler() : nullptr;
  if (sampler) PlaceSwatchSampler(*sampler, canvas->LocalToQuorlDesktopRect(element->PhLocation()), *console);
  bool shown = false;
  // Movement counts from here, not from the press point; if the pointer then stays still, the end
  // message carries the start colour.
  QPoint at = console->PointerLoc();
  while (ButtonStillHeld(console)) {
    // Showing the window inside the loop means a press already released by now never flashes it.
    if (!shown && sampler) {
      sampler->Show();
      sampler->ToFront();
      console->Update();
      shown = true;
    }
    const QPoint now = console->PointerLoc();
    if (now.x != at.x || now.y != at.y) {
      at = now;
      // The pixel is read before this pass repaints the swatch, so a pointer over the swatch
      // samples the picture of the earlier pass.
      last = SwatchScreenColor(console, now);
      FillSwatchPicture(swatch, last, true);
      CElementMessage step(CElementMessage::kNotify, element, where, {}, 0);
      step.data[0] = intptr_t(last);
      element->Notification(step.kind, &step);
      console->Update();
    }
    // Runs even when the pointer rests; testing it on each pass lets a step message install it
    // midway.
    if (perPass) perPass();
  }
  if (shown) sampler->Hide();
  FillSwatchPicture(swatch, last, false);
  SetCursorKind(kCursorArrow, false);
  console->Update();
  CElementMessage end(CElementMessage::kDragEnd, element, ownPicture ? QPoint{} : where, {}, 0);
  end.data[0] = intptr_t(last);
  return element->Notification(end.kind, &end);
}
}  // namespace

namespace {
// Alt at the press itself: by the time the press is handled, a quick Alt+click has let Alt go.
bool AltAtPress(const CEvent& event) { return (event.modifiers & kModOption) != 0 || CAppl::AltHeld(); }
}  // namespace

int32_t ColorSwatchPress(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  if (AltAtPress(event)) return OpenPickerForSwatch(element, where);
  return SampleScreenForSwatch(element, where, true);
}

int32_t ColorSwatchSample(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  if (AltAtPress(event)) return OpenPickerForSwatch(element, where);
  return SampleScreenForSwatch(element, where, false);
}

int32_t OpenPickerForSwatch(CElement* element, QPoint where) {
  CColorPicker* picker = CColorPicker::Current();
  // A press while the picker is up does nothing, and a failed set-up is also answered with
  // kResultOK.
  if (!element || !picker || picker->Visible() || picker->EnsureSetUp() != kResultOK) return kResultOK;
  const CCanvas* canvas = element->Canvas();
  const uint32_t value = uint32_t(int64_t(element->Value(0))) & kSwatchColorMask;
  // A stored 0 cannot be told apart from black, so both start from the pixel under the press;
  // without a canvas the colour stays 0.
  const uint32_t color = value != 0 || !canvas
                             ? value
                             : SwatchScreenColor(canvas->Console(), canvas->LocalToQuorlDesktop(where));
  picker->Open(color, element, where);
  picker->BringUpModal(false);
  picker->FocusRemembered();
  return kResultOK;
}
