#pragma once
// A keyed sphere listed in the opened room with its position track's row open, the markers of
// that row in key order, and the places a script presses at: a marker's centre, a point of the
// canvas, both on the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "TimeRoomDriveFixture.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dSphere.h"
#include "quorl/CElement.h"
#include "scene/C3dObject.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace key_gestures {

constexpr int32_t kGestureParameter = C3dObject::kParamPosition;

struct KeyedSphere {
  C3dObject* sphere = nullptr;
  CAnimTrack* track = nullptr;
};

// A new sphere keyed at the times, its parameter rows open, listed by a rebuild of the room.
inline KeyedSphere ListKeyedSphere(CTimeRoom& room, CDocWindow& w, const std::vector<double>& times) {
  KeyedSphere out;
  EXPECT_EQ(w.CreateObject(out.sphere, &C3dSphere::Create, true), 0);
  if (!out.sphere) return out;
  EXPECT_EQ(w.RebuildObjectLists(true), 0);
  w.Model().Clock().SetDuration(8.0, false);
  bool changed = false;
  for (double t : times) EXPECT_EQ(out.sphere->SetKey(t, changed, kGestureParameter), 0);
  out.sphere->SetTimelineFlags(TrackRow::kParameterRowsShown, true);
  EXPECT_EQ(room.RebuildTrackList(true), 0);
  out.track = out.sphere->Tracks().GetTrack(kGestureParameter);
  return out;
}

// The shown markers of a track, by key index.
inline std::vector<CElement*> MarkersOf(const CTimeRoom& room, const CAnimTrack* track) {
  std::vector<CElement*> markers;
  CElement* area = room.TimelineArea();
  if (!area) return markers;
  for (CElement* row : area->Descendency()) {
    CElement* strip = CTimeRoom::KeyStripOf(row);
    if (!row->IsShown() || !strip) continue;
    for (CElement* m : strip->Descendency()) {
      const TrackRow* r = CTimeRoom::RowOfMarker(m);
      if (m->IsShown() && r && r->track == track) markers.push_back(m);
    }
  }
  std::sort(markers.begin(), markers.end(),
            [](CElement* a, CElement* b) { return a->UserData(1) < b->UserData(1); });
  return markers;
}

// Centre of an element in canvas coordinates, and on the desktop.
inline QPoint LocalCentre(const CElement* e) {
  const QRect r = e->PhLocation();
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
inline QPoint DesktopOf(CTimeRoom& room, QPoint local) { return room.LocalToQuorlDesktop(local); }
inline QPoint DesktopCentreOf(CTimeRoom& room, const CElement* e) { return DesktopOf(room, LocalCentre(e)); }

inline std::vector<bool> KeySelection(const CAnimTrack* track) {
  std::vector<bool> s;
  for (int32_t i = 0; track && i < track->KeyCount(); ++i) s.push_back(track->Key(i)->IsSelected());
  return s;
}

inline std::vector<double> KeyTimes(const CAnimTrack* track) {
  std::vector<double> t;
  for (int32_t i = 0; track && i < track->KeyCount(); ++i) t.push_back(track->Key(i)->time);
  return t;
}

inline void ExpectTimesNear(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "key " << i;
}

}  // namespace key_gestures
