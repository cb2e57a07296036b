#pragma once
// Animated objects in the open document for the track list tests: each has a position track with
// keys at the given times and remembers its tracks as open, so that the room shows them.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "../support/TestObject.h"
#include "TimeRoomFixture.h"
#include "docwindow/CDocWindow.h"
#include "editing/CSelection.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CScriptDriver.h"
#include "quorl/CTxElement.h"
#include "scene/animation/CAnimTrack.h"

namespace track_rows {

inline C3dObject* AddAnimated(CDocWindow& w, std::initializer_list<double> keys, bool open = true) {
  C3dObject* object = nullptr;
  if (w.CreateObject(object, &TestObject::Make, false) != 0 || !object) return nullptr;
  if (object->CreateTrack(C3dObject::kParamPosition) != 0) return nullptr;
  CAnimTrack* track = object->Tracks().GetTrack(C3dObject::kParamPosition);
  for (double t : keys) track->AddKeyAt(t);
  object->SetTimelineFlags(TrackRow::kParameterRowsShown, open);
  return object;
}

inline CAnimTrack* PositionTrack(C3dObject* object) {
  return object ? object->Tracks().GetTrack(C3dObject::kParamPosition) : nullptr;
}

// The shown row element of an element's own row (track null) or of a track's row.
inline CElement* RowElementFor(const CTimeRoom& room, const C3dAnimElement* element,
                               const CAnimTrack* track) {
  for (CElement* rowElement : room.RowElements()) {
    const auto* row = reinterpret_cast<const TrackRow*>(rowElement->UserData(0));
    if (rowElement->IsShown() && row && row->element == element && row->track == track) return rowElement;
  }
  return nullptr;
}

inline int32_t ShownRowElements(const CTimeRoom& room) {
  int32_t n = 0;
  for (CElement* rowElement : room.RowElements()) n += rowElement->IsShown() ? 1 : 0;
  return n;
}

// A row button's message as its click sends it: the press on the desktop at the part's centre.
inline CElementMessage RowPartMessage(CElement* rowElement, int32_t part, const char* name) {
  CElement* element = CTimeRoom::RowPart(rowElement, part);
  CElementMessage m(CElementMessage::kUsed, name, nullptr, CTimeRoom::kCanvasName,
                    CElementMessage::kBroadcast);
  if (!element || !element->Canvas()) return m;
  const QRect r = element->PhLocation();
  m.point1 = element->Canvas()->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return m;
}

inline CTxElement* RowText(CElement* rowElement) {
  return dynamic_cast<CTxElement*>(CTimeRoom::RowPart(rowElement, CTimeRoom::kRowText));
}

// Runs `steps` while the modifiers are held, as the program reads them during a handler.
inline void WithModifiersHeld(TimeRoomProgram& program, uint32_t modifiers, std::function<void()> steps) {
  CScriptDriver s = program.Script();
  s.KeyDown(kVkMenu, 0, modifiers).WaitMs(30).Then([steps](CConsole&) { steps(); }).KeyUp(kVkMenu).WaitMs(30);
}

}  // namespace track_rows
