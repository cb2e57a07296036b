/*
 * Sets up the deep texture editor's canvas and turns mouse, key and heartbeat input into actions.
 * SetupFromResource has to succeed first: it finds the panels, binds procedures to elements, loads
 * the menus and subscribes the heartbeat. A press then runs the element's static procedure, which
 * finds the editor through the element's canvas; most buttons send a "used" message, which
 * HandleElementMessage gives to the click handler. The heartbeat advances the previews and tracks
 * hovering, sharing hovered_, ghost_ and helpFor_ with the hover procedures.
 */
#include "mateditors/dte/CDeepTextureEditor.h"

#include <initializer_list>
#include <cstring>
#include <new>

#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "app/CUIController.h"
#include "app/Cursors.h"
#include "app/ElementBinding.h"
#include "app/ElementTable.h"
#include "app/ElementForwarders.h"
#include "app/CenterOnConsole.h"
#include "materials/C3dTexture.h"
#include "palettes/ColorSwatch.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CIxText.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// Indexed by Panel, so the order must follow that enumeration.
constexpr const char* kPanelNames[CDeepTextureEditor::kPanelCount] = {
    "dte background", "filter background", "noise background", "phase background", "nedit background"};
// The global slot "c0" comes last, so the slots 0 to 2 double as component indexes.
constexpr const char* kSlotNames[CDeepTextureEditor::kSlotCount] = {"c1", "c2", "c3", "c0"};
// Ticks between two hover looks of the heartbeat.
constexpr uint32_t kBeatTicks = 2;
// Where a toggle or press button lies in the user data (see the class comment).
constexpr int32_t kCursorWord = 2;

// The sent message's point 1 is the press point on the desktop, point 2 the canvas point.
int32_t SendUsedAt(CElement* element, QPoint where) {
  // An element without a canvas has nothing to convert with, so its point is used unchanged.
  const QPoint desktop = element->Canvas() ? element->Canvas()->LocalToQuorlDesktop(where) : where;
  CElementMessage message(CElementMessage::kUsed, element, desktop, where, 0);
  return element->Notification(message.kind, &message);
}
}  // namespace

CDeepTextureEditor::CDeepTextureEditor(CUICommandFunction& function, CResourceEnv* env, CUIController* ui,
                                       CMatEditorPeers& peers)
    : CPaletteCanvas(function, env, kCanvasName), ui_(ui), peers_(peers) {
  // Creation may fail here without notice; SetupFromResource checks both textures and reports it.
  working_.reset(C3dTexture::Create());
  undo_.reset(C3dTexture::Create());
  // A new working texture has no component: the first opening without one fills it.
  if (working_) working_->TextureData().componentCount = 0;
  fastTable_ = {0, 2, 4, 6, 8, 5, 3, 1};
}

CDeepTextureEditor::~CDeepTextureEditor() {
  // The heartbeat list holds a pointer to this object, which must be gone before the object is.
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CDeepTextureEditor::HeartbeatProc);
}

CDeepTextureEditor* CDeepTextureEditor::Of(const CElement* element) {
  // Gives null for a null element and for one on another kind of canvas, so the procedures check
  // the result before using it.
  return element ? dynamic_cast<CDeepTextureEditor*>(element->Canvas()) : nullptr;
}

const char* CDeepTextureEditor::SlotName(int32_t slot) {
  return slot >= 0 && slot < kSlotCount ? kSlotNames[slot] : "";
}

// Needs the working texture; setup refuses to go on without one.
CTxtData& CDeepTextureEditor::Data() { return working_->TextureData(); }

// Searches by name on each call and gives null when nothing is found.
CElement* CDeepTextureEditor::Element(const std::string& name) const {
  CElement* e = nullptr;
  return FindByName(name, &e) == 0 ? e : nullptr;
}

CElement* CDeepTextureEditor::SlotElement(int32_t slot, const char* word) const {
  // Slot 1 with "filter" looks for "c2 filter".
  return Element(std::string(SlotName(slot)) + " " + word);
}

CImElement* CDeepTextureEditor::Preview(int32_t slot) const {
  return slot >= 0 && slot < kSlotCount ? previews_[size_t(slot)] : nullptr;
}

// Null for other numbers, and for these four until LoadMenus has run.
CMenuTable* CDeepTextureEditor::Menu(int32_t number) const {
  switch (number) {
    case kBlendModeMenu:
      return blendMenu_.get();
    case kFilterTypeMenu:
      return filterMenu_.get();
    case kOctaveModeMenu:
      return octaveMenu_.get();
    case kPatternKindMenu:
      return patternMenu_.get();
    default:
      return nullptr;
  }
}

// Returns 0 when everything the editor relies on is in place, else the first error. The panels
// come before the bindings, which use them, and the heartbeat comes near the end, so no beat
// reaches a half-bound canvas on first setup.
int32_t CDeepTextureEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  if (!working_ || !undo_) return kResultOutOfMemory;
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  SetRootOptions(RootOptions() | kTakesHeartbeat);
  for (int32_t p = 0; p < kPanelCount; ++p) {
    panels_[size_t(p)] = Element(kPanelNames[p]);
    // A missing panel ends the setup, because later code uses several panels without checking
    // them.
    if (!panels_[size_t(p)]) return 6;
  }
  // The sub-panels are placed relative to the main panel.
  const QPoint origin{panels_[kMainPanel]->Location().left, panels_[kMainPanel]->Location().top};
  for (int32_t p = kFilterPanel; p < kPanelCount; ++p) {
    CElement* panel = panels_[size_t(p)];
    // With the main panel at (100, 50), a panel placed at (10, 20) moves to (110, 70). One that
    // does not hang directly on the root is left where it is.
    if (panel->Parent() == Root()) panel->Translate(origin.x, origin.y, false);
    panel->SetButtonDownProc(PanelDrag);
    panel->SetPointerProc(OpacityHover);
  }
  if (int32_t err = BindMainElements()) return err;
  if (int32_t err = BindSetupElements()) return err;
  if (int32_t err = BindNoisePhaseElements()) return err;
  if (int32_t err = BindFilterElements()) return err;
  const char* shapes[3] = {"sphere preview", "cube preview", "flat preview"};
  // The shape number runs against the button order: sphere is 2, cube 1, flat 0. If the resource
  // lights several buttons the last one counts; if it lights none, previewShape_ keeps its value.
  for (int32_t i = 0; i < 3; ++i)
    if (auto* b = dynamic_cast<CImElement*>(Element(shapes[i])); b && b->ImOpacity() != 0)
      previewShape_ = 2 - i;
  // Sets the buttons from the chosen shape, so at most one stays lit whatever the resource held.
  for (int32_t i = 0; i < 3; ++i)
    if (auto* b = dynamic_cast<CImElement*>(Element(shapes[i]))) {
      b->SetIndex(i == 2 - previewShape_ ? 1 : 0, false);
      b->SetImOpacity(i == 2 - previewShape_ ? kLit : 0, false);
    }
  if (int32_t err = LoadMenus()) return err;
  CAppl* appl = CAppl::Appl();
  if (!appl) return 13;
  // Removing first keeps a repeated setup from subscribing the same procedure twice.
  appl->RemoveFromHCF(this, &CDeepTextureEditor::HeartbeatProc);
  subscribed_ = appl->SubscribeToHCF(this, &CDeepTextureEditor::HeartbeatProc);
  if (!subscribed_) return 13;
  MeasureScrubbers();
  return 0;
}

int32_t CDeepTextureEditor::LoadMenus() {
  const std::pair<int32_t, std::unique_ptr<CMenuTable>*> menus[] = {{kBlendModeMenu, &blendMenu_},
                                                                    {kFilterTypeMenu, &filterMenu_},
                                                                    {kOctaveModeMenu, &octaveMenu_},
                                                                    {kPatternKindMenu, &patternMenu_}};
  // A menu already held is kept as it is.
  for (const auto& [number, menu] : menus)
    if (!*menu) {
      if (int32_t err = CMenuTable::Create(Environment(), number, *menu)) return err;
      if (int32_t err = (*menu)->BuildPopup()) return err;
    }
  return 0;
}

// The bindings of the main panel: for an element's name, its press, hover and key procedures and
// the group its messages carry. HandleElementClick and HandleColourMessage compare against these
// same strings, so a name or group changed here must be changed there too.
struct CDeepTextureEditor::Rows {
  using D = CDeepTextureEditor;
  static constexpr ElementRow<D> kFixed[] = {
      {"ok", PressButton, OpacityHover, ReturnKeyProc, {}, "dte"},
      {"cancel", PressButton, OpacityHover, EscapeKeyProc, {}, "dte"},
      {"add texture", ToggleButton, GhostHover, nullptr, {}, "dte"},
      {"c0 name", MessageButton, OpacityHover, nullptr, {}, "dte"},
      {"comp1 hilite", MessageButton, GhostHover, nullptr, {}, "dte"},
      {"comp2 hilite", MessageButton, GhostHover, nullptr, {}, "dte"},
      {"comp3 hilite", MessageButton, GhostHover, nullptr, {}, "dte"},
      {"blend mode 0", MessageButton, OpacityHover, nullptr, {}, "dte"},
      {"blend mode 1", MessageButton, OpacityHover, nullptr, {}, "dte"},
      {"noise rock", PressButton, OpacityHover, nullptr, {}, "dte"},
      {"filter rock", PressButton, OpacityHover, nullptr, {}, "dte"},
      {"phase rock", PressButton, OpacityHover, nullptr, {}, "dte"},
      {"sphere preview", MessageButton, GhostHover, nullptr, {}, "dte prev type"},
      {"cube preview", MessageButton, GhostHover, nullptr, {}, "dte prev type"},
      {"flat preview", MessageButton, GhostHover, nullptr, {}, "dte prev type"},
      {"c1 activate area", ActivateAreaProc, OpacityHover},
      {"c2 activate area", ActivateAreaProc, OpacityHover},
  };
  // One button that repeats for the slots: word is the part of the name after the slot's, and
  // global tells whether "c0" has it as well.
  struct SlotButton {
    const char* word;
    CElEventProc press;
    CElEventProc hover;
    const char* group;
    bool global;
  };
  // A slot's buttons are named after it: "c1 random", "c1 color mode"... The global slot has no
  // name, reset or outputs of its own.
  static constexpr SlotButton kSlotButtons[] = {
      {"random", ToggleButton, GhostHover, "dte", true},
      {"color mode", MessageButton, OpacityHover, "dte color mode", true},
      {"filter", MessageButton, GhostHover, "dte nfp", true},
      {"phase", MessageButton, GhostHover, "dte nfp", true},
      {"noise", MessageButton, GhostHover, "dte nfp", true},
      {"color0", ColorSwatchSample, OpacityHover, "comp color", true},
      {"color1", ColorSwatchSample, OpacityHover, "comp color", true},
      {"color2", ColorSwatchSample, OpacityHover, "comp color", true},
      {"preview", PreviewProc, OpacityHover, nullptr, true},
      {"name", MessageButton, nullptr, nullptr, false},
      {"reset", ToggleButton, GhostHover, "dte", false},
      {"color", ToggleButton, GhostHover, "dte comp output", false},
      {"alpha", ToggleButton, GhostHover, "dte comp output", false},
      {"bump", ToggleButton, GhostHover, "dte comp output", false},
  };
};

int32_t CDeepTextureEditor::BindMainElements() {
  using D = CDeepTextureEditor;
  CElement* main = panels_[kMainPanel];
  if (int32_t err = BindElementTable<D>(*this, main, Rows::kFixed)) return err;
  // ActivateAreaButtonDown reads this number to tell the two areas apart.
  Element("c1 activate area")->SetUserData(0, 1);
  Element("c2 activate area")->SetUserData(0, 2);
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    for (const Rows::SlotButton& b : Rows::kSlotButtons) {
      if (slot == kGlobalSlot && !b.global) continue;
      // The row below points into this string, which lasts for one pass of the loop.
      const std::string name = std::string(SlotName(slot)) + " " + b.word;
      if (int32_t err =
              BindElementRow<D>(*this, main, {name.c_str(), b.press, b.hover, nullptr, {}, b.group}))
        return err;
    }
  // Searches under the main panel, where SlotElement searches the whole canvas, so an element of
  // the same name elsewhere is not picked up.
  const auto inMain = [main](int32_t slot, const std::string& word) {
    return AsImageElement(FindSubElement(main, std::string(SlotName(slot)) + " " + word));
  };
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    CImElement*& preview = previews_[size_t(slot)];
    preview = inMain(slot, "preview");
    // The preview needs a picture from the resource, which the next line reads without a further
    // check.
    if (!preview || !preview->Image()) return 6;
    previewImages_[size_t(slot)] = *preview->Image();
    preview->SetUserData(0, kCoarseStep);
    preview->SetUserData(1, 0);
    // The index is 3 * slot + k, so "c3 color1" is well 7, the same numbering the colour messages
    // use. A well that is not found stays null, and SetWellColour passes over it.
    for (int32_t k = 0; k < 3; ++k) wells_[size_t(3 * slot + k)] = inMain(slot, "color" + std::to_string(k));
  }
  // Highlights start off; the panels' slot buttons show their slot once the panels refresh.
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    for (const char* word : {"random", "reset", "filter", "phase", "noise"})
      if (auto* lit = dynamic_cast<CImElement*>(SlotElement(slot, word))) lit->SetImOpacity(0, false);
  if (auto* lit = dynamic_cast<CImElement*>(Element("add texture"))) lit->SetImOpacity(0, false);
  dragPreview_ = dynamic_cast<CImElement*>(Element("drag preview"));
  statusText_ = dynamic_cast<CTxElement*>(Element("status text"));
  return dragPreview_ && statusText_ ? 0 : 6;
}

// Element procedures.

int32_t CDeepTextureEditor::PressButton(CElement* element, CElement** out, QPoint where,
                                        const CEvent& event) {
  auto* im = dynamic_cast<CImElement*>(element);
  // A button that is fully lit and already shows a picture beyond its first takes no further
  // press.
  if (im && im->ImOpacity() == kLit && im->Index() > 0) return 0;
  const double before = im ? im->ImOpacity() : kLit;
  if (im) im->SetImOpacity(kLit, false);
  const int32_t result = PressButtonDown(element, out, where, event);
  // The press may have run handlers that removed the element, so it is checked before its old
  // opacity goes back.
  if (im && CElement::IsValid(element)) im->SetImOpacity(before, true);
  return result;
}

// Flips between dark and lit, where a half-lit ghost counts as dark and becomes lit. The new state
// is drawn at once, the loop waits for the release, and the message goes out last, so handlers can
// read the state from the element.
int32_t CDeepTextureEditor::ToggleButton(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  if (auto* im = dynamic_cast<CImElement*>(element))
    im->SetImOpacity(im->ImOpacity() == kLit ? 0 : kLit, true);
  if (CConsole* console = element->Canvas() ? element->Canvas()->Console() : nullptr) {
    console->Update();
    while (ButtonStillHeld(console)) {}
  }
  return SendUsedAt(element, where);
}

// Sends the message while the button is still down, without waiting. Handlers that follow a held
// button, such as ChooseBlendMode with Alt, depend on that.
int32_t CDeepTextureEditor::MessageButton(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  return SendUsedAt(element, where);
}

// Records the hovered element (an image element only over its opaque pixels) and sets its cursor.
int32_t CDeepTextureEditor::OpacityHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* self = Of(element);
  if (!self) return 0;
  auto* im = dynamic_cast<CImElement*>(element);
  // An image at opacity 0, and an element that is no image, is tested by its rectangle instead of
  // its pixels.
  const bool hit =
      im && im->ImOpacity() > 0 ? im->TestOpacity(where, 1) : QContains(element->PhLocation(), where);
  self->hovered_ = hit ? element : nullptr;
  // The element's user data may name a cursor; 0 gives the default one.
  const intptr_t cursor = element->UserData(kCursorWord);
  if (hit && cursor)
    SetCursorKind(int32_t(cursor), false);
  else
    SetCursorNamed(nullptr, false);
  return 0;
}

// Drawn once lit on entering; the opacity itself stays.
int32_t CDeepTextureEditor::HighlightHover(CElement* element, CElement** out, QPoint where,
                                           const CEvent& event) {
  CDeepTextureEditor* self = Of(element);
  // Read before OpacityHover overwrites hovered_, since entering is recognised by the difference.
  const CElement* before = self ? self->hovered_ : nullptr;
  OpacityHover(element, out, where, event);
  auto* im = dynamic_cast<CImElement*>(element);
  if (self && im && before != element && self->hovered_ == element) {
    const double own = im->ImOpacity();
    im->SetImOpacity(kLit, true);
    if (CConsole* console = self->Console()) console->Update();
    // Put back without a redraw, so the lit picture just drawn stays on the screen.
    im->SetImOpacity(own, false);
  }
  return 0;
}

// A hidden (opacity 0) element shows at half opacity while hovered; the heartbeat takes it back.
int32_t CDeepTextureEditor::GhostHover(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* self = Of(element);
  if (!self) return 0;
  // No pixel test here: a hidden element still has to react when the pointer comes over it.
  self->hovered_ = element;
  auto* im = dynamic_cast<CImElement*>(element);
  // Elements that are already visible keep their opacity, and only one turned into a ghost here is
  // remembered for the heartbeat to hide again.
  if (im && im->ImOpacity() == 0) {
    im->SetImOpacity(kGhost, true);
    self->ghost_ = im;
  }
  const intptr_t cursor = element->UserData(kCursorWord);
  if (cursor)
    SetCursorKind(int32_t(cursor), false);
  else
    SetCursorNamed(nullptr, false);
  return 0;
}

// A sub-panel follows the pointer inside the canvas while the button is held.
int32_t CDeepTextureEditor::PanelDrag(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  CDeepTextureEditor* self = Of(element);
  CConsole* console = self ? self->Console() : nullptr;
  // A press on a transparent pixel of the panel starts no drag but still counts as handled.
  if (!console || (im && !im->TestOpacity(where, 1))) return kResultHandled;
  QPoint last = self->QuorlDesktopToLocal(console->PointerLoc());
  const QRect bounds = self->Local();
  while (ButtonStillHeld(console)) {
    const QPoint now = self->QuorlDesktopToLocal(console->PointerLoc());
    if (now.x == last.x && now.y == last.y) continue;
    const QRect r = element->PhLocation();
    int32_t dx = now.x - last.x, dy = now.y - last.y;
    // Cuts the step short at the canvas edge. With the panel's left at 5, the canvas's at 0 and a
    // step of -8, the panel would reach -3, so the step becomes -5.
    if (r.left + dx < bounds.left) dx = bounds.left - r.left;
    if (r.right + dx > bounds.right) dx = bounds.right - r.right;
    if (r.top + dy < bounds.top) dy = bounds.top - r.top;
    if (r.bottom + dy > bounds.bottom) dy = bounds.bottom - r.bottom;
    element->Translate(dx, dy, true);
    last = now;
    // Draws from inside the loop, which keeps control until the release.
    console->Update();
  }
  return kResultHandled;
}

int32_t CDeepTextureEditor::ReturnKeyProc(CElement* element, CElement** out, QPoint where,
                                          const CEvent& event) {
  return PressOnReturnKey(element, out, where, event);
}

int32_t CDeepTextureEditor::EscapeKeyProc(CElement* element, CElement** out, QPoint where,
                                          const CEvent& event) {
  return PressOnEscapeKey(element, out, where, event);
}

int32_t CDeepTextureEditor::ActivateAreaProc(CElement* element, CElement** out, QPoint where,
                                             const CEvent& event) {
  if (out) *out = element;
  CDeepTextureEditor* self = Of(element);
  return self ? self->ActivateAreaButtonDown(element, where, event) : 0;
}

int32_t CDeepTextureEditor::ActivateAreaButtonDown(CElement* area, QPoint where, const CEvent& event) {
  const intptr_t which = area->UserData(0);
  bool changed = false;
  // The first area adds component 2 when one is shown. The second goes straight to 3, from one or
  // from two.
  if (which == 1 && shownCount_ == 1) {
    SetComponentCount(2);
    changed = true;
  } else if (which == 2 && shownCount_ < 3) {
    SetComponentCount(3);
    changed = true;
  }
  if (!changed || !Root()) return kResultHandled;
  // The control now shown under the pointer takes the click.
  CElement* hit = Root()->HitTest(where, CElement::kWithButtonDown);
  // Showing a component hides its area, so the hit is normally a new control. If the area itself
  // is found again, stopping here keeps its procedure from calling itself.
  if (!hit || hit == area) return kResultHandled;
  CElement* out = hit;
  return hit->ButtonDownProc()(hit, &out, where, event);
}

// The canvas.

int32_t CDeepTextureEditor::HandleButtonDown(const CEvent& event) {
  // While something else holds the modal level, the press is answered with a beep and goes no
  // further.
  if (Level() != Function().ModalLevel()) {
    QuorlBeep_();
    return kResultHandled;
  }
  if (!Root() || !Root()->IsShown()) return 0;
  if (!IsActive()) ToFront();
  const QPoint p = QuorlDesktopToLocal(event.where);
  // The sub-panels are tried before the main panel, with the setup panel first, and the first
  // shown one whose rectangle holds the point takes the press.
  for (int32_t panel : {kSetupPanel, kNoisePanel, kPhasePanel, kFilterPanel}) {
    CElement* e = panels_[size_t(panel)];
    if (!e || !e->IsShown() || !QContains(e->PhLocation(), p)) continue;
    e->SetPriority(e->Priority() + 1, true);
    CElement* hit = e->HitTest(p, CElement::kWithButtonDown);
    // A press on an empty part of a panel ends here, so it does not reach the controls beneath. A
    // result of 0 below is turned into handled for the same reason.
    if (!hit) return kResultHandled;
    CElement* out = hit;
    const int32_t result = hit->ButtonDownProc()(hit, &out, p, event);
    return result == 0 ? kResultHandled : result;
  }
  // While the setup panel is open, a press outside the sub-panels is refused, so the main panel
  // cannot change anything behind it.
  if (SetupOpen()) {
    QuorlBeep_();
    return kResultHandled;
  }
  return CPaletteCanvas::HandleButtonDown(event);
}

int32_t CDeepTextureEditor::HandleKeyDown(const CEvent& event) {
  if (!Visible() || Level() != Function().ModalLevel()) return 0;
  // Tested before the setup panel's keys, so undo works while that panel is open too; SwapWithUndo
  // then refreshes its controls.
  if ((event.modifiers & kModControl) &&
      (event.key == 'Z' || event.character == 'z' || event.character == 'Z'))
    return SwapWithUndo();
  // With the setup panel open, keys go to its own cancel and ok alone. Passed on, Return or Escape
  // could press the main panel's buttons and close the whole editor.
  if (SetupOpen()) {
    for (const char* name : {"nedit cancel", "nedit ok"}) {
      CElement* e = Element(name);
      if (!e || !e->KeyDownProc()) continue;
      CElement* out = e;
      if (e->KeyDownProc()(e, &out, QuorlDesktopToLocal(event.where), event)) return kResultHandled;
    }
    return 0;
  }
  return CPaletteCanvas::HandleKeyDown(event);
}

// A click's result is returned directly, while colour messages are handled and then still go to
// the base class.
int32_t CDeepTextureEditor::HandleElementMessage(CElementMessage& message) {
  if (!Visible()) return 0;
  if (message.kind == CElementMessage::kUsed) return HandleElementClick(message);
  if (message.kind == CElementMessage::kDragBegin || message.kind == CElementMessage::kNotify ||
      message.kind == CElementMessage::kDragEnd)
    HandleColourMessage(message);
  return CPaletteCanvas::HandleElementMessage(message);
}

// The data pointer is the editor that was given when subscribing.
int32_t CDeepTextureEditor::HeartbeatProc(void* data, CCFEntryParms* parms) {
  auto* self = static_cast<CDeepTextureEditor*>(data);
  if (self->IgnoresHeartbeat(parms)) return 0;
  return self->Heartbeat(parms);
}

int32_t CDeepTextureEditor::Heartbeat(CCFEntryParms*) {
  if (!Visible() || !Root()) return 0;
  // Runs on each beat while the canvas is visible, ahead of the tick limit that slows down the
  // hover work below.
  FinishPreviewPasses();
  const uint32_t now = QuorlClock::Ticks();
  // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFFF to 1 the difference is 2, so
  // the beat goes on.
  if (now - lastBeatTick_ < kBeatTicks) return 0;
  lastBeatTick_ = now;
  CConsole* console = Console();
  if (!console) return 0;
  const QPoint pointer = console->PointerLoc();
  const QPoint local = QuorlDesktopToLocal(pointer);
  if (SetupOpen()) {
    auto* setup = dynamic_cast<CImElement*>(panels_[kSetupPanel]);
    // While the setup panel is open, hovering works over its opaque pixels only; elsewhere the
    // hover state stays as it was.
    if (!setup || !setup->TestOpacity(local, kOpaqueThreshold)) return 0;
  }
  // Cleared first, so it stays null unless a pointer procedure run below sets it again.
  hovered_ = nullptr;
  // Another canvas may lie over this one, and then nothing here counts as hovered.
  const bool over = console->CanvasAt(pointer) == this;
  if (over)
    if (CElement* hit = Root()->HitTest(local, CElement::kWithPointer)) RunPointerProc(hit, pointer, local);
  // A ghost shown while hovered goes back to hidden once the pointer leaves it.
  if (ghost_ && ghost_ != hovered_) {
    // A ghost clicked in the meantime is lit and no longer at kGhost, so it stays lit. The element
    // may also be gone, hence the validity check first.
    if (CElement::IsValid(ghost_) && ghost_->ImOpacity() == kGhost) ghost_->SetImOpacity(0, true);
    ghost_ = nullptr;
  }
  // The help is looked up again only when the hovered element changes, not on each beat.
  if (helpFor_ != hovered_) {
    if (!hovered_) SetCursorNamed(nullptr, false);
    ShowHoverHelp();
  }
  return 0;
}

void CDeepTextureEditor::ShowHoverHelp() {
  if (!statusText_) return;
  std::string help;
  if (hovered_ && Environment()) {
    // The element's name is also the name of its text list, whose first entry is the help. Without
    // a list, or with nothing hovered, the text is empty and clears the status line.
    CIxText list(Environment(), hovered_->Name().c_str());
    if (list.IsValid() && list.Count() > 0) help = list.Text(0);
  }
  SetElementLocalText(statusText_, help, true, 1);
  // Remembers what the line now shows; without this the heartbeat would write it again each time.
  helpFor_ = hovered_;
}
