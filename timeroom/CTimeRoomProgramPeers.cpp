#include "timeroom/CTimeRoomProgramPeers.h"

#include <new>

#include "app/CUIController.h"
#include "timeroom/CTimeRoom.h"
#include "timeroom/timecontrols/CTimeEditor.h"

void CTimeRoomProgramPeers::Wire() {
  CPaletteProgramPeers::Wire();
  CUIController* controller = &controller_;
  if (!controller_.HasCanvasFactory(kWordTimeRoom))
    controller_.SetCanvasFactory(kWordTimeRoom,
                                 [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
                                   return new (std::nothrow) CTimeRoom(f, env, controller);
                                 });
  if (!controller_.HasCanvasFactory(kWordTimeEditor))
    controller_.SetCanvasFactory(kWordTimeEditor,
                                 [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
                                   return new (std::nothrow) CTimeEditor(f, env, controller);
                                 });
}

CTimeRoom* CTimeRoomProgramPeers::TimeRoom() const {
  return dynamic_cast<CTimeRoom*>(controller_.Canvas(kWordTimeRoom));
}

int32_t CTimeRoomProgramPeers::TimeRoomOpen() {
  CTimeRoom* room = TimeRoom();
  if (!room) return 0;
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

void CTimeRoomProgramPeers::TrackListChanged(C3dAnimElement*) {
  if (CTimeRoom* room = TimeRoom()) room->SetRebuildPending(true);
}

void CTimeRoomProgramPeers::RedisplayTrack(C3dAnimElement* element) {
  if (CTimeRoom* room = TimeRoom()) room->AddKeyedTracksOf(element);
}
