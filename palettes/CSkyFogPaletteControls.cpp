// The palette's controls drawn from the record: slider and pad pictures, the swatches, the sky
// mode's colour strip, the cloud shape picture and its drag; the memory dots and the two menus.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "app/CUICommandFunction.h"
#include "materials/C3dTexture.h"
#include "materials/texture/CTxtContext.h"
#include "materials/texture/TxtEvaluate.h"
#include "materials/texture/TxtPrepare.h"
#include "palettes/CSkyFogPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"

namespace {
// The record's colours have no top byte; this is joined to them whenever they are painted into a
// picture.
constexpr uint32_t kSkyOpaque = 0xFF000000u;
// The cloud shape picture: sky behind, the cloud's edge and its body.
constexpr uint32_t kCloudSky = 0x00004E58;
constexpr uint32_t kCloudEdge = 0x00573925;
constexpr uint32_t kCloudBody = 0x00AE735A;
// Where the cloud profile is sampled in the texture's space.
constexpr double kProfileHeightScale = 1600.0;
constexpr double kProfileHeightBase = 30000.0;
constexpr double kProfileDepth = 107.0;

// The first three codes are actions that ChooseOption carries out itself. The other three name
// bytes of the record that OptionByte finds directly, before it asks the record for the rest.
constexpr FourCC kAutoRenderCode = MakeFourCC("auto");
constexpr FourCC kEditorCode = MakeFourCC("es&f");
constexpr FourCC kResetCode = MakeFourCC("rsky");
constexpr FourCC kStarsCode = MakeFourCC("star");
constexpr FourCC kStratusCode = MakeFourCC("strt");
constexpr FourCC kCumulusCode = MakeFourCC("cuml");

// Menu items count from 1 and ItemCommand from 0. An item outside the menu gives 0, which the
// callers treat as no choice.
FourCC SkyMenuCode(const CMenuTable& menu, int32_t item) {
  return item > 0 && item <= menu.Count() ? FourCC(menu.ItemCommand(item - 1)) : 0;
}

// Leaves an element alone when it already shows the picture, so a refresh touches just what
// changed.
void ShowSkyIndex(CImElement* element, int32_t index) {
  if (element && element->Index() != index) element->SetIndex(index);
}
}  // namespace

// Picture 0 is kept for zero and below: any positive value shows at least picture 1, and the top
// is capped at the last. With 21 pictures, value 1 gives 1, 50 gives 10 (10.99 cut down) and 100
// gives 20. An exact 0.01 would turn 50 into 11.
int32_t CSkyFogPalette::PictureForValue(int32_t pictures, int32_t value) {
  const int32_t last = pictures - 1;
  if (value <= 0 || last <= 0) return 0;
  // The step is the single-precision hundredth, just under 0.01, so that 50 of 20 steps is 10.
  return std::min(int32_t(double(last * value) * double(0.01f) + 1.0), last);
}

// Pictures lie row by row, six to a row. Intensity 40 gives column 3 (3.4 cut down) and height 60
// gives row 7 (7.2 cut down), so the picture is 3 + 6 * 7 = 45.
int32_t CSkyFogPalette::FogPadPicture(int32_t pictures, int32_t intensity, int32_t height) {
  const int32_t column =
      intensity <= 0 ? 0 : std::min(int32_t(double(0.06f) * intensity + 1.0), kFogPadColumns - 1);
  const int32_t row = std::min(int32_t(double(0.12f) * height), kFogPadRows - 1);
  // The clamp covers a negative height and a layout with fewer pictures than the grid. The inner
  // maximum keeps the upper bound from falling below the lower, which std::clamp does not allow.
  return std::clamp(column + kFogPadColumns * row, 0, std::max(pictures - 1, 0));
}

// An unknown mode falls back to index 0, the soft sky's picture.
int32_t CSkyFogPalette::ModeIndex(FourCC mode) {
  for (size_t i = 0; i < kModes.size(); ++i)
    if (kModes[i] == mode) return int32_t(i);
  return 0;
}

// Draws from the record and writes nothing to the document, so it can follow any change of the
// record. Before the elements are bound it returns at once.
int32_t CSkyFogPalette::RefreshControls() {
  if (!IsSetUp() && !skyMode_) return kResultOK;
  ShowSkyIndex(skyMode_, ModeIndex(record_.skyMode));
  DrawSkyModePicker();
  const std::pair<CImElement*, int32_t> sliders[] = {{shadowSlider_, record_.shadowIntensity},
                                                     {hazeSlider_, record_.hazeIntensity},
                                                     {cloudHeightSlider_, record_.cloudHeight},
                                                     {cloudCoverSlider_, record_.cloudCover}};
  for (const auto& [slider, value] : sliders)
    if (slider) ShowSkyIndex(slider, PictureForValue(slider->PictureCount(), value));
  if (fogPad_)
    ShowSkyIndex(fogPad_, FogPadPicture(fogPad_->PictureCount(), record_.fogIntensity, record_.fogHeight));
  // The sky mode picker is missing from this table because DrawSkyModePicker paints it, possibly
  // in three colours.
  const std::pair<CSkyFogPalette::Swatch, SkyFogSettings::Colour> fills[] = {
      {kShadowPicker, SkyFogSettings::kAmbientColour},     {kFogPicker, SkyFogSettings::kFogColour},
      {kHazePicker, SkyFogSettings::kHazeColour},          {kCloudHeightPicker, SkyFogSettings::kDomeColour},
      {kCloudCoverPicker, SkyFogSettings::kCumulusColour}, {kSunPicker, SkyFogSettings::kDiscColour}};
  for (const auto& [swatch, colour] : fills) FillSwatch(swatches_[size_t(swatch)], record_.colours[colour]);
  DrawCloudShape();
  BuildSunRamps();
  DrawSunControl();
  // The flag is derived again from the sun's direction, where a height of exactly 0 counts as
  // below the horizon. The picture changes just when the flag flips: 0 for above, 1 for below.
  const uint8_t above = record_.sunDirection.y > 0.0 ? 1 : 0;
  if (above != record_.sunAboveHorizon) {
    record_.sunAboveHorizon = above;
    ShowSkyIndex(sunMoon_, above ? 0 : 1);
  }
  return kResultOK;
}

// Value 0 keeps the bare colour while the picture gets the opaque one. Painting picture 0 in place
// relies on GiveOwnPictures having run; with shared pictures the other swatches of that size would
// change too.
void CSkyFogPalette::FillSwatch(CImElement* swatch, uint32_t colour) {
  if (!swatch) return;
  swatch->SetValue(0, intptr_t(colour));
  if (CImage* picture = swatch->Pictures().Image(0)) picture->SetIVs(kSkyOpaque | colour);
  swatch->SetIndex(0, false);
  swatch->Invalidated();
}

void CSkyFogPalette::DrawSkyModePicker() {
  CImElement* picker = swatches_[kSkyModePicker];
  CImage* picture = picker ? picker->Pictures().Image(0) : nullptr;
  if (!picture) return;
  const uint32_t* colours = record_.colours;
  if (record_.skyMode == kSkyModeOff) {
    picture->SetIVs(kSkyOpaque | colours[SkyFogSettings::kDefaultColour]);
    picker->SetValue(0, intptr_t(colours[SkyFogSettings::kDefaultColour]));
  } else if (record_.skyMode == kSkyModeCustom) {
    const int32_t w = picture->Width(), h = picture->Height();
    // The last band ends at the full width, so the pixels lost by integer division are still
    // covered: a width of 50 splits at 16 and 33. StoreSkyModeColour divides the element the same
    // way and must stay in step.
    const QRect bands[3] = {{0, 0, w / 3, h}, {w / 3, 0, 2 * w / 3, h}, {2 * w / 3, 0, w, h}};
    const SkyFogSettings::Colour order[3] = {SkyFogSettings::kHaloColour, SkyFogSettings::kBaseColour,
                                             SkyFogSettings::kHorizonColour};
    for (int32_t i = 0; i < 3; ++i) picture->SetIVs(kSkyOpaque | colours[order[i]], &bands[i]);
    // Three colours have no single value to report, so value 0 is cleared.
    picker->SetValue(0, 0);
  }
  // Soft and dark skies colour themselves: there is nothing to pick.
  const bool shown = record_.skyMode == kSkyModeOff || record_.skyMode == kSkyModeCustom;
  picker->SetIndex(0, false);
  if (shown != picker->IsShown()) {
    if (shown)
      picker->Show();
    else
      picker->Hide();
  }
  picker->Invalidated();
}

// Draws the cloud profile at twice the size and scales it down, which smooths the edge. If the
// large picture cannot be made or scaled, the old one stays.
void CSkyFogPalette::DrawCloudShape() {
  CImage* target = cloudShape_ ? cloudShape_->Pictures().Image(0) : nullptr;
  if (!target) return;
  const int32_t w2 = target->Width() * 2, h2 = target->Height() * 2;
  CImage big;
  if (big.Create(w2, h2) != kResultOK) return;
  big.SetIVs(kSkyOpaque | kCloudSky);
  C3dBaseSky* sky = Sky();
  // The first cloud texture is preferred, then the second. With neither, the sample stays 0.5 and
  // the profile is a flat line at half height.
  const C3dTexture* texture =
      sky ? (sky->CloudTexture(0) ? sky->CloudTexture(0) : sky->CloudTexture(1)) : nullptr;
  // A prepared copy: the sky's own data is prepared by the renderer when it needs it.
  std::unique_ptr<CTxtData> data;
  if (texture) {
    data = std::make_unique<CTxtData>(texture->TextureData());
    PrepareTxtData(*data, false);
  }
  CTxtContext context;
  // A cloud height of 50 samples at 1600 * 50 + 30000 = 110000, so moving the height slider shows
  // another slice of the texture.
  const double y = kProfileHeightScale * record_.cloudHeight + kProfileHeightBase;
  for (int32_t column = 0; column < w2; ++column) {
    const double t = w2 > 1 ? -1.0 + 2.0 * column / (w2 - 1) : 0.0;
    double n = 0.5;
    if (data) {
      // The frequency is a percentage that stretches the sampled span: 200 reaches from -2 to 2,
      // and 0 samples one point for every column, giving a flat line.
      EvaluateTxtData(t * record_.cloudFrequency / 100.0, y, kProfileDepth, *data, context);
      n = context.result.value;
    }
    // The sample is centred on zero, scaled by the amplitude percentage and brought back to 0..1.
    // A sample of 0.75 gives level 0.75 at amplitude 100 and 0.25 at -100, so a negative amplitude
    // turns the profile over; at 500 it would be 1.75 and is cut to 1.
    const double level = std::clamp(0.5 * (1.0 + record_.cloudAmplitude / 100.0 * (2.0 * n - 1.0)), 0.0, 1.0);
    // Rows count from the top: with 80 rows, level 0.75 starts the body at row 20. Level 0 would
    // give row 80, outside the picture, so the last row is used.
    const int32_t row = std::min(int32_t(h2 - level * h2), h2 - 1);
    if (row > 0) big.SetPixel(column, row - 1, kSkyOpaque | kCloudEdge);
    for (int32_t r = row; r < h2; ++r) big.SetPixel(column, r, kSkyOpaque | kCloudBody);
  }
  if (big.Resample(target->Width(), target->Height()) != kResultOK) return;
  target->CopyIVs(big);
  cloudShape_->SetIndex(0, false);
  cloudShape_->Invalidated();
}

// Follows the pointer in a loop of its own until the button is released, changing the record and
// the picture but not the document.
int32_t CSkyFogPalette::DragCloudShape() {
  CConsole* console = Console();
  if (!console || !cloudShape_) return kResultOK;
  QPoint last = QuorlDesktopToLocal(console->PointerLoc());
  char help[48];
  bool first = true;
  while (ButtonStillHeld(console)) {
    const QPoint now = QuorlDesktopToLocal(console->PointerLoc());
    const bool moved = now.x != last.x || now.y != last.y;
    if (moved) {
      // One pixel sideways is one step of frequency; one pixel up is two of amplitude. From 100
      // and 100, a move of 10 right and 5 up gives 110 and 110.
      record_.cloudFrequency = std::clamp(record_.cloudFrequency + now.x - last.x, 0, kFrequencyMax);
      record_.cloudAmplitude =
          std::clamp(record_.cloudAmplitude - 2 * (now.y - last.y), -kAmplitudeLimit, kAmplitudeLimit);
      DrawCloudShape();
      // The position advances even when a value was held at its limit, so turning back takes
      // effect at once.
      last = now;
    }
    std::snprintf(help, sizeof help, "%ld  %ld", long(record_.cloudFrequency), long(record_.cloudAmplitude));
    SendDragHelp(cloudShape_, help);
    // The help first, then the screen: shown before it, the help would lag one move behind.
    if (moved || first) console->Update();
    first = false;
  }
  ResetLevel();
  // One write after the release makes the whole drag one undo action, and none if the values end
  // where they began.
  return WriteAndRefresh();
}

CImElement* CSkyFogPalette::Dot(int32_t number) const {
  return number >= 0 && number < kMemoryDots ? dots_[size_t(number)] : nullptr;
}

// Dot 0 has no snapshot, so dots 1 to 5 use entries 0 to 4.
bool CSkyFogPalette::DotStored(int32_t number) const {
  return number >= 1 && number < kMemoryDots && snapshots_[size_t(number - 1)].stored;
}

// The dot lit before goes back to its stored picture first, so at most one is lit.
void CSkyFogPalette::LightDot(CImElement* dot) {
  if (litDot_ && litDot_ != dot) ShowPicture(litDot_, kDotStored);
  ShowPicture(dot, kDotLit);
  litDot_ = dot;
}

void CSkyFogPalette::UnlightDot() {
  if (litDot_) ShowPicture(litDot_, kDotStored);
  litDot_ = nullptr;
}

int32_t CSkyFogPalette::UseMemoryDot(int32_t number, bool alt) {
  if (number < 1 || number >= kMemoryDots) return kResultHandled;
  Snapshot& snapshot = snapshots_[size_t(number - 1)];
  // Alt clears the mark alone; the old settings stay in the entry, unused, until the next store
  // overwrites them.
  if (alt) {
    snapshot.stored = false;
  } else if (snapshot.stored) {
    record_.CopyFrom(snapshot.settings);
    RefreshControls();
    WriteAndRefresh();
  } else {
    // Storing copies the record aside and touches neither the document nor its undo.
    snapshot.settings.CopyFrom(record_);
    snapshot.stored = true;
  }
  return kResultHandled;
}

int32_t CSkyFogPalette::SkyModeMenu(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = CMenuTable::Create(Environment(), kSkyModeMenu, menu)) return err;
  if (int32_t err = menu->BuildPopup()) return err;
  const int32_t checked = menu->FindCommand(intptr_t(record_.skyMode));
  if (checked > 0) menu->CheckItem(checked, true, nullptr, true);
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen <= 0) return kResultHandled;
  const FourCC code = SkyMenuCode(*menu, chosen);
  if (code == 0 || code == record_.skyMode) return kResultHandled;
  record_.skyMode = code;
  // Relies on the menu items standing in the order of the dial's pictures, as kModes does: item 1
  // shows picture 0.
  ShowPicture(skyMode_, chosen - 1);
  DrawSkyModePicker();
  WriteAndRefresh();
  return kResultHandled;
}

int32_t CSkyFogPalette::OptionsMenu(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = CMenuTable::Create(Environment(), kOptionsMenu, menu)) return err;
  if (int32_t err = menu->BuildPopup()) return err;
  for (int32_t item = 1; item <= menu->Count(); ++item) {
    const FourCC code = SkyMenuCode(*menu, item);
    const uint8_t* byte = OptionByte(code);
    // Auto render belongs to the palette and has no byte in the record, so it is tested apart. A
    // code without a byte stays unchecked.
    const bool on = code == kAutoRenderCode ? autoRender_ : byte && *byte;
    if (on) menu->CheckItem(item, true, nullptr, true);
  }
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen <= 0) return kResultHandled;
  return ChooseOption(SkyMenuCode(*menu, chosen));
}

// The pointer leads into record_, so writing through it edits the record directly; a write to the
// document must follow.
uint8_t* CSkyFogPalette::OptionByte(FourCC code) {
  if (code == kStarsCode) return &record_.stars;
  if (code == kStratusCode) return &record_.stratus;
  if (code == kCumulusCode) return &record_.cumulus;
  return record_.Option(code);
}

int32_t CSkyFogPalette::ChooseOption(FourCC code) {
  if (code == kAutoRenderCode) {
    // Not part of the sky's settings, so nothing is written and no undo is made.
    autoRender_ = !autoRender_;
    return kResultHandled;
  }
  if (code == kEditorCode) {
    CElementMessage m(CElementMessage::kUsed, "edit sky&fog", nullptr, kCanvasName,
                      CElementMessage::kBroadcast);
    Function().Broadcast(m);
    return kResultHandled;
  }
  if (code == kResetCode) {
    ResetSky();
    return kResultHandled;
  }
  uint8_t* byte = OptionByte(code);
  if (!byte) return kResultHandled;
  *byte = *byte ? 0 : 1;
  // The two visible-air fine steps exclude each other.
  if (*byte && code == kSkyOptionVisibleAir500) record_.visibleAir1000 = 0;
  // Switching one on clears the other before the write, so both changes share one undo action.
  // Switching one off leaves the other as it was.
  if (*byte && code == kSkyOptionVisibleAir1000) record_.visibleAir500 = 0;
  WriteAndRefresh();
  return kResultHandled;
}
