// What a press on each of the palette's controls does: the view control's steps, the camera
// controls' endless drags (the pointer goes back to the press point after every step), the memory
// dots, the render buttons and the toggles.
#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/Cursors.h"
#include "docwindow/CDocumentView.h"
#include "palettes/CControlPalette.h"
#include "palettes/CNanoEditor.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
// How far the pointer must go for the view control to take one step.
constexpr int32_t kViewStepPixels = 4;
enum : int32_t { kBoth = 0, kHorizontalOnly = 1, kVerticalOnly = 2 };
// Positions in cameraControls_. The positions not named here have no special rule in
// CameraControlDrag.
enum : int32_t { kTrackball = 0, kPadYZ = 3, kBanking = 4, kFieldOfView = 5 };

// The console is updated at once because the callers often go straight into a loop that waits for
// the button; the pressed picture might not show until that loop ended.
void ShowIndex(CImElement* element, int32_t index) {
  if (!element) return;
  element->SetIndex(index);
  if (element->Canvas() && element->Canvas()->Console()) element->Canvas()->Console()->Update();
}

// Controls with three or more pictures show the pressed state at index 2, those with fewer at
// index 1. A null element gives 1, which ShowIndex then ignores.
int32_t PressedIndex(const CImElement* element) { return element && element->PictureCount() >= 3 ? 2 : 1; }

// A drag step goes to the canvas that asked for them (and its heartbeat runs), else along the bus.
struct DragReceiver {
  CPaletteCanvas* canvas = nullptr;
  // The receiver's own result comes back on either path, and CameraControlDrag returns that of the
  // last message.
  int32_t Deliver(CElement* element, CElementMessage& message) {
    if (canvas) {
      // Straight to the canvas that asked, not along the bus.
      message.flags &= ~CElementMessage::kBroadcast;
      return canvas->HandleElementMessage(message);
    }
    return element->Notification(message.kind, &message);
  }
  // Runs the receiver's heartbeat by hand, as the drag loop keeps control until the button is let
  // go. It does nothing when no canvas asked for the steps or when the canvas has no entry in the
  // heartbeat list.
  void Beat() {
    CAppl* appl = CAppl::Appl();
    CCmFunction* beats = appl ? appl->HeartbeatCF() : nullptr;
    if (!canvas || !beats) return;
    const int32_t at = beats->FindMember(canvas);
    if (at < 0) return;
    CCFEntryParms parms;
    const CCmFunction::Entry entry = beats->Member(at);
    if (entry.proc) entry.proc(entry.data, &parms);
  }
};
}  // namespace

int32_t CControlPalette::PlainPress(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  CConsole* console = self ? self->Console() : nullptr;
  if (!console) return 0;
  auto* im = dynamic_cast<CImElement*>(element);
  ShowIndex(im, PressedIndex(im));
  // The message goes out after the release, wherever the pointer is by then; moving off the
  // control does not cancel the press.
  while (ButtonStillHeld(console)) {}
  self->ResetGlow();
  ShowIndex(im, 0);
  CElementMessage m(CElementMessage::kUsed, element, CElementMessage::kBroadcast);
  return element->Notification(m.kind, &m);
}

int32_t CControlPalette::ViewControlProc(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  return self ? self->ViewControlPress(element, event) : 0;
}

// A drag steps through the indexes 0 to 7 and stops at the ends; a click without a step moves by
// one and wraps around. Either way the chosen index goes out once, in the notification at the end.
int32_t CControlPalette::ViewControlPress(CElement* element, const CEvent& event) {
  CConsole* console = Console();
  if (!console || !viewControl_) return 0;
  // With Option held the press resets the view, sending the same 8 as the reset item of the view
  // menu.
  if (event.modifiers & kModOption) {
    SendToDocument("view control", 8);
    ShowViewIndex(0, true);
    UpdateCameraControls(false);
    if (autoUpdate_) AskPreviewRestart();
    return kResultHandled;
  }
  int32_t index = int32_t(viewIndex_);
  QPoint step = event.where;
  bool stepped = false;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    int32_t next = index;
    // From x 100, the pointer must reach 95 to step back or 105 to step on; 96 to 104 does
    // nothing. One step is taken however far it jumped.
    if (now.x < step.x - kViewStepPixels) next = std::max(0, index - 1);
    if (now.x > step.x + kViewStepPixels) next = std::min(7, index + 1);
    if (now.x < step.x - kViewStepPixels || now.x > step.x + kViewStepPixels) {
      // Set even when the index is already at its end, so a drag against the stop is not taken for
      // a click on release.
      stepped = true;
      step = now;
      if (next != index) {
        index = next;
        ShowViewIndex(uint32_t(index), true);
      }
    }
  }
  if (!stepped) {
    const QRect r = element->PhLocation();
    // The press point is in desktop coordinates and has to be converted before it is compared with
    // the control's rectangle.
    const QPoint local = QuorlDesktopToLocal(event.where);
    // A click on the left half goes back, so 0 becomes 7; one on the right half goes on, so 7
    // becomes 0.
    if (local.x < (r.left + r.right) / 2)
      index = index == 0 ? 7 : index - 1;
    else
      index = index == 7 ? 0 : index + 1;
  }
  ResetGlow();
  CElementMessage m(CElementMessage::kNotify, element, 0);
  m.data[0] = index;
  return element->Notification(m.kind, &m);
}

int32_t CControlPalette::FlyThroughProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  return self ? self->FlyThroughPress() : 0;
}

int32_t CControlPalette::FlyThroughPress() {
  // Events still queued are dropped before the fly-through starts.
  if (CConsole* console = Console()) console->FlushQueue();
  if (viewControl_) {
    viewControl_->SetIndex(int32_t(kFlyThroughIndex));
    if (Console()) Console()->Update();
    // The control keeps the fly-through picture until the fly-around hands the view back.
    if (const CImage* flying = viewControl_->Pictures().Image(int32_t(kFlyThroughIndex)))
      viewControl_->SetImage(*flying, false);
    // The picture list returns to the current view's index, while the image set above stays on
    // show.
    viewControl_->Pictures().SetIndex(int32_t(viewIndex_));
  }
  UpdateCameraControls(viewIndex_ >= 2);
  return SendToSelf("fly through control", CElementMessage::kUsed);
}

int32_t CControlPalette::PerspectiveToggle() {
  if (!viewControl_) return kResultHandled;
  // From the view shown (the control's value 0 is the hover's): the director goes to the main
  // camera, any other perspective view to the director, and the camera choice names it.
  const bool toCamera = viewIndex_ == 0;
  // From index 0 this goes to 1; from 1, or from a view such as 5, it goes to 0. Both the value
  // and viewIndex_ are set before SendViewChoice runs.
  viewControl_->SetValue(0, toCamera ? 1 : 0);
  viewIndex_ = toCamera ? 1 : 0;
  SendViewChoice();
  if (autoUpdate_) {
    RestartRenderer(true);
    AskPreviewRestart();
  }
  return kResultHandled;
}

int32_t CControlPalette::CameraControlProc(CElement* element, CElement** out, QPoint where,
                                           const CEvent& event) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  return self ? self->CameraControlDrag(element, where, event) : 0;
}

// The region number is the alpha of the control's map at the pointer, one map pixel to one canvas
// pixel. With the control at 20, 30, the point 25, 32 reads pixel 5, 2. Alpha 0 and 255 both mean
// no region, as do a point off the map and a control without a map.
int32_t CControlPalette::RegionAt(const CElement* control, QPoint where) const {
  for (int32_t i = 0; i < kCameraControls; ++i) {
    if (cameraControls_[size_t(i)] != control || !regionMaps_[size_t(i)]) continue;
    const QRect r = control->PhLocation();
    const CImage& map = *regionMaps_[size_t(i)];
    const int32_t x = where.x - r.left, y = where.y - r.top;
    if (x < 0 || y < 0 || x >= map.Width() || y >= map.Height()) return 0;
    const uint32_t alpha = map.Pixel(x, y) >> 24;
    return alpha >= 1 && alpha <= 254 ? int32_t(alpha) : 0;
  }
  return 0;
}

int32_t CControlPalette::CameraControlDrag(CElement* element, QPoint where, const CEvent&) {
  auto* control = dynamic_cast<CImElement*>(element);
  CConsole* console = Console();
  if (!control || !console || !control->IsActive()) return 0;
  // It stays -1 for an element that is not among the camera controls, and then none of the rules
  // tied to a control applies.
  int32_t which = -1;
  for (int32_t i = 0; i < kCameraControls; ++i)
    if (cameraControls_[size_t(i)] == control) which = i;
  const int32_t region = RegionAt(control, where);
  if (region >= 5) return 0;
  // Region 1 moves sideways only, regions 2 and 4 up and down only, and 0 and 3 both ways. Banking
  // and field of view are sideways whatever the region.
  int32_t axes = region == 1 ? kHorizontalOnly : (region == 2 || region == 4) ? kVerticalOnly : kBoth;
  if (which == kBanking || which == kFieldOfView) axes = kHorizontalOnly;

  ShowIndex(control, 1);
  if (IsDoubleClick(control)) {
    ShowIndex(control, 0);
    ResetGlow();
    return SendToSelf("edit camera", CElementMessage::kUsed);
  }
  // Each step is measured from this point, because the pointer is put back here after it.
  const QPoint press = console->PointerLoc();
  DragReceiver receiver;
  // The begin message is also a question: a receiver that wants the steps directly puts its canvas
  // into data[0]. The pointer is used only if that canvas is found on the bus; otherwise the steps
  // go out as notifications.
  CElementMessage begin(CElementMessage::kDragBegin, control, press, {0, 0}, CElementMessage::kBroadcast);
  control->Notification(begin.kind, &begin);
  // The receiver may ask for the steps directly; it must be a canvas on the bus.
  if (begin.data[0] != 0 && Function().FindMember(reinterpret_cast<void*>(begin.data[0])) >= 0)
    receiver.canvas = reinterpret_cast<CPaletteCanvas*>(begin.data[0]);

  SetCursorKind(axes == kHorizontalOnly ? kCursorHorizontal
                : axes == kVerticalOnly ? kCursorVertical
                                        : kCursorBoth,
                false);
  // Remembered so that the end of the drag shows the pointer again only if this drag hid it.
  const bool wasHidden = console->PointerHidden();
  if (!wasHidden) console->HidePointer();
  CDocumentView* doc = Document();
  CNanoEditor* nano = peers_->DragNanoEditor();
  bool nanoShown = false, moved = false;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    // The distance of this step, not of the whole drag: a press at 200, 150 and a pointer at 203,
    // 149 give 3 and -1.
    int32_t dx = now.x - press.x, dy = now.y - press.y;
    if (dx == 0 && dy == 0) {
      // The heartbeat goes on while the pointer rests with the button held.
      receiver.Beat();
      continue;
    }
    console->MoveCursorTo(press);
    // Once the camera moves it no longer stands at the current dot's view, so that dot falls back
    // to stored. A press without movement leaves it current.
    if (currentDot_) {
      currentDot_->SetIndex(kDotStored);
      currentDot_->SetValue(0, kDotStored);
      currentDot_ = nullptr;
    }
    const bool firstMove = !moved;
    moved = true;
    // Worked out again at each step but used only on the first move, before and after that step is
    // delivered.
    const bool nanoMode = doc && nano && (doc->DocumentFlags() & CEditedDocument::kNanoEditMode);
    if (firstMove && nanoMode) {
      doc->SetDocumentFlags(doc->DocumentFlags() | CEditedDocument::kNanoShown);
      nano->CenterOnPointer();
    }
    const uint32_t mods = console->Modifiers();
    int32_t stepAxes = axes;
    // On the trackball, Option holds the drag to sideways, and Option with Control to up and down.
    // The keys are read at each step, so they can change during the drag.
    if (which == kTrackball && (mods & kModOption))
      stepAxes = (mods & kModControl) ? kVerticalOnly : kHorizontalOnly;
    if (stepAxes == kHorizontalOnly) dy = 0;
    if (stepAxes == kVerticalOnly) dx = 0;
    // In this region only dy is left by now, and it is turned into a sideways step: a dy of -5
    // becomes a dx of 5 and a dy of 0. Done before the axis lock, the result would be zeroed.
    if (which == kPadYZ && region == 2) {
      const int32_t h = -dy, v = -dx;
      dx = h, dy = v;
    }
    CElementMessage step(CElementMessage::kNotify, control, now, {dx, dy}, CElementMessage::kBroadcast);
    // For banking and field of view, Option does not change the axis but is passed on as a mark in
    // data[0].
    if ((which == kBanking || which == kFieldOfView) && (mods & kModOption)) step.data[0] = 1;
    receiver.Deliver(control, step);
    // The nano editor comes up only after the first step has been delivered.
    if (firstMove && nanoMode) {
      if (nano->Image()) nano->Image()->Invalidated();
      nano->BringUpModal(false);
      nanoShown = true;
      // Coming up shows the pointer; the drag keeps it hidden.
      if (!console->PointerHidden()) console->HidePointer();
    }
    receiver.Beat();
    // The view follows the drag on screen, not only once the button is let go.
    console->Update();
  }
  if (nanoShown && nano->Visible()) {
    if (doc) doc->SetDocumentFlags(doc->DocumentFlags() & ~CEditedDocument::kNanoShown);
    nano->EndModal();
  }
  // The end is sent even if the pointer never moved, and to the same receiver as the steps, so
  // each begin has its end.
  CElementMessage end(CElementMessage::kDragEnd, control, console->PointerLoc(), {0, 0},
                      CElementMessage::kBroadcast);
  const int32_t result = receiver.Deliver(control, end);
  if (!wasHidden) console->ShowPointer();
  ResetGlow();
  ShowIndex(control, 0);
  return result;
}

int32_t CControlPalette::MemoryDotProc(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  auto* dot = dynamic_cast<CImElement*>(element);
  return self && dot ? self->MemoryDotPress(dot, event.modifiers & kModOption) : 0;
}

// Value 0 of a dot is its state, value 2 guards it from being emptied, and value 3 is the number
// sent to the receivers. A plain press makes the dot current, a press with alt empties it.
int32_t CControlPalette::MemoryDotPress(CImElement* dot, bool alt) {
  const int32_t before = int32_t(dot->Value(0));
  int32_t after = before;
  if (alt) {
    if (dot->Value(2) != 0) {
      QuorlBeep_();
      return kResultHandled;
    }
    after = kDotEmpty;
    if (currentDot_ == dot) currentDot_ = nullptr;
  } else {
    after = kDotCurrent;
    // Only one dot is current at a time, so the one before falls back to stored.
    if (currentDot_ && currentDot_ != dot) {
      currentDot_->SetIndex(kDotStored);
      currentDot_->SetValue(0, kDotStored);
    }
    currentDot_ = dot;
  }
  dot->SetIndex(after);
  dot->SetValue(0, after);
  CElementMessage m(CElementMessage::kUsed, "view dot", nullptr, "doc window", CElementMessage::kBroadcast);
  // Both states are sent, as the old one tells whether the dot was empty before this press.
  // Pressing the current dot sends the message again with both equal.
  m.data[0] = intptr_t(dot->Value(3));
  m.data[1] = before;
  m.data[2] = after;
  Function().Broadcast(m);
  // The same message goes out twice, first to the document window and then to the palette's own
  // group; only the second result is returned.
  CElementMessage copy = m;
  copy.groupName = kCanvasName;
  return Function().Broadcast(copy);
}

int32_t CControlPalette::RenderButtonProc(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  return self ? self->RenderButtonPress(element, event) : 0;
}

int32_t CControlPalette::RenderButtonPress(CElement* element, const CEvent& event) {
  // Option is tested first, then the double click. Neither path sets renderButtonsPressed_.
  if (event.modifiers & kModOption) {
    CElementMessage m(CElementMessage::kUsed, "make movie", nullptr, "make movie",
                      CElementMessage::kBroadcast);
    return Function().Broadcast(m);
  }
  // The press's own count holds the pair when its handling came late (after a render it stopped).
  if (IsDoubleClick(element) || event.clicks >= 2) {
    CElementMessage m(CElementMessage::kUsed, "doc setup", nullptr, "menu bar", CElementMessage::kBroadcast);
    return Function().Broadcast(m);
  }
  auto* im = dynamic_cast<CImElement*>(element);
  ShowIndex(im, PressedIndex(im));
  ResetGlow();
  // While this is set, PulseHover clears the highlight once the hover moves to another element.
  // ApplyRenderOptions also resets it.
  renderButtonsPressed_ = true;
  // The button's own name tells the document window which of the render buttons was pressed.
  CElementMessage m(CElementMessage::kUsed, element->Name().c_str(), nullptr, "doc window",
                    CElementMessage::kBroadcast);
  return Function().Broadcast(m);
}

int32_t CControlPalette::ToggleProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  return self && im ? self->TogglePress(im) : 0;
}

// On is 2 and off is 0, for the picture and for value 0 alike, which is the form SyncWithDocument
// and LoadState set. The change is made on the press, without waiting for the release.
int32_t CControlPalette::TogglePress(CImElement* element) {
  const int32_t value = ToggleOn(element) ? 0 : 2;
  element->SetIndex(value);
  element->SetValue(0, value);
  return SendToDocument(element->Name().c_str(), value);
}

int32_t CControlPalette::NanoPreviewProc(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  CConsole* console = self ? self->Console() : nullptr;
  if (!console) return 0;
  // The preview is notified only after the release, and the events gathered meanwhile are dropped
  // first.
  while (ButtonStillHeld(console)) {}
  console->FlushQueue();
  return self->SendToSelf("nano preview", CElementMessage::kNotify);
}
