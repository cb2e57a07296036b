#pragma once
// The time room opened in the program on the headless backend, built as a room whose dot stores
// can be made to fail, with helpers that press, drag and hold its elements through the script on
// the virtual clock, holding modifier keys while they do.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>

#include "TimeRoomFixture.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CImElement.h"
#include "quorl/CScriptDriver.h"
#include "scene/animation/CTimeContext.h"

// The room with its dot stores failing on request (memory for times or cameras runs out).
class ShortOfMemoryTimeRoom : public CTimeRoom {
 public:
  using CTimeRoom::CTimeRoom;
  bool failTimes = false;
  bool failCameraSlots = false;
  bool failCameras = false;

 protected:
  bool GrowTimeDotTimes(size_t count) override { return !failTimes && CTimeRoom::GrowTimeDotTimes(count); }
  bool GrowMemoryDotCameras(size_t count) override {
    return !failCameraSlots && CTimeRoom::GrowMemoryDotCameras(count);
  }
  std::unique_ptr<C3dBaseCamera> MakeCamera() override {
    return failCameras ? nullptr : CTimeRoom::MakeCamera();
  }
};

class TimeRoomDriveProgram : public TimeRoomProgram {
 public:
  TimeRoomDriveProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      CUIController* controller = &c;
      c.SetCanvasFactory(
          kWordTimeRoom,
          [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
            return NewCanvas<ShortOfMemoryTimeRoom>(f, env, controller);
          });
      peers.Wire();
    });
  }

  ShortOfMemoryTimeRoom& Opened() {
    auto* room = dynamic_cast<ShortOfMemoryTimeRoom*>(Room());
    EXPECT_NE(room, nullptr);
    return *room;
  }

  // Starts the program, opens the room through 'time' and runs `steps` on a heartbeat (so that
  // what the script schedules fires during the room's own polls); stops `ms` later.
  void RunOpened(const std::function<void(ShortOfMemoryTimeRoom&, CDocWindow&, CTimeContext&)>& steps,
                 uint32_t ms = 400) {
    RunOnHeartbeat(
        [this, &steps](CDocWindow& w) {
          ASSERT_EQ(OpenRoom(), 26);
          ShortOfMemoryTimeRoom& room = Opened();
          ASSERT_TRUE(room.Visible());
          steps(room, w, w.Model().Clock());
        },
        ms);
  }

  // Desktop centre of a room element.
  static QPoint Centre(CTimeRoom& room, const char* name) {
    CElement* e = nullptr;
    room.FindByName(name, &e);
    EXPECT_NE(e, nullptr) << name;
    if (!e) return {};
    const QRect r = room.LocalToQuorlDesktopRect(e->PhLocation());
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static CImElement* Image(CTimeRoom& room, const char* name) {
    CElement* e = nullptr;
    room.FindByName(name, &e);
    return dynamic_cast<CImElement*>(e);
  }

  // Modifier keys as the script holds them: Shift, Control and Option.
  static void HoldKeys(CScriptDriver& s, uint32_t keys) {
    if (keys & kModShift) s.KeyDown(kVkShift, 0, keys);
    if (keys & kModControl) s.KeyDown(kVkControl, 0, keys);
    if (keys & kModOption) s.KeyDown(kVkMenu, 0, keys);
  }
  static void ReleaseKeys(CScriptDriver& s, uint32_t keys) {
    if (keys & kModShift) s.KeyUp(kVkShift);
    if (keys & kModControl) s.KeyUp(kVkControl);
    if (keys & kModOption) s.KeyUp(kVkMenu);
  }

  // A press on an element, moved by (dx, dy) while held, released; then `after` runs. The keys
  // are held from before the press to after the release.
  void Drag(CTimeRoom& room, const char* element, int32_t dx, int32_t dy, uint32_t keys,
            const CHeadlessBackend::Step& after) {
    CScriptDriver s = Script();
    HoldKeys(s, keys);
    s.WaitMs(20).PressAt(Centre(room, element)).WaitMs(40);
    if (dx != 0 || dy != 0) s.MoveBy(dx, dy).WaitMs(40);
    s.Release().WaitMs(40);
    ReleaseKeys(s, keys);
    s.WaitMs(20).Then(after);
  }
  // A click on an element (press and release).
  void Click(CTimeRoom& room, const char* element, uint32_t keys, const CHeadlessBackend::Step& after) {
    Drag(room, element, 0, 0, keys, after);
  }
};

class TimeRoomDriveTest : public ::testing::Test, public TimeRoomDriveProgram {};
