// Selecting key markers in the opened room, on a row built by hand: the key's own flag, the
// selected and unselected marker lists, the keyed tracks and the selected-key records agree.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TimeRoomDriveFixture.h"
#include "quorl/CElement.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CScalarTracks.h"

namespace {

// A row element with a key strip holding one marker per key of a track.
struct HandBuiltRow {
  explicit HandBuiltRow(std::initializer_list<double> times) {
    for (double t : times) {
      bool created;
      track.FindOrInsertKey(t, created);
    }
    row.track = &track;
    rowElement = std::make_unique<CElement>("bar");
    rowElement->SetUserData(0, reinterpret_cast<intptr_t>(&row));
    auto* strip = new CElement("strip");
    rowElement->AddDescendent(strip);
    for (int32_t i = 0; i < track.KeyCount(); ++i) {
      auto* marker = new CElement("timemarker");
      marker->SetUserData(1, i);
      strip->AddDescendent(marker);
      markers.push_back(marker);
    }
  }
  std::vector<bool> Selection() const {
    std::vector<bool> s;
    for (int32_t i = 0; i < track.KeyCount(); ++i) s.push_back(track.Key(i)->IsSelected());
    return s;
  }
  CDoubleTrack track;
  TrackRow row;
  std::unique_ptr<CElement> rowElement;
  std::vector<CElement*> markers;
};

class KeyMarkerSelectionTest : public TimeRoomDriveTest {};

TEST_F(KeyMarkerSelectionTest, MarkersKeysAndKeyedTracksStayInStep) {
  bool checked = false;
  // Outlives the run, so the room's marker lists never hold a freed marker while it is open.
  HandBuiltRow r({1.0, 2.0, 3.0});
  RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
    EXPECT_EQ(CTimeRoom::RowOfMarker(r.markers[1]), &r.row);
    ASSERT_EQ(room.SelectMarker(r.markers[0], true), 0);
    ASSERT_EQ(room.SelectMarker(r.markers[0], true), 0);
    ASSERT_EQ(room.SelectMarker(r.markers[2], true), 0);
    EXPECT_EQ(r.Selection(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(room.SelectedMarkers(), (std::vector<CElement*>{r.markers[0], r.markers[2]}));
    ASSERT_EQ(room.KeyedTracks().size(), 1u) << "a track is keyed once";
    EXPECT_EQ(r.markers[0]->UserData(0), 1);

    ASSERT_EQ(room.BuildSelectedKeyList(), 0);
    const auto& records = room.SelectedKeyList();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].ordinal, 1);
    EXPECT_EQ(records[1].ordinal, 2);
    EXPECT_DOUBLE_EQ(records[1].time, 3.0);
    EXPECT_EQ(records[0].marker, r.markers[0]);
    EXPECT_EQ(records[1].marker, r.markers[2]);

    ASSERT_EQ(room.DeselectMarker(r.markers[0], true), 0);
    EXPECT_EQ(r.Selection(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(room.KeyedTracks().size(), 1u) << "the track still has a selected key";
    ASSERT_EQ(room.DeselectMarker(r.markers[2], true), 0);
    EXPECT_TRUE(room.KeyedTracks().empty()) << "the track's last selected key went";
    EXPECT_TRUE(room.SelectedMarkers().empty());
    EXPECT_EQ(r.markers[2]->UserData(0), 0);

    ASSERT_EQ(room.SelectMarker(r.markers[1], true), 0);
    ASSERT_EQ(room.SelectMarker(r.markers[2], true), 0);
    ASSERT_EQ(room.DeselectAllKeys(), 0);
    EXPECT_EQ(r.Selection(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(room.SelectedMarkers().empty());
    EXPECT_TRUE(room.KeyedTracks().empty());
    for (CElement* m : r.markers) EXPECT_EQ(m->UserData(0), 0);
    checked = true;
  });
  EXPECT_TRUE(checked);
}

}  // namespace
