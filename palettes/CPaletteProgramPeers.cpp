/*
 * Connects the program to its palettes through the controller, which holds the canvases by name.
 * Wire registers the factories that build them; ConnectCanvases later introduces the built
 * canvases to one another. The remaining methods look a canvas up at each call and pass the
 * request on, so no palette pointer is kept here. A canvas that is absent or, in most lookups, not
 * yet set up makes the request do nothing or answer 0 or null, so callers need not know which
 * palettes exist.
 */
#include "palettes/CPaletteProgramPeers.h"

#include <new>

#include "app/CUIController.h"
#include "docwindow/CDocumentView.h"
#include "palettes/CColorPicker.h"
#include "palettes/CControlPalette.h"
#include "palettes/CCreatePalette.h"
#include "palettes/CDisplayPalette.h"
#include "palettes/CEditPalette.h"
#include "palettes/CNanoEditor.h"
#include "palettes/CSkyFogPalette.h"
#include "palettes/CTimePalette.h"
#include "quorl/CImElement.h"
#include "scene/animation/CTimeContext.h"

// The base class wires its own part first. A factory that is already registered under a name is
// kept, so a different one can be put in beforehand and a second call changes nothing here.
void CPaletteProgramPeers::Wire() {
  CProgramPeers::Wire();
  // The factories run after this method has returned, so they capture these pointers by value. The
  // controller and this object must outlive any canvas creation.
  CUIController* controller = &controller_;
  CPalettePeers* peers = this;
  if (!controller_.HasCanvasFactory(kWordColorPicker))
    controller_.SetCanvasFactory(
        kWordColorPicker, [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CColorPicker>(f, env);
        });
  if (!controller_.HasCanvasFactory(kWordControlPalette))
    controller_.SetCanvasFactory(
        kWordControlPalette,
        [controller, peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          auto palette = NewCanvas<CControlPalette>(f, env, controller);
          // NewCanvas may give null, which is passed on as it is; only a real palette gets its
          // peers.
          if (palette) palette->SetPalettePeers(peers);
          return palette;
        });
  if (!controller_.HasCanvasFactory(kWordNanoEditor))
    controller_.SetCanvasFactory(
        kWordNanoEditor, [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CNanoEditor>(f, env);
        });
  if (!controller_.HasCanvasFactory(kWordCreatePalette))
    controller_.SetCanvasFactory(
        kWordCreatePalette,
        [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CCreatePalette>(f, env, controller);
        });
  if (!controller_.HasCanvasFactory(kWordDisplayPalette))
    controller_.SetCanvasFactory(
        kWordDisplayPalette,
        [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CDisplayPalette>(f, env, controller);
        });
  if (!controller_.HasCanvasFactory(kWordEditPalette))
    controller_.SetCanvasFactory(
        kWordEditPalette,
        [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          auto palette = NewCanvas<CEditPalette>(f, env);
          // Built after the document window, which it works on from the start.
          if (palette) palette->SetDocWindow(CDocumentView::Of(controller));
          return palette;
        });
  if (!controller_.HasCanvasFactory(kWordSkyFogPalette))
    controller_.SetCanvasFactory(
        kWordSkyFogPalette,
        [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          auto palette = NewCanvas<CSkyFogPalette>(f, env);
          // As with the edit palette, the document window is looked up when the palette is built,
          // not when the factory is registered. AdoptNewDocument replaces it later.
          if (palette) palette->SetDocWindow(CEditedDocument::Of(controller));
          return palette;
        });
  if (!controller_.HasCanvasFactory(kWordTimePalette))
    controller_.SetCanvasFactory(
        kWordTimePalette,
        [controller, peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          auto palette = NewCanvas<CTimePalette>(f, env, controller);
          if (palette) palette->SetPalettePeers(peers);
          return palette;
        });
}

// The cast turns a missing canvas or one of another type into null, and a palette not yet set up
// counts as missing too. Callers then need a single null test.
CSkyFogPalette* CPaletteProgramPeers::SkyFogPalette() const {
  auto* palette = dynamic_cast<CSkyFogPalette*>(controller_.Canvas(kWordSkyFogPalette));
  return palette && palette->IsSetUp() ? palette : nullptr;
}

int32_t CPaletteProgramPeers::LoadMoonImage(const char* dataFolder) {
  CSkyFogPalette* palette = SkyFogPalette();
  return palette ? palette->LoadMoonImage(dataFolder) : 0;
}

// Without a palette that is set up no record is transferred and the answer is 0.
int32_t CPaletteProgramPeers::TransferSkyRecord(bool read, bool refresh, bool recordUndo) {
  CSkyFogPalette* palette = SkyFogPalette();
  return palette ? palette->TransferRecord(read, refresh, recordUndo) : 0;
}

void CPaletteProgramPeers::SyncSkyFlags() {
  if (CSkyFogPalette* palette = SkyFogPalette()) palette->SyncSkyFlags();
}

CTimePalette* CPaletteProgramPeers::TimePalette() const {
  auto* palette = dynamic_cast<CTimePalette*>(controller_.Canvas(kWordTimePalette));
  return palette && palette->IsSetUp() ? palette : nullptr;
}

void CPaletteProgramPeers::SyncTimePalette() {
  // The palette's own visibility is passed along, unlike in UpdateDocumentDependants, which passes
  // true whatever it is.
  if (CTimePalette* palette = TimePalette()) palette->SyncWithDocument(false, palette->Visible());
}

void CPaletteProgramPeers::LayOutTimePalette() {
  if (CTimePalette* palette = TimePalette()) palette->LayOut();
}

// Turning progress off takes two steps in this order: the normal controls return first, then they
// are brought in line with the document.
void CPaletteProgramPeers::ShowMovieProgress(bool on) {
  CTimePalette* palette = TimePalette();
  if (!palette) return;
  if (on) {
    palette->ShowProgressMode();
    return;
  }
  palette->ShowNormalMode();
  // The time line comes back at the document's time, whatever the movie left on the clock.
  palette->SyncWithDocument(false, palette->Visible());
}

void CPaletteProgramPeers::SetMovieStatus(const std::string& text) {
  if (CTimePalette* palette = TimePalette()) palette->SetProgressText(text.c_str());
}

CDisplayPalette* CPaletteProgramPeers::DisplayPalette() const {
  auto* palette = dynamic_cast<CDisplayPalette*>(controller_.Canvas(kWordDisplayPalette));
  return palette && palette->IsSetUp() ? palette : nullptr;
}

// Needs the canvases to exist already, as it passes on what the controller holds at this moment.
// The time palette and the color picker may be null here, and so may the control palette given to
// the sky palette.
void CPaletteProgramPeers::ConnectCanvases() {
  if (CDisplayPalette* palette = DisplayPalette()) {
    palette->FindSelectionTools(controller_.Canvas(kWordTimePalette));
    palette->SetColorPicker(dynamic_cast<CColorPicker*>(controller_.Canvas(kWordColorPicker)));
  }
  if (CSkyFogPalette* palette = SkyFogPalette()) palette->SetPreviewPalette(ControlPalette());
}

// Without a display palette the answer is 0, the same as when the palette itself answers 0.
int32_t CPaletteProgramPeers::IsPlopModeOff() {
  CDisplayPalette* palette = DisplayPalette();
  return palette ? palette->IsPlopModeOff() : 0;
}

// Unlike the other palette lookups this one doesn't ask whether the palette is set up, so callers
// that need its elements test IsSetUp themselves.
CControlPalette* CPaletteProgramPeers::ControlPalette() const {
  return dynamic_cast<CControlPalette*>(controller_.Canvas(kWordControlPalette));
}

// The base class adopts the window first. Its result is returned at the end but doesn't stop the
// palettes from being moved to the new window.
int32_t CPaletteProgramPeers::AdoptNewDocument(CPaletteCanvas* oldWindow, CPaletteCanvas* newWindow,
                                               int32_t renderOption, int32_t optionValue) {
  const int32_t result = CProgramPeers::AdoptNewDocument(oldWindow, newWindow, renderOption, optionValue);
  // The edit palette gets the window even before it is set up. A new window that isn't a
  // CDocumentView reaches it as null.
  if (auto* edit = dynamic_cast<CEditPalette*>(controller_.Canvas(kWordEditPalette)))
    edit->SetDocWindow(dynamic_cast<CDocumentView*>(newWindow));
  // A new document keeps the palette's view and options.
  if (CControlPalette* palette = ControlPalette(); palette && palette->IsSetUp()) {
    // Setting the index the palette already has is deliberate: the choice stays the same but is
    // applied to the new document.
    palette->SetViewIndex(palette->ViewIndex(), true);
    palette->ApplyRenderOptions(false);
    // The preview looks at the new window's cameras and tables from now on.
    palette->SelectPreviewCamera(palette->PreviewCameraCode());
  }
  if (CDisplayPalette* palette = DisplayPalette()) palette->ApplyToDocument();
  if (CSkyFogPalette* palette = SkyFogPalette()) {
    // The window must be switched before the record is transferred and the flags synced, or both
    // would work on the old document. The transfer reads and refreshes without recording an undo
    // step.
    palette->SetDocWindow(dynamic_cast<CEditedDocument*>(newWindow));
    palette->TransferRecord(true, true, false);
    palette->SyncSkyFlags();
  }
  return result;
}

// Brings the control, sky and time palettes in line with the document as it is now, while
// ResetPalettes puts them back to their starting state.
void CPaletteProgramPeers::UpdateDocumentDependants() {
  if (CControlPalette* palette = ControlPalette(); palette && palette->IsSetUp())
    palette->SyncWithDocument(true);
  if (CSkyFogPalette* palette = SkyFogPalette()) palette->ReadSky(false);
  if (CTimePalette* palette = TimePalette()) palette->SyncWithDocument(false, true);
}

void CPaletteProgramPeers::ResetPalettes() {
  if (CTimePalette* palette = TimePalette()) palette->Reset();
  if (CControlPalette* palette = ControlPalette(); palette && palette->IsSetUp()) palette->Reset(true);
  // The display palette has no reset call here; it takes its state from the document instead.
  if (CDisplayPalette* palette = DisplayPalette()) palette->SyncWithDocument(true);
  if (CSkyFogPalette* palette = SkyFogPalette()) palette->ResetSky();
}

void CPaletteProgramPeers::RefreshNanoPreview() {
  if (CControlPalette* palette = ControlPalette(); palette && palette->IsSetUp()) {
    CElementMessage m(CElementMessage::kNotify, "nano preview", nullptr, CControlPalette::kCanvasName,
                      CElementMessage::kBroadcast);
    // The message is handed straight to the control palette, so no other canvas receives it
    // despite its broadcast target.
    palette->HandleElementMessage(m);
  }
}

// Null until the editor is set up, so the methods that show, hide or draw into it do nothing
// before then. DragNanoEditor leaves that test out.
CNanoEditor* CPaletteProgramPeers::NanoEditorCanvas() const {
  auto* nano = dynamic_cast<CNanoEditor*>(controller_.Canvas(kWordNanoEditor));
  return nano && nano->IsSetUp() ? nano : nullptr;
}

CPaletteCanvas* CPaletteProgramPeers::NanoEditor() { return NanoEditorCanvas(); }

CImElement* CPaletteProgramPeers::NanoEditorImage() {
  CNanoEditor* nano = NanoEditorCanvas();
  return nano ? nano->Image() : nullptr;
}

void CPaletteProgramPeers::ShowNanoEditor(int32_t level) {
  CNanoEditor* nano = NanoEditorCanvas();
  if (!nano) return;
  // The canvas is moved and its image marked for redraw before it is shown, so it doesn't appear
  // at its former place.
  nano->CenterOnPointer();
  if (nano->Image()) nano->Image()->Invalidated();
  nano->ShowAtLevel(level);
}

void CPaletteProgramPeers::HideNanoEditor() {
  if (CNanoEditor* nano = NanoEditorCanvas()) nano->Hide();
}

void CPaletteProgramPeers::ClearRenderButtonHighlight() {
  if (CControlPalette* palette = ControlPalette()) palette->ClearRenderButtonHighlight();
}

// The camera passed in isn't used; the control palette works out the view from its own control.
void CPaletteProgramPeers::SyncViewControls(const C3dBaseCamera*) {
  if (CControlPalette* palette = ControlPalette(); palette && palette->IsSetUp())
    palette->SyncViewFromControl();
}

void CPaletteProgramPeers::SetTimeDisplayText(const char* text) {
  if (CControlPalette* palette = ControlPalette(); palette && palette->IsSetUp())
    palette->SetTimeDisplayText(text, true);
}

void CPaletteProgramPeers::ShowClockTime(CTimeContext& clock, bool redraw) {
  // The text is formatted by the clock given, which need not be at the document's time.
  if (CControlPalette* palette = ControlPalette(); palette && palette->IsSetUp())
    palette->SetTimeDisplayText(clock.FormatCurrentTime(), redraw);
}

void CPaletteProgramPeers::RereadSky() {
  // Passes true where UpdateDocumentDependants passes false: here the sky has moved with a new
  // time.
  if (CSkyFogPalette* palette = SkyFogPalette()) palette->ReadSky(true);
}

// May return an editor that isn't set up, so the caller must check that before relying on its
// image.
CNanoEditor* CPaletteProgramPeers::DragNanoEditor() {
  return dynamic_cast<CNanoEditor*>(controller_.Canvas(kWordNanoEditor));
}

// Help that arrives before the control palette is set up is dropped, not kept for later.
void CPaletteProgramPeers::ShowHelpLine(const CElementMessage& lines) {
  if (CControlPalette* palette = ControlPalette(); palette && palette->IsSetUp())
    palette->ShowHelpText(lines);
}
