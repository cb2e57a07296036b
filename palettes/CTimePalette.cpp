#include "palettes/CTimePalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/CMenuTable.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/ButtonBehaviours.h"
#include "docwindow/CDocWindow.h"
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
  if (IsSetUp()) LoadOrSaveState(false);
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CTimePalette::TimePaletteHeartbeat);
}

CTimePalette* CTimePalette::Of(const CElement* element) {
  return element ? dynamic_cast<CTimePalette*>(element->Canvas()) : nullptr;
}

CDocWindow* CTimePalette::Document() const { return CDocWindow::Of(controller_); }

CTimeContext* CTimePalette::Clock() const {
  CDocWindow* doc = Document();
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
  if (menu->Read(record, sizeof record) != kResultOK) return nullptr;
  return menu;
}

CImElement* CTimePalette::BindImage(CElement* under, const char* name) {
  CElement* e = under ? FindSubElement(under, name) : nullptr;
  return dynamic_cast<CImElement*>(e);
}

int32_t CTimePalette::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  CElement* root = Root();
  auto find = [](CElement* under, const char* name) { return under ? FindSubElement(under, name) : nullptr; };
  auto bind = [](CElement* e, CElEventProc press, CElEventProc hover) {
    if (!e) return;
    e->SetButtonDownProc(press);
    e->SetPointerProc(hover);
  };

  timeGuide_ = find(root, "time guide");
  for (int32_t i = 0; i < 3; ++i) {
    const char* names[3] = {"guide back left", "guide back fill", "guide back right"};
    scaleBack_[size_t(i)] = find(timeGuide_, names[i]);
  }
  zoom_ = BindImage(scaleBack_[2], "scale right");
  bind(zoom_, &TrackDragButton, &CTimePalette::PalettePointerProc);
  scrubber_ = BindImage(timeGuide_, "scrubber");
  bind(scrubber_, &CTimePalette::PaletteScrubberButtonDown, &CTimePalette::PaletteScrubberPointerProc);
  guideLine_ = find(timeGuide_, "guide line");
  bind(guideLine_, &ForwardPointAsMessage, nullptr);
  cap_ = BindImage(guideLine_, "guide working cap right");
  bind(cap_, &TrackDragButton, &CTimePalette::PaletteGuidePointerProc);
  working_ = BindImage(guideLine_, "guide working");
  bind(working_, nullptr, &CTimePalette::PaletteGuidePointerProc);
  recorded_ = BindImage(guideLine_, "guide recorded");
  bind(recorded_, nullptr, &CTimePalette::PaletteGuidePointerProc);
  ticker_ = BindImage(guideLine_, "ticker mark");
  // The elements on the guide line report in their own group.
  for (CElement* e : {static_cast<CElement*>(cap_), static_cast<CElement*>(working_),
                      static_cast<CElement*>(recorded_), static_cast<CElement*>(ticker_)})
    if (e) e->SetGroup("guide line");

  progressContainer_ = find(root, "progress container");
  progress_ = dynamic_cast<CTxElement*>(find(progressContainer_, "progress"));
  paletteContainer_ = find(root, "palette container");
  background_ = find(paletteContainer_, "background blank");
  selLeft_ = find(paletteContainer_, "sel left");
  selRight_ = find(paletteContainer_, "sel right");
  pageFlip_ = BindImage(paletteContainer_, "page flip");
  bind(pageFlip_, &CTimePalette::VcrButtonDown, &CTimePalette::PaletteScrubberPointerProc);

  timeControls_ = find(paletteContainer_, "time controls");
  start_ = BindImage(timeControls_, "start");
  end_ = BindImage(timeControls_, "end");
  play_ = BindImage(timeControls_, "play");
  for (CImElement* b : {start_, end_, play_})
    bind(b, &CTimePalette::PaletteButtonDownProc, &CTimePalette::PalettePointerProc);
  prev_ = BindImage(timeControls_, "prev");
  next_ = BindImage(timeControls_, "next");
  for (CImElement* b : {prev_, next_}) bind(b, &ForwardPointAsMessage, &CTimePalette::PalettePointerProc);
  autoKey_ = BindImage(timeControls_, "auto key");
  bind(autoKey_, &CTimePalette::PaletteButtonDownProc, &CTimePalette::AutoKeyPointerProc);
  for (int32_t i = 0; i < kMemoryDots; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "memory dot %d", int(i + 1));
    dots_[size_t(i)] = BindImage(timeControls_, name);
    bind(dots_[size_t(i)], &CTimePalette::PaletteMemoryDotButtonDown, &CTimePalette::PaletteGuidePointerProc);
  }

  keyControls_ = find(paletteContainer_, "key controls");
  key_ = BindImage(keyControls_, "key");
  addKey_ = BindImage(keyControls_, "add key");
  delKey_ = BindImage(keyControls_, "del key");
  timeOptions_ = BindImage(keyControls_, "time options");
  for (CImElement* b : {addKey_, delKey_, timeOptions_})
    bind(b, &ForwardPointAsMessage, &CTimePalette::PalettePointerProc);
  timeRoomButton_ = BindImage(keyControls_, "time room button");
  bind(timeRoomButton_, &CTimePalette::PaletteButtonDownProc, &CTimePalette::PalettePointerProc);

  selectionContainer_ = find(paletteContainer_, "selection container");
  if (selectionContainer_)
    for (CElement* child : selectionContainer_->Descendency())
      bind(child, &ForwardPointAsMessage, &CTimePalette::PalettePointerProc);
  if (CElement* decoration = find(selectionContainer_, "selection objects background"))
    bind(decoration, nullptr, nullptr);
  selectionOptionsButton_ = BindImage(selectionContainer_, "sel pal options");
  familiesButton_ = BindImage(selectionContainer_, "sel families");
  vcrContainer_ = find(paletteContainer_, "vcr container");
  if (vcrContainer_)
    for (CElement* child : vcrContainer_->Descendency())
      bind(child, &CTimePalette::VcrButtonDown, &CTimePalette::PalettePointerProc);
  if (CElement* decoration = find(vcrContainer_, "sel tools")) bind(decoration, nullptr, nullptr);
  soloButton_ = BindImage(vcrContainer_, "solo mode");

  for (const void* e : {static_cast<const void*>(timeGuide_),
                        static_cast<const void*>(zoom_),
                        static_cast<const void*>(scrubber_),
                        static_cast<const void*>(guideLine_),
                        static_cast<const void*>(cap_),
                        static_cast<const void*>(working_),
                        static_cast<const void*>(recorded_),
                        static_cast<const void*>(ticker_),
                        static_cast<const void*>(progressContainer_),
                        static_cast<const void*>(progress_),
                        static_cast<const void*>(paletteContainer_),
                        static_cast<const void*>(pageFlip_),
                        static_cast<const void*>(timeControls_),
                        static_cast<const void*>(keyControls_),
                        static_cast<const void*>(selectionContainer_),
                        static_cast<const void*>(vcrContainer_),
                        static_cast<const void*>(start_),
                        static_cast<const void*>(end_),
                        static_cast<const void*>(play_),
                        static_cast<const void*>(prev_),
                        static_cast<const void*>(next_),
                        static_cast<const void*>(autoKey_),
                        static_cast<const void*>(key_),
                        static_cast<const void*>(addKey_),
                        static_cast<const void*>(delKey_),
                        static_cast<const void*>(timeOptions_),
                        static_cast<const void*>(timeRoomButton_),
                        static_cast<const void*>(soloButton_),
                        static_cast<const void*>(scaleBack_[0]),
                        static_cast<const void*>(scaleBack_[1]),
                        static_cast<const void*>(scaleBack_[2])})
    if (!e) return kResultNotFound;
  for (CImElement* dot : dots_)
    if (!dot) return kResultNotFound;

  // Buttons show their lit look only when pressed or hovered.
  for (CImElement* b : {start_, end_, play_, prev_, next_, autoKey_, addKey_, delKey_, timeOptions_,
                        timeRoomButton_, pageFlip_, soloButton_, key_})
    b->SetImOpacity(0.0, false);
  for (CElement* container : {selectionContainer_, vcrContainer_})
    for (CElement* child : container->Descendency())
      if (auto* im = dynamic_cast<CImElement*>(child); im && im->ButtonDownProc())
        im->SetImOpacity(0.0, false);
  transport_.SetLine(guideLine_->Location());
  PlaceAtTime(scrubber_, 0.0, 0.5, false);
  if (CTimeContext* clock = Clock()) clock->SetFrameRate(kStartFrameRate);
  UpdateGuides(false);
  for (int32_t i = 0; i < kMemoryDots; ++i) dots_[size_t(i)]->SetUserData(2, i);
  if (CTimeContext* clock = Clock()) clock->autoKey = true;

  familiesMenu_ = MakeEmptyMenu();
  if (!familiesMenu_) return kResultOutOfMemory;
  if (int32_t err = familiesMenu_->BuildPopup()) return err;
  if (CMenuTable::Create(Environment(), kParameterTemplateMenu, templateMenu_) != kResultOK)
    return kResultNotFound;

  LoadOrSaveState(true);
  if (CAppl* appl = CAppl::Appl()) {
    appl->RemoveFromHCF(this, &CTimePalette::TimePaletteHeartbeat);
    subscribed_ = appl->SubscribeToHCF(this, &CTimePalette::TimePaletteHeartbeat);
    if (!subscribed_) return kResultNotValid;
  }
  transport_.SetSpanStart(0.0);
  LayOut();
  ShowNormalMode();
  return kResultOK;
}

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
  if (!element || !timeGuide_ || transport_.SecondsPerPixel() <= 0.0f) return;
  const QRect r = element->Location();
  const int32_t left = transport_.PlaceLeft(time, r.Width(), anchor, timeGuide_->Location().left);
  element->SetLocation({left, r.top, left + r.Width(), r.bottom}, redraw);
}

void CTimePalette::KeepInView(double time) { transport_.KeepInView(time); }

int32_t CTimePalette::DrawTicks(bool redraw) {
  CImage* image = ticker_ ? ticker_->Pictures().Image(ticker_->Index()) : nullptr;
  if (!transport_.DrawTicks(image, Clock(), kTickStepWithoutClock)) return kResultOutOfMemory;
  if (redraw) ticker_->Invalidated();
  return kResultOK;
}

int32_t CTimePalette::UpdateGuides(bool redraw) {
  CTimeContext* clock = Clock();
  if (!clock || !guideLine_) return kResultOK;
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
  guideLine_->SetLocation({left.right, line.top, std::max(left.right, right.left), line.bottom}, false);
  const QRect now = guideLine_->Location();
  ticker_->SetLocation({0, 0, now.Width(), now.Height()}, false);
  // The ticks are drawn into the element's own picture, sized to the line.
  CImage* picture = ticker_->Pictures().Image(0);
  if (!picture) return kResultOutOfMemory;
  *picture = CImage(std::max(now.Width(), 1), std::max(now.Height(), 1));
  ticker_->SetIndex(0, false);
  transport_.SetLine(now);
  return DrawTicks(true);
}

// --- Applying and showing the time --------------------------------------------------------------

int32_t CTimePalette::EvaluateDocument(CDocWindow& doc) {
  bool changed = false;
  return doc.EvaluateScene(changed);
}

int32_t CTimePalette::ApplyTime(bool redraw, bool updateView) {
  CDocWindow* doc = Document();
  if (!doc) return kResultOK;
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
  DrawTicks(false);
  UpdateGuides(true);
  ShowCurrentTime(true);
}

int32_t CTimePalette::FinishTimeChange() {
  const int32_t err = ApplyTime(true, true);
  // The scrubber's moving look goes however the evaluation ended.
  if (scrubber_) scrubber_->SetIndex(0, true);
  if (err) return err;
  if (CDocWindow* doc = Document()) AnnounceNewTime(*doc);
  return kResultOK;
}

void CTimePalette::AnnounceNewTime(CDocWindow& doc) {
  doc.ObjInfoChanged(CDocWindow::kChangeWholeDocument);
  peers_->RereadSky();
}

int32_t CTimePalette::BeginTimeChange() {
  CDocWindow* doc = Document();
  if (doc) doc->SetDragging(true);
  transport_.ResetDrag();
  pendingUndo_.reset(new (std::nothrow) CTimeUndo(doc ? &doc->Model() : nullptr));
  if (pendingUndo_) {
    if (scrubber_) scrubber_->SetIndex(1, true);
    CDocumentModel::SetAnimationMode(CDocumentModel::AnimationMode() | CDocumentModel::kPlayingBit);
    UnlightMemoryDot();
  }
  return kResultOK;
}

int32_t CTimePalette::EndTimeChange() {
  CDocumentModel::SetAnimationMode(CDocumentModel::AnimationMode() & ~CDocumentModel::kPlayingBit);
  CDocWindow* doc = Document();
  if (pendingUndo_ && doc) doc->PushUndo(std::move(pendingUndo_));
  pendingUndo_.reset();
  if (doc) doc->SetDragging(false);
  return FinishTimeChange();
}

bool CTimePalette::MainCameraIsCurrent() const {
  CDocWindow* doc = Document();
  C3dBaseCamera* main = doc ? doc->Camera(CDocWindow::kMainCamera) : nullptr;
  return main && doc->ViewCamera() == main;
}

int32_t CTimePalette::UpdateKeyIndicator(bool redraw) {
  CDocWindow* doc = Document();
  CTimeContext* clock = Clock();
  if (!doc || !clock || !key_) return kResultOK;
  const double t = clock->documentTime;
  bool lit = MainCameraIsCurrent() && doc->Camera(CDocWindow::kMainCamera)->Tracks().HasKeyAt(t);
  CSelection& selection = doc->Selection();
  if (selection.Count() > 0) {
    uint32_t cursor = 0;
    while (C3dObject* object = selection.Next(cursor))
      if (!lit && object->Tracks().HasKeyAtInRange(t, 0, kLastIndicatorParameter + 1)) lit = true;
  } else {
    if (C3dBaseSky* sky = doc->Sky(); sky && sky->Tracks().HasKeyAt(t)) lit = true;
    if (C3dSunLight* sun = doc->Sun(); sun && sun->Tracks().HasKeyAt(t)) lit = true;
  }
  key_->SetImOpacity(lit ? 1.0 : 0.0, redraw);
  return kResultOK;
}

int32_t CTimePalette::SyncWithDocument(bool redrawDocument, bool redrawPalette) {
  CTimeContext* clock = Clock();
  if (!clock || !IsSetUp()) return kResultOK;
  PlaceAtTime(scrubber_, clock->clockTime, 0.5, false);
  KeepInView(clock->clockTime);
  DrawTicks(false);
  UpdateGuides(redrawPalette);
  ShowCurrentTime(redrawPalette);
  if (clock->autoKey)
    if (int32_t err = ApplyTime(redrawDocument, false)) return err;
  UpdateKeyIndicator(false);
  for (int32_t i = 0; i < kMemoryDots; ++i) {
    CImElement* dot = dots_[size_t(i)];
    dot->SetIndex(0, false);
    dot->SetImOpacity(clock->memoryTimes[i] != CTimeTransport::kNoMemoryTime ? 1.0 : 0.0, false);
  }
  litDot_ = nullptr;
  Invalidate();
  if (!redrawPalette)
    if (CConsole* console = Console()) console->Update();
  return kResultOK;
}

// --- Halves, progress and reset -------------------------------------------------------------------

int32_t CTimePalette::ShowProgressMode() {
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
  ShowHalf();
  Invalidate();
  return kResultOK;
}

void CTimePalette::SetProgressText(const char* text) {
  if (!progress_) return;
  SetElementText(progress_, text ? text : "", true, -1);
  UpdateIfVisible();
}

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
