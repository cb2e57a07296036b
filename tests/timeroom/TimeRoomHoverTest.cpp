// The time room's pointer procedures: buttons and arrows light under the pointer and forget it
// when it leaves, key markers show their highlighted picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TimeRoomFixture.h"
#include "docwindow/CDocWindow.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "scene/animation/CTimeContext.h"

namespace {

// Opens the room and runs the steps on it; `ms` keeps the program going for the script.
void WithRoomOpen(TimeRoomProgram& program, const std::function<void(CTimeRoom&)>& steps, uint32_t ms) {
  program.RunRoom(
      [&](CDocWindow&) {
        ASSERT_EQ(program.OpenRoom(), 26);
        ASSERT_NE(program.Room(), nullptr);
        steps(*program.Room());
      },
      ms);
}

TEST(TimeRoomHover, ButtonsAndArrowsAreHoveredWhileThePointerIsOnThem) {
  const struct {
    const char* what;
    const char* name;
    QPoint offset;  // inside the element; (-1, -1) its centre
    double opacityAfter;
  } cases[] = {
      {"ok rests unlit", "ok", {-1, -1}, 0.0},
      {"a camera button", "zoom in", {-1, -1}, 0.0},
      {"a transport button", "drawer 3", {-1, -1}, 0.0},
      {"a scroll button", "scroll down", {-1, -1}, 0.0},
      // On an opaque pixel of its flag; it keeps its look after the flash.
      {"the range end arrow", "timescale arrow right", {2, 2}, -1.0},
      {"the current-time arrow", "timescale selection arrow", {5, 2}, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    const CElement* element = nullptr;
    const CElement* hoveredOn = nullptr;
    const CElement* hoveredAfter = reinterpret_cast<CElement*>(1);
    double opacityBefore = -2, opacityAfter = -2;
    WithRoomOpen(
        program,
        [&](CTimeRoom& room) {
          CImElement* im = PaletteProgram::Image(room, c.name);
          ASSERT_NE(im, nullptr);
          element = im;
          opacityBefore = im->ImOpacity();
          // The scroll bar shows only for a list longer than its rows.
          if (room.ScrollBar() && !im->Visible()) room.ScrollBar()->Show(false);
          // The arrows stand apart on the ruler: the current time at 0, the range 0.5 s to 2 s.
          if (CTimeContext* clock = room.Clock()) {
            clock->SetDuration(4.0, false);
            clock->rangeStartSeconds = 0.5;
            clock->rangeEndSeconds = 2.0;
            room.PlaceTimescaleArrows(true, CTimeRoom::kFollowNone, false);
          }
          const QPoint on = PaletteProgram::At(room, c.name, c.offset);
          const QPoint away = PaletteProgram::At(room, "timeline area");
          program.Script()
              .WaitMs(20)
              .MoveTo(on)
              .WaitMs(100)
              .Then([&](CConsole&) { hoveredOn = program.Room()->HoveredElement(); })
              .MoveTo(away)
              .WaitMs(100)
              .Then([&, im](CConsole&) {
                hoveredAfter = program.Room()->HoveredElement();
                opacityAfter = im->ImOpacity();
              });
        },
        500);
    EXPECT_EQ(hoveredOn, element);
    EXPECT_EQ(hoveredAfter, nullptr);
    EXPECT_EQ(opacityAfter, c.opacityAfter < 0 ? opacityBefore : c.opacityAfter);
  }
}

TEST(TimeRoomHover, KeyMarkersShowTheirKindsPictures) {
  const struct {
    const char* what;
    int kind;
    bool selected;
    int32_t resting, highlighted;
  } cases[] = {
      {"first kind", 0, false, 0, 1},
      {"third kind", 2, false, 4, 5},
      {"a selected marker rests highlighted", 3, true, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    WithRoomOpen(
        program,
        [&](CTimeRoom& room) {
          CElement* area = nullptr;
          room.FindByName("timeline area", &area);
          ASSERT_NE(area, nullptr);
          ASSERT_EQ(room.MarkerPictures().Count(), 14) << "two marker pictures for each of seven kinds";
          // One row: its key strip with one marker at x 20.
          auto* row = new CElement("bar", 'e', {0, 0, 770, 18});
          auto* strip = new CElement("bar strip", 'e', {160, 2, 770, 16});
          auto* marker = new CImElement("timemarker", {20, 0, 27, 14});
          area->AddDescendent(row);
          row->AddDescendent(strip);
          strip->AddDescendent(marker);
          for (CElement* e : {row, strip, static_cast<CElement*>(marker)}) room.Elements().Register(e);
          row->SetCanvas(&room);
          strip->SetUserData(2, c.kind);
          marker->SetUserData(0, c.selected ? 1 : 0);
          marker->SetPictures(room.MarkerPictures(), false);
          marker->SetIndex(c.resting, false);
          marker->SetPointerProc(&CTimeRoom::HoverKeyMarkerPointer);
          const QRect r = marker->PhLocation();
          const QPoint on = room.LocalToQuorlDesktop({r.left + 3, r.top + 5});
          const QPoint beside = room.LocalToQuorlDesktop({r.right + 30, r.top + 5});

          EXPECT_EQ(room.TrackMarkerHover(on), 0);
          EXPECT_EQ(room.HoveredMarker(), marker);
          EXPECT_EQ(room.HoveredElement(), marker);
          EXPECT_EQ(marker->Index(), c.highlighted);
          room.TrackMarkerHover(beside);
          EXPECT_EQ(room.HoveredMarker(), nullptr);
          EXPECT_EQ(room.HoveredElement(), nullptr);
          EXPECT_EQ(marker->Index(), c.resting);
        },
        100);
  }
}

}  // namespace
