// The deep texture editor's set-up editor: the pattern kind, dimensions, octave mode and count,
// frequencies and angles of one noise or phase, with a cube preview. The set-up as it was at
// opening is kept for "nedit reset" and "nedit cancel".
#include <algorithm>
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "mateditors/dte/SetupPreview.h"
#include "materials/C3dTexture.h"
#include "materials/texture/TxtPrepare.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// An index into this table is the axis number used throughout: 0 to 2 are the frequencies, 3 and 4
// the two angles. Element names are built from it, so axis 3 gives "nedit XY value", and a renamed
// entry no longer matches its elements.
constexpr const char* kAxisNames[5] = {"X", "Y", "Z", "XY", "YZ"};
constexpr const char* kDimsNames[3] = {"1D noise", "2D noise", "3D noise"};
constexpr int32_t kMaxAngle = 360;
constexpr int32_t kMaxOctaves = 8;
// Pixels of octave drag per octave.
constexpr int32_t kPixelsPerOctave = 5;

// The words of the edited set-up, whichever of noise or phase it is.
struct SetupWords {
  // The pointers lead into the live noise or phase, so a write through them edits it at once. When
  // nothing is being edited they are all null, which is why users of WordsOf test code first.
  int32_t* code;
  float* angle1;
  float* angle2;
  float* frequency;
};

SetupWords WordsOf(CDeepTextureEditor::SetupEdit& s) {
  if (s.noise) return {&s.noise->code, &s.noise->angle1, &s.noise->angle2, s.noise->frequency};
  if (s.phase) return {&s.phase->code, &s.phase->angle1, &s.phase->angle2, s.phase->frequency};
  return {nullptr, nullptr, nullptr, nullptr};
}

// TakeSetup leaves the slot in the panel's user data 0. A missing panel or a value out of range
// falls back to slot 0, so the result can index the components or name the global slot without
// another test.
int32_t SetupSlot(const CDeepTextureEditor& editor) {
  CElement* panel = editor.PanelElement(CDeepTextureEditor::kSetupPanel);
  const intptr_t slot = panel ? panel->UserData(0) : 0;
  return slot >= 0 && slot < CDeepTextureEditor::kSlotCount ? int32_t(slot) : 0;
}

// An element that is null or not an image element is passed over silently, because the cast then
// gives null.
void SetupLit(CElement* element, double opacity, bool redraw) {
  if (auto* im = dynamic_cast<CImElement*>(element)) im->SetImOpacity(opacity, redraw);
}

double SetupOpacity(const CElement* element) {
  auto* im = dynamic_cast<const CImElement*>(element);
  return im ? im->ImOpacity() : 0;
}

void SetupText(CDeepTextureEditor& editor, const std::string& name, const std::string& text, bool redraw) {
  if (auto* t = dynamic_cast<CTxElement*>(editor.Element(name))) SetElementLocalText(t, text, redraw, 1);
}

// The index counts from 0, as the kind and mode in the code word do, while the menu's own item
// numbers count from 1. An index out of range gives an empty text.
std::string MenuItemText(const CMenuTable* menu, int32_t index) {
  return menu && index >= 0 && index < menu->Count() ? MacToWindows(menu->Item(index).Text()) : "";
}

// The edited set-up's value on an axis: frequencies X, Y, Z, then the two angles.
int32_t AxisValue(const SetupWords& w, int32_t axis) {
  // The cast cuts the fraction off: a frequency of 2.75 reads as 2 here, both in the panel and in
  // the cube preview, while the stored float keeps its .75. The words must not be null.
  if (axis < 3) return int32_t(w.frequency[axis]);
  return int32_t(axis == 3 ? *w.angle1 : *w.angle2);
}

// Prepares the edited set-up again from its words.
void ReprepareSetup(CDeepTextureEditor& editor) {
  CTxtData& data = editor.Data();
  const int32_t slot = SetupSlot(editor);
  const CDeepTextureEditor::SetupEdit& s = editor.Setup();
  // A slot below kGlobalSlot is a component with its own noise and phase. The global slot has a
  // phase only, kept outside the component array, so it must not be used as an index here.
  if (slot < CDeepTextureEditor::kGlobalSlot) {
    if (s.noise) PrepareComponentNoise(data.components[slot]);
    if (s.phase) PrepareComponentPhase(data.components[slot]);
  } else if (s.phase) {
    PrepareGlobalPhase(data.globalPhase, data.globalPhaseState);
  }
}

// The edited slot and the texture's global slot both start again. When the global phase is being
// edited, both calls name the same slot.
void RestartSetupPreviews(CDeepTextureEditor& editor) {
  editor.RestartPreview(SetupSlot(editor));
  editor.RestartPreview(CDeepTextureEditor::kGlobalSlot);
}

// The pointer hides for a press and comes back where it was pressed.
struct SetupPointer {
  CAppl* appl;
  QPoint press;
  bool wasHidden;
  // Whether the pointer was already hidden is noted before hiding it, so the destructor shows it
  // again only if this object hid it.
  SetupPointer(CAppl* a, QPoint p) : appl(a), press(p), wasHidden(a->PointerHidden()) {
    if (!wasHidden) appl->HidePointer();
  }
  ~SetupPointer() {
    // The pointer is moved while still hidden, so it doesn't appear for a moment where the drag
    // ended.
    appl->MoveCursorTo(press);
    if (!wasHidden) appl->ShowPointer();
  }
};

int32_t AxisArrowProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  CAppl* appl = CAppl::Appl();
  CConsole* console = editor ? editor->Console() : nullptr;
  if (!editor || !appl || !console || !editor->Setup().state) return kResultHandled;
  const int32_t axis = int32_t(element->UserData(0));
  // The direction comes from the element's name, so an arrow whose name lacks "left" counts
  // upwards.
  const int32_t sign = element->Name().find("left") != std::string::npos ? -1 : 1;
  // A step is 1, with Shift 10, with Shift and Option 100. Option without Shift still gives 1.
  const int32_t step = sign * (!appl->ShiftDown() ? 1 : appl->OptionDown() ? 100 : 10);
  // This is called once ahead of the first step, so all the repeats of one long press share a
  // single undo point.
  editor->KeepUndo();
  const double opacity = SetupOpacity(element);
  SetupLit(element, CDeepTextureEditor::kLit, true);
  auto once = [&] {
    editor->ChangeSetupValue(axis, step, true);
    editor->DrawSetupPreview(true);
    console->Update();
  };
  const uint32_t pressed = QuorlClock::Ticks();
  // The first step comes at once, so even the shortest click counts. After kRepeatDelayTicks each
  // pass of the loop steps again, and the pending previews get their turn in every pass, also
  // during the delay.
  once();
  while (ButtonStillHeld(console)) {
    if (QuorlClock::Ticks() - pressed >= CDeepTextureEditor::kRepeatDelayTicks) once();
    editor->RefreshPendingPreviews();
  }
  SetupLit(element, opacity, true);
  return kResultHandled;
}

// An endless drag: the pointer goes back to the press point after every move, each move handed
// to `moved` as (dx, dy).
template <typename Moved>
void EndlessDrag(CDeepTextureEditor& editor, CElement* element, Moved moved) {
  // Since the pointer returns to the press point, a drag never runs out of screen and each move is
  // a difference from the last pass, not a total. `moved` also receives a third argument, whether
  // Option is down.
  CAppl* appl = CAppl::Appl();
  CConsole* console = editor.Console();
  if (!appl || !console) return;
  editor.KeepUndo();
  const double opacity = SetupOpacity(element);
  SetupLit(element, CDeepTextureEditor::kLit, true);
  const QPoint press = console->PointerLoc();
  {
    SetupPointer pointer(appl, press);
    while (ButtonStillHeld(console)) {
      const QPoint now = console->PointerLoc();
      if (now.x != press.x || now.y != press.y) {
        // The pointer goes back before `moved` runs. Drawing may take a while, and what the hand
        // does meanwhile is then measured from the press point in the next pass instead of being
        // lost.
        appl->MoveCursorTo(press);
        moved(now.x - press.x, now.y - press.y, appl->OptionDown());
        console->Update();
      }
      editor.RefreshPendingPreviews();
    }
  }
  SetupLit(element, opacity, true);
}

int32_t AxisValueProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  if (!editor || !editor->Setup().state) return kResultHandled;
  const int32_t axis = int32_t(element->UserData(0));
  // One pixel sideways changes the value by one, and vertical movement is ignored. A purely
  // vertical move returns early, which spares a redraw.
  EndlessDrag(*editor, element, [&](int32_t dx, int32_t, bool) {
    if (dx == 0) return;
    editor->ChangeSetupValue(axis, dx, true);
    editor->DrawSetupPreview(true);
  });
  return kResultHandled;
}

int32_t FrequencyDragProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  if (!editor || !editor->Setup().state) return kResultHandled;
  EndlessDrag(*editor, element, [&](int32_t dx, int32_t, bool alt) {
    if (dx == 0) return;
    // The same amount is added to all three frequencies, so their differences stay and their
    // ratios do not: 4, 8, 2 dragged by 3 pixels become 7, 11, 5.
    for (int32_t axis = 0; axis < 3; ++axis) editor->ChangeSetupValue(axis, dx, true);
    if (alt)
      editor->DrawSetupPreview(true);
    else
      editor->DrawSetupPreviewFast(true);
  });
  // The last draw of the drag may have been the fast one, so the exact pattern is drawn once more
  // after release.
  editor->DrawSetupPreview(true);
  return kResultHandled;
}

int32_t DirectionDragProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  if (!editor || !editor->Setup().state) return kResultHandled;
  EndlessDrag(*editor, element, [&](int32_t dx, int32_t dy, bool alt) {
    // Shift turns both angles by the same, smaller move.
    if (CAppl::Appl()->ShiftDown()) dx = dy = std::min(dx, dy);
    // Sideways movement turns the XY angle and vertical movement the YZ angle, one degree per
    // pixel. ChangeSetupValue doesn't draw the cube itself, so both changes are made before one
    // draw.
    editor->ChangeSetupValue(3, dx, true);
    editor->ChangeSetupValue(4, dy, true);
    if (alt)
      editor->DrawSetupPreview(true);
    else
      editor->DrawSetupPreviewFast(true);
  });
  editor->DrawSetupPreview(true);
  return kResultHandled;
}
}  // namespace

// Binding stops at the first error and returns it. Success is 0, and a panel without "nedit
// preview" gives 6.
int32_t CDeepTextureEditor::BindSetupElements() {
  CElement* panel = panels_[kSetupPanel];
  CElement* e = nullptr;
  for (const char* name :
       {"1D noise", "2D noise", "3D noise", "nedit noise type", "nedit noise mode", "nedit octaves"}) {
    if (int32_t err = FindAndBindSubElement(panel, name, &e, MessageButton, OpacityHover, nullptr))
      return err;
    e->SetGroup("dte nedit");
  }
  Element("nedit octaves")->SetUserData(2, kValueCursor);
  const struct {
    const char* name;
    CElEventProc key;
  } buttons[] = {
      {"nedit ok", FlashOnReturnKey}, {"nedit cancel", FlashOnEscapeKey}, {"nedit reset", nullptr}};
  for (const auto& b : buttons) {
    if (int32_t err = FindAndBindSubElement(panel, b.name, &e, FlashButtonDown, GhostHover, b.key))
      return err;
    e->SetGroup("dte nedit");
  }
  for (int32_t axis = 0; axis < 5; ++axis) {
    const std::string base = std::string("nedit ") + kAxisNames[axis];
    if (int32_t err = FindAndBindSubElement(panel, base + " value", &e, AxisValueProc, OpacityHover, nullptr))
      return err;
    // The handlers are shared by all five axes and read the axis back from user data 0. User data
    // 2 holds the cursor kind.
    e->SetUserData(0, axis);
    e->SetUserData(2, kValueCursor);
    for (const char* side : {" left", " right"}) {
      if (int32_t err = FindAndBindSubElement(panel, base + side, &e, AxisArrowProc, GhostHover, nullptr))
        return err;
      e->SetUserData(0, axis);
      SetupLit(e, 0, false);
    }
  }
  if (int32_t err = FindAndBindSubElement(panel, "nedit freq", &e, FrequencyDragProc, GhostHover, nullptr))
    return err;
  e->SetUserData(2, kValueCursor);
  SetupLit(e, 0, false);
  if (int32_t err =
          FindAndBindSubElement(panel, "nedit direction", &e, DirectionDragProc, GhostHover, nullptr))
    return err;
  e->SetUserData(2, kTwoWayCursor);
  // Arrows and drag areas light only while held.
  SetupLit(e, 0, false);
  return FindSubElement(panel, "nedit preview") ? 0 : 6;
}

namespace {
// Points the set-up editor at the noise (or phase) of a slot and keeps it as it is now.
void TakeSetup(CDeepTextureEditor& editor, int32_t slot, bool noise) {
  CDeepTextureEditor::SetupEdit& s = editor.Setup();
  CTxtData& data = editor.Data();
  // Both pointers are cleared first because WordsOf looks at the noise before the phase: a noise
  // left from an earlier opening would be edited in place of the new phase.
  s.noise = nullptr;
  s.phase = nullptr;
  if (noise) {
    s.noise = &data.components[slot].noise;
    s.state = &data.components[slot].noiseState;
    s.savedNoise = *s.noise;
  } else {
    s.phase = slot < CDeepTextureEditor::kGlobalSlot ? &data.components[slot].phase : &data.globalPhase;
    s.state =
        slot < CDeepTextureEditor::kGlobalSlot ? &data.components[slot].phaseState : &data.globalPhaseState;
    s.savedPhase = *s.phase;
  }
  // The saved noise, phase and state are copies by value, while the pointers stay on the live
  // data. Reset and cancel write these copies back.
  s.savedState = *s.state;
  CElement* panel = editor.PanelElement(CDeepTextureEditor::kSetupPanel);
  // SetupSlot reads the slot from here, and "nedit ok" reads the second value to choose between
  // refreshing the noise and the phase panel.
  panel->SetUserData(0, slot);
  panel->SetUserData(1, noise ? 1 : 0);
}

void ShowSetupPanel(CDeepTextureEditor& editor, bool raise) {
  CElement* panel = editor.PanelElement(CDeepTextureEditor::kSetupPanel);
  if (raise) {
    // The panel ends at least one above each other panel from kFilterPanel on, and keeps its own
    // priority if that is already higher. With its own at 5 and others at 4 and 7, it gets 8.
    int32_t top = panel->Priority();
    for (int32_t p = CDeepTextureEditor::kFilterPanel; p < CDeepTextureEditor::kPanelCount; ++p)
      if (CElement* other = editor.PanelElement(p); other && other != panel)
        top = std::max(top, other->Priority() + 1);
    panel->SetPriority(top, false);
  }
  panel->Invalidated();
  panel->Show(true);
}

void ShowSetupValues(CDeepTextureEditor& editor, bool redraw);
}  // namespace

int32_t CDeepTextureEditor::OpenNoiseSetup() {
  const intptr_t slot = panels_[kNoisePanel]->UserData(0);
  // The texture itself has no noise.
  if (slot < 0 || slot >= kGlobalSlot) return 0;
  // TakeSetup has to come first, as the values and the preview are read through setup_. Both are
  // filled in without redrawing, so the panel appears complete when it is shown.
  TakeSetup(*this, int32_t(slot), true);
  ShowSetupValues(*this, false);
  DrawSetupPreview(false);
  ShowSetupPanel(*this, true);
  return kResultHandled;
}

int32_t CDeepTextureEditor::OpenPhaseSetup() {
  const intptr_t slot = panels_[kPhasePanel]->UserData(0);
  // Unlike the noise, the phase also exists for the global slot, so the whole slot range is
  // accepted. Other values return 0 and leave the current set-up alone.
  if (slot < 0 || slot >= kSlotCount) return 0;
  TakeSetup(*this, int32_t(slot), false);
  ShowSetupValues(*this, false);
  DrawSetupPreview(false);
  ShowSetupPanel(*this, false);
  return kResultHandled;
}

namespace {
// The octave count from the prepared block: a click steps it (Shift down), a drag sets it by
// the distance from the press.
int32_t StepOrDragOctaves(CDeepTextureEditor& editor, QPoint press) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = editor.Console();
  CDeepTextureEditor::SetupEdit& s = editor.Setup();
  const SetupWords w = WordsOf(s);
  if (!appl || !console || !w.code || !s.state) return kResultHandled;
  // The octave count lives twice, in the prepared block and in the code word, and both must change
  // together. The block comes first because the preview takes its count from there.
  auto apply = [&](int32_t count) {
    s.state->octaveCount = count;
    SetupText(editor, "nedit octaves", std::to_string(count), true);
    *w.code = SetupCode(s.state->dims, SetupCodeKind(*w.code), SetupCodeMode(*w.code), count);
    editor.DrawSetupPreview(true);
    RestartSetupPreviews(editor);
    ReprepareSetup(editor);
    console->Update();
  };
  SetupPointer pointer(appl, press);
  const uint32_t pressed = QuorlClock::Ticks();
  // A drag is measured from this count and from the press point, not from pass to pass, so moving
  // back to the press point restores the starting count.
  const int32_t start = s.state->octaveCount;
  bool dragging = false;
  while (ButtonStillHeld(console)) {
    // A press becomes a drag by lasting long enough, not by moving. The undo point is taken at
    // that moment, once for the whole drag.
    if (!dragging && QuorlClock::Ticks() - pressed >= CDeepTextureEditor::kRepeatDelayTicks) {
      dragging = true;
      editor.KeepUndo();
    }
    if (dragging) {
      // The division drops the remainder towards zero: from 3 octaves, 12 pixels right give 5, 4
      // pixels left still give 3, and 20 pixels left would give -1 and are held at 0. The upper
      // limit of 8 also keeps the count a single decimal digit, as the code word needs.
      const int32_t count =
          std::clamp(start + (console->PointerLoc().x - press.x) / kPixelsPerOctave, 0, kMaxOctaves);
      if (count != s.state->octaveCount) apply(count);
    }
    editor.RefreshPendingPreviews();
  }
  // The button came up before the delay was over, so this was a click: one octave up, or down with
  // Shift, stopping at 0 and 8.
  if (!dragging) {
    editor.KeepUndo();
    apply(std::clamp(start + (appl->ShiftDown() ? -1 : 1), 0, kMaxOctaves));
  }
  return kResultHandled;
}

void ShowSetupDims(CDeepTextureEditor& editor, int32_t dims, bool redraw) {
  for (int32_t d = 0; d < 3; ++d)
    SetupLit(editor.Element(kDimsNames[d]), d == dims ? CDeepTextureEditor::kLit : 0, redraw);
}

void ShowSetupValues(CDeepTextureEditor& editor, bool redraw) {
  CDeepTextureEditor::SetupEdit& s = editor.Setup();
  const SetupWords w = WordsOf(s);
  if (!w.code || !s.state) return;
  SetupText(editor, "nedit noise mode",
            MenuItemText(editor.Menu(CDeepTextureEditor::kOctaveModeMenu), SetupCodeMode(*w.code)), redraw);
  SetupText(editor, "nedit noise type",
            MenuItemText(editor.Menu(CDeepTextureEditor::kPatternKindMenu), SetupCodeKind(*w.code)), redraw);
  // This clamped copy is what the cube preview uses for its dimensions, so callers run
  // ShowSetupValues before they draw the preview. The prepared block itself is not altered.
  s.dims = std::clamp(s.state->dims, 0, 2);
  ShowSetupDims(editor, s.dims, redraw);
  SetupText(editor, "nedit octaves", std::to_string(s.state->octaveCount), redraw);
  for (int32_t axis = 0; axis < 5; ++axis)
    SetupText(editor, std::string("nedit ") + kAxisNames[axis] + " value", std::to_string(AxisValue(w, axis)),
              redraw);
}

// After a change of the code word: the preview, the previews of the slot and the preparation.
void SetupCodeChanged(CDeepTextureEditor& editor) {
  // The cube can be drawn before anything is prepared, because it reads only the words, the shown
  // dimensions and the octave count.
  editor.DrawSetupPreview(true);
  editor.PrepareWorking();
  ReprepareSetup(editor);
  RestartSetupPreviews(editor);
}
}  // namespace

void CDeepTextureEditor::RefreshSetupControls() {
  ShowSetupValues(*this, true);
  DrawSetupPreview(true);
}

void CDeepTextureEditor::ChangeSetupValue(int32_t axis, double change, bool update) {
  const SetupWords w = WordsOf(setup_);
  // Without an edited set-up, or with an axis outside 0 to 4, nothing changes.
  if (!w.code || axis < 0 || axis > 4) return;
  if (axis < 3) {
    w.frequency[axis] = float(w.frequency[axis] + change);
  } else {
    float& angle = axis == 3 ? *w.angle1 : *w.angle2;
    // Angles are cut to whole degrees and stop at the limits instead of wrapping: 350 plus 25
    // gives 360. Frequencies have no limit and may turn negative.
    angle = float(std::clamp(int32_t(angle + change), -kMaxAngle, kMaxAngle));
  }
  SetupText(*this, std::string("nedit ") + kAxisNames[axis] + " value", std::to_string(AxisValue(w, axis)),
            update);
  // With update false only the value and its text change, and the previews and the preparation are
  // left to the caller.
  if (!update) return;
  RestartSetupPreviews(*this);
  ReprepareSetup(*this);
}

// A result of 0 means the click was not for this panel or no set-up is being edited.
int32_t CDeepTextureEditor::HandleSetupClick(CElementMessage& message) {
  const SetupWords w = WordsOf(setup_);
  if (!w.code || !setup_.state) return 0;
  for (int32_t d = 0; d < 3; ++d) {
    if (!message.NameIs(kDimsNames[d])) continue;
    KeepUndo();
    ShowSetupDims(*this, d, true);
    // The dimensions are held in three places, the shown value, the prepared block and the code
    // word, and all three are set here. For 2D (1), kind 3, mode 2 and 4 octaves the code is 1 + 4
    // * 3 + 256 * 24 = 6157.
    setup_.dims = d;
    setup_.state->dims = d;
    *w.code = SetupCode(d, SetupCodeKind(*w.code), SetupCodeMode(*w.code), setup_.state->octaveCount);
    panels_[kSetupPanel]->Invalidated();
    SetupCodeChanged(*this);
    return kResultHandled;
  }
  struct Choice {
    const char* name;
    CMenuTable* menu;
    bool kind;
  };
  for (const Choice& c : {Choice{"nedit noise type", patternMenu_.get(), true},
                          Choice{"nedit noise mode", octaveMenu_.get(), false}}) {
    if (!message.NameIs(c.name) || !c.menu) continue;
    const int32_t current = c.kind ? SetupCodeKind(*w.code) : SetupCodeMode(*w.code);
    // Menu items count from 1 and the code's parts from 0: kind 3 ticks item 4, and choosing item
    // 4 stores 3.
    c.menu->CheckItem(current + 1, true, nullptr, true);
    int32_t item = 0;
    // A menu closed without a choice changes nothing and takes no undo point.
    if (c.menu->PopUp(message.point1, item) && item >= 1) {
      KeepUndo();
      const int32_t dims = setup_.state->dims, octaves = setup_.state->octaveCount;
      *w.code = c.kind ? SetupCode(dims, item - 1, SetupCodeMode(*w.code), octaves)
                       : SetupCode(dims, SetupCodeKind(*w.code), item - 1, octaves);
      SetupText(*this, c.name, MenuItemText(c.menu, item - 1), true);
      SetupCodeChanged(*this);
    }
    ToFront();
    return kResultHandled;
  }
  if (message.NameIs("nedit octaves")) return StepOrDragOctaves(*this, message.point1);
  if (message.NameIs("nedit reset")) {
    // A reset can itself be undone, and it leaves the panel open with the saved copies still in
    // place for another reset or a cancel.
    KeepUndo();
    if (setup_.noise) *setup_.noise = setup_.savedNoise;
    if (setup_.phase) *setup_.phase = setup_.savedPhase;
    *setup_.state = setup_.savedState;
    ShowSetupValues(*this, true);
    DrawSetupPreview(true);
    panels_[kSetupPanel]->Invalidated();
    RestartSetupPreviews(*this);
    ReprepareSetup(*this);
    return kResultHandled;
  }
  if (message.NameIs("nedit ok")) {
    // The edits were made in the live data all along, so accepting them copies nothing. What
    // remains is to hide the panel and refresh the one it was opened from.
    panels_[kSetupPanel]->Hide(true);
    if (panels_[kSetupPanel]->UserData(1))
      RefreshNoisePanel();
    else
      RefreshPhasePanel();
    RestartSetupPreviews(*this);
    PrepareWorking();
    return kResultHandled;
  }
  if (message.NameIs("nedit cancel")) return CancelSetupEdit();
  return 0;
}

int32_t CDeepTextureEditor::CancelSetupEdit() {
  panels_[kSetupPanel]->Hide(true);
  // Whatever undo did meanwhile, the set-up goes back to how it was at opening.
  if (setup_.state) {
    if (setup_.noise) *setup_.noise = setup_.savedNoise;
    if (setup_.phase) *setup_.phase = setup_.savedPhase;
    *setup_.state = setup_.savedState;
  }
  RestartSetupPreviews(*this);
  PrepareWorking();
  return kResultHandled;
}

namespace {
// What the preview shows: the values as the panel shows them and the code word rebuilt from the
// shown dimensions and the prepared octave count.
bool SetupPreviewValues(CDeepTextureEditor& editor, SetupPreviewInput& in) {
  // The frequencies and angles are the whole numbers of AxisValue, so the cube matches the
  // displayed figures and not the fractions behind them. False means there is no set-up to show.
  CDeepTextureEditor::SetupEdit& s = editor.Setup();
  const SetupWords w = WordsOf(s);
  if (!w.code || !s.state) return false;
  for (int32_t axis = 0; axis < 3; ++axis) in.frequency[axis] = AxisValue(w, axis);
  in.angle1 = AxisValue(w, 3);
  in.angle2 = AxisValue(w, 4);
  in.code = SetupCode(s.dims, SetupCodeKind(*w.code), SetupCodeMode(*w.code),
                      std::clamp(s.state->octaveCount, 0, kMaxOctaves));
  return true;
}

template <typename Draw>
int32_t DrawIntoSetupPreview(CDeepTextureEditor& editor, bool redraw, Draw draw) {
  auto* preview = dynamic_cast<CImElement*>(editor.Element("nedit preview"));
  SetupPreviewInput in;
  // A missing preview element, one without an image, or no edited set-up all give 9, before
  // anything is drawn.
  if (!preview || !preview->Image() || !SetupPreviewValues(editor, in)) return 9;
  CImage image(*preview->Image());
  if (int32_t err = draw(image, in)) return err;
  // The drawing functions leave the top byte at 0, so it is filled here to make the pixels opaque:
  // 0x00808080 becomes 0xFF808080.
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) image.SetPixel(x, y, image.Pixel(x, y) | 0xFF000000u);
  preview->SetImage(image, redraw);
  return 0;
}
}  // namespace

int32_t CDeepTextureEditor::DrawSetupPreview(bool redraw) {
  return DrawIntoSetupPreview(*this, redraw, [](CImage& image, const SetupPreviewInput& in) {
    return DrawSetupPreviewInto(image, in);
  });
}

// This has the same path as the exact preview but looks its stripes up in fastTable_ instead of
// evaluating the pattern, which keeps drags responsive.
int32_t CDeepTextureEditor::DrawSetupPreviewFast(bool redraw) {
  return DrawIntoSetupPreview(*this, redraw, [this](CImage& image, const SetupPreviewInput& in) {
    return DrawSetupPreviewFastInto(image, in, fastTable_);
  });
}
