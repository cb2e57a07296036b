#pragma once
// The program's peers with the time room: the room is built with the other canvases, and the
// shell's 'time' command reaches it.
#include "palettes/CPaletteProgramPeers.h"

class CTimeEditor;
class CTimeRoom;

class CTimeRoomProgramPeers : public CPaletteProgramPeers {
 public:
  explicit CTimeRoomProgramPeers(CUIController& controller)
      : CPaletteProgramPeers(controller), controller_(controller) {}

  // The palettes' wiring, then the time room's factory (only where none is set).
  void Wire() override;
  // The room, or null when the program has none.
  CTimeRoom* TimeRoom() const;

  // Shell peers: the room is set up (a failed set-up is tried again next time) and opened.
  int32_t TimeRoomOpen() override;
  // Shell peers: the time editor copies the document's clock before the shell brings it up.
  int32_t TimeEditorLoadFromDocument() override;
  // Document window peers: a key undo's tracks reach the open time room.
  void TrackListChanged(C3dAnimElement* element) override;
  void RedisplayTrack(C3dAnimElement* element) override;
  // The time editor, or null when the program has none.
  CTimeEditor* TimeEditor() const;

 private:
  CUIController& controller_;
};
