// The time editor: set-up, loading from the clock, showing the fields and checks, the dialog's
// messages and applying to the clock.
#include "timeroom/timecontrols/CTimeEditor.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/CenterOnConsole.h"
#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "app/CUICommandFunction.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/TextEditFocus.h"
#include "docwindow/CEditedDocument.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

// Loads no layout: the elements and fields are made by SetupFromResource.
CTimeEditor::CTimeEditor(CUICommandFunction& function, CResourceEnv* env, CUIController* controller)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller) {}

// The fields' controls lie on this canvas: they go before it.
CTimeEditor::~CTimeEditor() {
  // Each element still valid lets go of its field before the list deletes the fields, so none
  // keeps a pointer to a deleted one.
  for (CElement* e : fieldElements_)
    if (CElement::IsValid(e)) AttachEditField(e, nullptr);
  fieldList_.DeleteAll();
}

// Null for a null element, and for one whose canvas is not a time editor.
CTimeEditor* CTimeEditor::Of(const CElement* element) {
  return element ? dynamic_cast<CTimeEditor*>(element->Canvas()) : nullptr;
}

// The clock belongs to the document's model and is looked up on each call. It is null when the
// controller has no edited document, so callers test it.
CTimeContext* CTimeEditor::Clock() const {
  auto* doc = CEditedDocument::Of(controller_);
  return doc ? &doc->Model().Clock() : nullptr;
}

// --- Conversions --------------------------------------------------------------------------------

double CTimeEditor::RecordSeconds(const TimeRecord& r, double fps) {
  // Sums the typed parts and ignores the record's `time` and `number`. For example, 1 minute, 2
  // seconds and 15 frames at 30 fps give 62.5. The rate must not be zero.
  return r.seconds + 60.0 * r.minutes + 3600.0 * r.hours + r.frames / fps;
}

int32_t CTimeEditor::RecordFrame(const TimeRecord& r, double fps) {
  // Truncates to the frame under way: 62.5 seconds at 30 fps is frame 1875.
  return int32_t(RecordSeconds(r, fps) * fps);
}

// Splits seconds into whole hours, minutes, seconds and frames, each truncated. 3725.5 at 30 fps
// gives 1 hour, 2 minutes, 5 seconds and frame 15. The exact time stays in `time`, while `number`
// is left for the caller to fill in.
CTimeEditor::TimeRecord CTimeEditor::SecondsToRecord(double t, double fps) {
  TimeRecord r;
  const int32_t whole = int32_t(fps);
  // The frame within the second is the total count modulo the whole part of the rate: 111765 % 30
  // = 15. A rate below 1 has no whole part and gives 0 rather than a division by zero.
  r.frames = whole > 0 ? int32_t(uint32_t(int64_t(t * whole)) % uint32_t(whole)) : 0;
  r.hours = int32_t(t * (1.0 / 3600.0));
  r.minutes = int32_t((t - 3600.0 * r.hours) * (1.0 / 60.0));
  r.seconds = int32_t(t - 3600.0 * r.hours - 60.0 * r.minutes);
  r.time = t;
  return r;
}

// Frame 45 at 30 fps is 1.5 seconds, so the record reads 1 second and 15 frames. `number` keeps
// the frame given instead of being counted back from the rounded time.
CTimeEditor::TimeRecord CTimeEditor::FrameToRecord(int32_t frame, double fps) {
  TimeRecord r = SecondsToRecord(frame / fps, fps);
  r.number = frame;
  return r;
}

CTimeEditor::TimeRecord CTimeEditor::RecountAtRate(double t, double fps) {
  // A time that falls on a frame of the new rate counts that frame, not the one before it that
  // the rounding of t x fps may give.
  constexpr double kFrameSlack = 1e-6;
  // For example, 0.29 x 100 comes out just under 29 in floating point and would truncate to 28.
  // With the slack added it gives 29.
  TimeRecord r = SecondsToRecord(t + kFrameSlack, fps);
  // The slack serves the counting only. The record keeps the caller's exact time, so Apply does
  // not see a changed time.
  r.time = t;
  r.number = int32_t((t + kFrameSlack) * fps);
  return r;
}

int32_t CTimeEditor::LastFrameNumber(double fps) { return int32_t(CTimeContext::LastFrameAt(fps)); }

// --- Set-up -------------------------------------------------------------------------------------

int32_t CTimeEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // The layout is loaded and centred only once. A later call keeps it and binds the elements
  // again.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  // A set-up tried again starts afresh.
  for (CElement*& e : fieldElements_) {
    // The same order as in the destructor: elements let go of their fields before DeleteAll frees
    // them.
    if (CElement::IsValid(e)) AttachEditField(e, nullptr);
    e = nullptr;
  }
  fieldList_.DeleteAll();
  // These are plain pointers to the fields just deleted, so they are cleared before the rebuilding
  // below, which may skip some.
  fields_.fill(nullptr);
  if (int32_t err = BindElement(this, "ok", FlashButtonDown, nullptr, FlashOnReturnKey)) return err;
  if (int32_t err = BindElement(this, "cancel", FlashButtonDown, nullptr, FlashOnEscapeKey)) return err;
  for (int32_t i = 0; i < kCheckCount; ++i) {
    CElement* check = nullptr;
    if (int32_t err =
            FindAndBindElement(this, kCheckNames[i], &check, ForwardPointAsMessage, nullptr, nullptr))
      return err;
    // The checks are shown by image opacity, so one that is not an image element makes the set-up
    // fail.
    checks_[size_t(i)] = dynamic_cast<CImElement*>(check);
    if (!checks_[size_t(i)]) return kResultNotFound;
  }
  CElement* mode = nullptr;
  if (int32_t err =
          FindAndBindElement(this, "text mode", &mode, ForwardDesktopPointAsMessage, nullptr, nullptr))
    return err;
  mode_ = dynamic_cast<CTxElement*>(mode);
  if (!mode_) return kResultNotFound;
  // The current hour's text is where editing starts each time the dialog is loaded.
  FindByName("text cur hour", &firstText_);
  active_ = firstText_;
  for (int32_t i = 0; i < kFieldCount; ++i) {
    CElement* element = nullptr;
    // A field whose element the layout lacks is left out of every display step.
    if (BindElement(this, kFieldNames[i], TimeFieldButtonDown, TimeFieldPointerProc, TimeFieldKeyProc) !=
        kResultOK)
      continue;
    FindByName(kFieldNames[i], &element);
    if (int32_t err = CreateTextField(element, fieldList_)) return err;
    fieldElements_[size_t(i)] = element;
    fields_[size_t(i)] = ElementEditField(element);
  }
  // A frame rate such as 29.97 keeps its fraction: its point is typed into the field rather than
  // moving on and sending the digits after it into the next field.
  if (CEditField* rate = fields_[kFps]) rate->SetFlags(rate->Flags() & ~CEditField::kInteger);
  return kResultOK;
}

// Makes a numeric field over the element's rectangle. The list holds the field, and the element is
// attached to it so that ElementEditField can find it.
int32_t CTimeEditor::CreateTextField(CElement* element, CEditFieldList& list) {
  if (!element) return kResultNotFound;
  CEditFieldParms parms;
  parms.parent = this;
  parms.rect = element->PhLocation();
  parms.alignment = 1;
  CEditField* field = nullptr;
  if (list.Create(parms, &field) != kResultOK || !field) return kResultOutOfMemory;
  AttachEditField(element, field);
  // The element is handed over as the callback's context, which ties a field's events to its
  // element.
  field->SetCallback(&CTimeEditor::FieldCallback, element);
  field->SetFlags(field->Flags() | CEditField::kNumeric | CEditField::kInteger);
  field->SetMaxLength(kFieldLength);
  return kResultOK;
}

// --- Loading and showing ------------------------------------------------------------------------

int32_t CTimeEditor::LoadFromDocument() {
  active_ = firstText_;
  heldField_ = -1;
  DefocusTextEdits(Root());
  if (CEditField* first = FieldAt(kCurHour)) {
    first->Focus(true);
    first->SetSelection(0, CEditField::kSelectAll);
  }
  if (CTimeContext* clock = Clock()) {
    scale_ = clock->rescaleOnDuration ? 1 : 0;
    timeDisplay_ = clock->displayMode == CTimeContext::kShowTimeCode ? 1 : 0;
    playMode_ = clock->playMode;
    frameRate_ = clock->framesPerSecond;
    current_ = SecondsToRecord(clock->clockTime, frameRate_);
    // The clock's own frame count is taken over instead of being counted again from the seconds.
    // The range ends below are counted as rate x seconds.
    current_.number = int32_t(clock->currentFrame);
    duration_ = SecondsToRecord(clock->clockDuration, frameRate_);
    duration_.number = int32_t(clock->durationFrames);
    rangeStart_ = SecondsToRecord(clock->rangeStartSeconds, frameRate_);
    rangeStart_.number = int32_t(frameRate_ * clock->rangeStartSeconds);
    rangeEnd_ = SecondsToRecord(clock->rangeEndSeconds, frameRate_);
    rangeEnd_.number = int32_t(frameRate_ * clock->rangeEndSeconds);
  }
  RefreshFields();
  return kResultOK;
}

void CTimeEditor::ShowValue(int32_t index, double value) {
  CEditField* field = FieldAt(index);
  if (!field) return;
  const double whole = std::trunc(value);
  // Minutes, seconds and frames are padded to two digits, so 7 shows as 07. Hours, frame numbers
  // and the rate are not.
  const bool leadingZero = index == kCurMinute || index == kCurSecond || index == kCurFrame ||
                           index == kDurMinute || index == kDurSecond || index == kDurFrame;
  // A value whose fraction exceeds kShownFraction, such as a rate of 29.97, is shown as a real
  // number. A smaller fraction is dropped.
  if (std::fabs(value - whole) > kShownFraction) {
    field->SetReal(float(value));
  } else if (leadingZero && whole < 10) {
    char text[24];
    std::snprintf(text, sizeof text, "0%ld", long(whole));
    field->SetText(text);
  } else {
    field->SetInteger(int32_t(whole));
  }
  field->Redraw(true);
}

// Relies on the field order hour, minute, second, frame, frame number from `first` on. The current
// and duration groups must both keep it.
void CTimeEditor::ShowRecord(const TimeRecord& r, int32_t first) {
  ShowValue(first, r.hours);
  ShowValue(first + 1, r.minutes);
  ShowValue(first + 2, r.seconds);
  ShowValue(first + 3, r.frames);
  ShowValue(first + 4, r.number);
}

void CTimeEditor::ShowCheck(int32_t check, bool shown, bool redraw) {
  if (CImElement* e = CheckElement(check)) e->SetImOpacity(shown ? 1.0 : 0.0, redraw);
}

// One row of fields serves three records, and the text mode picks which. The result is a
// reference, so a change made through it lands in the record itself.
CTimeEditor::TimeRecord& CTimeEditor::ModeRecord() {
  switch (textMode_) {
    case kModeRangeStart:
      return rangeStart_;
    case kModeRangeEnd:
      return rangeEnd_;
    default:
      return current_;
  }
}

void CTimeEditor::RefreshFields() {
  // Setting the mode it already has fills the shared row from the matching record.
  SetTextMode(textMode_, false);
  ShowValue(kFps, frameRate_);
  ShowRecord(duration_, kDurHour);
  ShowCheck(kScale, scale_ == 1, false);
  ShowCheck(kCrop, scale_ != 1, false);
  ShowCheck(kTime, timeDisplay_ != 0, false);
  ShowCheck(kFrames, timeDisplay_ == 0, false);
  SetPlayMode(playMode_, false);
  // Focus and selection are set only when the active field lacks the focus, so a refresh does not
  // disturb a field being typed in.
  if (CEditField* field = ElementEditField(active_); field && !FieldHasFocus(field)) {
    DefocusTextEdits(Root());
    field->Focus(true);
    field->SetSelection(0, CEditField::kSelectAll);
  }
  if (Root()) Root()->Invalidated();
}

void CTimeEditor::SetTextMode(int32_t mode, bool redraw) {
  // A mode out of range changes nothing, so textMode_ always names one of the three records.
  if (mode < kModeCurrent || mode > kModeRangeEnd) return;
  textMode_ = mode;
  ShowRecord(ModeRecord(), kCurHour);
  if (mode_) SetElementTextIndex(mode_, mode, redraw, -1);
}

int32_t CTimeEditor::SetPlayMode(int32_t mode, bool redraw) {
  // The three checks exclude one another, so all are cleared first. For an unknown mode they stay
  // cleared, and playMode_ keeps its value.
  for (int32_t check : {kOnce, kRepeat, kPendulum}) ShowCheck(check, false, redraw);
  if (mode < CTimeContext::kPlayOnce || mode > CTimeContext::kPlayPendulum) return kResultNotHandled;
  // Needs the once, repeat and pendulum checks to lie in the same order as the play modes.
  ShowCheck(kOnce + mode, true, redraw);
  playMode_ = mode;
  return kResultOK;
}

// --- Applying -----------------------------------------------------------------------------------

void CTimeEditor::Apply() {
  CTimeContext* clock = Clock();
  if (!clock) return;
  clock->rescaleOnDuration = scale_ != 0;
  clock->displayMode = timeDisplay_ ? CTimeContext::kShowTimeCode : CTimeContext::kShowFrame;
  clock->playMode = playMode_;
  // Noted before SetFrameRate makes the two rates equal, because the current-time step below needs
  // it too.
  const bool newRate = frameRate_ != clock->framesPerSecond;
  if (newRate) clock->SetFrameRate(frameRate_);
  const double d = duration_.time;
  if (d != clock->clockDuration) clock->SetDuration(d, scale_ != 0);
  const double t = current_.time;
  // The current frame is counted at the new rate too, or frame steps and frame drags would go on
  // from the frame the old rate had at this time.
  if (t != clock->clockTime || newRate) clock->SetClockTime(t, false);
  // The swap works on local copies, so the records keep the range as it was typed.
  double s = rangeStart_.time, e = rangeEnd_.time;
  // A range typed backwards is the same range: play and movies step from its start to its end.
  if (s > e) std::swap(s, e);
  if (s != clock->rangeStartSeconds) {
    clock->rangeStartSeconds = s;
    // The frame is written beside its seconds, truncated: 2.5 seconds at 24 fps is frame 60.
    clock->rangeStartFrame = uint32_t(s * frameRate_);
  }
  if (e != clock->rangeEndSeconds) {
    clock->rangeEndSeconds = e;
    clock->rangeEndFrame = uint32_t(e * frameRate_);
  }
}

void CTimeEditor::ShowSceneAtClockTime() {
  CEditedDocument* doc = CEditedDocument::Of(controller_);
  if (!doc) return;
  bool changed = false;
  // When the evaluation fails, the view is left as it was.
  if (doc->EvaluateScene(changed) != kResultOK) return;
  doc->Redraw(true);
  doc->UpdateViewProjection();
  doc->UpdateView(false);
}

// --- Messages -----------------------------------------------------------------------------------

int32_t CTimeEditor::HandleElementMessage(CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(message);
  const bool own = message.GroupIs(kCanvasName);
  // Tested before the visibility check, since this message from outside is what opens the hidden
  // dialog.
  if (!own && message.NameIs("edit time")) {
    if (int32_t err = EnsureSetUp()) return err;
    LoadFromDocument();
    BringUpModal(false);
    return kResultHandled;
  }
  // While the dialog is hidden, every other used-message is ignored.
  if (!Visible()) return kResultOK;
  if (!own) return CPaletteCanvas::HandleElementMessage(message);
  // Messages from the edit fields are told apart by class, and the element's name says which value
  // to take.
  if (message.className && std::string(message.className) == kTextEditClass) {
    TakeFieldValue(message.elementName);
    return kResultHandled;
  }
  if (message.NameIs("text mode")) return PopUpTextModeMenu(message.point1);
  if (message.NameIs("check scale") || message.NameIs("check crop")) {
    scale_ = message.NameIs("check scale") ? 1 : 0;
    ShowCheck(kScale, scale_ == 1, true);
    ShowCheck(kCrop, scale_ == 0, true);
    return kResultHandled;
  }
  for (int32_t mode : {CTimeContext::kPlayOnce, CTimeContext::kPlayRepeat, CTimeContext::kPlayPendulum})
    if (message.NameIs(kCheckNames[kOnce + mode])) {
      SetPlayMode(mode, true);
      return kResultHandled;
    }
  if (message.NameIs("check time") || message.NameIs("check frames")) {
    timeDisplay_ = message.NameIs("check time") ? 1 : 0;
    ShowCheck(kTime, timeDisplay_ != 0, true);
    ShowCheck(kFrames, timeDisplay_ == 0, true);
    return kResultHandled;
  }
  // Cancel leaves the clock alone. The edited records are overwritten from the clock at the next
  // "edit time".
  if (message.NameIs("cancel")) {
    EndModal();
    return kResultHandled;
  }
  if (message.NameIs("ok")) {
    // Comes before Apply, which reads the records and not the text in the fields.
    HoldLeftField();
    EndModal();
    const CTimeContext* clock = Clock();
    // Taken before Apply moves the clock, so that the test below can tell whether the time
    // changed.
    const double shownTime = clock ? clock->documentTime : 0.0;
    Apply();
    // Only a new time moves the scene: an unkeyed edit made with auto-key off stays as it is.
    if (clock && clock->documentTime != shownTime) ShowSceneAtClockTime();
    // The listeners are told after every "ok", whether or not a value changed.
    for (const char* listener : {"time palette", "time room", "time controls"}) {
      CElementMessage told(CElementMessage::kUsed, listener, nullptr, kCanvasName,
                           CElementMessage::kBroadcast);
      if (Root()) Root()->Notification(told.kind, &told);
    }
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

int32_t CTimeEditor::PopUpTextModeMenu(QPoint where) {
  HoldLeftField();
  std::unique_ptr<CMenuTable> menu;
  if (CMenuTable::Create(Environment(), kTextModeMenu, menu) != kResultOK) return kResultHandled;
  if (menu->BuildPopup() != kResultOK) return kResultHandled;
  // Menu items count from 1 and text modes from 0: mode 1 is checked as item 2, and choosing item
  // 2 sets mode 1. A choice of 0 changes nothing.
  menu->CheckItem(textMode_ + 1, true, nullptr, true);
  int32_t chosen = 0;
  if (menu->PopUp(where, chosen) && chosen > 0) SetTextMode(chosen - 1, true);
  return kResultHandled;
}
