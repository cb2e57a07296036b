/*
 * Finds the palette's elements by name, attaches their press and hover procedures, and turns the
 * messages they send into edits of one settings record. Two copies carry the state: record_ is
 * what the controls edit, and applied_ is compared with it to tell whether there is anything to
 * write. Edits go through WriteAndRefresh, which writes nothing while the two are equal and
 * otherwise calls TransferRecord with an undo. SetupFromResource binds the element pointers first,
 * then joins the heartbeat and prepares the sun control, so drawing and message handling rely on
 * it having succeeded.
 */
#include "palettes/CSkyFogPalette.h"

#include <iterator>
#include <memory>
#include <string>

#include <cstdio>
#include <cstring>

#include "app/ButtonBehaviours.h"
#include "app/CUICommandFunction.h"
#include "app/ElementForwarders.h"
#include "docwindow/CEditedDocument.h"
#include "render/sky/C3dBaseSky.h"
#include "editing/CSkyFogUndo.h"
#include "palettes/ColorSwatch.h"
#include "palettes/SkyFogUndoState.h"
#include "palettes/SkySettingsEqual.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {
// The element must not be null; BindElements calls this after FindByName has reported success.
void BindSkyFog(CElement* e, CElEventProc press, CElEventProc hover) {
  e->SetButtonDownProc(press);
  e->SetPointerProc(hover);
  e->SetKeyDownProc(nullptr);
}

// Null when the element is not an image element. BindElements stores the result unchecked and
// tests the whole set at its end.
CImElement* SkyFogImage(CElement* e) { return dynamic_cast<CImElement*>(e); }

// Swatches of one size share their pictures in the layout; each is filled with a colour of its
// own, so each gets copies it alone paints into.
void GiveOwnPictures(CImElement* swatch) {
  // A swatch that is not an image element arrives as null and is passed over here; BindElements
  // rejects it afterwards.
  if (!swatch) return;
  const CIxImage& shared = swatch->Pictures();
  CIxImage own(shared.Name(), {});
  for (int32_t i = 0; i < shared.Count(); ++i)
    if (const CImage* picture = shared.Image(i)) own.Add(std::make_shared<CImage>(*picture));
  // `shared` refers to the swatch's present set, so the index, like the pictures, is read before
  // SetPictures replaces that set.
  own.SetIndex(shared.Index());
  swatch->SetPictures(own, false);
}

// The swatch element names, in the palette's order.
constexpr const char* kSkySwatchNames[CSkyFogPalette::kSwatchCount] = {"sky mode picker",
                                                                       "shadow intensity picker",
                                                                       "fog height & intensity picker",
                                                                       "haze intensity picker",
                                                                       "cloud height picker",
                                                                       "cloud cover picker",
                                                                       "sun picker"};
// The order must match the `sliders` array in BindElements: both are walked with the same index.
constexpr const char* kSkySliderNames[] = {"shadow intensity", "haze intensity", "cloud height",
                                           "cloud cover"};
}  // namespace

CSkyFogPalette::CSkyFogPalette(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {
  SetDraggable(true);
  SetStacking(kStackFloating);
  SetHasShadows(true);
  SetRootOptions(kTakesHeartbeat);
  record_.sunFromCamera = 1;
  ResetLevel();
}

// The heartbeat list was given this object's address, so the entry has to go before the object
// does. The application may already be gone, hence the test.
CSkyFogPalette::~CSkyFogPalette() {
  if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CSkyFogPalette::HeartbeatProc);
}

// Null for a null element and for one whose canvas is not this palette.
CSkyFogPalette* CSkyFogPalette::Of(const CElement* element) {
  return element ? dynamic_cast<CSkyFogPalette*>(element->Canvas()) : nullptr;
}

// A null window detaches the palette. The pointer is kept without ownership. The window's sky is
// handed the moon picture at once, because the palette is what holds it.
int32_t CSkyFogPalette::SetDocWindow(CEditedDocument* window) {
  doc_ = window;
  if (doc_) GiveMoonPicture(doc_->Sky());
  return kResultOK;
}

// Can be run again: an existing root is kept and the elements are bound anew. A failing step
// returns its error and leaves what the earlier steps did in place.
int32_t CSkyFogPalette::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  if (int32_t err = BindElements()) return err;
  if (CAppl* appl = CAppl::Appl()) {
    // Removing before subscribing keeps a repeated setup from entering the heartbeat twice.
    appl->RemoveFromHCF(this, &CSkyFogPalette::HeartbeatProc);
    beating_ = appl->SubscribeToHCF(this, &CSkyFogPalette::HeartbeatProc);
    if (!beating_) return 13;
  }
  InitSunControl();
  if (Root()) Root()->Invalidated();
  return kResultOK;
}

// Stops at the first name the layout lacks and returns that error, so an incomplete layout fails
// the setup instead of leaving a control dead.
int32_t CSkyFogPalette::BindElements() {
  CElement* e = nullptr;
  if (int32_t err = FindByName("sky&fog text", &e)) return err;
  BindSkyFog(e, nullptr, nullptr);
  // The other tabs show through: only their hover flashes them.
  for (const char* name : {"create text", "edit text"}) {
    if (int32_t err = FindByName(name, &e)) return err;
    BindSkyFog(e, &TabButtonDown, &SkyFogTabHover);
    if (CImElement* tab = SkyFogImage(e)) tab->SetImOpacity(0.0, false);
  }
  for (const char* name : {"create plopup", "edit plopup", "sky&fog plopup"}) {
    if (int32_t err = FindByName(name, &e)) return err;
    BindSkyFog(e, &LibraryButtonDown, &SkyFogLibraryHover);
  }
  if (int32_t err = FindByName("sky mode", &e)) return err;
  BindSkyFog(e, &SkyModeButtonDown, &SkyFogPlainHover);
  skyMode_ = SkyFogImage(e);
  CImElement** sliders[] = {&shadowSlider_, &hazeSlider_, &cloudHeightSlider_, &cloudCoverSlider_};
  for (size_t i = 0; i < std::size(kSkySliderNames); ++i) {
    if (int32_t err = FindByName(kSkySliderNames[i], &e)) return err;
    BindSkyFog(e, &SkySliderButtonDown, &SkyFogPlainHover);
    // Value 1 holds the cursor resource: 112 for a slider here, 124 for the pads below.
    e->SetValue(1, kCursorSlider);
    *sliders[i] = SkyFogImage(e);
  }
  if (int32_t err = FindByName("fog height & intensity", &e)) return err;
  BindSkyFog(e, &FogPadButtonDown, &SkyFogPlainHover);
  e->SetValue(1, kCursorPad);
  fogPad_ = SkyFogImage(e);
  for (int32_t i = 0; i < kSwatchCount; ++i) {
    if (int32_t err = FindByName(kSkySwatchNames[i], &e)) return err;
    // The sky mode picker gets the sampling press, and its messages carry the point as well as the
    // colour: StoreSkyModeColour needs the point to tell which of three bands was meant.
    BindSkyFog(e, i == kSkyModePicker ? &ColorSwatchSample : &ColorSwatchPress, &SkyFogPlainHover);
    swatches_[size_t(i)] = SkyFogImage(e);
    GiveOwnPictures(swatches_[size_t(i)]);
  }
  if (int32_t err = FindByName("cloud freq & amp", &e)) return err;
  BindSkyFog(e, &SkyPadButtonDown, &SkyFogPlainHover);
  e->SetValue(1, kCursorPad);
  cloudShape_ = SkyFogImage(e);
  if (int32_t err = FindByName("sun light control", &e)) return err;
  BindSkyFog(e, &SkyPadButtonDown, &SunControlHover);
  sunControl_ = SkyFogImage(e);
  if (int32_t err = FindByName("randomize button", &e)) return err;
  BindSkyFog(e, &PressButtonDown, &SkyFogPulseHover);
  if (int32_t err = FindByName("sun / moon", &e)) return err;
  BindSkyFog(e, &SunMoonButtonDown, &SkyFogPlainHover);
  sunMoon_ = SkyFogImage(e);
  if (int32_t err = FindByName("sky mode menu", &e)) return err;
  BindSkyFog(e, &ForwardEventAsMessage, &SkyFogPlainHover);
  if (int32_t err = FindByName("sky&fog menu", &e)) return err;
  BindSkyFog(e, &ForwardEventAsMessage, &SkyFogPulseHover);
  // Runs from "sky 5 dot" down to "sky 0 dot"; each name fits the buffer with room to spare.
  for (int32_t n = kMemoryDots - 1; n >= 0; --n) {
    char name[16];
    std::snprintf(name, sizeof name, "sky %d dot", int(n));
    if (int32_t err = FindByName(name, &e)) return err;
    BindSkyFog(e, &SkyMemoryDotButtonDown, &SkyFogPlainHover);
    e->SetValue(0, n);
    dots_[size_t(n)] = SkyFogImage(e);
  }
  // FindByName has already caught missing names. These tests catch elements that exist but are not
  // image elements, so that later code can rely on every pointer after a successful setup.
  for (CImElement* s : swatches_)
    if (!s) return kResultNotValid;
  for (CImElement* d : dots_)
    if (!d) return kResultNotValid;
  if (!skyMode_ || !cloudShape_ || !sunControl_ || !sunMoon_ || !fogPad_ || !shadowSlider_ || !hazeSlider_ ||
      !cloudHeightSlider_ || !cloudCoverSlider_)
    return kResultNotValid;
  return kResultOK;
}

// The order of the tests matters: the editor's "ok" and the "sky&fog text" press are taken before
// the group filter, since the first comes under another group and the second may. Past the filter,
// names belong to this palette.
int32_t CSkyFogPalette::HandleElementMessage(CElementMessage& m) {
  if (m.GroupIs(kEditorGroup) && m.NameIs("ok")) {
    // The editor wrote its settings with their own undo action already; writing again would
    // push a second action and lose the first from a ring of one.
    if (!SameSkyFogSettings(record_, applied_)) TransferRecord(false, false, true);
    RefreshControls();
    return kResultHandled;
  }
  if (m.kind == CElementMessage::kUsed && m.NameIs("sky&fog text")) {
    ToFront();
    Show();
    UpdateIfVisible();
    return kResultHandled;
  }
  if (!m.GroupIs(kCanvasName)) return CPaletteCanvas::HandleElementMessage(m);
  const int32_t kind = m.kind;
  if (kind == CElementMessage::kUsed) {
    // Dot 0 has no stored settings, so it is handled before the loop over dots 1 to 5.
    if (m.NameIs("sky 0 dot")) {
      ResetSky();
      return kResultHandled;
    }
    for (int32_t n = 1; n < kMemoryDots; ++n)
      if (dots_[size_t(n)] && m.NameIs(dots_[size_t(n)]->Name().c_str()))
        return UseMemoryDot(int32_t(m.data[0]), m.data[1] != 0);
    if (m.NameIs("sky mode menu")) return SkyModeMenu(m.point1);
    if (m.NameIs("sky&fog menu")) return OptionsMenu(m.point1);
    if (m.NameIs("randomize button")) {
      RandomizeSky();
      WriteAndRefresh();
    } else if (m.NameIs("sun light control")) {
      DrawSunControl();
    } else if (m.NameIs("sun / moon")) {
      SwapSunAndMoon();
      WriteAndRefresh();
    }
    // The random sky, the sun control and the sun and moon swap fall through to the base class;
    // the dots and menus above have returned their own result.
    return CPaletteCanvas::HandleElementMessage(m);
  }
  if (kind == CElementMessage::kDragEnd)
    for (int32_t i = 0; i < kSwatchCount; ++i)
      if (m.NameIs(kSkySwatchNames[i])) {
        // The mask drops the top byte, because the record keeps bare 24-bit colours and the opaque
        // byte is added when a swatch is painted: 0xFF573925 is stored as 0x573925.
        const int32_t result = FinalPick(static_cast<Swatch>(i), uint32_t(m.data[0]) & 0xFFFFFF, m.point1);
        return i == kSkyModePicker ? kResultHandled
                                   : (result ? result : CPaletteCanvas::HandleElementMessage(m));
      }
  // While the pointer samples, the record and the picker follow it but nothing is written. The
  // write comes with the drag end through FinalPick, so one pick makes one undo action.
  if (kind == CElementMessage::kNotify && m.NameIs(kSkySwatchNames[kSkyModePicker])) {
    StoreSkyModeColour(uint32_t(m.data[0]) & 0xFFFFFF, m.point1);
    DrawSkyModePicker();
    return kResultHandled;
  }
  // Notifications and drag ends are treated alike; one that brings no new value is dropped by
  // WriteAndRefresh.
  if (kind == CElementMessage::kNotify || kind == CElementMessage::kDragEnd) {
    if (m.NameIs("haze intensity") || m.NameIs("cloud height") || m.NameIs("shadow intensity") ||
        m.NameIs("fog height & intensity")) {
      WriteAndRefresh();
    } else if (m.NameIs("cloud cover")) {
      // Cover without a cloud layer would show nothing; a click that left the cover is no edit.
      if (record_.cloudCover != applied_.cloudCover && !record_.stratus && !record_.cumulus)
        record_.cumulus = 1;
      WriteAndRefresh();
    } else if (m.NameIs("cloud freq & amp")) {
      DragCloudShape();
    } else if (m.NameIs("sun light control")) {
      DragSun(m.point1);
    } else if (m.NameIs("sky mode")) {
      DrawSkyModePicker();
      WriteAndRefresh();
    }
  }
  return CPaletteCanvas::HandleElementMessage(m);
}

int32_t CSkyFogPalette::HandleButtonDown(const CEvent& event) {
  // A stray right click must not reset or randomise the sky, nor drag a slider.
  if (event.button != 1) return kResultHandled;
  return CPaletteCanvas::HandleButtonDown(event);
}

int32_t CSkyFogPalette::WriteAndRefresh() {
  // A release or a choice that changed nothing is no edit: the remembered undo stays the edit
  // before it, and no render starts (one would take the second press of a double click).
  if (SameSkyFogSettings(record_, applied_)) {
    UnlightDot();
    return kResultOK;
  }
  return TransferRecord(false, true, true);
}

// The plain swatches set `target` and share the ending. The sky mode and the sun return early
// because more than a swatch must be redrawn, and the default returns before a null target could
// be used. The swatch and colour pairs must agree with the table in RefreshControls.
int32_t CSkyFogPalette::FinalPick(Swatch which, uint32_t colour, QPoint where) {
  uint32_t* target = nullptr;
  switch (which) {
    case kSkyModePicker:
      StoreSkyModeColour(colour, where);
      DrawSkyModePicker();
      return WriteAndRefresh();
    case kShadowPicker:
      target = &record_.colours[SkyFogSettings::kAmbientColour];
      break;
    case kFogPicker:
      target = &record_.colours[SkyFogSettings::kFogColour];
      break;
    case kHazePicker:
      target = &record_.colours[SkyFogSettings::kHazeColour];
      break;
    case kCloudHeightPicker:
      target = &record_.colours[SkyFogSettings::kDomeColour];
      break;
    case kCloudCoverPicker:
      target = &record_.colours[SkyFogSettings::kCumulusColour];
      break;
    case kSunPicker:
      record_.colours[SkyFogSettings::kDiscColour] = colour;
      // The ramps are rebuilt after the colour is stored and before the ball is drawn, the order
      // RefreshControls keeps too.
      BuildSunRamps();
      FillSwatch(swatches_[kSunPicker], colour);
      DrawSunControl();
      return WriteAndRefresh();
    default:
      return kResultOK;
  }
  *target = colour;
  FillSwatch(swatches_[size_t(which)], colour);
  return WriteAndRefresh();
}

// With the sky off there is one colour and the point is ignored. A custom sky has three bands,
// told apart by the point, which must be in the coordinates of PhLocation. Other modes store
// nothing.
void CSkyFogPalette::StoreSkyModeColour(uint32_t colour, QPoint where) {
  if (record_.skyMode == kSkyModeOff) {
    record_.colours[SkyFogSettings::kDefaultColour] = colour;
    return;
  }
  CImElement* picker = swatches_[kSkyModePicker];
  if (record_.skyMode != kSkyModeCustom || !picker) return;
  const QRect r = picker->PhLocation();
  const int32_t x = where.x - r.left, y = where.y - r.top;
  const int32_t w = r.Width(), h = r.Height();
  // Points on the border or between bands change nothing. For a picker 60 wide, x from 1 to 19
  // sets the halo, 21 to 39 the base and 41 to 59 the horizon, while 20 and 40 are ignored.
  if (y < 1 || y > h - 1) return;
  if (x >= 1 && x <= w / 3 - 1)
    record_.colours[SkyFogSettings::kHaloColour] = colour;
  else if (x >= w / 3 + 1 && x <= 2 * w / 3 - 1)
    record_.colours[SkyFogSettings::kBaseColour] = colour;
  else if (x >= 2 * w / 3 + 1 && x <= w - 1)
    record_.colours[SkyFogSettings::kHorizonColour] = colour;
}

// Updates the console at once, so the new picture is on screen before the caller goes on, for
// example to a write. If the index cannot be set, no update is made.
void CSkyFogPalette::ShowPicture(CImElement* element, int32_t index) {
  if (!element || element->SetIndex(index) != kResultOK) return;
  if (element->Canvas() && element->Canvas()->Console()) element->Canvas()->Console()->Update();
}

// The element serves to decide whether the message carries the palette's group name; its own name
// is not sent. The text "100  40" goes out as "22100  40".
void CSkyFogPalette::SendDragHelp(CElement* element, const char* text) {
  std::string top = "22";
  top += text;
  CElementMessage m(CElementMessage::kHelpLine, top.c_str(), "02 ", element ? kCanvasName : nullptr,
                    CElementMessage::kBroadcast);
  Function().Broadcast(m);
}
