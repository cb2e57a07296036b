// The colour picker's bars: their gradients for the model, the marker at each value, the values'
// fields, and the drag along a bar.
#include "app/ButtonBehaviours.h"
#include "app/TextEditFocus.h"
#include "palettes/CColorPicker.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CSpGradient.h"
#include "quorl/QuorlResults.h"

namespace {
// Combined with colours written as 0xRRGGBB, which have no alpha of their own.
constexpr uint32_t kBarOpaque = 0xFF000000;
// The hue ring's stops: red, yellow, green, cyan, blue, magenta and red again.
struct PickerHueStop {
  int32_t entry;
  uint32_t color;
};
// The stops divide 512 into sixths, rounded down: the second step is 1024 / 6 = 170 and the fourth
// 2048 / 6 = 341. The last one, 512, is the final index of a gradient with 513 entries.
constexpr PickerHueStop kPickerHueRing[] = {{0, 0xFF0000},   {85, 0xFFFF00},  {170, 0x00FF00},
                                            {256, 0x00FFFF}, {341, 0x0000FF}, {426, 0xFF00FF},
                                            {512, 0xFF0000}};

CSpGradient PickerBarGradient(const BarColors& colors) {
  CSpGradient g(CColorPicker::kGradientEntries);
  if (!colors.hueRing) {
    g.SetRange(0, g.Count() - 1, kBarOpaque | colors.from, kBarOpaque | colors.to);
    return g;
  }
  // Seven stops make six ranges. Neighbouring ranges share an entry and its colour, so the ring
  // has no seams.
  for (size_t i = 0; i + 1 < std::size(kPickerHueRing); ++i)
    g.SetRange(kPickerHueRing[i].entry, kPickerHueRing[i + 1].entry, kBarOpaque | kPickerHueRing[i].color,
               kBarOpaque | kPickerHueRing[i + 1].color);
  return g;
}
}  // namespace

void CColorPicker::MakeMarker() {
  // White between dark ends that fade out, so it shows on light and dark bars alike.
  CSpGradient g(kGradientEntries);
  // White goes in first and the later ranges overwrite its ends, leaving entries 52 to 255 white.
  g.SetRange(0, kGradientEntries - 1, 0xFFFFFFFF, 0xFFFFFFFF);
  g.SetRange(0, 51, 0x00000000, 0xFF000000);
  g.SetRange(256, 307, 0xFF000000, 0x7F000000);
  g.SetRange(307, 512, 0x7F000000, 0x00000000);
  // Without a marker picture the bars are still drawn, just unmarked.
  if (marker_.Create(kMarkerWidth, kMarkerHeight) != kResultOK) return;
  g.ComputeImage(marker_);
}

// RecomputeBars draws for model_ and not for this argument, so a caller that asks for a refresh
// must have set model_ to the same model.
void CColorPicker::SetModel(int32_t model, bool refresh) {
  values_ = ValuesFromColor(model, Color());
  if (!refresh) return;
  RecomputeBars();
  RewriteFields();
}

void CColorPicker::ApplyValues(int32_t model, bool show) {
  const uint32_t color = ColorFromValues(model, values_);
  red_ = int32_t(color >> 16 & 0xFF), green_ = int32_t(color >> 8 & 0xFF), blue_ = int32_t(color & 0xFF);
  if (!show || !box_ || !box_->Image()) return;
  // The copy keeps the active area set by PaintBox, so the fill changes the right part and leaves
  // the start colour on the left.
  CImage picture(*box_->Image());
  picture.SetIVs(kBarOpaque | color);
  box_->SetImage(picture, true);
}

void CColorPicker::RecomputeBars() {
  const uint32_t color = Color();
  for (int32_t i = 0; i < kBars; ++i) {
    CImElement* bar = bars_[size_t(i)];
    if (!bar) continue;
    const QRect r = bar->PhLocation();
    CImage picture;
    if (picture.Create(r.Width(), r.Height()) != kResultOK) continue;
    PickerBarGradient(BarColorsFor(model_, i, values_, color)).ComputeImage(picture);
    // In a bar 25 high, the value 100 gives the origin (-98, -3), which puts the marker's top left
    // corner at column 98, row 3.
    if (marker_.IsValid()) {
      // The marker hangs from the bar's middle, its left edge just left of the value.
      picture.SetOrigin({kMarkerLead - values_[size_t(i)], (kMarkerHeight - r.Height()) / 2});
      picture.BlendIVs(marker_);
      // The shift served the marker alone, so it is cleared before the bar takes the picture.
      picture.SetOrigin({});
    }
    bar->SetImage(picture, true);
  }
}

void CColorPicker::RewriteField(int32_t bar) {
  CEditField* field = Field(bar);
  if (!field) return;
  field->SetInteger(values_[size_t(bar)]);
  field->Redraw(FieldHasFocus(field));
}

void CColorPicker::RewriteFields() {
  for (int32_t i = 0; i < kBars; ++i) RewriteField(i);
}

// Follows the pointer in a loop of its own until the button is released, sending a message for
// each new value. HandleElementMessage stores that value and redraws the bars, the field and the
// colour box.
int32_t CColorPicker::BarDrag(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CConsole* console = element->Canvas() ? element->Canvas()->Console() : nullptr;
  if (!console) return kResultOK;
  // One pixel is one step of the value, and a pointer beyond an end holds at 0 or 255.
  auto valueAt = [element](QPoint local) {
    const int32_t x = local.x - element->PhLocation().left;
    return x < 0 ? 0 : x > kMaxValue ? kMaxValue : x;
  };
  int32_t last = where.x - element->PhLocation().left;
  while (ButtonStillHeld(console)) {
    const int32_t value = valueAt(element->Canvas()->QuorlDesktopToLocal(console->PointerLoc()));
    if (value == last) continue;
    last = value;
    CElementMessage step(CElementMessage::kNotify, element, 0);
    step.data[0] = value;
    element->Notification(step.kind, &step);
    // Control does not leave this loop during the drag, so the screen is brought up to date here
    // after each step.
    console->Update();
  }
  return kResultOK;
}
