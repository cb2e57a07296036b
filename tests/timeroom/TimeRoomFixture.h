#pragma once
// The program on the headless backend with the time room wired as start-up wires it and a
// recorder first on the bus (it sees every broadcast before any canvas and keeps it). Steps run on
// the virtual clock once the splash screen is gone; the room opens through the 'time' command.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../palettes/PaletteFixture.h"
#include "app/CUIController.h"
#include "timeroom/CTimeRoom.h"
#include "timeroom/CTimeRoomProgramPeers.h"

class TimeRoomProgram : public BasicDocProgram<CTimeRoomProgramPeers> {
 public:
  TimeRoomProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      peers.Wire();
    });
  }

  CTimeRoom* Room() const { return peers.TimeRoom(); }
  int32_t Level() { return appl.Controller().Function().ModalLevel(); }
  // The menu's 'time' command: the room is set up on first use and opened.
  int32_t OpenRoom() { return appl.Controller().DoCommand(MakeFourCC("time")); }

  // Starts the program, runs `steps` on the document window once it is up, and stops it `ms`
  // later.
  void RunRoom(const std::function<void(CDocWindow&)>& steps, uint32_t ms = 200) { RunWithWindow(steps, ms); }

  // A kind-0 message to the room as its elements send it.
  static int32_t Send(CTimeRoom& room, const char* name, const char* group = CTimeRoom::kCanvasName,
                      int32_t kind = CElementMessage::kUsed) {
    CElementMessage m(kind, name, nullptr, group, CElementMessage::kBroadcast);
    return room.HandleElementMessage(m);
  }

  std::unique_ptr<PaletteRecorder> recorder;
};

class TimeRoomTest : public ::testing::Test, public TimeRoomProgram {};
