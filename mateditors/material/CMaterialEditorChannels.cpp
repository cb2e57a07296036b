// The material editor's channel grids (what drives each channel), colour dots, value sliders, the
// surface/volume switch, the display of the whole material and randomize.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/widgets/CTextEditPopup.h"
#include "mateditors/material/CMaterialEditor.h"
#include "math/CMath.h"
#include "math/CRGBColor.h"
#include "palettes/ColorSwatch.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CIxText.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {
// Grid row -> channel, and value row -> slider.
constexpr int32_t kRowChannels[CMaterialEditor::kRowCount] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 10, 8, 9, 12};
// For a value row the two tables must agree: the parameter of its slider is its channel. Row 8,
// for instance, has channel 11 and slider 3, and slider 3 drives parameter 11. In colour rows the
// 0 is only a filler. Slider 7 is skipped because it has no grid row.
constexpr int32_t kRowSliders[CMaterialEditor::kRowCount] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 8};
// Slider -> parameter (channels 5-12 are their own parameter numbers).
constexpr int32_t kSliderParams[CMaterialEditor::kSliderCount] = {5, 6, 7, 11, 10, 8, 9, 15, 12, 16, 17, 18};
// Index 0 means no texture; each later cell has its own single bit, so a plain driver names
// exactly one cell.
constexpr uint32_t kCellDrivers[CMaterialEditor::kCellCount] = {0, 0x10000000u, 0x20000000u, 0x40000000u,
                                                                0x80000000u};
// The refraction indices that have a name (x 100), in the order of the names.
constexpr int32_t kNamedRefractions[] = {100, 133, 152, 189, 242};

// "%.1f" with a fractional part, else "%.0f".
std::string FormatNumber(double v) {
  // Float products such as 0.3 x 100 land a hair off the whole number they mean.
  v = std::round(v * 10.0) / 10.0;
  char text[32];
  // The test runs on the rounded value, so 12.96 becomes 13 and prints as "13", while 12.34 prints
  // as "12.3".
  std::snprintf(text, sizeof text, v != std::floor(v) ? "%.1f" : "%.0f", v);
  return text;
}

CAppl* Appl() { return CAppl::Appl(); }
}  // namespace

// The fallback 0 is also a real channel number, so a caller that has to tell a bad row apart
// checks the range first, as SetChannelDriver does.
int32_t CMaterialEditor::RowChannel(int32_t row) { return InRange(row, kRowCount) ? kRowChannels[row] : 0; }
// Colour rows and bad rows both give 0, which is also the number of a real slider. Ask only for
// rows from kColorRows up.
int32_t CMaterialEditor::SliderOfRow(int32_t row) {
  return row >= kColorRows && row < kRowCount ? kRowSliders[row] : 0;
}
int32_t CMaterialEditor::SliderParameter(int32_t slider) {
  return InRange(slider, kSliderCount) ? kSliderParams[slider] : 0;
}
uint32_t CMaterialEditor::CellDriver(int32_t cell) {
  return InRange(cell, kCellCount) ? kCellDrivers[cell] : 0;
}

// Turns a driver into the inclusive range of cells to show. Single drivers give one cell, the
// blends a run starting at cell 1. The comparison is for equality, not by bit mask, so a driver
// that matches nothing falls back to 0..0, the no-texture cell.
void CMaterialEditor::DriverCells(uint32_t driver, int32_t& first, int32_t& last) {
  first = last = 0;
  for (int32_t cell = 1; cell < kCellCount; ++cell)
    if (driver == kCellDrivers[cell]) first = last = cell;
  if (driver == CMatChannel::kBlendByAltitude) first = 1, last = 2;
  if (driver == CMatChannel::kBlendBySlotC) first = 1, last = 3;
}

// ---- Binding ---------------------------------------------------------------------------------

int32_t CMaterialEditor::BindGridElements() {
  // Each cell carries its row as a single character counted from '0'. Rows 10 to 12 therefore get
  // the characters that follow '9', namely ':', ';' and '<', and the row is found again by
  // subtracting '0', not by parsing digits.
  for (int32_t row = 0; row < kRowCount; ++row) {
    CElement* r = rows_[size_t(row)];
    if (!r || r->Descendency().size() < size_t(kCellCount)) return kResultNotFound;
    for (CElement* cell : r->Descendency()) {
      cell->SetGroup(kCanvasName);
      cell->SetClass(char('0' + row));
    }
    // Only colour rows have a dot in cell 0, which takes its own presses to pick a colour.
    if (row < kColorRows) {
      Entry(r, 0)->SetButtonDownProc(ColorSwatchSample);
      Entry(r, 0)->SetValue(kHelpValue, kSwatchHelpBase + row);
    }
  }
  // The cast also gives null when the entry exists but is not an image element, so both cases end
  // in kResultNotFound.
  volumeDot_ = dynamic_cast<CImElement*>(Entry(gridTop_, kVolumeDotEntry));
  if (!volumeDot_) return kResultNotFound;
  volumeDot_->SetButtonDownProc(ColorSwatchSample);
  volumeDot_->SetValue(kHelpValue, kVolumeSwatchHelp);
  gridTop_->SetButtonDownProc(ForwardEventAsMessage);
  gridBottom_->SetButtonDownProc(ForwardEventAsMessage);
  valueSliders_->SetButtonDownProc(ForwardEventAsMessage);
  CIxText sliderNames(Environment(), kSliderNames);
  // The holder spans the loop below, which reads the texts. If the list could not be held, the
  // captions stay as they are and binding still succeeds.
  CIxTxHolder namesHeld(&sliderNames);
  for (int32_t s = 0; s < kSliderCount; ++s) {
    CElement* r = sliderRows_[size_t(s)];
    // kSliderNameEntry is an index, so the row needs at least one entry more than that number.
    if (!r || r->Descendency().size() <= size_t(kSliderNameEntry)) return kResultNotFound;
    for (CElement* part : r->Descendency()) part->SetGroup(kCanvasName);
    if (auto* bar = dynamic_cast<CImElement*>(Entry(r, 0)); bar && s >= 5) bar->SetIndex(1, false);
    if (auto* name = dynamic_cast<CTxElement*>(Entry(r, kSliderNameEntry)); name && namesHeld.IsHeld())
      SetElementLocalText(name, sliderNames.Text(s), false, -1);
  }
  standardMat_ = dynamic_cast<CImElement*>(FindSubElement(middle_, "standard mat"));
  volumeText_ = FindSubElement(middle_, "volume text");
  qualityGauge_ = dynamic_cast<CImElement*>(FindSubElement(middle_, "quality gauge"));
  refractionText_ = dynamic_cast<CTxElement*>(FindSubElement(middle_, "refraction text"));
  if (!standardMat_ || !volumeText_ || !qualityGauge_ || !refractionText_) return kResultNotFound;
  standardMat_->SetButtonDownProc(ForwardEventAsMessage);
  standardMat_->SetPointerProc(StandardMatPointer);
  // These are whole buttons, not the strip's lit overlays: the strip's hover would leave them
  // transparent.
  for (const char* name : {"copy", "paste", "reset", "randomize", "right arrow"})
    if (int32_t err = BindSubElement(middle_, name, ForwardEventAsMessage, nullptr, nullptr)) return err;
  // Help text numbers of text list 100 for the status line.
  CElement* strip = FindSubElement(container_, "time controls");
  const std::pair<CElement*, int32_t> helps[] = {{gridTop_, 1},
                                                 {gridBottom_, 1},
                                                 {valueSliders_, 2},
                                                 {FindSubElement(middle_, "copy"), 4},
                                                 {FindSubElement(middle_, "paste"), 5},
                                                 {FindSubElement(middle_, "reset"), 6},
                                                 {FindSubElement(middle_, "randomize"), 7},
                                                 {FindSubElement(middle_, "right arrow"), 8},
                                                 {standardMat_, 9},
                                                 {FindSubElement(middle_, "shading mode"), 10},
                                                 {previewElement_, 11},
                                                 {FindSubElement(strip, "ok"), kOkHelp},
                                                 {FindSubElement(strip, "cancel"), kCancelHelp}};
  // Elements that were not found are null in the table and are passed over, so a missing button
  // costs only its help text here.
  for (const auto& [element, number] : helps)
    if (element) element->SetValue(kHelpValue, number);
  // The status line says what a row or slider does; its caption says which channel it is.
  for (int32_t row = 0; row < kRowCount; ++row)
    if (rows_[size_t(row)]) rows_[size_t(row)]->SetValue(kHelpValue, kRowHelpBase + row);
  for (int32_t slider = 0; slider < kSliderCount; ++slider)
    if (sliderRows_[size_t(slider)])
      sliderRows_[size_t(slider)]->SetValue(kHelpValue, kSliderHelpBase + slider);
  for (int32_t t = 0; t < kTrayCount; ++t) {
    if (trays_[size_t(t)]) trays_[size_t(t)]->SetValue(kHelpValue, 3);
    char name[32];
    // Element names count from 1 while trays count from 0: tray 0 owns "scale slider1".
    std::snprintf(name, sizeof name, "scale slider%d", int(t + 1));
    scaleSliders_[size_t(t)] = dynamic_cast<CImElement*>(FindSubElement(middle_, name));
    if (!scaleSliders_[size_t(t)]) return kResultNotFound;
    // User data word 0 carries the tray number, which ties the slider element to its tray.
    scaleSliders_[size_t(t)]->SetUserData(0, t);
    scaleSliders_[size_t(t)]->SetButtonDownProc(ScaleSliderButtonDown);
    for (CElement* child : trays_[size_t(t)]->Descendency()) {
      child->SetGroup(kCanvasName);
      child->SetClass(char('0' + t));
    }
  }
  return kResultOK;
}

// ---- Rows ------------------------------------------------------------------------------------

int32_t CMaterialEditor::RowDriverCell(int32_t row) const {
  // The answer is read from what is on screen, not from the channel. A blend shows several cells
  // and gives its leftmost, cell 1. A missing row gives 0, the same as a row without a texture.
  CElement* r = Row(row);
  if (!r) return 0;
  for (int32_t cell = 0; cell < kCellCount; ++cell)
    if (CElement* e = Entry(r, cell); e && e->IsShown()) return cell;
  return 0;
}

// Touches only cells whose state changes, each redrawing itself if asked. A missing row or a value
// row is refused. The channel is not changed; that is the work of SetChannelDriver, which relies
// on the cells shown here.
int32_t CMaterialEditor::ShowColorRowDriver(int32_t row, uint32_t driver, bool redraw) {
  CElement* r = Row(row);
  if (!r || row >= kColorRows) return kResultOutOfMemory;
  int32_t first = 0, last = 0;
  DriverCells(driver, first, last);
  for (int32_t cell = 0; cell < kCellCount; ++cell) {
    CElement* e = Entry(r, cell);
    if (!e) continue;
    const bool show = cell >= first && cell <= last;
    if (show && !e->IsShown()) e->Show(redraw);
    if (!show && e->IsShown()) e->Hide(redraw);
  }
  return kResultOK;
}

// The counterpart for value rows: all cells are switched without drawing and the row is
// invalidated once at the end.
int32_t CMaterialEditor::ShowValueRowDriver(int32_t row, uint32_t driver, bool redraw) {
  CElement* r = Row(row);
  if (!r || row < kColorRows) return kResultOutOfMemory;
  int32_t first = 0, last = 0;
  DriverCells(driver, first, last);
  for (int32_t cell = 0; cell < kCellCount; ++cell)
    if (CElement* e = Entry(r, cell)) {
      if (cell >= first && cell <= last)
        e->Show(false);
      else
        e->Hide(false);
    }
  if (redraw) r->Invalidated();
  return kResultOK;
}

// Gives the row's channel its new driver and the textures that go with it. The row must already
// show that driver, because the shown cells decide whether trays are used at all. Callers
// therefore run ShowColorRowDriver or ShowValueRowDriver first.
int32_t CMaterialEditor::SetChannelDriver(int32_t row, uint32_t driver) {
  if (!InRange(row, kRowCount)) return kResultNotFound;
  const int32_t channelNumber = RowChannel(row);
  CMatChannel& channel = working_.Channel(channelNumber);
  // What to put back when a texture cannot be made.
  const CMatChannel saved = channel;
  // By now the row already shows the new driver, so the old one has to come from the channel for
  // the display to be restored after a failure.
  const uint32_t shownDriver = saved.driver;
  channel.driver = driver;
  const int32_t firstCell = RowDriverCell(row);
  if (firstCell != 0) {
    // The defaults cover the first texture cell. A single driver takes one tray and puts its
    // texture into slot 0: 0x40000000 uses tray 2, slot 0. Blends start at tray 0, so there tray
    // and slot numbers are equal.
    int32_t firstTray = 0, trayCount = 1;
    if (driver == 0x20000000u) firstTray = 1;
    if (driver == 0x40000000u) firstTray = 2;
    if (driver == 0x80000000u) firstTray = 3;
    if (driver == CMatChannel::kBlendByAltitude) {
      trayCount = 2;
      // This blend fills slots 0 and 1 only, so slot 2 is emptied of whatever an earlier driver
      // left there.
      channel.SetTexture(nullptr, 2);
    }
    if (driver == CMatChannel::kBlendBySlotC) trayCount = 3;
    // Remembers which trays this call fills, so that a failure empties those and leaves trays that
    // already held a texture alone.
    std::array<bool, kTrayCount> filledHere{};
    for (int32_t t = firstTray; t < firstTray + trayCount; ++t) {
      const int32_t slot = t - firstTray;
      CElement* tray = Tray(t);
      auto* held = tray ? reinterpret_cast<C3dBaseTexture*>(tray->UserData(kTrayTextureWord)) : nullptr;
      // A filled tray supplies its texture to the channel; only an empty tray gets a new one made.
      if (held) {
        channel.SetTexture(held, slot);
        continue;
      }
      // Marked before the texture is made, so the tray whose creation fails is cleaned up too,
      // including the slider lit on the next line.
      filledHere[size_t(t)] = true;
      SetScaleSliderLit(t, true, true);
      int32_t err = NewChannelTexture(channelNumber, slot);
      if (!err) err = BindTrayTexture(working_.GetChannelTexture(channelNumber, slot), t);
      if (err) {
        // Nothing half made stays: the channel, its row and the trays are as they were.
        working_.Channel(channelNumber) = saved;
        for (int32_t filled = 0; filled < kTrayCount; ++filled) {
          if (!filledHere[size_t(filled)]) continue;
          BindTrayTexture(nullptr, filled);
          SetScaleSliderLit(filled, false, true);
        }
        if (row < kColorRows)
          ShowColorRowDriver(row, shownDriver, true);
        else
          ShowValueRowDriver(row, shownDriver, true);
        // Earlier slots may have changed before the failure, so the flag and cache are rebuilt
        // from the restored channel as well.
        working_.UpdateTexturedFlag();
        working_.BuildTextureCache();
        return err;
      }
    }
  } else {
    // Cell 0 is showing: the channel loses its textures and tray bits, while other bits of the
    // driver are kept.
    for (int32_t slot = 0; slot < 3; ++slot) channel.SetTexture(nullptr, slot);
    channel.driver &= ~CMatChannel::kTrayBits;
  }
  // These follow the texture changes because they work from the channels as they now stand. The
  // preview restarts after the textures are prepared, and the result of keying is what the caller
  // gets.
  working_.UpdateTexturedFlag();
  working_.BuildTextureCache();
  working_.PrepareTextures();
  RestartPreview();
  return KeyMaterial(channelNumber);
}

// Follows the pointer while the button is held and applies the cell under it, so a drag can set
// several rows in one go.
int32_t CMaterialEditor::TrackGrids(QPoint desktop) {
  CAppl* appl = Appl();
  QPoint point = QuorlDesktopToLocal(desktop);
  // The first pass uses the press position and runs even if the button is already up, so a quick
  // click still counts.
  for (bool first = true; first || (appl && appl->ButtonStillDown()); first = false) {
    if (!first) point = QuorlDesktopToLocal(appl->PointerLoc());
    const bool top = QContains(gridTop_->PhLocation(), point);
    const bool bottom = QContains(gridBottom_->PhLocation(), point);
    if (!top && !bottom) continue;
    // The range is half open: the top grid covers the colour rows, the bottom grid the value rows.
    const int32_t from = top ? 0 : kColorRows, to = top ? kColorRows : kRowCount;
    for (int32_t row = from; row < to; ++row) {
      CElement* r = rows_[size_t(row)];
      // Hidden rows are skipped because ShowMaterialMode shows rows 8 to 11 and row 12 by turns.
      if (!r->IsShown() || !QContains(r->PhLocation(), point)) continue;
      for (int32_t cell = 0; cell < kCellCount; ++cell) {
        CElement* e = Entry(r, cell);
        if (!e || !QContains(e->PhLocation(), point)) continue;
        uint32_t driver = kCellDrivers[cell];
        // With Control held, cell 3 gives the three-texture blend and every other cell, cell 0
        // included, the two-texture blend.
        if (appl && appl->ControlDown())
          driver = cell == 3 ? CMatChannel::kBlendBySlotC : CMatChannel::kBlendByAltitude;
        // The display must change first, since SetChannelDriver reads the shown cells.
        if (row < kColorRows)
          ShowColorRowDriver(row, driver, true);
        else
          ShowValueRowDriver(row, driver, true);
        SetChannelDriver(row, driver);
        break;
      }
      break;
    }
  }
  return kResultOK;
}

// ---- Colours ---------------------------------------------------------------------------------

namespace {
void ShowDotColor(CImElement* dot, uint32_t colour, bool redraw) {
  const QRect r = dot->Location();
  // The picture is at least one pixel each way, even for a dot with an empty rectangle.
  CImage picture(std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
  // The colour has no alpha of its own, so the top byte is set to make the dot opaque.
  picture.SetIVs(0xFF000000u | colour);
  dot->SetValue(0, double(colour));
  dot->SetImage(picture, redraw);
}
}  // namespace

// Sets a colour row's dot and its channel together. The channel is rewritten from 8-bit steps, so
// finer fractions it held before are rounded away.
void CMaterialEditor::SetChannelColor(int32_t row, uint32_t colour, bool redraw) {
  auto* dot = dynamic_cast<CImElement*>(Entry(Row(row), 0));
  if (!dot || row >= kColorRows) return;
  // Value 1 remembers the last colour and value 2 that one was set at all, so a fresh dot is not
  // mistaken for one already showing the colour. On a match the channel is left untouched and
  // keeps its exact fractions.
  if (uint32_t(dot->Value(1)) == colour && dot->Value(2) != 0) return;
  dot->SetValue(1, double(colour));
  dot->SetValue(2, 1);
  ShowDotColor(dot, colour, redraw);
  CColorChannel& channel = working_.ColorChannel(RowChannel(row));
  // The colour is packed with its first component in bits 16 to 23: 0xFF8000 gives 255, 128 and 0,
  // each times kColorStep.
  channel.value[0] = float((colour >> 16) & 255) * kColorStep;
  channel.value[1] = float((colour >> 8) & 255) * kColorStep;
  channel.value[2] = float(colour & 255) * kColorStep;
}

// Works like SetChannelColor, with the same two remembered values, but writes to the material's
// volume colour instead of a channel.
void CMaterialEditor::SetVolumeColor(uint32_t colour, bool redraw) {
  if (!volumeDot_) return;
  if (uint32_t(volumeDot_->Value(1)) == colour && volumeDot_->Value(2) != 0) return;
  volumeDot_->SetValue(1, double(colour));
  volumeDot_->SetValue(2, 1);
  ShowDotColor(volumeDot_, colour, redraw);
  float* v = working_.VolumeColor();
  v[0] = float((colour >> 16) & 255) * kColorStep;
  v[1] = float((colour >> 8) & 255) * kColorStep;
  v[2] = float(colour & 255) * kColorStep;
}

// ---- Sliders ---------------------------------------------------------------------------------

float CMaterialEditor::SliderFraction(int32_t slider) const {
  // Converts a stored value to the slider's scale. Density and quality run the other way round in
  // the material, so a stored 0.25 is shown as 0.75. Refraction and sharpness are divided by their
  // wider range. The others pass through, and bump may be negative.
  switch (slider) {
    case kRefractionSlider:
      return working_.Refract() / kTripleRange;
    case kSharpSlider:
      return working_.HtSharp() / kTripleRange;
    case kDensitySlider:
      return 1.0f - working_.ValueChannel(C3dBaseMaterial::kHtDensity - kColorRows).value;
    case kQualitySlider:
      return 1.0f - working_.HtQuality();
    case kEdgeSlider:
      return working_.HtEdge();
    default:
      return InRange(slider, kSliderCount) ? working_.ValueChannel(kSliderParams[slider] - kColorRows).value
                                           : 0.0f;
  }
}

// Gives the number that the edit popup starts with. HandleSliderPopupValue undoes this scaling: a
// refraction of 1.33 goes out as 133 and comes back as 1.33.
float CMaterialEditor::SliderDisplayValue(int32_t slider) const {
  if (slider == kDensitySlider || slider == kQualitySlider) return SliderFraction(slider) * 100.0f;
  if (slider == kRefractionSlider) return working_.Refract() * 100.0f;
  if (slider == kSharpSlider) return working_.HtSharp() * 100.0f;
  return InRange(slider, kSliderCount) ? SliderFraction(slider) * 100.0f : 0.0f;
}

// Changes only the display; the material is left to SetSliderValue. The fraction is on the scale
// of SliderFraction, so density and quality arrive already inverted.
void CMaterialEditor::ShowSliderValue(int32_t slider, float fraction, bool redraw) {
  CElement* row = SliderRow(slider);
  if (!row) return;
  float number = fraction * 100.0f;
  // These two are shown as whole hundredths over a range of 300, with any remainder cut off.
  if (slider == kRefractionSlider || slider == kSharpSlider) number = std::trunc(fraction * 300.0f);
  SetElementLocalText(dynamic_cast<CTxElement*>(Entry(row, 1)), FormatNumber(number), false, 2);
  if (auto* bar = dynamic_cast<CImElement*>(Entry(row, 0))) {
    // The bar's length below uses the absolute value, so the sign of a bump shows only in the
    // choice of picture.
    if (slider == kBumpSlider) {
      const int32_t picture = fraction >= 0 ? 0 : 2;
      if (bar->Index() != picture) bar->SetIndex(picture, false);
    }
    const int32_t width = bar->Location().right - bar->Location().left;
    // A full value leaves the picture at its origin; smaller ones shift it. With a bar 200 wide
    // and a fraction of 0.25 the shift is 150 times kBarShare.
    bar->SetImLogicalOrigin({int32_t((1.0 - std::fabs(double(fraction))) * kBarShare * width), 0}, false);
  }
  if (redraw) row->Invalidated();
}

// With a step of 0, the argument a is the new fraction; with another step, a is ignored and the
// value moves relative to where it is. The result is clamped, stored, shown and, if asked, keyed
// under the slider's parameter number.
void CMaterialEditor::SetSliderValue(int32_t slider, float a, float step, bool key) {
  if (!InRange(slider, kSliderCount)) return;
  if (slider <= 6) {
    float& value = working_.ValueChannel(kSliderParams[slider] - kColorRows).value;
    // Only bump goes below zero. A drag past the bar's right end reaches those values, since the
    // fraction computed there turns negative.
    const float low = slider == kBumpSlider ? -1.0f : 0.0f;
    value = std::clamp(step == 0 ? a : value + step, low, 1.0f);
    ShowSliderValue(slider, value, true);
  } else if (slider == kRefractionSlider || slider == kSharpSlider) {
    float value = slider == kRefractionSlider ? working_.Refract() : working_.HtSharp();
    if (step == 0)
      value = kTripleRange * std::clamp(a, 0.0f, 1.0f);
    else
      value = float((double(value) * 100 + (step > 0 ? 1 : -1)) * 0.01);
    // Only the sign of a step counts for these two: any positive step moves 1.33 to 1.34, one unit
    // of the shown number. The clamp keeps stepping inside the range.
    value = std::clamp(value, 0.0f, kTripleRange);
    if (slider == kRefractionSlider)
      working_.SetRefract(value);
    else
      working_.SetHtSharp(value);
    ShowSliderValue(slider, value / kTripleRange, true);
    if (slider == kRefractionSlider) ShowRefractionName(true);
  } else if (slider == kDensitySlider || slider == kQualitySlider) {
    // A reference, so assigning to it below writes straight into the material.
    float& density = working_.ValueChannel(C3dBaseMaterial::kHtDensity - kColorRows).value;
    float value = slider == kDensitySlider ? density : working_.HtQuality();
    // The stored value is the inverse of the shown one, so a step is subtracted. From a stored
    // 0.25, a step of 0.001 gives 0.249 and the shown fraction rises from 0.75 to 0.751.
    value = std::clamp(step == 0 ? 1.0f - a : value - step, 0.0f, 1.0f);
    if (slider == kDensitySlider)
      density = value;
    else
      working_.SetHtQuality(value);
    ShowSliderValue(slider, 1.0f - value, true);
    if (slider == kQualitySlider) PlaceQualityGauge(true);
  } else {
    working_.SetHtEdge(std::clamp(step == 0 ? a : working_.HtEdge() + step, 0.0f, 1.0f));
    ShowSliderValue(slider, working_.HtEdge(), true);
  }
  if (key) KeyMaterial(kSliderParams[slider]);
}

void CMaterialEditor::ShowRefractionName(bool redraw) {
  if (!refractionText_) return;
  // Hundredths are cut off, not rounded, so 1.334 still counts as 133 and gets that name.
  const int32_t n = int32_t(working_.Refract() * 100.0f);
  for (int32_t i = 0; i < int32_t(std::size(kNamedRefractions)); ++i)
    if (n == kNamedRefractions[i]) {
      SetElementTextIndex(refractionText_, i, redraw, 1);
      // The text is updated in volume mode too but stays hidden, because refraction belongs to the
      // surface display.
      if (!volumeMode_) refractionText_->Show(redraw);
      return;
    }
  refractionText_->Hide(redraw);
}

void CMaterialEditor::PlaceQualityGauge(bool redraw) {
  if (!qualityGauge_) return;
  const CImage* picture = qualityGauge_->Image();
  const int32_t width = qualityGauge_->Location().right - qualityGauge_->Location().left;
  const int32_t pictureWidth = picture ? picture->Width() : 0;
  // The gauge travels over the width its picture leaves free. With a width of 120, a picture of 20
  // and a quality of 0.5, the origin is -50.
  qualityGauge_->SetImLogicalOrigin({-int32_t((width - pictureWidth) * working_.HtQuality()), 0}, redraw);
}

int32_t CMaterialEditor::ShowSliderPopup(int32_t slider) {
  CElement* row = SliderRow(slider);
  CPaletteCanvas* popup = controller_.Canvas(kWordTextEditPopup);
  if (!row || !popup) return kResultNotFound;
  if (int32_t err = popup->EnsureSetUp()) return err;
  // The row's name goes along as the tag. HandleSliderPopupValue and ActivateNextField compare
  // against that name to find the slider again, so names must differ between rows.
  ShowTextEditPopup(Entry(row, 1), SliderDisplayValue(slider), row->Name().c_str(), this);
  return kResultOK;
}

// A press on a number opens the popup, or adjusts finely with Shift; a press elsewhere in a row
// drags its bar. The preview restarts once the drag ends, not at each change.
int32_t CMaterialEditor::TrackValueSliders(QPoint desktop) {
  CAppl* appl = Appl();
  QPoint point = QuorlDesktopToLocal(desktop);
  // Set once a bar is being dragged, so that crossing a number no longer opens the popup.
  bool taken = false;
  QPoint last = point;
  for (bool first = true; first || (appl && appl->ButtonStillDown()); first = false) {
    if (!first) {
      point = QuorlDesktopToLocal(appl->PointerLoc());
      // A pointer at rest is ignored, which keeps the same value from being set and keyed over and
      // over.
      if (point.x == last.x && point.y == last.y) continue;
      last = point;
    }
    for (int32_t s = 0; s < kSliderCount; ++s) {
      CElement* row = sliderRows_[size_t(s)];
      const QRect r = row->PhLocation();
      // Only the height is compared, so a drag that leaves the row sideways still sets it, and one
      // that moves up or down carries on with the next slider.
      if (!row->IsShown() || point.y < r.top || point.y > r.bottom) continue;
      CElement* text = Entry(row, 1);
      if (!taken && text && QContains(text->PhLocation(), point)) {
        if (appl && appl->ShiftDown()) {
          // Fine adjustment: every pixel away from the press moves the value by 0.001.
          const QPoint press = appl->PointerLoc();
          // Each pass that finds the pointer moved sideways makes one step, whatever the distance,
          // and left raises the value. Putting the cursor back on the press point lets the next
          // movement be measured from the same place and never run into the screen edge.
          while (appl->ButtonStillDown()) {
            const QPoint now = appl->PointerLoc();
            if (now.x != press.x) {
              SetSliderValue(s, 0, now.x < press.x ? 0.001f : -0.001f, true);
              appl->MoveCursorTo(press);
            }
          }
          RestartPreview();
          return kResultOK;
        }
        return ShowSliderPopup(s);
      }
      taken = true;
      CElement* bar = Entry(row, 0);
      const QRect b = bar->PhLocation();
      // The value grows towards the bar's left end, whatever the bar's place in its row.
      const int32_t x = point.x - b.left;
      // On a bar 200 wide, a pointer 50 from its left end gives 0.75. Positions outside the bar
      // give fractions beyond the range, which SetSliderValue clamps.
      SetSliderValue(s, 1.0f - float(x) / float(std::max(1, b.right - b.left)), 0, true);
      break;
    }
  }
  RestartPreview();
  return kResultOK;
}

int32_t CMaterialEditor::HandleSliderPopupValue(CElementMessage& m) {
  // The popup holds the shown number, so 75 becomes 0.75.
  float value = float(TextEditPopupValue(Console()) * 0.01);
  for (int32_t s = 0; s < kSliderCount; ++s) {
    if (!m.className || sliderRows_[size_t(s)]->Name() != m.className) continue;
    // SetSliderValue expects a fraction and multiplies by the same range, so an entered 133 is
    // stored as 1.33.
    if (s == kRefractionSlider || s == kSharpSlider) value /= kTripleRange;
    RestartPreview();
    SetSliderValue(s, value, 0, true);
    return kResultHandled;
  }
  // No slider carries this name, so the message is reported as not handled.
  return 0;
}

// Moves editing to the neighbouring field. The ring is rebuilt on each call, because the shown
// sliders and the transform panel can change between two presses of Tab.
int32_t CMaterialEditor::ActivateNextField(const char* tag, bool back) {
  static constexpr const char* kFields[] = {"scale x",  "scale y",  "scale z",  "rotate x", "rotate y",
                                            "rotate z", "offset x", "offset y", "offset z"};
  constexpr int32_t kFieldCount = int32_t(std::size(kFields));
  const std::string name = tag ? tag : "";
  // The fields in Tab order: the shown sliders, then the transform panel's while it shows; slider s
  // is s, the panel's field i is kSliderCount + i.
  std::array<int32_t, kSliderCount + kFieldCount> ring{};
  // A position equal to the ring's size means not found; real positions stay below it.
  size_t count = 0, at = ring.size();
  for (int32_t s = 0; s < kSliderCount; ++s) {
    const CElement* row = sliderRows_[size_t(s)];
    if (!row->IsShown()) continue;
    if (row->Name() == name) at = count;
    ring[count++] = s;
  }
  if (TransformPanelShown())
    for (int32_t i = 0; i < kFieldCount; ++i) {
      if (name == kFields[i]) at = count;
      ring[count++] = kSliderCount + i;
    }
  // An unknown tag, or one whose slider is now hidden, starts again at slider 0, which
  // ShowMaterialMode leaves alone in both modes. Returning here also keeps the remainder below
  // from dividing by an empty count.
  if (at == ring.size()) {
    ShowSliderPopup(0);
    return kResultHandled;
  }
  // Shift+Tab goes back, as in every dialog.
  const size_t next = back ? (at + count - 1) % count : (at + 1) % count;
  // Both directions wrap around. Going back adds count - 1 instead of subtracting 1, since the
  // unsigned position would underflow at 0: in a ring of 8, position 0 goes to 7.
  const int32_t stop = ring[next];
  if (stop < kSliderCount) {
    ShowSliderPopup(stop);
    return kResultHandled;
  }
  const int32_t field = stop - kSliderCount;
  // The names come in groups of three axes, so the remainder is the axis: field 4, "rotate y",
  // gives 1. The order of kFields must follow the panel's entries.
  EditTransformField(kFirstFieldEntry + field, field % 3);
  return kResultHandled;
}

// ---- Surface and volume ----------------------------------------------------------------------

int32_t CMaterialEditor::ToggleVolumeMode() {
  CAppl* appl = Appl();
  // Waits for the button to be released, so the switch happens once per click.
  while (appl && appl->ButtonStillDown()) {}
  volumeMode_ = !volumeMode_;
  // Resets a value channel completely: textures, tray bits and value. It indexes the value
  // channels, so it must not be given a colour channel.
  auto clear = [this](int32_t channelNumber) {
    CMatChannel& channel = working_.Channel(channelNumber);
    for (int32_t slot = 0; slot < 3; ++slot) channel.SetTexture(nullptr, slot);
    channel.driver &= ~CMatChannel::kTrayBits;
    working_.ValueChannel(channelNumber - kColorRows).value = 0;
  };
  if (!volumeMode_) {
    working_.SetFlags(C3dBaseMaterial::kVolumeBits, false);
    clear(C3dBaseMaterial::kHtDensity);
    ShowValueRowDriver(12, working_.Channel(C3dBaseMaterial::kHtDensity).driver, true);
    // The cleared density is stored as 0, which the inverted slider shows as full.
    ShowSliderValue(kDensitySlider, 1.0f, true);
  } else {
    // All volume bits are dropped first so that the flat volume is the only kind left set.
    working_.SetFlags(C3dBaseMaterial::kVolumeBits, false);
    working_.SetFlags(C3dBaseMaterial::kFlatVolume, true);
    // Rows 10, 11 and 9 stand for channels 8, 9 and 10. Each is cleared first, so the driver and
    // slider shown are read from the emptied channel.
    for (int32_t row : {10, 11, 9}) {
      clear(RowChannel(row));
      ShowValueRowDriver(row, working_.Channel(RowChannel(row)).driver, true);
      ShowSliderValue(SliderOfRow(row), SliderFraction(SliderOfRow(row)), true);
    }
  }
  working_.UpdateTexturedFlag();
  working_.BuildTextureCache();
  // Drops any hover picture that belonged to the mode just left; StandardMatPointer picks the next
  // one.
  if (standardMat_) standardMat_->SetIndex(0, true);
  ShowMaterialMode(true);
  RestartPreview();
  return kResultHandled;
}

// Shows the elements that belong to volumeMode_ and hides the others, without touching the
// material. The member must be set before the call, since ShowRefractionName reads it too.
void CMaterialEditor::ShowMaterialMode(bool redraw) {
  auto show = [redraw](CElement* e, bool on) {
    if (!e) return;
    if (on)
      e->Show(redraw);
    else
      e->Hide(redraw);
  };
  // The element is faded out rather than hidden in surface mode.
  if (standardMat_) standardMat_->SetImOpacity(volumeMode_ ? 1.0 : 0.0, redraw);
  show(volumeText_, volumeMode_);
  for (int32_t row = 8; row <= 11; ++row) show(Row(row), !volumeMode_);
  show(Row(12), volumeMode_);
  if (volumeMode_)
    show(refractionText_, false);
  else
    ShowRefractionName(redraw);
  show(qualityGauge_, volumeMode_);
  if (volumeMode_) PlaceQualityGauge(redraw);
  if (auto* grid = dynamic_cast<CImElement*>(gridBottom_)) grid->SetIndex(volumeMode_ ? 1 : 0, redraw);
  // Sliders 0 to 2 serve both modes and are not touched; 3 to 7 belong to the surface and 8 to 11
  // to the volume.
  for (int32_t s = 3; s <= 7; ++s) show(SliderRow(s), !volumeMode_);
  for (int32_t s = 8; s <= 11; ++s) show(SliderRow(s), volumeMode_);
}

int32_t CMaterialEditor::StandardMatPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CMaterialEditor* editor = Of(element);
  auto* look = dynamic_cast<CImElement*>(element);
  if (!editor || !look) return 0;
  // Picture 0 is the resting state; over the element, 1 is used for a surface and 2 for a volume.
  const int32_t picture = QContains(element->PhLocation(), where) ? (editor->volumeMode_ ? 2 : 1) : 0;
  if (look->Index() != picture) look->SetIndex(picture, true);
  return 0;
}

// ---- The whole material ----------------------------------------------------------------------

int32_t CMaterialEditor::RefreshFromMaterial() {
  // The mode comes from the material's flags and must be settled first, because the display calls
  // that follow depend on it. They all run without redrawing; the grids and sliders are
  // invalidated together at the end.
  volumeMode_ = (working_.Flags() & C3dBaseMaterial::kVolumeBits) != 0;
  ShowMaterialMode(false);
  for (int32_t row = 0; row < kColorRows; ++row) {
    const CColorChannel& channel = working_.ColorChannel(RowChannel(row));
    ShowColorRowDriver(row, channel.driver, false);
    SetChannelColor(row, CRGBColor::Pack(CRGBColor(channel.value[0], channel.value[1], channel.value[2])),
                    false);
  }
  for (int32_t row = kColorRows; row < kRowCount; ++row) {
    ShowValueRowDriver(row, working_.Channel(RowChannel(row)).driver, false);
    ShowSliderValue(SliderOfRow(row), SliderFraction(SliderOfRow(row)), false);
  }
  // These sliders have no grid row, so the loop over the rows does not reach them.
  for (int32_t s : {kRefractionSlider, kEdgeSlider, kSharpSlider, kQualitySlider})
    ShowSliderValue(s, SliderFraction(s), false);
  ShowRefractionName(false);
  PlaceQualityGauge(false);
  const float* v = working_.VolumeColor();
  SetVolumeColor(CRGBColor::Pack(CRGBColor(v[0], v[1], v[2])), false);
  if (gridTop_) gridTop_->Invalidated();
  if (gridBottom_) gridBottom_->Invalidated();
  if (valueSliders_) valueSliders_->Invalidated();
  RefreshTrays();
  return kResultOK;
}

// ---- Randomize -------------------------------------------------------------------------------

int32_t CMaterialEditor::Randomize() {
  working_.Randomize();
  // Emptied trays make SetChannelDriver create new textures for the drivers drawn below. A tray
  // filled for one row is then reused by later rows.
  for (int32_t t = 0; t < kTrayCount; ++t) BindTrayTexture(nullptr, t);
  for (int32_t row = 0; row < kRowCount; ++row) {
    const float draw = float(uint32_t(CMath::random_(CMath::gs()))) * CMath::rscale();
    // A row whose draw is 0.5 or more keeps what the material's own randomizing gave it.
    if (draw >= 0.5f) continue;
    // The remainder picks one of the five plain drivers, no texture included; the blends are not
    // drawn.
    const uint32_t driver = kCellDrivers[uint32_t(CMath::random_(CMath::gs())) % 5];
    if (row < kColorRows)
      ShowColorRowDriver(row, driver, false);
    else
      ShowValueRowDriver(row, driver, false);
    SetChannelDriver(row, driver);
  }
  working_.UpdateTexturedFlag();
  working_.BuildTextureCache();
  // The earlier calls set the material without updating colours and sliders, so the whole display
  // is read back from it before the preview restarts.
  if (int32_t err = RefreshFromMaterial()) return err;
  RestartPreview();
  if (AutoKeyOn())
    if (int32_t err = KeyMaterial(-1)) return err;
  return kResultHandled;
}
