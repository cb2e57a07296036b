/*
 * Sets up the time palette and carries a change of the document clock to the scene, the time line
 * and the other palettes. SetupFromResource binds the elements, applies defaults, loads the saved
 * state, subscribes the heartbeat and lays out the line. A time change is bracketed by
 * BeginTimeChange, which takes the undo record, and EndTimeChange, which hands it to the document
 * and evaluates the scene; ShowNewTime refreshes the time line without evaluating anything. The
 * clock belongs to the document, so it is looked up on each use, and the methods that need it do
 * nothing when there is no document.
 */
#include "palettes/CTimePalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "app/CMenuTable.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementTable.h"
#include "app/ElementForwarders.h"
#include "app/ButtonBehaviours.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CSelection.h"
#include "editing/CTimeUndo.h"
#include "files/CPrefsFile.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

namespace {
// Without a clock the ticks stand a quarter second apart.
constexpr double kTickStepWithoutClock = 0.25;
}  // namespace

CTimePalette::CTimePalette(CUICommandFunction& function, CResourceEnv* env, CUIController* controller)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller) {
  SetDraggable(true);
  SetStacking(kStackFloating);
  SetHasShadows(true);
  SetRootOptions(kTakesHeartbeat);
}

CTimePalette::~CTimePalette() {
  // State is saved only by a palette that finished its set-up, so a half-built one does not write
  // its defaults over the saved values.
  if (IsSetUp()) LoadOrSaveState(false);
  // The heartbeat subscription was made with this object's address, so it has to end before the
  // object does.
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CTimePalette::TimePaletteHeartbeat);
}

CTimePalette* CTimePalette::Of(const CElement* element) {
  return element ? dynamic_cast<CTimePalette*>(element->Canvas()) : nullptr;
}

CEditedDocument* CTimePalette::Document() const { return CEditedDocument::Of(controller_); }

// The result points into the document's model and is valid only as long as that document. Fetch it
// again instead of storing it.
CTimeContext* CTimePalette::Clock() const {
  CEditedDocument* doc = Document();
  return doc ? &doc->Model().Clock() : nullptr;
}

std::string CTimePalette::PrefsName() const {
  return controller_ ? controller_->PrefsName() : std::string(CPrefsFile::kDefaultName);
}

std::unique_ptr<CMenuTable> CTimePalette::MakeEmptyMenu() {
  // An empty creation record: 40-byte items, none yet, drawn by the program.
  uint8_t record[CMenuTable::kHeaderBytes] = {};
  record[3] = uint8_t(CMenuItem::kStoredBytes);
  record[71] = uint8_t(CMenuTable::kCustomPopup);
  auto menu = std::make_unique<CMenuTable>();
  // Null tells the caller that the record was refused; SetupFromResource then gives up with an
  // out-of-memory result.
  if (menu->Read(record, sizeof record) != kResultOK) return nullptr;
  return menu;
}

// The elements found by container, each bound to what it does. Buttons show their lit look only
// when pressed or hovered; the elements on the guide line report in their own group.
struct CTimePalette::Rows {
  using P = CTimePalette;
  static constexpr uint8_t kFound = kRowFindOnly;
  static constexpr ElementRow<P> kRoot[] = {
      {"time guide", nullptr, nullptr, nullptr, &P::timeGuide_, nullptr, kFound},
      {"progress container", nullptr, nullptr, nullptr, &P::progressContainer_, nullptr, kFound},
      {"palette container", nullptr, nullptr, nullptr, &P::paletteContainer_, nullptr, kFound},
  };
  static constexpr ElementRow<P> kTimeGuide[] = {
      {"scrubber", PaletteScrubberButtonDown, PaletteScrubberPointerProc, nullptr, &P::scrubber_},
      {"guide line", ForwardPointAsMessage, nullptr, nullptr, &P::guideLine_},
  };
  static constexpr ElementRow<P> kScaleBack[] = {
      {"scale right", TrackDragButton, PalettePointerProc, nullptr, &P::zoom_},
  };
  static constexpr ElementRow<P> kGuideLine[] = {
      {"guide working cap right", TrackDragButton, PaletteGuidePointerProc, nullptr, &P::cap_, "guide line"},
      {"guide working", nullptr, PaletteGuidePointerProc, nullptr, &P::working_, "guide line"},
      {"guide recorded", nullptr, PaletteGuidePointerProc, nullptr, &P::recorded_, "guide line"},
      {"ticker mark", nullptr, nullptr, nullptr, &P::ticker_, "guide line", kFound},
  };
  static constexpr ElementRow<P> kProgress[] = {
      {"progress", nullptr, nullptr, nullptr, &P::progress_, nullptr, kFound},
  };
  static constexpr ElementRow<P> kPaletteContainer[] = {
      {"background blank", nullptr, nullptr, nullptr, &P::background_, nullptr, kFound | kRowOptional},
      {"sel left", nullptr, nullptr, nullptr, &P::selLeft_, nullptr, kFound | kRowOptional},
      {"sel right", nullptr, nullptr, nullptr, &P::selRight_, nullptr, kFound | kRowOptional},
      {"page flip", VcrButtonDown, PaletteScrubberPointerProc, nullptr, &P::pageFlip_, nullptr, kRowUnlit},
      {"time controls", nullptr, nullptr, nullptr, &P::timeControls_, nullptr, kFound},
      {"key controls", nullptr, nullptr, nullptr, &P::keyControls_, nullptr, kFound},
      {"selection container", nullptr, nullptr, nullptr, &P::selectionContainer_, nullptr, kFound},
      {"vcr container", nullptr, nullptr, nullptr, &P::vcrContainer_, nullptr, kFound},
  };
  static constexpr ElementRow<P> kTimeControls[] = {
      {"start", PaletteButtonDownProc, PalettePointerProc, nullptr, &P::start_, nullptr, kRowUnlit},
      {"end", PaletteButtonDownProc, PalettePointerProc, nullptr, &P::end_, nullptr, kRowUnlit},
      {"play", PaletteButtonDownProc, PalettePointerProc, nullptr, &P::play_, nullptr, kRowUnlit},
      {"prev", ForwardPointAsMessage, PalettePointerProc, nullptr, &P::prev_, nullptr, kRowUnlit},
      {"next", ForwardPointAsMessage, PalettePointerProc, nullptr, &P::next_, nullptr, kRowUnlit},
      {"auto key", PaletteButtonDownProc, AutoKeyPointerProc, nullptr, &P::autoKey_, nullptr, kRowUnlit},
  };
  static constexpr ElementRow<P> kKeyControls[] = {
      {"key", nullptr, nullptr, nullptr, &P::key_, nullptr, kFound | kRowUnlit},
      {"add key", ForwardPointAsMessage, PalettePointerProc, nullptr, &P::addKey_, nullptr, kRowUnlit},
      {"del key", ForwardPointAsMessage, PalettePointerProc, nullptr, &P::delKey_, nullptr, kRowUnlit},
      {"time options", ForwardPointAsMessage, PalettePointerProc, nullptr, &P::timeOptions_, nullptr,
       kRowUnlit},
      {"time room button", PaletteButtonDownProc, PalettePointerProc, nullptr, &P::timeRoomButton_, nullptr,
       kRowUnlit},
  };
  // The containers' own decorations take no events; their buttons are bound with the rest of the
  // container before.
  static constexpr ElementRow<P> kSelection[] = {
      {"selection objects background", nullptr, nullptr, nullptr, {}, nullptr, kRowOptional},
      {"sel pal options", nullptr, nullptr, nullptr, &P::selectionOptionsButton_, nullptr,
       kFound | kRowOptional},
      {"sel families", nullptr, nullptr, nullptr, &P::familiesButton_, nullptr, kFound | kRowOptional},
  };
  static constexpr ElementRow<P> kVcr[] = {
      {"sel tools", nullptr, nullptr, nullptr, {}, nullptr, kRowOptional},
      {"solo mode", nullptr, nullptr, nullptr, &P::soloButton_, nullptr, kFound | kRowUnlit},
  };
};

// Runs from the outside in, because each table is searched under an element that an earlier one
// found. The first failure ends the binding and leaves the later members null, which is why many
// methods here test their elements before use.
int32_t CTimePalette::BindElements() {
  using P = CTimePalette;
  if (int32_t err = BindElementTable<P>(*this, Root(), Rows::kRoot)) return err;
  const char* backs[3] = {"guide back left", "guide back fill", "guide back right"};
  // The order left, fill, right is relied on later: the zoom handle is searched under entry 2, and
  // LayOut stretches entry 1 between the other two.
  for (size_t i = 0; i < scaleBack_.size(); ++i) {
    scaleBack_[i] = FindSubElement(timeGuide_, backs[i]);
    if (!scaleBack_[i]) return kResultNotFound;
  }
  if (int32_t err = BindElementTable<P>(*this, timeGuide_, Rows::kTimeGuide)) return err;
  if (int32_t err = BindElementTable<P>(*this, paletteContainer_, Rows::kPaletteContainer)) return err;
  // Every container is found now: the elements inside them.
  const std::pair<CElement*, std::span<const ElementRow<P>>> tables[] = {
      {scaleBack_[2], Rows::kScaleBack},     {guideLine_, Rows::kGuideLine},
      {progressContainer_, Rows::kProgress}, {timeControls_, Rows::kTimeControls},
      {keyControls_, Rows::kKeyControls},
  };
  for (const auto& [under, rows] : tables)
    if (int32_t err = BindElementTable(*this, under, rows)) return err;
  if (int32_t err =
          BindNumberedImages<P>(*this, timeControls_, "memory dot %d", 1,
                                {nullptr, PaletteMemoryDotButtonDown, PaletteGuidePointerProc}, dots_))
    return err;
  // The dot carries its zero-based index, the same one that dots_ and the clock's memoryTimes use.
  for (int32_t i = 0; i < kMemoryDots; ++i) dots_[size_t(i)]->SetUserData(2, i);
  // Every button of the selection and playback containers; the lit ones rest unlit.
  const std::pair<CElement*, std::pair<CElEventProc, CElEventProc>> containers[] = {
      {selectionContainer_, {ForwardPointAsMessage, PalettePointerProc}},
      {vcrContainer_, {VcrButtonDown, PalettePointerProc}},
  };
  // Gives the same two procedures to everything inside a container, decorations included. The two
  // tables bound next make the exceptions, so they must come after this loop.
  for (const auto& [container, procs] : containers)
    for (CElement* child : container->Descendency()) {
      child->SetButtonDownProc(procs.first);
      child->SetPointerProc(procs.second);
    }
  if (int32_t err = BindElementTable<P>(*this, selectionContainer_, Rows::kSelection)) return err;
  if (int32_t err = BindElementTable<P>(*this, vcrContainer_, Rows::kVcr)) return err;
  // Has to run last: an image that still has a button-down procedure is a button and turns
  // invisible until lit, while decorations, which take no events, stay visible.
  for (const auto& [container, procs] : containers)
    for (CElement* child : container->Descendency())
      if (CImElement* im = AsImageElement(child); im && im->ButtonDownProc()) im->SetImOpacity(0.0, false);
  return kResultOK;
}

int32_t CTimePalette::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // An existing root is kept, so a repeated set-up binds the elements again without loading the
  // canvas a second time.
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  if (int32_t err = BindElements()) return err;
  // The transport must know the line before PlaceAtTime asks it to turn a time into a pixel
  // position.
  transport_.SetLine(guideLine_->Location());
  PlaceAtTime(scrubber_, 0.0, 0.5, false);
  if (CTimeContext* clock = Clock()) clock->SetFrameRate(kStartFrameRate);
  UpdateGuides(false);
  if (CTimeContext* clock = Clock()) clock->autoKey = true;

  familiesMenu_ = MakeEmptyMenu();
  if (!familiesMenu_) return kResultOutOfMemory;
  if (int32_t err = familiesMenu_->BuildPopup()) return err;
  if (CMenuTable::Create(Environment(), kParameterTemplateMenu, templateMenu_) != kResultOK)
    return kResultNotFound;

  // Loading comes after the defaults above, so that they cannot overwrite a value it restores, and
  // after both menus exist.
  LoadOrSaveState(true);
  if (CAppl* appl = CAppl::Appl()) {
    // Removing first keeps a repeated set-up from leaving two subscriptions for the same palette.
    appl->RemoveFromHCF(this, &CTimePalette::TimePaletteHeartbeat);
    subscribed_ = appl->SubscribeToHCF(this, &CTimePalette::TimePaletteHeartbeat);
    if (!subscribed_) return kResultNotValid;
  }
  transport_.SetSpanStart(0.0);
  LayOut();
  // Comes last because it settles which containers are visible: the normal display with the half
  // that selectionHalf_ names, and no progress line.
  ShowNormalMode();
  return kResultOK;
}

// Exactly one pair of containers is left showing: selection and playback, or time and key
// controls. Nothing is invalidated here; Reset and ShowNormalMode do that after the call.
void CTimePalette::ShowHalf() {
  const bool selection = selectionHalf_ != 0;
  for (CElement* e : {selectionContainer_, vcrContainer_})
    if (e) selection ? e->Show(false) : e->Hide(false);
  for (CElement* e : {timeControls_, keyControls_})
    if (e) selection ? e->Hide(false) : e->Show(false);
}

void CTimePalette::Lit(CImElement* element, double opacity, bool redraw) {
  if (!element) return;
  element->SetImOpacity(opacity, redraw);
  if (redraw)
    if (CConsole* console = Console()) console->Update();
}

// --- The time line ----------------------------------------------------------------------------

void CTimePalette::PlaceAtTime(CElement* element, double time, double anchor, bool redraw) {
  // Without a positive time scale a time has no pixel position, so the element stays where it is.
  // Otherwise only its horizontal place changes; width, top and bottom are kept.
  if (!element || !timeGuide_ || transport_.SecondsPerPixel() <= 0.0f) return;
  const QRect r = element->Location();
  const int32_t left = transport_.PlaceLeft(time, r.Width(), anchor, timeGuide_->Location().left);
  element->SetLocation({left, r.top, left + r.Width(), r.bottom}, redraw);
}

void CTimePalette::KeepInView(double time) { transport_.KeepInView(time); }

int32_t CTimePalette::DrawTicks(bool redraw) {
  // The ticks go into the picture the element currently shows, which is why LayOut selects picture
  // 0 before it calls this.
  CImage* image = ticker_ ? ticker_->Pictures().Image(ticker_->Index()) : nullptr;
  if (!transport_.DrawTicks(image, Clock(), kTickStepWithoutClock)) return kResultOutOfMemory;
  if (redraw) ticker_->Invalidated();
  return kResultOK;
}

int32_t CTimePalette::UpdateGuides(bool redraw) {
  CTimeContext* clock = Clock();
  if (!clock || !guideLine_) return kResultOK;
  // The range is fitted before the bars are placed, so that they show the fitted values.
  transport_.FitRange(*clock);
  CTimeTransport::ShowGuides(transport_.PlaceGuides(*clock, cap_->Location()), recorded_, working_, cap_);
  if (redraw && timeGuide_) timeGuide_->Invalidated();
  return kResultOK;
}

int32_t CTimePalette::LayOut() {
  if (!guideLine_ || !ticker_) return kResultOK;
  const QRect left = scaleBack_[0]->Location(), right = scaleBack_[2]->Location();
  const QRect fill = scaleBack_[1]->Location();
  scaleBack_[1]->SetLocation({left.right, fill.top, right.left, fill.bottom}, false);
  const QRect line = guideLine_->Location();
  // The line fills the gap between the two end pieces. Should they overlap, say with the left one
  // ending at 40 and the right one starting at 30, the maximum gives a line of width 0 at 40
  // instead of a negative width.
  guideLine_->SetLocation({left.right, line.top, std::max(left.right, right.left), line.bottom}, false);
  const QRect now = guideLine_->Location();
  // Placed from 0, 0 with the size of the guide line, so that one pixel of the tick picture
  // matches one pixel of the line.
  ticker_->SetLocation({0, 0, now.Width(), now.Height()}, false);
  // The ticks are drawn into the element's own picture, sized to the line.
  CImage* picture = ticker_->Pictures().Image(0);
  if (!picture) return kResultOutOfMemory;
  *picture = CImage(std::max(now.Width(), 1), std::max(now.Height(), 1));
  ticker_->SetIndex(0, false);
  // The transport needs the new line before DrawTicks, or the ticks would be worked out for the
  // old one.
  transport_.SetLine(now);
  return DrawTicks(true);
}

// --- Applying and showing the time --------------------------------------------------------------

int32_t CTimePalette::EvaluateDocument(CEditedDocument& doc) {
  // Whether anything changed is required by the call but dropped, so callers redraw after every
  // successful evaluation.
  bool changed = false;
  return doc.EvaluateScene(changed);
}

int32_t CTimePalette::ApplyTime(bool redraw, bool updateView) {
  CEditedDocument* doc = Document();
  if (!doc) return kResultOK;
  // Evaluation comes before any drawing, so after an error the window and the key dot keep their
  // earlier look. With redraw false the scene is evaluated but not shown.
  if (int32_t err = EvaluateDocument(*doc)) return err;
  if (redraw) {
    doc->Redraw(true);
    doc->UpdateViewProjection();
    if (updateView) doc->UpdateView(false);
    UpdateKeyIndicator(updateView);
  }
  return kResultOK;
}

void CTimePalette::ShowCurrentTime(bool redraw) {
  CTimeContext* clock = Clock();
  if (clock) peers_->ShowClockTime(*clock, redraw);
}

void CTimePalette::ShowTimeOf(double clockTime) {
  CTimeContext* clock = Clock();
  if (!clock) return;
  // The display formats the clock's own time: set it for the text and put it back.
  const double kept = clock->clockTime;
  // The frame number is kept apart from the time and put back last, so that whatever SetClockTime
  // does to it does not outlast the display of the text.
  const uint32_t frame = clock->currentFrame;
  clock->SetClockTime(clockTime, false);
  ShowCurrentTime(true);
  clock->SetClockTime(kept, false);
  clock->currentFrame = frame;
}

void CTimePalette::ShowNewTime() {
  CTimeContext* clock = Clock();
  if (!clock) return;
  PlaceAtTime(scrubber_, clock->clockTime, 0.5, true);
  KeepInView(clock->clockTime);
  // The ticks need no redraw of their own: the UpdateGuides call that follows invalidates the
  // whole time guide, and the tick element lies inside it.
  DrawTicks(false);
  UpdateGuides(true);
  ShowCurrentTime(true);
}

int32_t CTimePalette::FinishTimeChange() {
  const int32_t err = ApplyTime(true, true);
  // The scrubber's moving look goes however the evaluation ended.
  if (scrubber_) scrubber_->SetIndex(0, true);
  if (err) return err;
  // Reached only after a successful evaluation, so listeners are not told of a time the scene does
  // not show.
  if (CEditedDocument* doc = Document()) AnnounceNewTime(*doc);
  return kResultOK;
}

void CTimePalette::AnnounceNewTime(CEditedDocument& doc) {
  doc.ObjInfoChanged(CEditedDocument::kChangeWholeDocument);
  peers_->RereadSky();
}

// Call before moving the clock, because the undo record is made from the model as it stands now.
// Each call needs a matching EndTimeChange, which clears the dragging state and the playing bit.
int32_t CTimePalette::BeginTimeChange() {
  CEditedDocument* doc = Document();
  if (doc) doc->SetDragging(true);
  transport_.ResetDrag();
  pendingUndo_.reset(new (std::nothrow) CTimeUndo(doc ? &doc->Model() : nullptr));
  // If memory for the undo record runs out, the time change still goes ahead and reports success,
  // but it cannot be undone and neither the scrubber look nor the playing bit is set.
  if (pendingUndo_) {
    if (scrubber_) scrubber_->SetIndex(1, true);
    CDocumentModel::SetAnimationMode(CDocumentModel::AnimationMode() | CDocumentModel::kPlayingBit);
    UnlightMemoryDot();
  }
  return kResultOK;
}

int32_t CTimePalette::EndTimeChange() {
  // The mode belongs to the class and not to one document, so only the playing bit is cleared and
  // the other bits survive.
  CDocumentModel::SetAnimationMode(CDocumentModel::AnimationMode() & ~CDocumentModel::kPlayingBit);
  CEditedDocument* doc = Document();
  if (pendingUndo_ && doc) doc->PushUndo(std::move(pendingUndo_));
  // Matters when there is no document: the record was not handed over and is dropped here, so it
  // cannot leak into the next change.
  pendingUndo_.reset();
  if (doc) doc->SetDragging(false);
  // Runs after the playing bit and the dragging state are off, so the final evaluation and redraw
  // are done in the normal state.
  return FinishTimeChange();
}

// True implies that there is a document with a main camera; KeyAtDocumentTime relies on this when
// it follows both pointers unchecked.
bool CTimePalette::MainCameraIsCurrent() const {
  CEditedDocument* doc = Document();
  C3dBaseCamera* main = doc ? doc->Camera(CEditedDocument::kMainCamera) : nullptr;
  return main && doc->ViewCamera() == main;
}

bool CTimePalette::KeyAtDocumentTime() const {
  CEditedDocument* doc = Document();
  CTimeContext* clock = Clock();
  if (!doc || !clock) return false;
  const double t = clock->documentTime;
  // The main camera counts whether or not something is selected, but only while the view looks
  // through it. Its keys are compared with the document time, not the clock time that places the
  // scrubber.
  bool lit = MainCameraIsCurrent() && doc->Camera(CEditedDocument::kMainCamera)->Tracks().HasKeyAt(t);
  CSelection& selection = doc->Selection();
  if (selection.Count() > 0) {
    uint32_t cursor = 0;
    // Passing kLastIndicatorParameter + 1, which is 6, covers parameters 0 to 5. Once a key is
    // found the remaining objects are walked without being tested.
    while (C3dObject* object = selection.Next(cursor))
      if (!lit && object->Tracks().HasKeyAtInRange(t, 0, kLastIndicatorParameter + 1)) lit = true;
  } else {
    // With nothing selected, the sky and the sun stand in for the selection; either may be
    // missing.
    if (C3dBaseSky* sky = doc->Sky(); sky && sky->Tracks().HasKeyAt(t)) lit = true;
    if (C3dSunLight* sun = doc->Sun(); sun && sun->Tracks().HasKeyAt(t)) lit = true;
  }
  return lit;
}

int32_t CTimePalette::UpdateKeyIndicator(bool redraw) {
  // Without a document or clock the dot keeps its present look instead of going dark.
  if (key_ && Document() && Clock()) key_->SetImOpacity(KeyAtDocumentTime() ? 1.0 : 0.0, redraw);
  return kResultOK;
}

// Brings the palette in line with the document's clock. The two flags are separate: the first
// redraws the scene, the second the guides and the time display. Before set-up or without a clock
// it does nothing and reports success.
int32_t CTimePalette::SyncWithDocument(bool redrawDocument, bool redrawPalette) {
  CTimeContext* clock = Clock();
  if (!clock || !IsSetUp()) return kResultOK;
  PlaceAtTime(scrubber_, clock->clockTime, 0.5, false);
  KeepInView(clock->clockTime);
  DrawTicks(false);
  UpdateGuides(redrawPalette);
  ShowCurrentTime(redrawPalette);
  // The scene is evaluated here only with auto-key on; otherwise the palette shows the new time
  // and the scene stays as it was. An error returns before the memory dots are refreshed.
  if (clock->autoKey)
    if (int32_t err = ApplyTime(redrawDocument, false)) return err;
  UpdateKeyIndicator(false);
  for (int32_t i = 0; i < kMemoryDots; ++i) {
    CImElement* dot = dots_[size_t(i)];
    dot->SetIndex(0, false);
    // A dot is visible only if a time is stored in its slot; kNoMemoryTime marks an empty one.
    dot->SetImOpacity(clock->memoryTimes[i] != CTimeTransport::kNoMemoryTime ? 1.0 : 0.0, false);
  }
  // Every dot was just set back to its picture 0, so no dot may be remembered as lit.
  litDot_ = nullptr;
  Invalidate();
  if (!redrawPalette)
    if (CConsole* console = Console()) console->Update();
  return kResultOK;
}

// --- Halves, progress and reset -------------------------------------------------------------------

int32_t CTimePalette::ShowProgressMode() {
  // The inner containers are hidden as well as the outer one, so leaving this mode takes
  // ShowNormalMode, which shows the outer ones and lets ShowHalf choose among the inner.
  for (CElement* e :
       {paletteContainer_, timeGuide_, selectionContainer_, vcrContainer_, timeControls_, keyControls_})
    if (e) e->Hide(false);
  if (progressContainer_) progressContainer_->Show(false);
  if (progress_) progress_->Show(false);
  Invalidate();
  return kResultOK;
}

int32_t CTimePalette::ShowNormalMode() {
  if (progressContainer_) progressContainer_->Hide(false);
  if (progress_) progress_->Hide(false);
  if (paletteContainer_) paletteContainer_->Show(false);
  if (timeGuide_) timeGuide_->Show(false);
  // Only this decides between the two halves, so the half that was in use before the progress
  // display comes back.
  ShowHalf();
  Invalidate();
  return kResultOK;
}

void CTimePalette::SetProgressText(const char* text) {
  if (!progress_) return;
  // A null text empties the line.
  SetElementText(progress_, text ? text : "", true, -1);
  UpdateIfVisible();
}

// Returns to the time half with object stepping off, auto-key on and step choice 2, a quarter
// second. Solo mode and the clock's current time are not set here, and without a document only the
// palette's own fields are reset.
int32_t CTimePalette::Reset() {
  objectStepping_ = 0;
  selectionHalf_ = 0;
  if (CTimeContext* clock = Clock()) {
    clock->autoKey = true;
    clock->stepChoice = kDefaultStepChoice;
  }
  ShowHalf();
  DrawTicks(false);
  Invalidate();
  return kResultOK;
}
