// The time room's element messages: what reaches the room, and which operation each of its
// elements' messages runs.
#include <cstdio>
#include <cstring>

#include "app/ButtonBehaviours.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CTimeRoom.h"

namespace {
// An operation's answer as the dispatcher gives it: handled, or the error it met.
int32_t RoomHandled(int32_t result) { return result == kResultOK ? kResultHandled : result; }

// Compares the nine characters of the prefix, space included, so "time dot 3" matches and "time
// dots" does not.
bool IsRoomTimeDotName(const CElementMessage& m) {
  return m.elementName && std::strncmp(m.elementName, "time dot ", 9) == 0;
}
}  // namespace

int32_t CTimeRoom::HandleElementMessage(CElementMessage& message) {
  if (!Visible()) return 0;
  // Two kinds of message reach the room: a use of an element in its group, and anything that bears
  // the canvas's own name. The rest go to the base class.
  if ((message.GroupIs(kCanvasName) && message.kind == CElementMessage::kUsed) || message.NameIs(kCanvasName))
    return HandleRoomMessage(message);
  return CPaletteCanvas::HandleElementMessage(message);
}

// Tests the names in turn and runs the first match. A name that matches nothing gives 0, and the
// caller returns that without asking the base class.
int32_t CTimeRoom::HandleRoomMessage(CElementMessage& m) {
  if (m.NameIs("ok")) return Close();
  if (m.NameIs(kCanvasName)) {
    // The time editor changed the clock.
    const int32_t scrollBefore = ScrollX_;
    if (int32_t err = PlaceTimescaleArrows(true, kFollowCurrent, true)) return err;
    // Placing the arrows may scroll the timeline to follow the current time. The ruler and strips
    // are brought along only if it did.
    if (ScrollX_ != scrollBefore) {
      if (TimescaleImage_) TimescaleImage_->Invalidated();
      if (int32_t err = ScrollKeyStrips()) return err;
    }
    ShowCurrentTimeInSmpte();
    if (int32_t err = LayoutRows(true, false, false)) return err;
    if (int32_t err = RefreshPreview(false, false)) return err;
    if (int32_t err = DrawCurveArea()) return err;
    if (CurveArea_) CurveArea_->Invalidated();
    // The test keeps the frame length from dividing by zero. At 25 frames per second and 0.02 s
    // per pixel this gives 0.02 / 0.04 = 0.5 frames per pixel.
    if (Clock_ && Clock_->framesPerSecond > 0)
      FramesPerPixel_ = float(SecondsPerPixel_ / (1.0 / Clock_->framesPerSecond));
    return kResultHandled;
  }
  if (m.NameIs("drawer 1") || m.NameIs("drawer 8") || m.NameIs("smpte")) {
    // The broadcast may answer either OK or handled; both count as handled here, and other results
    // pass through.
    const int32_t err = BroadcastFromRoot(kEditTimeName, kEditTimeGroup);
    return err == kResultOK || err == kResultHandled ? kResultHandled : err;
  }
  if (m.NameIs("timescale selection arrow") || m.NameIs("timescale arrow left") ||
      m.NameIs("timescale arrow right"))
    return RoomHandled(DragTimescaleArrow(m));
  // ScrollRows already answers handled or an error, so it needs no RoomHandled around it.
  if (m.NameIs("scroll up")) return ScrollRows(m, true);
  if (m.NameIs("scroll down")) return ScrollRows(m, false);
  if (m.NameIs("scroll knob")) return RoomHandled(ScrollBarPress(m.point2));
  if (m.NameIs("scale indicator")) return RoomHandled(DragScaleIndicator());
  if (m.NameIs("bar show/hide") || m.NameIs("bar arrow") || m.NameIs("bar text"))
    return RoomHandled(RowButton(m));
  // Covers "drawer 2" to "drawer 7"; 1 and 8 were taken above with the time display.
  for (int32_t i = 2; i <= 7; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "drawer %d", int(i));
    if (m.NameIs(name)) return RoomHandled(Transport(m));
  }
  if (m.NameIs("render preview")) return RoomHandled(SwitchPreviewCamera());
  // The five names are gathered first so that one camera test covers them all. With another camera
  // in use the message is swallowed as handled.
  const bool cameraControl = m.NameIs("preview screen area") || m.NameIs("zoom in") || m.NameIs("zoom out") ||
                             m.NameIs("fit in view") || m.NameIs("pan");
  if (cameraControl) {
    // The camera controls work on the room's own camera only.
    if (!PreviewOwnCamera_) return kResultHandled;
    if (m.NameIs("preview screen area")) return RoomHandled(OrbitPreviewCamera(m));
    if (m.NameIs("zoom in")) return RoomHandled(ZoomPreview(true));
    if (m.NameIs("zoom out")) return RoomHandled(ZoomPreview(false));
    if (m.NameIs("fit in view")) return RoomHandled(FitPreviewInView());
    // Only "pan" is left at this point, so a name added to the group above needs its own test
    // before this line.
    return RoomHandled(PanPreviewCamera(m));
  }
  if (m.NameIs("curve area")) return RoomHandled(EditCurve(m.point2));
  if (m.NameIs("velocity preset")) {
    CAppl* appl = CAppl::Appl();
    const bool control = appl && (appl->ControlDown() || appl->CommandDown());
    const bool option = appl && appl->OptionDown();
    // Control or Command wins when Option is held as well. Without an application object the plain
    // scroll is used.
    return RoomHandled(ScrollPresetStrip(control ? kPresetControl : option ? kPresetOption : kPresetPlain));
  }
  if (m.NameIs("render selection")) return RoomHandled(ShowOptionsMenu(m.point1));
  if (m.NameIs("timescale image")) return RoomHandled(PanTimeline());
  if (IsRoomTimeDotName(m)) return RoomHandled(TimeDotMessage(m));
  return 0;
}

// Stays in its own loop until the button is released. The first step comes before the button is
// tested, so even a short click moves one row.
int32_t CTimeRoom::ScrollRows(CElementMessage&, bool up) {
  CConsole* console = Console();
  CElement* button = up ? ScrollUp_ : ScrollDown_;
  bool held = false;
  do {
    // Full layouts: a row scrolled into view shows its keys at once.
    if (up && ScrollRow_ > 0) {
      --ScrollRow_;
      if (int32_t err = LayoutRows(true, false, true)) return err;
      // Draws now, since the loop keeps control while the button is held and the steps would
      // otherwise not be seen one by one.
      UpdateIfVisible();
    } else if (!up && ScrollRow_ < ScrollRowMax_) {
      ++ScrollRow_;
      if (int32_t err = LayoutRows(true, false, true)) return err;
      UpdateIfVisible();
    }
    // A held button moves one row every kRepeatTicks.
    const uint32_t start = QuorlClock::Ticks();
    // Without a console there is no button to ask, so one step is made. The wait below subtracts
    // unsigned ticks, which stays right across a wrap: from 0xFFFFFFF0 to 0x10 is 32.
    held = console && ButtonStillHeld(console);
    while (held && QuorlClock::Ticks() - start < kRepeatTicks) held = ButtonStillHeld(console);
  } while (held);
  if (console) console->FlushQueue();
  HoveredElement_ = button;
  return kResultHandled;
}
