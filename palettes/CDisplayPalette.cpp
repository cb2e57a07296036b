/*
 * Connects the view tools to the current document and its wireframe view. Setup finds the elements
 * by name, gives them their procedures and then loads the saved state before matching it with the
 * document. Presses come back as named messages and keys through a receiver on the application,
 * and both end in the same setters. A tool's state lives partly in its element, in value slot 2 or
 * in its opacity, so code that changes a setting must keep the element in step. The document is
 * looked up again on each use and may be null.
 */
#include "palettes/CDisplayPalette.h"

#include "app/ButtonBehaviours.h"
#include "app/CPaletteCanvas.h"
#include "app/CUIController.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CWireframeView.h"
#include "ostrum/COstrum.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEditControl.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

CDisplayPalette::CDisplayPalette(CUICommandFunction& function, CResourceEnv* env, CUIController* controller)
    : CPaletteCanvas(function, env, kCanvasName),
      controller_(controller),
      contextCode_(MakeFourCC("defa")),
      contextAvailable_(&COstrum::IsContextAvailable) {
  SetDraggable(true);
  SetStacking(kStackFloating);
  SetRootOptions(kTakesHeartbeat);
}

// Saves the state if setup was completed, so a palette that was not set up does not overwrite it.
// The heartbeat and key entries hold a raw pointer to this object and must be removed here.
CDisplayPalette::~CDisplayPalette() {
  if (IsSetUp()) LoadOrSaveState(false);
  if (CAppl* appl = CAppl::Appl()) {
    appl->RemoveFromHCF(this, &CDisplayPalette::PulseProc);
    if (listening_) appl->RemoveReceiver(this);
  }
}

CDisplayPalette* CDisplayPalette::Of(const CElement* element) {
  return element ? dynamic_cast<CDisplayPalette*>(element->Canvas()) : nullptr;
}

CDocumentView* CDisplayPalette::Document() const { return CDocumentView::Of(controller_); }

// Stops at the first element that is missing or of the wrong type, and returns that error. The
// layout is loaded if there is no root yet, so the call can be repeated.
int32_t CDisplayPalette::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  if (int32_t err = FindByName("display background", &displayBackground_)) return err;
  if (int32_t err = FindByName("tools background", &toolsBackground_)) return err;
  if (int32_t err = FindByName("display tools bottom", &toolsBottom_)) return err;
  if (int32_t err = FindByName("display top", &displayTop_)) return err;

  CElement* e = nullptr;
  // Works on the element that the lookup before it left in `e`, so lookup and bind must stay in
  // pairs. An element that is not an image fails the setup.
  auto bind = [&](Tool tool, CElEventProc press, CElEventProc hover) -> int32_t {
    auto* image = dynamic_cast<CImElement*>(e);
    if (!image) return kResultNotValid;
    image->SetButtonDownProc(press);
    image->SetPointerProc(hover);
    // At rest a button shows the plate beneath it; its own picture is the lit look.
    image->SetImOpacity(0.0, false);
    tools_[size_t(tool)] = image;
    return kResultOK;
  };
  // The first error is kept in `err` and skips the remaining pairs, down to the test after "image
  // mode".
  int32_t err = FindByName("marker pen", &e);
  if (!err) err = bind(kMarkerPen, &FlashButtonDown, &HalfRaiseHover);
  if (!err) err = FindByName("ui min max", &e);
  if (!err) err = bind(kUiMinMax, &FlashButtonDown, &HalfRaiseHover);
  if (!err) err = FindByName("background selector", &e);
  if (!err) err = bind(kBackgroundSelector, &PopupPress, &HalfRaiseHover);
  if (!err) err = FindByName("nano edit mode", &e);
  if (!err) err = bind(kNanoEditMode, &FlashButtonDown, &HalfRaiseHover);
  if (!err) err = FindByName("plop render mode", &e);
  if (!err) err = bind(kPlopRenderMode, &TogglePress, &ValueHover);
  if (!err) err = FindByName("depth cue control", &e);
  if (!err) err = bind(kDepthCue, &DepthCuePress, &HalfRaiseHover);
  if (!err) err = FindByName("wireframe shadows", &e);
  if (!err) err = bind(kWireShadows, &TogglePress, &HalfRaiseHover);
  if (!err) err = FindByName("hide underground shadows", &e);
  if (!err) err = bind(kHideUnderground, &TogglePress, &HalfRaiseHover);
  if (!err) err = FindByName("wireframe resolution", &e);
  if (!err) err = bind(kWireResolution, &PopupPress, &HalfRaiseHover);
  if (!err) err = FindByName("zoom in", &e);
  if (!err) err = bind(kZoomIn, &ZoomPress, &FullRaiseHover);
  if (!err) err = FindByName("zoom out", &e);
  if (!err) err = bind(kZoomOut, &ZoomPress, &FullRaiseHover);
  if (!err) err = FindByName("pan", &e);
  if (!err) err = bind(kPan, &PanPress, &FullRaiseHover);
  if (!err) err = FindByName("image mode", &e);
  if (err) return err;
  imageMode_ = dynamic_cast<CImElement*>(e);
  if (!imageMode_) return kResultNotValid;
  imageMode_->SetButtonDownProc(&ImageModeProc);
  imageMode_->SetPointerProc(&HalfRaiseHover);
  imageMode_->SetIndex(kShowWireframe, false);
  imageMode_->SetValue(0, kShowWireframe);
  imageMode_->Show(false);
  // The bindings above succeeded, so the tool is there. Slot 2 starts at 1, which makes
  // IsPlopModeOff answer 0 until the value changes.
  ToolElement(kPlopRenderMode)->SetValue(2, 1);
  for (Tool t : {kNanoEditMode, kPlopRenderMode, kWireShadows, kHideUnderground}) ToolElement(t)->Hide(false);

  if (CAppl* appl = CAppl::Appl()) {
    // Removing first keeps a repeated setup from leaving two heartbeat entries; the key receiver
    // is guarded by listening_ instead.
    appl->RemoveFromHCF(this, &CDisplayPalette::PulseProc);
    pulsing_ = appl->SubscribeToHCF(this, &CDisplayPalette::PulseProc);
    if (!pulsing_) return kResultNotValid;
    // The keys the interface leaves reach the palette wherever the focus is.
    if (!listening_) listening_ = appl->AddReceiver(this, &CDisplayPalette::KeyProc);
  }
  // The tools show for a while before their first fade.
  insideTick_ = QuorlClock::Ticks();
  // The saved state goes in first and the document is synchronized after it, so the order decides
  // which has the last word.
  LoadOrSaveState(true);
  if (Document()) SyncWithDocument(false);
  FitRootToCanvas();
  if (Root()) Root()->Invalidated();
  return kResultOK;
}

void CDisplayPalette::Show() {
  FitRootToCanvas();
  CPaletteCanvas::Show();
}

void CDisplayPalette::FitRootToCanvas() {
  // The layout stretches the palette to the height of the view area: the tools at the bottom
  // follow, the background stretches.
  if (Root() && !(Root()->Location() == Local())) Root()->SetLocation(Local(), true);
}

int32_t CDisplayPalette::HandleElementMessage(CElementMessage& m) {
  if (m.kind == CElementMessage::kDragEnd && m.NameIs("background selector")) {
    // Keeps the low 24 bits of the dropped code as the colour: 0xFF336699 becomes 0x336699.
    SetBackground(kPlainBackground, uint32_t(m.GetCode()) & 0xFFFFFF);
    return kResultHandled;
  }
  if (m.kind == CElementMessage::kUsed)
    if (int32_t result = HandleNamed(m)) return result;
  return CPaletteCanvas::HandleElementMessage(m);
}

// A result of 0 means not handled, and the caller passes the message on to CPaletteCanvas. That
// also holds for "is plopmode off?" when its answer is 0.
int32_t CDisplayPalette::HandleNamed(CElementMessage& m) {
  if (m.NameIs(kCanvasName)) {
    ToFront();
    CPaletteCanvas::Show();
    UpdateIfVisible();
    return kResultHandled;
  }
  // The rest are this palette's own elements.
  if (!m.GroupIs(kCanvasName) && !m.NameIs("is plopmode off?")) return 0;
  if (m.NameIs("marker pen")) return StartMarkerPen(), kResultHandled;
  if (m.NameIs("nano edit mode")) return ToggleNanoEditMode();
  if (m.NameIs("is plopmode off?")) return IsPlopModeOff();
  if (m.NameIs("wireframe shadows")) return ToggleWireShadows();
  if (m.NameIs("background selector")) return PopUpBackgroundMenu(m.point1), kResultHandled;
  if (m.NameIs("wireframe resolution")) return PopUpDetailMenu(m.point1), kResultHandled;
  return 0;
}

// A missing element answers 0, the same as plop mode being on.
int32_t CDisplayPalette::IsPlopModeOff() const {
  const CImElement* plop = ToolElement(kPlopRenderMode);
  return plop && plop->Value(2) == 0 ? 1 : 0;
}

bool CDisplayPalette::ToolValue(Tool tool) const {
  const CImElement* e = ToolElement(tool);
  return e && e->Value(2) != 0;
}

// Sets the stored value and the look together, because ToolValue reads slot 2 while the user sees
// the opacity.
void CDisplayPalette::SetToggle(Tool tool, bool on) {
  CImElement* e = ToolElement(tool);
  if (!e) return;
  e->SetValue(2, on ? 1 : 0);
  e->SetImOpacity(on ? 1.0 : 0.0, true);
}

int32_t CDisplayPalette::ToggleNanoEditMode() {
  CImElement* nano = ToolElement(kNanoEditMode);
  CDocumentView* doc = Document();
  if (!nano) return kResultHandled;
  // The opacity itself is the state here: exactly 1.0 is on, and a half-raised picture at 0.5
  // counts as off, so the press turns the mode on. Without a document just the picture changes.
  const bool on = nano->ImOpacity() != 1.0;
  if (doc) {
    const uint32_t flags = doc->DocumentFlags();
    doc->SetDocumentFlags(on ? flags | CEditedDocument::kNanoEditMode
                             : flags & ~uint32_t(CEditedDocument::kNanoEditMode));
  }
  nano->SetImOpacity(on ? 1.0 : 0.0, true);
  return kResultHandled;
}

// Copies the element's value to the view, inverted: a value of 1 turns shadows off. Without a
// wireframe view nothing is changed and 1 is returned.
int32_t CDisplayPalette::ToggleWireShadows() {
  CDocumentView* doc = Document();
  CWireframeView* wire = doc ? doc->WireframeView() : nullptr;
  if (!wire) return 1;
  // The element's value set means no shadows.
  wire->SetShadows(!ToolValue(kWireShadows));
  doc->Redraw(false);
  ReportWireChange(*doc);
  return kResultHandled;
}

// Reports under two of the conditions in which CControlPalette::RestartOnChange draws at once: the
// wire preview flag or F10 held. Otherwise a change of the wireframe's look is not reported as a
// change of the document.
void CDisplayPalette::ReportWireChange(CEditedDocument& doc) {
  if ((doc.DocumentFlags() & CEditedDocument::kWirePreview) || doc.IsKeyDown(kVkF10))
    doc.ObjInfoChanged(CEditedDocument::kChangeProperties);
}

// Ignores keys while another modal level is active or a text field has the focus. Plain M starts
// the marker pen, Ctrl with Alt and a digit sets a background, and Ctrl or Alt alone does nothing.
int32_t CDisplayPalette::HandleKeyDown(const CEvent& event) {
  if (Level() != Function().ModalLevel()) return 0;
  // Typing into a field is not a command.
  if (CEditControl::GetFocus(Console())) return 0;
  const bool ctrl = event.modifiers & kModControl, alt = event.modifiers & kModOption;
  // Prefers the typed character and falls back to the key code if the event carries none.
  const int32_t c = event.character ? int32_t(event.character) : event.key;
  if (!ctrl && !alt) {
    if (c == 'm' || c == 'M') return StartMarkerPen(), kResultHandled;
    return 0;
  }
  if (!(ctrl && alt)) return 0;
  // Ctrl+Alt digits set the background and leave the key to others.
  struct DigitChoice {
    int32_t digit, choice;
    uint32_t color;
  };
  static constexpr DigitChoice kDigits[] = {
      {'1', 100, kDefaultBackgroundColor},
      {'2', 101, kDefaultBackgroundColor},
      {'3', kPlainBackground, kDefaultBackgroundColor},
      {'4', kPlainBackground, kBlack},
      {'5', 102, kDefaultBackgroundColor},
      {'6', 103, kDefaultBackgroundColor},
      {'7', kPlainBackground, kWhite},
      {'8', 104, kDefaultBackgroundColor},
      {'9', 105, kDefaultBackgroundColor},
  };
  // Ctrl+Alt can turn a digit into another character on some keyboard layouts, so a digit in the
  // key code goes before the character. Ctrl+Alt+4, for example, finds kPlainBackground with
  // kBlack.
  const int32_t key = event.key >= '0' && event.key <= '9' ? event.key : c;
  for (const DigitChoice& d : kDigits)
    if (d.digit == key) SetBackground(d.choice, d.color);
  return 0;
}

// Filters out other messages and empty data before the cast, and does nothing until the palette is
// set up, since receivers are called with an untyped pointer.
int32_t CDisplayPalette::KeyProc(void* palette, int32_t message, void* data) {
  if (message != CAppl::kMessageKey || !data) return 0;
  auto* self = static_cast<CDisplayPalette*>(palette);
  if (!self->IsSetUp()) return 0;
  return self->HandleKeyDown(*static_cast<const CEvent*>(data));
}

// Menu, drag and keys can share this path. The choice and colour are remembered once a wireframe
// view exists; without one, 1 is returned and the old values stay.
int32_t CDisplayPalette::SetBackground(int32_t choice, uint32_t color) {
  CDocumentView* doc = Document();
  CWireframeView* wire = doc ? doc->WireframeView() : nullptr;
  if (!wire) return 1;
  backgroundChoice_ = choice;
  backgroundColor_ = color;
  // A choice other than the plain one puts the view's colour back to the default, so the `color`
  // passed in is remembered but not shown.
  if (choice != kPlainBackground) {
    wire->SetBackgroundColor(kDefaultBackgroundColor);
    doc->LoadViewBackground(choice);
  } else {
    wire->SetBackgroundColor(color);
    wire->SetPlainBackground(true);
  }
  doc->Redraw(false);
  // The document's canvas shows the new background at once.
  CPaletteCanvas* canvas = controller_ ? controller_->DocWindow() : nullptr;
  // A hidden document canvas is left alone; the settings are already in the view for its next
  // drawing.
  if (canvas && canvas->Visible()) {
    doc->UpdateView(false);
    canvas->Invalidate();
  }
  return 0;
}

// The element found belongs to the time palette and is just borrowed here. Run this again if that
// palette is replaced, or the pointer goes stale.
int32_t CDisplayPalette::FindSelectionTools(CPaletteCanvas* timePalette) {
  // The time palette's names; its canvas source comes with it.
  static constexpr const char* kContainer = "palette container";
  static constexpr const char* kSelectionTools = "sel left";
  // Cleared first, so a missing palette or container leaves null and not the element of an earlier
  // call. The return value is 0 either way, so test selLeft_ itself.
  selLeft_ = nullptr;
  CElement* container = nullptr;
  if (timePalette && timePalette->FindByName(kContainer, &container) == kResultOK && container)
    selLeft_ = container->FindByPathName(kSelectionTools);
  return 0;
}
