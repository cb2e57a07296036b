// The deep texture editor's noise and phase panels: which slot each works on, the noise shuttle
// that shifts the three frequencies while held off centre, the phase amplitude slider, their
// arrows, and the buttons that open the set-up editor.
#include <algorithm>
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "materials/C3dTexture.h"
#include "materials/texture/TxtPrepare.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// The index is the slot number: 0 to 2 are components and 3 is the global slot. Binding, lighting
// and click matching look the buttons up by these strings, so the order here decides which
// component a click selects.
constexpr const char* kNoiseSlotNames[CDeepTextureEditor::kSlotCount] = {"noise comp1", "noise comp2",
                                                                         "noise comp3", "noise comp4"};
constexpr const char* kPhaseSlotNames[CDeepTextureEditor::kSlotCount] = {"phase comp1", "phase comp2",
                                                                         "phase comp3", "phase comp4"};
constexpr int32_t kMaxAmplitude = 1000;
// Bounds one shift, not the resulting frequency, which ShiftNoise leaves unclamped.
constexpr int32_t kMaxShift = 1000;

// The selected slot lives in UserData(0) of the panel element. A panel that is absent or holds a
// value outside 0 to 3 reads as slot 0, so callers can index by the result without another check.
int32_t PanelSlot(const CDeepTextureEditor& editor, int32_t panel) {
  CElement* e = editor.PanelElement(panel);
  const intptr_t slot = e ? e->UserData(0) : 0;
  return slot >= 0 && slot < CDeepTextureEditor::kSlotCount ? int32_t(slot) : 0;
}

// The kind sits in bits 2 to 7 of the code, so the two low bits alone do not count: code 3 gives 0
// and false, code 4 gives 1 and true.
bool HasPatternKind(int32_t code) { return ((code >> 2) & 63) != 0; }

// Null or an element that is not a CImElement is passed over, so callers hand in lookups
// unchecked.
void SetLit(CElement* element, double opacity, bool redraw) {
  if (auto* im = dynamic_cast<CImElement*>(element)) im->SetImOpacity(opacity, redraw);
}

// Pairs with SetLit: the arrows save this value before lighting up and put it back on release.
double OpacityOf(const CElement* element) {
  auto* im = dynamic_cast<const CImElement*>(element);
  return im ? im->ImOpacity() : 0;
}

// A name that finds no text element is ignored, so the edit goes on even if its number cannot be
// shown.
void ShowPanelNumber(CDeepTextureEditor& editor, const char* name, int32_t value, bool redraw) {
  if (auto* t = dynamic_cast<CTxElement*>(editor.Element(name)))
    SetElementLocalText(t, std::to_string(value), redraw, 1);
}

// Puts the knob's left edge at `left` (panel coordinates of the track's parent).
void PlaceKnob(CElement* knob, int32_t left, bool redraw) {
  // The element moves by a distance, not to a position, so the target is turned into a difference
  // first; a difference of 0 skips the move and its redraw.
  if (!knob) return;
  const int32_t dx = left - knob->PhLocation().left;
  if (dx != 0) knob->Translate(dx, 0, redraw);
}

// The scrubbers measure pointer travel from this point in desktop coordinates, which is also what
// MoveCursorTo and PointerLoc use.
QPoint KnobCentre(CDeepTextureEditor& editor, const CElement* knob) {
  const QRect r = knob->PhLocation();
  return editor.LocalToQuorlDesktop(QPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Slots 0 to 2 give the component's own phase, any other the global one. The reference points into
// the data, so a write through it changes the texture. PreparePhase must split the slots the same
// way, or the wrong phase would be prepared after an edit.
CTxtPhaseParams& PhaseOf(CTxtData& data, int32_t slot) {
  return slot >= 0 && slot < 3 ? data.components[slot].phase : data.globalPhase;
}

// Call after changing the amplitude. The global phase also has derived state kept beside it in the
// data, hence the different call.
void PreparePhase(CTxtData& data, int32_t slot) {
  if (slot >= 0 && slot < 3)
    PrepareComponentPhase(data.components[slot]);
  else
    PrepareGlobalPhase(data.globalPhase, data.globalPhaseState);
}

// The pointer hides for a scrub and shows again at the end when it was visible.
struct ScrubPointer {
  // Not owned; it must outlive the scrub.
  CAppl* appl;
  bool wasHidden;
  explicit ScrubPointer(CAppl* a) : appl(a), wasHidden(a->PointerHidden()) {
    if (!wasHidden) appl->HidePointer();
  }
  // The destructor restores the pointer on whichever way the scrub is left. A pointer that was
  // already hidden at the start stays hidden.
  ~ScrubPointer() {
    if (!wasHidden) appl->ShowPointer();
  }
};

// The step of an arrow held past its delay: 1, larger with Shift and more with Shift and Alt.
int32_t HeldStep(CAppl* appl, int32_t withShift, int32_t withShiftAlt) {
  // Alt without Shift still gives 1; it only matters once Shift is down.
  if (!appl->ShiftDown()) return 1;
  return appl->OptionDown() ? withShiftAlt : withShift;
}

// The press goes to the editor that owns the element, and the call lasts until the button is
// released. With no editor the answer is 0, not handled.
int32_t NoiseKnobProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  return editor ? editor->ApplyNoiseScrubber(element) : 0;
}

int32_t PhaseKnobProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  return editor ? editor->ApplyPhaseScrubber(element) : 0;
}

// The direction comes from the element's name alone: one containing "left" gives -1, any other 1.
// Renaming the arrows would change which way they step.
int32_t ArrowDirection(const CElement* arrow) {
  return arrow->Name().find("left") != std::string::npos ? -1 : 1;
}

int32_t NoiseArrowProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  return editor ? editor->StepNoiseFrequencies(element, ArrowDirection(element)) : 0;
}

int32_t PhaseArrowProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  return editor ? editor->StepPhaseAmplitude(element, ArrowDirection(element)) : 0;
}
}  // namespace

// Binds both panels from one table, as their elements differ only by prefix, slot names and procs.
// The first failure is returned at once and leaves the later elements unbound. The names built
// here, such as "noise" + " scrubber", are the ones the rest of the code looks up.
int32_t CDeepTextureEditor::BindNoisePhaseElements() {
  struct Side {
    Panel panel;
    const char* prefix;
    const char* const* slots;
    CElEventProc knob;
    CElEventProc arrow;
  };
  const Side sides[] = {{kNoisePanel, "noise", kNoiseSlotNames, NoiseKnobProc, NoiseArrowProc},
                        {kPhasePanel, "phase", kPhaseSlotNames, PhaseKnobProc, PhaseArrowProc}};
  for (const Side& side : sides) {
    CElement* panel = panels_[size_t(side.panel)];
    const std::string p = side.prefix;
    const std::string group = "dte " + p;
    CElement* e = nullptr;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      if (int32_t err =
              FindAndBindSubElement(panel, side.slots[slot], &e, MessageButton, OpacityHover, nullptr))
        return err;
      e->SetGroup(group);
    }
    if (int32_t err = FindAndBindSubElement(panel, p + " edit", &e, PressButton, HighlightHover, nullptr))
      return err;
    e->SetGroup(group);
    if (int32_t err = FindAndBindSubElement(panel, p + " value", &e, MessageButton, OpacityHover, nullptr))
      return err;
    e->SetGroup(group);
    if (int32_t err = FindAndBindSubElement(panel, p + " scrubber", &e, side.knob, OpacityHover, nullptr))
      return err;
    e->SetUserData(2, kValueCursor);
    // The pin is only looked up, not bound: it is the track whose rectangle limits the knob, and
    // the scrubbers do nothing without it.
    if (!FindSubElement(panel, p + " scrubber pin")) return 6;
    // The arrows light only while held.
    for (const char* arrow : {" left arrow", " right arrow"}) {
      if (int32_t err = FindAndBindSubElement(panel, p + arrow, &e, side.arrow, GhostHover, nullptr))
        return err;
      SetLit(e, 0, false);
    }
  }
  return 0;
}

// Derives the knob geometry from the elements' current sizes, so it must run again if these
// change. The travel is the track width less the knob width; with a knob or pin absent it is 0,
// and the scrubbers then read a scale of 0 as no offset instead of dividing by it.
void CDeepTextureEditor::MeasureScrubbers() {
  auto travelOf = [this](const char* knob, const char* pin) {
    CElement* k = Element(knob);
    CElement* t = Element(pin);
    return k && t ? t->PhLocation().Width() - k->PhLocation().Width() : 0;
  };
  const int32_t noiseTravel = travelOf("noise scrubber", "noise scrubber pin");
  // The noise knob rests in the middle, and 1% of the travel is one unit. With a travel of 200 the
  // centre is 100 and the scale 2 pixels, so either end means a shift of 50.
  scrubbers_.noiseCentre = noiseTravel >> 1;
  scrubbers_.noiseScale = float(noiseTravel) * 0.01f;
  // Pixels per unit of 0-1000: the travel over 1001.
  scrubbers_.phaseScale = float(travelOf("phase scrubber", "phase scrubber pin")) * 0.0009990009712f;
}

// The slot is stored before the refresh because RefreshNoisePanel reads it back from the panel. A
// slot outside 0 to 3 changes nothing. With show false the panel is updated but its visibility is
// left as it is.
int32_t CDeepTextureEditor::SelectNoiseComponent(int32_t slot, bool show) {
  if (slot < 0 || slot >= kSlotCount) return 0;
  for (int32_t i = 0; i < kSlotCount; ++i) SetLit(Element(kNoiseSlotNames[i]), i == slot ? kLit : 0, true);
  panels_[kNoisePanel]->SetUserData(0, slot);
  RefreshNoisePanel();
  if (show) panels_[kNoisePanel]->Show(true);
  return 0;
}

// Same order as for noise: the slot goes into the panel first, then RefreshPhasePanel reads it and
// fetches that slot's amplitude.
int32_t CDeepTextureEditor::SelectPhaseComponent(int32_t slot, bool show) {
  if (slot < 0 || slot >= kSlotCount) return 0;
  for (int32_t i = 0; i < kSlotCount; ++i) SetLit(Element(kPhaseSlotNames[i]), i == slot ? kLit : 0, true);
  panels_[kPhasePanel]->SetUserData(0, slot);
  RefreshPhasePanel();
  if (show) panels_[kPhasePanel]->Show(true);
  return 0;
}

// The noise panel shows a shift, not a stored value, so outside a scrub the number is 0 and the
// knob centred. Parts are changed without redraw and the panel is invalidated once at the end.
void CDeepTextureEditor::RefreshNoisePanel() {
  const int32_t slot = PanelSlot(*this, kNoisePanel);
  for (int32_t i = 0; i < kSlotCount; ++i) SetLit(SlotElement(i, "noise"), i == slot ? kLit : 0, false);
  // The slot test must come first: there is no components[3], and the global slot has no noise of
  // its own to edit.
  const bool editable = slot < kGlobalSlot && HasPatternKind(Data().components[slot].noise.code);
  SetLit(Element("noise edit"), editable ? kAvailable : 0, false);
  ShowPanelNumber(*this, "noise value", 0, false);
  if (CElement* pin = Element("noise scrubber pin"))
    PlaceKnob(Element("noise scrubber"), pin->PhLocation().left + scrubbers_.noiseCentre, false);
  panels_[kNoisePanel]->Invalidated();
}

// Unlike noise, the amplitude is an absolute value, so the number and knob follow the data. The
// global slot has a phase too, so its edit button can be available.
void CDeepTextureEditor::RefreshPhasePanel() {
  const int32_t slot = PanelSlot(*this, kPhasePanel);
  for (int32_t i = 0; i < kSlotCount; ++i) SetLit(SlotElement(i, "phase"), i == slot ? kLit : 0, false);
  const CTxtPhaseParams& phase = PhaseOf(Data(), slot);
  SetLit(Element("phase edit"), HasPatternKind(phase.code) ? kAvailable : 0, false);
  ShowPanelNumber(*this, "phase value", int32_t(phase.amplitude), false);
  // With a travel of 200 a unit is about 0.1998 pixels, so amplitude 500 puts the knob 99 pixels
  // in, the fraction being cut.
  if (CElement* pin = Element("phase scrubber pin"))
    PlaceKnob(Element("phase scrubber"),
              pin->PhLocation().left + int32_t(phase.amplitude * scrubbers_.phaseScale), false);
  panels_[kPhasePanel]->Invalidated();
}

// A slot click moves the noise, phase and filter panels to the same slot, so they stay on one
// component. The noise panel is shown in any case, the other two only with Alt. An answer of 0
// means the name was not one of these buttons.
int32_t CDeepTextureEditor::HandleNoiseClick(CElementMessage& message) {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    if (!message.NameIs(kNoiseSlotNames[slot])) continue;
    const bool alt = CAppl::AltHeld();
    SelectNoiseComponent(slot, true);
    SelectPhaseComponent(slot, alt);
    SelectFilterComponent(slot, alt);
    return kResultHandled;
  }
  // The comma drops the result of OpenNoiseSetup: the click counts as handled whatever it returns.
  if (message.NameIs("noise edit")) return OpenNoiseSetup(), kResultHandled;
  return 0;
}

// Mirror of HandleNoiseClick: here the phase panel is shown and Alt brings up the noise and filter
// panels.
int32_t CDeepTextureEditor::HandlePhaseClick(CElementMessage& message) {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    if (!message.NameIs(kPhaseSlotNames[slot])) continue;
    const bool alt = CAppl::AltHeld();
    SelectPhaseComponent(slot, true);
    SelectNoiseComponent(slot, alt);
    SelectFilterComponent(slot, alt);
    return kResultHandled;
  }
  if (message.NameIs("phase edit")) return OpenPhaseSetup(), kResultHandled;
  return 0;
}

namespace {
// Adds `shift` to the noise frequencies of a component (slot 0-2) or of all three (slot 3).
void ShiftNoise(CDeepTextureEditor& editor, int32_t slot, int32_t shift) {
  // The prepare call has to follow the change, before a preview renders from the new frequencies.
  // A single component also restarts the global preview, since that one combines the components.
  CTxtData& data = editor.Data();
  if (slot < CDeepTextureEditor::kGlobalSlot) {
    for (float& f : data.components[slot].noise.frequency) f += float(shift);
    PrepareComponentNoise(data.components[slot]);
    editor.RestartPreview(slot);
    editor.RestartPreview(CDeepTextureEditor::kGlobalSlot);
    return;
  }
  // For the global slot a zero shift returns early, sparing four preview restarts on a knob
  // resting near its centre.
  if (shift == 0) return;
  for (CTxtComponent& c : data.components) {
    for (float& f : c.noise.frequency) f += float(shift);
    PrepareComponentNoise(c);
  }
  editor.RestartAllPreviews();
}

// After a change of the frequencies from outside, the set-up editor shows them again.
void ShowSetupFrequencies(CDeepTextureEditor& editor) {
  // With the set-up editor closed there is nothing to bring up to date.
  if (!editor.SetupOpen()) return;
  for (int32_t axis = 0; axis < 3; ++axis) editor.ChangeSetupValue(axis, 0, true);
  editor.DrawSetupPreview(true);
}
}  // namespace

// Works as a speed control: while the pointer is off centre, each pass of the loop adds the knob's
// shift to the frequencies again, so they run on even if the hand is still. On release the knob
// and number return to rest and the frequencies keep what they gathered.
int32_t CDeepTextureEditor::ApplyNoiseScrubber(CElement* knob) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  CElement* pin = Element("noise scrubber pin");
  if (!appl || !console || !knob || !pin) return kResultHandled;
  // Taken once before the loop, so the state kept is the one before the whole hold.
  KeepUndo();
  const int32_t slot = PanelSlot(*this, kNoisePanel);
  const QPoint reference = KnobCentre(*this, knob);
  {
    ScrubPointer pointer(appl);
    // The knob follows the pointer from its centre, hidden, so a press off centre does not jump.
    appl->MoveCursorTo(reference);
    const int32_t leftAtPress = knob->PhLocation().left;
    const QRect track = pin->PhLocation();
    const int32_t width = knob->PhLocation().Width();
    while (ButtonStillHeld(console)) {
      const QPoint now = console->PointerLoc();
      // With the pointer on the reference column no shift is added, though the previews go on
      // rendering.
      if (now.x != reference.x) {
        // The position is measured from the press, so a pointer far beyond the track must come
        // back before the knob leaves its end. std::clamp needs a track at least as wide as the
        // knob.
        const int32_t left = std::clamp(leftAtPress + now.x - reference.x, track.left, track.right - width);
        PlaceKnob(knob, left, true);
        const double offset = scrubbers_.noiseScale > 0 ? (left - track.left - scrubbers_.noiseCentre) /
                                                              double(scrubbers_.noiseScale)
                                                        : 0;
        // The cast cuts towards zero, which leaves a dead zone around the centre. At 2 pixels a
        // unit, 1 pixel right is 0.5 and adds 0; 7 pixels left is -3.5 and adds -3.
        const int32_t v = std::clamp(int32_t(offset), -kMaxShift, kMaxShift);
        ShiftNoise(*this, slot, v);
        ShowPanelNumber(*this, "noise value", v, true);
        console->Update();
      }
      // Runs on idle passes too, so the previews sharpen while the button is held.
      RefreshPendingPreviews();
    }
    // The pointer goes back to where the knob rests before it is shown again.
    appl->MoveCursorTo(reference);
    PlaceKnob(knob, pin->PhLocation().left + scrubbers_.noiseCentre, true);
    ShowPanelNumber(*this, "noise value", 0, true);
    ShowSetupFrequencies(*this);
  }
  return kResultHandled;
}

// Steps once at the press, then repeats on every pass once the delay is over. The knob and number
// show the step being added and return to rest on release.
int32_t CDeepTextureEditor::StepNoiseFrequencies(CElement* arrow, int32_t direction) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  CElement* pin = Element("noise scrubber pin");
  CElement* knob = Element("noise scrubber");
  if (!appl || !console || !arrow || !pin || !knob) return kResultHandled;
  KeepUndo();
  const double opacity = OpacityOf(arrow);
  SetLit(arrow, kLit, true);
  const int32_t slot = PanelSlot(*this, kNoisePanel);
  const QRect track = pin->PhLocation();
  const int32_t width = knob->PhLocation().Width();
  auto step = [&](int32_t d) {
    if (slot == kGlobalSlot) d = std::clamp(d, -kMaxShift, kMaxShift);
    ShiftNoise(*this, slot, d);
    ShowPanelNumber(*this, "noise value", d, true);
    // The knob is placed by the scale the scrubber reads: with a travel of 200 a step of 10 puts
    // it 20 pixels off centre, and 50 takes it to the end of the track.
    const int32_t left = track.left + scrubbers_.noiseCentre + int32_t(d * scrubbers_.noiseScale);
    PlaceKnob(knob, std::clamp(left, track.left, track.right - width), true);
    console->Update();
  };
  {
    ScrubPointer pointer(appl);
    const uint32_t pressed = QuorlClock::Ticks();
    // The first step is always 1 in the arrow's direction; Shift and Alt count only for repeats.
    step(direction);
    while (ButtonStillHeld(console)) {
      // The unsigned difference stays right when the tick counter wraps. The keys are read again
      // for each repeat, so pressing Shift during the hold changes the step.
      if (QuorlClock::Ticks() - pressed >= kRepeatDelayTicks) step(direction * HeldStep(appl, 10, 50));
      RefreshPendingPreviews();
    }
    SetLit(arrow, opacity, true);
    PlaceKnob(knob, track.left + scrubbers_.noiseCentre, true);
    ShowPanelNumber(*this, "noise value", 0, true);
  }
  return kResultHandled;
}

// An absolute slider: the amplitude follows the knob's place, and the data changes only when the
// pointer moves.
int32_t CDeepTextureEditor::ApplyPhaseScrubber(CElement* knob) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  CElement* pin = Element("phase scrubber pin");
  if (!appl || !console || !knob || !pin) return kResultHandled;
  KeepUndo();
  const int32_t slot = PanelSlot(*this, kPhasePanel);
  ScrubPointer pointer(appl);
  const QPoint reference = KnobCentre(*this, knob);
  appl->MoveCursorTo(reference);
  const QRect track = pin->PhLocation();
  const int32_t width = knob->PhLocation().Width();
  int32_t lastX = reference.x;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    if (now.x != lastX) {
      // Moves by the difference since the last pass, starting from the clamped knob. lastX
      // advances even when the knob is stopped, so reversing 30 pixels beyond the end moves the
      // knob at once.
      const int32_t left =
          std::clamp(knob->PhLocation().left + now.x - lastX, track.left, track.right - width);
      lastX = now.x;
      PlaceKnob(knob, left, true);
      const double units =
          scrubbers_.phaseScale > 0 ? (left - track.left) / double(scrubbers_.phaseScale) : 0;
      // The far end comes out at about 1001 and is clamped to 1000. With a travel of 200 a pixel
      // is worth about 5 units; the arrows reach the values between.
      const int32_t amplitude = std::clamp(int32_t(units), 0, kMaxAmplitude);
      PhaseOf(Data(), slot).amplitude = float(amplitude);
      PreparePhase(Data(), slot);
      ShowPanelNumber(*this, "phase value", amplitude, true);
      RestartPreview(slot);
      RestartPreview(kGlobalSlot);
      console->Update();
    }
    RefreshPendingPreviews();
  }
  // The pointer reappears on the knob where it was left, not where it was pressed; the pointer
  // object shows it after this, on return.
  appl->MoveCursorTo(KnobCentre(*this, knob));
  return kResultHandled;
}

// Changes the stored amplitude by a fixed step, once at the press and then on every pass after the
// delay.
int32_t CDeepTextureEditor::StepPhaseAmplitude(CElement* arrow, int32_t direction) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  CElement* pin = Element("phase scrubber pin");
  CElement* knob = Element("phase scrubber");
  if (!appl || !console || !arrow || !pin || !knob) return kResultHandled;
  KeepUndo();
  const double opacity = OpacityOf(arrow);
  SetLit(arrow, kLit, true);
  const int32_t slot = PanelSlot(*this, kPhasePanel);
  // Read once at the press, so here Shift and Alt also apply to the first step, and changing them
  // during the hold has no effect.
  const int32_t d = direction * HeldStep(appl, 10, 100);
  auto step = [&] {
    CTxtPhaseParams& phase = PhaseOf(Data(), slot);
    // A step beyond the range lands on its end: 995 plus 10 gives 1000, 5 minus 10 gives 0.
    const int32_t amplitude = std::clamp(int32_t(phase.amplitude + float(d)), 0, kMaxAmplitude);
    phase.amplitude = float(amplitude);
    PreparePhase(Data(), slot);
    ShowPanelNumber(*this, "phase value", amplitude, true);
    PlaceKnob(knob, pin->PhLocation().left + int32_t(amplitude * scrubbers_.phaseScale), true);
    RestartPreview(slot);
    RestartPreview(kGlobalSlot);
    console->Update();
  };
  {
    ScrubPointer pointer(appl);
    const uint32_t pressed = QuorlClock::Ticks();
    step();
    while (ButtonStillHeld(console)) {
      if (QuorlClock::Ticks() - pressed >= kRepeatDelayTicks) {
        step();
      }
      RefreshPendingPreviews();
    }
    // The arrow returns to the opacity it had before the press.
    SetLit(arrow, opacity, true);
  }
  return kResultHandled;
}
