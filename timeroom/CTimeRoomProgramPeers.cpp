/*
 * Registers canvas factories for the time room and the time editor, then answers shell and
 * document window calls by looking those canvases up by command word each time. No canvas pointer
 * is kept here, so a request must cope with a missing canvas: the shell calls then return 0 and
 * the track notifications do nothing. Wire has to run before the controller can build either
 * canvas from these factories.
 */
#include "timeroom/CTimeRoomProgramPeers.h"

#include <new>

#include "app/CUIController.h"
#include "timeroom/CTimeRoom.h"
#include "timeroom/timecontrols/CTimeEditor.h"

void CTimeRoomProgramPeers::Wire() {
  CPaletteProgramPeers::Wire();
  // The factories capture the controller's address rather than this object, so they depend only on
  // the controller's lifetime.
  CUIController* controller = &controller_;
  if (!controller_.HasCanvasFactory(kWordTimeRoom))
    controller_.SetCanvasFactory(
        kWordTimeRoom,
        [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CTimeRoom>(f, env, controller);
        });
  if (!controller_.HasCanvasFactory(kWordTimeEditor))
    controller_.SetCanvasFactory(
        kWordTimeEditor,
        [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CTimeEditor>(f, env, controller);
        });
}

CTimeRoom* CTimeRoomProgramPeers::TimeRoom() const {
  // The cast gives null both when the controller has no such canvas and when a canvas of another
  // type answers to the word.
  return dynamic_cast<CTimeRoom*>(controller_.Canvas(kWordTimeRoom));
}

int32_t CTimeRoomProgramPeers::TimeRoomOpen() {
  CTimeRoom* room = TimeRoom();
  if (!room) return 0;
  // A nonzero set-up result goes straight back to the shell, and the room isn't opened.
  if (int32_t err = room->EnsureSetUp()) return err;
  return room->Open(false);
}

CTimeEditor* CTimeRoomProgramPeers::TimeEditor() const {
  return dynamic_cast<CTimeEditor*>(controller_.Canvas(kWordTimeEditor));
}

int32_t CTimeRoomProgramPeers::TimeEditorLoadFromDocument() {
  CTimeEditor* editor = TimeEditor();
  return editor ? editor->LoadFromDocument() : 0;
}

// A closed room lists its tracks afresh when it opens: only an open one hears of key undos.
void CTimeRoomProgramPeers::TrackListChanged(C3dAnimElement*) {
  CTimeRoom* room = TimeRoom();
  if (!room || !room->Visible()) return;
  room->SetRebuildPending(true);
  room->MarkKeyRowsStale();
}

void CTimeRoomProgramPeers::RedisplayTrack(C3dAnimElement* element) {
  CTimeRoom* room = TimeRoom();
  if (!room || !room->Visible()) return;
  room->AddKeyedTracksOf(element);
  room->MarkKeyRowsStale();
}
