// The row elements of the track list: the scroll range, the style of a single-key track and the
// reuse of key markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "TrackRowsFixture.h"
#include "scene/animation/CTimeContext.h"

namespace {

using track_rows::AddAnimated;
using track_rows::PositionTrack;
using track_rows::RowElementFor;
using track_rows::RowText;
using track_rows::ShownRowElements;

// Both cases ask for a scroll row past the end and let the layout pull it back: 3 where nothing
// scrolls, and 1000 where only a few rows lie beyond the window.
TEST(TrackRows, TheScrollRangeFollowsTheLengthOfTheTree) {
  const struct {
    const char* what;
    int32_t extraObjects;  // beyond half the row elements (each object shows two rows)
    int32_t scrollBefore;
    bool barShown;
  } cases[] = {
      {"one object: no scrolling, the bar hidden", -1, 3, false},
      {"a long list scrolled too far stops at its end", 2, 1000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow& w) {
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      const int32_t rows = room.RowElementCount();
      // One object shows two rows, so the first case fits without scrolling only if there are more
      // than two row elements.
      ASSERT_GT(rows, 2);
      // With 20 row elements and 2 extra objects, 12 objects give 24 rows, 4 too many. With 21
      // elements the halving rounds down and 24 rows are still 3 too many.
      const int32_t objects = c.extraObjects < 0 ? 1 : rows / 2 + c.extraObjects;
      for (int32_t i = 0; i < objects; ++i) ASSERT_NE(AddAnimated(w, {0.0, 1.0}), nullptr);
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      // The room lists selected objects only by default, and an empty selection makes it list
      // every object.
      w.Selection().Clear();
      ASSERT_EQ(room.RebuildTrackList(true), 0);
      const int32_t total = CTimeRoom::CountVisibleRows(room.RootRows());
      room.SetScrollRow(c.scrollBefore);
      ASSERT_EQ(room.LayoutRows(false, false, true), 0);
      ASSERT_NE(room.ScrollBar(), nullptr);
      EXPECT_EQ(room.ScrollBar()->IsShown(), c.barShown);
      EXPECT_EQ(room.ScrollRowMax(), std::max(0, total - rows));
      // The scroll row is brought back into range by LayoutRows, which is why the value is read
      // after it. With 24 rows on 20 elements, 1000 becomes 4.
      EXPECT_EQ(room.ScrollRow(), room.ScrollRowMax());
      EXPECT_EQ(room.FirstShownRow(), room.ScrollRow());
      // Surplus row elements stay hidden.
      EXPECT_EQ(ShownRowElements(room), std::min(total, rows));
    });
  }
}

TEST(TrackRows, ASingleKeyTrackTakesItsStyleAndIsNeverTheCurveTrack) {
  const struct {
    const char* what;
    int keys;
    bool curveTrack;
  } cases[] = {
      {"one key: its own style, no curve track", 1, false},
      {"two keys: the curve track", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow& w) {
      C3dObject* object = c.keys == 1 ? AddAnimated(w, {0.5}) : AddAnimated(w, {0.0, 1.0});
      ASSERT_NE(object, nullptr);
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      w.Selection().Clear();
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      // If the two colours were equal, the colour check after the layout could not tell the styles
      // apart.
      ASSERT_NE(room.SingleKeyRowStyle().color, room.TrackRowStyle().color);
      CAnimTrack* track = PositionTrack(object);
      CTxElement* text = RowText(RowElementFor(room, object, track));
      ASSERT_NE(text, nullptr);
      // The row is chosen through its text element, as a row's parts belong to the element that
      // shows it. For a single key the request leaves no curve row and no mark.
      room.SelectCurveRow(text);
      EXPECT_EQ(room.CurveRow() != nullptr, c.curveTrack);
      EXPECT_EQ(track->CurveMarked(), c.curveTrack);
      // A mark left on a single-key track is dropped by the next layout.
      track->SetCurveMarked(true);
      // For two keys the mark was already set, so this layout must keep it; for one key it must
      // clear it and leave the curve row null.
      ASSERT_EQ(room.LayoutRows(false, false, true), 0);
      // Looked up again, because a layout decides anew which element shows which row.
      text = RowText(RowElementFor(room, object, track));
      ASSERT_NE(text, nullptr);
      const uint32_t expected =
          c.keys == 1 ? room.SingleKeyRowStyle().color : room.CurveTrackRowStyle().color;
      EXPECT_EQ(text->TxStyle().color, expected);
      EXPECT_EQ(track->CurveMarked(), c.curveTrack);
      if (c.keys == 1) {
        EXPECT_EQ(room.CurveRow(), nullptr);
      }
    });
  }
}

// Names are kept in Mac Roman; an object's row shows its name as the interface's other texts are
// shown (here an n tilde and an e acute).
TEST(TrackRows, AnObjectsRowShowsItsNameInTheInterfacesCharacterSet) {
  TimeRoomProgram program;
  std::string shown;
  program.RunRoom([&](CDocWindow& w) {
    C3dObject* object = AddAnimated(w, {0.0, 1.0});
    ASSERT_NE(object, nullptr);
    // The literal is split after the escape because a hex escape takes in every hex digit that
    // follows, and the letter a is one. 0x96 is the n tilde and 0x8E the e acute in Mac Roman.
    object->SetName(
        "Pe\x96"
        "a \x8Etag");
    ASSERT_EQ(w.RebuildObjectLists(true), 0);
    w.Selection().Clear();
    ASSERT_EQ(program.OpenRoom(), 26);
    // A null track asks for the object's own row, the one that carries its name.
    CTxElement* text = RowText(RowElementFor(*program.Room(), object, nullptr));
    ASSERT_NE(text, nullptr);
    shown = text->TxString();
  });
  // Each accented letter stays a single byte but changes its code, 0x96 to 0xF1 and 0x8E to 0xE9,
  // while the plain letters pass through unchanged.
  EXPECT_EQ(shown,
            "Pe\xF1"
            "a \xE9tag");
}

TEST(TrackRows, ReleasedMarkersAreReusedBeforeNewOnesAreMade) {
  TimeRoomProgram program;
  program.RunRoom([&](CDocWindow& w) {
    C3dObject* object = AddAnimated(w, {0.0, 0.5, 1.0});
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(w.RebuildObjectLists(true), 0);
    w.Selection().Clear();
    ASSERT_EQ(program.OpenRoom(), 26);
    CTimeRoom& room = *program.Room();
    CElement* strip = CTimeRoom::KeyStripOf(RowElementFor(room, object, PositionTrack(object)));
    ASSERT_NE(strip, nullptr);
    // A copy of the pointers, since dropping the markers empties the strip's own list. The
    // elements stay alive in the pool, so their addresses can be compared later.
    const std::vector<CElement*> first = strip->Descendency();
    ASSERT_EQ(first.size(), 3u) << "one marker per key";
    EXPECT_EQ(room.UnselectedMarkers().size(), 3u);
    const size_t pooled = room.MarkerPoolSize();
    ASSERT_EQ(room.DropAllMarkers(), 0);
    EXPECT_TRUE(strip->Descendency().empty());
    EXPECT_TRUE(room.UnselectedMarkers().empty());
    // Dropping moves the three markers from the strip to the pool and destroys none. The next
    // layout takes them out again, which brings the pool back to its earlier size.
    EXPECT_EQ(room.MarkerPoolSize(), pooled + 3);
    ASSERT_EQ(room.LayoutRows(false, false, true), 0);
    strip = CTimeRoom::KeyStripOf(RowElementFor(room, object, PositionTrack(object)));
    ASSERT_NE(strip, nullptr);
    // Compared as sets, because the order in which the pool hands markers back does not matter,
    // only that they are the same elements.
    const std::set<CElement*> before(first.begin(), first.end());
    const std::set<CElement*> after(strip->Descendency().begin(), strip->Descendency().end());
    EXPECT_EQ(after, before) << "the same three markers came back from the pool";
    EXPECT_EQ(room.MarkerPoolSize(), pooled);
    // Each marker sits at its key's time.
    std::vector<float> times;
    for (CElement* marker : strip->Descendency()) times.push_back(CTimeRoom::MarkerTime(marker));
    std::sort(times.begin(), times.end());
    // 0, 0.5 and 1 are exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(times, (std::vector<float>{0.0f, 0.5f, 1.0f}));
  });
}

// A room opened at the end of a long animation is scrolled; the key strips of rows laid out
// afterwards must scroll with the ruler, so that a key at 0 s is not drawn at the ruler's left end.
TEST(TrackRows, RowsLaidOutInAScrolledRoomDrawTheirKeysWhereTheRulerHasThem) {
  const struct {
    const char* what;
    bool openedByClick;  // else the object is made after the room opened and the list is rebuilt
  } cases[] = {
      {"a click on the object's name opens its rows", true},
      {"an object keyed while the room is open", false},
  };
  const int32_t keyed[] = {C3dObject::kParamPosition, C3dObject::kParamOrient, C3dObject::kParamScale,
                           C3dObject::kParamShear, C3dObject::kParamOrigin};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow& w) {
      CTimeContext& clock = w.Model().Clock();
      clock.SetDuration(10.0, false);
      // The clock stands at the end before the room opens, so the ruler has to scroll to show the
      // current time.
      clock.SetClockTime(10.0, false);
      // Keys at 0, 0.8 and 10 s on more parameters than the rows shown before they open.
      auto make = [&](bool open) {
        C3dObject* made = AddAnimated(w, {0.0, 0.8, 10.0}, open);
        if (!made) return made;
        for (int32_t p : keyed) {
          // The position track already exists from AddAnimated, so only the other four are
          // created.
          if (!made->Tracks().GetTrack(p) && made->CreateTrack(p) != 0)
            return static_cast<C3dObject*>(nullptr);
          // The position track is given the same three times twice. The three markers expected per
          // strip hold only because a repeated time adds no further one.
          for (double t : {0.0, 0.8, 10.0}) made->Tracks().GetTrack(p)->AddKeyAt(t);
        }
        return made;
      };
      C3dObject* object = nullptr;
      if (c.openedByClick) {
        object = make(false);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(w.RebuildObjectLists(true), 0);
        w.Selection().Clear();
        // Selected before the room opens, so that its row is listed and there is a name to click.
        w.Selection().Add(object, true);
      }
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      // With no scroll the right and the wrong marker positions would coincide and the test would
      // prove nothing.
      ASSERT_GT(room.ScrollX(), 0) << "the ruler scrolled to show the current time";
      if (c.openedByClick) {
        CElementMessage m =
            RowPartMessage(RowElementFor(room, object, nullptr), CTimeRoom::kRowText, "bar text");
        ASSERT_EQ(room.HandleElementMessage(m), 26);
      } else {
        object = make(true);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(w.RebuildObjectLists(true), 0);
        // The room is already open, so its tree must be rebuilt to take in the new object.
        ASSERT_EQ(room.RebuildTrackList(true), 0);
      }
      int32_t strips = 0;
      for (int32_t p : keyed) {
        CElement* strip = CTimeRoom::KeyStripOf(RowElementFor(room, object, object->Tracks().GetTrack(p)));
        // The list need not have space for all five parameter rows, so a missing strip is passed
        // over; the count after the loop demands at least three.
        if (!strip) continue;
        ++strips;
        SCOPED_TRACE(p);
        ASSERT_EQ(strip->Descendency().size(), 3u);
        const int32_t stripLeft = strip->PhLocation().left;
        for (CElement* marker : strip->Descendency()) {
          const float t = CTimeRoom::MarkerTime(marker);
          // Time becomes pixels, rounded to the nearest, less the scroll. At 0.02 s per pixel and
          // a scroll of 300, the key at 10 s lies 200 pixels right of the strip's left edge and
          // the key at 0.8 s lies 260 pixels left of it.
          const int32_t want =
              stripLeft + int32_t(double(t) / double(room.SecondsPerPixel()) + 0.5) - room.ScrollX();
          EXPECT_EQ(marker->PhLocation().left, want) << "key at " << t << " s";
        }
      }
      EXPECT_GE(strips, 3) << "the parameter rows are shown";
    });
  }
}

}  // namespace
