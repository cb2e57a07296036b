// The time room's time dots pressed in the program on the headless backend (store, recall, clear,
// recall while playing, a store that runs out of memory), the key strips' spans fitted to their
// shown markers, and the markers' order by time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TimeRoomDriveFixture.h"
#include "app/CElementMessage.h"

namespace {

// Scripted clicks and hand-built messages act on the room's dots here, and the clock, the list of
// dot times and the dot's look are read back. A click's outcome is checked in the continuation
// handed to Click, which runs later; what is needed after the program ends is copied into locals
// declared before it. The clock is shared by all steps of a run, so its time is set before a press
// relies on it. The strip and marker tests build elements by hand instead and call the room's
// functions on them, with user data preset to telltale values that show what was rewritten.
TEST(TimeRoomTimeDots, PressesStoreRecallAndClear) {
  enum Before { kUnset, kSetAt1_2 };
  const struct {
    const char* what;
    Before before;
    uint32_t keys;
    double clockBefore;
    double wantClock;
    double wantEntry;  // entry 2; -2: no entries at all
    double wantOpacity;
    int32_t wantPicture;
    bool wantSelected;
  } cases[] = {
      {"an unset dot stores the time", kUnset, 0, 0.3, 0.3, 0.3, 1.0, 1, true},
      {"a set dot recalls its time", kSetAt1_2, 0, 0.3, 1.2, 1.2, 1.0, 1, true},
      {"Option clears a set dot", kSetAt1_2, kModOption, 0.3, 0.3, 1.2, 0.0, 0, false},
      {"Option on an unset dot changes nothing", kUnset, kModOption, 0.3, 0.3, -2.0, 0.0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A program for each case, so that no dot set by one carries over into the next.
    TimeRoomDriveProgram program;
    // Starting values that no case wants, so a check that never ran fails. The entry starts at -3
    // because -2 already means that the list holds no entry 2.
    double clockAfter = -1.0, entry = -3.0, opacity = -1.0;
    int32_t picture = -1;
    bool selected = false;
    std::vector<double> times;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
      clock.SetDuration(2.0, false);
      CImElement* dot = room.TimeDot(2);
      ASSERT_NE(dot, nullptr);
      // Scheduled steps outlive this one: what they use of it is copied.
      auto check = [&, dot](CConsole&) {
        clockAfter = clock.clockTime;
        times = room.TimeDotTimes();
        // Entries are indexed by dot number, so dot 2 has one only in a list of at least three.
        entry = times.size() > 2 ? times[2] : -2.0;
        opacity = dot->ImOpacity();
        picture = dot->Index();
        selected = room.SelectedTimeDot() == dot;
      };
      auto press = [&, check](CConsole&) {
        // The clock is moved off the stored time so that a recall shows: with 1.2 stored and the
        // clock at 0.3, a set dot must bring back 1.2, while an unset one stores 0.3.
        clock.SetClockTime(c.clockBefore, false);
        program.Click(room, "time dot 2", c.keys, check);
      };
      if (c.before == kUnset) {
        // The console is passed only to fit the signature of a continuation; press does not use
        // it.
        CConsole& console = program.appl.Console();
        press(console);
      } else {
        // The first click stores 1.2. The press under test is its continuation, so it cannot come
        // before the dot is set.
        clock.SetClockTime(1.2, false);
        program.Click(room, "time dot 2", 0, press);
      }
    });
    EXPECT_NEAR(clockAfter, c.wantClock, 1e-9);
    // Clearing leaves the time in the list: the third case still wants 1.2 here, though the dot
    // has opacity 0 and picture 0.
    EXPECT_NEAR(entry, c.wantEntry, 1e-9);
    EXPECT_EQ(opacity, c.wantOpacity);
    EXPECT_EQ(picture, c.wantPicture);
    EXPECT_EQ(selected, c.wantSelected);
    // Dots before the stored one were never stored.
    for (size_t i = 0; i < times.size() && i < 2; ++i) EXPECT_EQ(times[i], CTimeRoom::kDotNeverStored);
  }
}

TEST_F(TimeRoomDriveTest, ADotThatCannotStoreStaysUnsetAndRecallsKeepToWhatWasStored) {
  RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
    clock.SetDuration(2.0, false);
    clock.SetClockTime(0.7, false);
    // While this is set a store fails with 9, the code the loop is told after the click and the
    // last store below returns.
    room.failTimes = true;
    CImElement* dot = room.TimeDot(4);
    Click(room, "time dot 4", 0, [&, dot](CConsole&) {
      EXPECT_EQ(dot->ImOpacity(), 0.0);
      EXPECT_EQ(dot->Index(), 0);
      EXPECT_EQ(room.SelectedTimeDot(), nullptr);
      EXPECT_TRUE(room.TimeDotTimes().empty());
      // The failure was reported; with memory again the store goes through.
      EXPECT_EQ(appl.Loop().Told(), std::vector<int32_t>{9});
      room.failTimes = false;
      {
        // Sent straight to the room so that the result can be checked. The sender action, not a
        // modifier key, chooses between store and recall.
        CElementMessage store(CElementMessage::kUsed, "time dot 4", "i", CTimeRoom::kCanvasName, 0);
        store.SetSenderAction(CTimeRoom::kDotStore);
        EXPECT_EQ(room.HandleElementMessage(store), 26);
        // Storing dot 4 takes the list from empty to 4 + 1 = 5 entries; the assertion guards the
        // index read next.
        ASSERT_EQ(room.TimeDotTimes().size(), 5u);
        EXPECT_EQ(room.TimeDotTimes()[4], 0.7);
        // A recall of dot 1, never stored, leaves the clock alone.
        clock.SetClockTime(1.5, false);
        CElementMessage recall(CElementMessage::kUsed, "time dot 1", "i", CTimeRoom::kCanvasName, 0);
        recall.SetSenderAction(CTimeRoom::kDotRecall);
        // A recall with nothing to recall still returns 26, so only the clock tells whether it had
        // an effect.
        EXPECT_EQ(room.HandleElementMessage(recall), 26);
        EXPECT_EQ(clock.clockTime, 1.5);
        // Recalled while playing, the time lands in the working range.
        clock.rangeStartSeconds = 0.2;
        clock.rangeEndSeconds = 0.5;
        room.SetPlaying(true);
        CElementMessage playing(CElementMessage::kUsed, "time dot 4", "i", CTimeRoom::kCanvasName, 0);
        playing.SetSenderAction(CTimeRoom::kDotRecall);
        EXPECT_EQ(room.HandleElementMessage(playing), 26);
        // The stored 0.7 lies past the range's end and is held to 0.5. The entry itself keeps 0.7,
        // which the same message brings back once play has stopped.
        EXPECT_EQ(clock.clockTime, 0.5);
        room.SetPlaying(false);
        EXPECT_EQ(room.HandleElementMessage(playing), 26);
        EXPECT_EQ(clock.clockTime, 0.7);
        // A store that fails reports it.
        room.failTimes = true;
        CElementMessage again(CElementMessage::kUsed, "time dot 6", "i", CTimeRoom::kCanvasName, 0);
        again.SetSenderAction(CTimeRoom::kDotStore);
        EXPECT_EQ(room.HandleElementMessage(again), 9);
      }
    });
  });
}

// A plain element with children at the given rectangles, those flagged hidden hidden.
std::unique_ptr<CElement> SpanTestStrip(const std::vector<std::pair<QRect, bool>>& children) {
  auto strip = std::make_unique<CElement>("strip", 'e', QRect{0, 0, 600, 14});
  for (const auto& [r, shown] : children) {
    auto* child = new CElement("marker", 'i', r);
    // The pair's flag means shown, so false hides the child.
    if (!shown) child->Hide(false);
    strip->AddDescendent(child);
  }
  return strip;
}

// A strip with nothing shown gets 9999 and -1, a start beyond its end, which cannot be mistaken
// for a real span.
TEST_F(TimeRoomDriveTest, AStripSpansItsShownChildrenOrNothing) {
  const struct {
    const char* what;
    std::vector<std::pair<QRect, bool>> children;
    int32_t x0, x1;
  } cases[] = {
      {"no children", {}, 9999, -1},
      {"only hidden children", {{{10, 0, 17, 14}, false}}, 9999, -1},
      {"one marker", {{{10, 0, 17, 14}, true}}, 10, 17},
      {"from the leftmost to the rightmost right edge",
       {{{40, 0, 47, 14}, true}, {{5, 0, 12, 14}, true}, {{300, 0, 307, 14}, false}, {{90, 0, 97, 14}, true}},
       5,
       97},
  };
  RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      auto strip = SpanTestStrip(c.children);
      // Values no case expects, so that the empty cases prove both slots are written rather than
      // left alone.
      strip->SetUserData(0, 123);
      strip->SetUserData(1, 456);
      EXPECT_EQ(room.FitStripSpan(strip.get(), true, true), 0);
      // Slot 0 takes the left end and slot 1 the right. In the last case the shown markers start
      // at 40, 5 and 90 and end at 47, 12 and 97, giving 5 and 97; the hidden one ending at 307
      // does not count.
      EXPECT_EQ(strip->UserData(0), c.x0);
      EXPECT_EQ(strip->UserData(1), c.x1);
    }
  });
}

TEST(TimeRoomMarkers, MarkersCloserThanATenThousandthOfASecondCompareEqual) {
  const struct {
    float a, b;
    int32_t want;
  } cases[] = {
      {1.0f, 1.00005f, 0}, {1.00005f, 1.0f, 0}, {2.5f, 2.5f, 0},   {1.0f, 1.0002f, -1},
      {1.0002f, 1.0f, 1},  {0.0f, 3.0f, -1},    {-1.0f, 0.0f, -1}, {7.0f, 0.0f, 1},
  };
  CElement a("a"), b("b");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " against " << c.b);
    CTimeRoom::SetMarkerTime(&a, c.a);
    CTimeRoom::SetMarkerTime(&b, c.b);
    // Compared exactly: the tolerance belongs to the comparison, and the stored time is not
    // rounded. So 1.0 and 1.00005 stay distinct values yet compare as 0, while 1.0002 is far
    // enough from 1.0 to give -1.
    EXPECT_EQ(CTimeRoom::MarkerTime(&a), c.a);
    EXPECT_EQ(CTimeRoom::CompareMarkerTimes(&a, &b), c.want);
  }
}

TEST_F(TimeRoomDriveTest, MarkedRowsGetTheirMarkersNumberedByTime) {
  RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
    CElement* area = nullptr;
    // ResortStripMarkers is given no row, so the test rows must hang in the room's own tree for it
    // to find them.
    room.FindByName("timeline area", &area);
    ASSERT_NE(area, nullptr);
    auto row = [&](bool marked, const std::vector<float>& times) {
      auto* r = new CElement("test row", 'e', QRect{0, 0, 770, 18});
      auto* strip = new CElement("test strip", 'e', QRect{160, 2, 770, 16});
      r->AddDescendent(strip);
      for (float t : times) {
        auto* marker = new CElement("test marker", 'i', QRect{0, 0, 7, 14});
        CTimeRoom::SetMarkerTime(marker, t);
        // 77 is outside the numbers 0 to 3 that four markers can get, so it betrays a marker that
        // was not numbered.
        marker->SetUserData(1, 77);
        strip->AddDescendent(marker);
      }
      // On a row this slot is the mark that asks for a resort; on a marker the same slot holds its
      // number.
      r->SetUserData(1, marked ? 1 : 0);
      r->Hide(false);
      area->AddDescendent(r);
      return r;
    };
    CElement* marked = row(true, {2.0f, 0.5f, 1.25f, 0.50003f});
    CElement* unmarked = row(false, {3.0f, 1.0f});
    EXPECT_EQ(room.ResortStripMarkers(), 0);
    std::vector<intptr_t> order;
    // The markers are read in the order they were added, which numbering does not change: 2.0
    // comes last and gets 3, 0.5 gets 0, 1.25 gets 2, and 0.50003, equal to 0.5 within the
    // tolerance but added later, gets 1.
    for (CElement* m : CTimeRoom::KeyStripOf(marked)->Descendency()) order.push_back(m->UserData(1));
    // Times within the tolerance keep their order.
    EXPECT_EQ(order, (std::vector<intptr_t>{3, 0, 2, 1}));
    // Resorting uses up the row's mark.
    EXPECT_EQ(marked->UserData(1), 0);
    // Without a mark the row is passed over, even though its times, 3.0 before 1.0, are out of
    // order.
    for (CElement* m : CTimeRoom::KeyStripOf(unmarked)->Descendency()) EXPECT_EQ(m->UserData(1), 77);
  });
}

}  // namespace
