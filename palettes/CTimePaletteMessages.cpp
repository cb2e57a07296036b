// The time palette's message routing, the presses of its own elements, the halves, the memory
// dots, the time options menu, its keys and its block of the preferences record.
#include <algorithm>
#include <memory>

#include "app/CElementMessage.h"
#include "app/CMenuTable.h"
#include "app/CUICommandFunction.h"
#include "docwindow/CEditedDocument.h"
#include "files/CPrefsFile.h"
#include "palettes/CTimePalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CTimeContext.h"

// Routes element messages, typed keys and the saved preferences to the palette's actions. A
// message is sorted by group and kind: presses go to HandleControlMessage, drag steps to
// HandleDrag, guide line messages to HandleGuideMessage, and what none of them settles to the base
// canvas. The time itself lives in the CTimeContext behind Clock(), which can be null. Code that
// changes it directly must then show the new time and apply it to the scene, as UseMemoryDot and
// ShowSteppedTime do. selectionHalf_ decides which half's buttons a press can reach.
int32_t CTimePalette::HandleElementMessage(CElementMessage& message) {
  const bool own = message.GroupIs(kCanvasName);
  if (!own && message.NameIs("time palette show")) {
    ToFront();
    Show();
    UpdateIfVisible();
    return kResultHandled;
  }
  // The document window moved the clock; others may want the message too.
  if (!own && message.NameIs(kCanvasName) && IsSetUp()) SyncWithDocument(true, true);
  if (own) {
    switch (message.kind) {
      case CElementMessage::kUsed:
        return HandleControlMessage(message);
      case CElementMessage::kDragBegin:
        if (message.NameIs("scale right") && zoom_) {
          // Kept until the drag's end, which puts it back; the control is fully opaque in between.
          zoomOpacity_ = zoom_->ImOpacity();
          zoom_->SetImOpacity(1.0);
          return kResultHandled;
        }
        if (message.NameIs("scrubber")) {
          UpdateGuides(true);
          // Paired with EndTimeChange at the drag's end. PaletteScrubberButtonDown sends both
          // messages even for a double-click, so the pair stays balanced.
          BeginTimeChange();
          return kResultHandled;
        }
        break;
      case CElementMessage::kNotify:
        // A nonzero result, handled or error, ends the routing here. Zero lets the message go on
        // to the base canvas.
        if (int32_t result = HandleDrag(message)) return result;
        break;
      case CElementMessage::kDragEnd:
        if (message.NameIs("scale right") && zoom_) {
          // The scrubber is placed from the clock's time again and the ticks and guides are
          // redrawn to match. Without a clock the opacity is still restored.
          if (CTimeContext* clock = Clock()) {
            scrubber_->Show(true);
            PlaceAtTime(scrubber_, clock->clockTime, 0.5, true);
            KeepInView(clock->clockTime);
            DrawTicks(false);
            UpdateGuides(true);
          }
          zoom_->SetImOpacity(zoomOpacity_);
          return kResultHandled;
        }
        if (message.NameIs("scrubber")) {
          // An error goes back to the sender unchanged, while success becomes handled so that the
          // base canvas does not see the message.
          const int32_t err = EndTimeChange();
          return err ? err : kResultHandled;
        }
        break;
      default:
        break;
    }
  }
  if (message.GroupIs("guide line")) {
    int32_t result = kResultOK;
    if (HandleGuideMessage(message, result)) return result;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

// The return value says whether the message was used up; result counts only when it is true. Drag
// steps of any guide element are taken here, but the begin and end of a drag only for the right
// working cap. Other messages return false and reach the base canvas.
bool CTimePalette::HandleGuideMessage(CElementMessage& message, int32_t& result) {
  const bool cap = message.NameIs("guide working cap right");
  result = kResultHandled;
  if (message.kind == CElementMessage::kDragBegin && cap) {
    transport_.ResetDrag();
    // Hidden for the whole cap drag. The drag's end shows it again outside the clock test, so it
    // comes back even if there is no clock by then.
    scrubber_->Hide(true);
    return true;
  }
  if (message.kind == CElementMessage::kNotify) {
    result = HandleDrag(message);
    return true;
  }
  if (message.kind != CElementMessage::kDragEnd || !cap) return false;
  if (CTimeContext* clock = Clock()) {
    ShowCurrentTime(true);
    KeepInView(clock->clockTime);
    DrawTicks(false);
    UpdateGuides(true);
    PlaceAtTime(scrubber_, clock->clockTime, 0.5, false);
  }
  scrubber_->Show(true);
  return true;
}

int32_t CTimePalette::HandleControlMessage(CElementMessage& message) {
  const QPoint local = message.point1, desktop = message.point2;
  if (message.NameIs(kCanvasName)) {
    ToFront();
    Show();
    UpdateIfVisible();
    return kResultHandled;
  }
  if (message.NameIs("reset guide working")) return ResetGuideWorking();
  if (message.NameIs("guide line")) {
    const QRect line = guideLine_ ? guideLine_->PhLocation() : QRect{};
    // The press point is made relative to the guide line's corner: with the line's left edge at
    // 100, a press at x 150 is passed on as 50.
    PressGuideLine({local.x - line.left, local.y - line.top});
    return kResultHandled;
  }
  if (message.NameIs("added key")) {
    // Sent after every edit, also when auto-key is off and nothing was keyed: the indicator asks
    // the tracks rather than assuming a key.
    UpdateKeyIndicator(true);
    UpdateGuides(true);
    return kResultHandled;
  }
  if (message.NameIs("page flip")) {
    // The base canvas gets the message as well, after the halves have changed.
    FlipHalves();
    return CPaletteCanvas::HandleElementMessage(message);
  }
  const char* name = message.elementName ? message.elementName : "";
  // This branch returns in every case, so the names of the time half, such as "play", are not
  // tested while the selection half is shown.
  if (selectionHalf_) {
    if (FindKindButton(name)) return SelectByKindButton(name, desktop);
    if (message.NameIs("sel pal options")) return ShowSelectionOptions(desktop);
    if (message.NameIs("sel families")) return ShowFamiliesMenu(desktop);
    if (message.NameIs("sel prev object") || message.NameIs("sel next object") ||
        message.NameIs("sel first object") || message.NameIs("sel last object"))
      return StepSelection(name);
    if (message.NameIs("solo mode")) return ToggleSoloMode();
    return CPaletteCanvas::HandleElementMessage(message);
  }
  const bool shift = CAppl::Appl() && CAppl::Appl()->ShiftDown();
  if (message.NameIs("add key")) return AddKeyButton(desktop, name);
  if (message.NameIs("del key")) return DeleteKeyButton(desktop, name);
  if (message.NameIs("play")) {
    // The scrubber keeps its other image while Play runs and gets the first one back whatever Play
    // returns.
    scrubber_->SetIndex(1, true);
    const int32_t result = Play();
    scrubber_->SetIndex(0, true);
    return result;
  }
  if (message.NameIs("start")) return GoToStart();
  if (message.NameIs("end")) return GoToEnd();
  // Shift turns the key-to-key buttons into frame steps.
  if (message.NameIs("prev")) return shift ? StepFrameBack() : GoToPreviousKey();
  if (message.NameIs("next")) return shift ? StepFrameForward() : GoToNextKey();
  if (message.NameIs("auto key")) {
    // This button runs RewindToZero. The autoKey setting itself is switched from the time options
    // menu.
    RewindToZero(true);
    return kResultHandled;
  }
  if (message.NameIs("time options")) {
    ShowTimeOptions(desktop);
    return kResultHandled;
  }
  // A negative index means that the sender is not a memory dot. The action was chosen by
  // PaletteMemoryDotButtonDown and travels in the message, because by now the dot's look has
  // already changed.
  if (const int32_t dot = CTimeTransport::DotOf(dots_, message); dot >= 0) {
    UseMemoryDot(dot, message.SenderAction());
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

void CTimePalette::FlipHalves() {
  selectionHalf_ = selectionHalf_ ? 0 : 1;
  ShowHalf();
  Invalidate();
}

int32_t CTimePalette::UseMemoryDot(int32_t index, int32_t action) {
  CTimeContext* clock = Clock();
  // When UseMemory returns false, neither the display nor the scene is touched. Otherwise the
  // palette shows the new time first, then the scene is evaluated, and the document hears of it
  // only if that succeeded.
  if (!clock || !CTimeTransport::UseMemory(*clock, index, action)) return kResultOK;
  ShowNewTime();
  if (int32_t err = ApplyTime(true, true)) return err;
  UpdateKeyIndicator(true);
  if (CEditedDocument* doc = Document()) AnnounceNewTime(*doc);
  return kResultOK;
}

// The pointer is cleared along with the look, so a second call does nothing.
void CTimePalette::UnlightMemoryDot() {
  if (!litDot_) return;
  litDot_->SetIndex(0, true);
  litDot_ = nullptr;
}

int32_t CTimePalette::ShowTimeOptions(QPoint where) {
  CTimeContext* clock = Clock();
  if (!clock || !timeOptions_) return kResultOK;
  const double kept = timeOptions_->ImOpacity();
  Lit(timeOptions_, 1.0, true);
  int32_t autoKeyItem = 0;
  bool stepChosen = false;
  const int32_t result = CTimeTransport::PopUpTimeOptions(
      Environment(), kTimeOptionsMenu, kStepMenu, *clock, where,
      [&](CMenuTable& options) {
        // The item number found here, while the menu is being prepared, is kept by reference for
        // the second callback, which compares the chosen item with it.
        autoKeyItem = options.FindCommand(MakeFourCC("akey"));
        if (autoKeyItem > 0) options.CheckItem(autoKeyItem, clock->autoKey, nullptr, true);
      },
      [&](CMenuTable&, int32_t item) {
        if (item == autoKeyItem) clock->autoKey = !clock->autoKey;
      },
      stepChosen);
  // Redrawn only for a new step choice; switching auto-key leaves the ticks as they are.
  if (stepChosen) DrawTicks(true);
  Lit(timeOptions_, kept, true);
  return result;
}

int32_t CTimePalette::ShowSteppedTime() {
  if (int32_t err = SyncWithDocument(true, true)) return err;
  // The sync evaluates the scene only under auto-key, so that an unkeyed edit stays where it was
  // put; a step of the time must show the scene at the new time all the same, as the buttons do.
  CTimeContext* clock = Clock();
  if (clock && !clock->autoKey)
    if (int32_t err = ApplyTime(true, true)) return err;
  return kResultHandled;
}

int32_t CTimePalette::HandleKeyDown(const CEvent& event) {
  // While the function runs at another modal level than this palette's, its keys are left alone.
  if (!Visible() || Level() != Function().ModalLevel()) return 0;
  // Only typed characters count, and only without Ctrl or Alt.
  if (event.character == 0 || (event.modifiers & (kModControl | kModOption))) return 0;
  CTimeContext* clock = Clock();
  switch (event.character) {
    case 'S':
    case 's':
      FlipHalves();
      return kResultHandled;
    case ',':
      // With no clock the comma and the period are still used up, so they do not pass on to
      // another handler.
      if (!clock) return kResultHandled;
      if (clock->stepChoice == kStepOneFrame) {
        if (clock->currentFrame == 0) return kResultHandled;
        clock->SetFrame(clock->currentFrame - 1);
      } else {
        // A step back stops at zero: from 0.3 seconds with a step of 0.5 the difference is -0.2,
        // and the clock is set to 0.0.
        clock->SetClockTime(std::max(0.0, clock->clockTime - clock->StepSeconds(0)), false);
      }
      return ShowSteppedTime();
    case '.': {
      if (!clock) return kResultHandled;
      // Past the animation's end, but not past the last frame a time code shows (99 hours).
      const uint32_t last = clock->LastFrame();
      if (clock->currentFrame >= last) return kResultHandled;
      // A step in seconds can overshoot, so the frame SetClockTime returns is checked against the
      // last one. With a last frame of 100 and a returned 104, the clock is pulled back to 100.
      if (clock->stepChoice == kStepOneFrame)
        clock->SetFrame(clock->currentFrame + 1);
      else if (clock->SetClockTime(clock->clockTime + clock->StepSeconds(0), false) > last)
        clock->SetFrame(last);
      return ShowSteppedTime();
    }
    default:
      return 0;
  }
}

void CTimePalette::LoadState(const CPrefsFile& prefs) {
  // Each value outside its two states (or the step menu's items) keeps the palette's own.
  objectStepping_ = prefs.ByteChoice(CPrefsFile::kObjectSteppingMode, 0, 1, objectStepping_);
  selectionHalf_ = prefs.ByteChoice(CPrefsFile::kSelectionHalfShown, 0, 1, selectionHalf_);
  CTimeContext* clock = Clock();
  if (!clock) return;
  clock->autoKey = prefs.ByteChoice(CPrefsFile::kAutoKey, 0, 1, clock->autoKey ? 1 : 0) == 1;
  // Valid choices start at 1, so the fallback 0 can only mean that the record holds no usable
  // choice. The clock then keeps its own step and the ticks are not redrawn.
  const int32_t step = prefs.Choice(CPrefsFile::kTimeStepChoice, 1, CTimeContext::kStepChoices, 0);
  if (step != 0) {
    clock->stepChoice = step;
    DrawTicks(true);
  }
}

void CTimePalette::SaveState(CPrefsFile& prefs) const {
  prefs.SetByte(CPrefsFile::kObjectSteppingMode, objectStepping_);
  prefs.SetByte(CPrefsFile::kSelectionHalfShown, selectionHalf_);
  // Without a clock the record's auto-key and step values stay as they were read, while the two
  // palette values are still updated.
  if (CTimeContext* clock = Clock()) {
    prefs.SetByte(CPrefsFile::kAutoKey, clock->autoKey ? 1 : 0);
    prefs.SetWord(CPrefsFile::kTimeStepChoice, clock->stepChoice);
  }
}

// A load with no previous state in the record falls through to the save, so the palette's present
// values become the first ones stored. A record that could not be read is neither used nor
// written, and that counts as success.
int32_t CTimePalette::LoadOrSaveState(bool load) {
  CPrefsFile prefs(PrefsName());
  if (!prefs.WasRead()) return kResultOK;
  if (load && prefs.PreviousState()) {
    LoadState(prefs);
    return kResultOK;
  }
  SaveState(prefs);
  return prefs.Write() ? kResultOK : kResultNotHandled;
}
