// The time room's track list in the real program's window: two keyed spheres with their tracks
// open show their rows, texts, strip spans and key markers (screenshot "timeroom_rows").
#include <gtest/gtest.h>

#include <string>

#include "../quorl/PngWriter.h"
#include "TimeRoomSmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "editing/CSelection.h"
#include "objects/C3dSphere.h"
#include "quorl/CTxElement.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "support/ShotPixels.h"
#include "timeroom/CTimeRoom.h"

namespace {

// Only the three low bytes count and each must exceed 0x90, so 0xA0A0A0 is light while 0xFF8080 is
// not; the top byte is ignored.
bool IsLightRowText(uint32_t p) {
  return (p & 0xFF) > 0x90 && ((p >> 8) & 0xFF) > 0x90 && ((p >> 16) & 0xFF) > 0x90;
}

TEST(TimeRoomSmoke, RowsShowTheirTracksSpansAndMarkers) {
  const std::string dir = TimeRoomSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  TimeRoomSmokeRun run;
  QRect text{}, strip{}, beyond{};
  int32_t shownRows = 0, markers = 0;
  // The measurements go into locals outside the lambda because the pixels can only be examined
  // once the run has returned its pictures.
  run.drive = [&](TimeRoomSmokeRun& r) {
    CDocWindow* w = r.peers->Window();
    CTimeContext& clock = w->Model().Clock();
    clock.SetDuration(4.0, false);
    for (int i = 0; i < 2; ++i) {
      C3dObject* sphere = nullptr;
      ASSERT_EQ(w->CreateObject(sphere, &C3dSphere::Create, true), 0);
      ASSERT_EQ(w->AssignDefaultName(sphere), 0);  // as the create palette names it
      ASSERT_EQ(sphere->CreateTrack(C3dObject::kParamPosition), 0);
      CAnimTrack* track = sphere->Tracks().GetTrack(C3dObject::kParamPosition);
      track->AddKeyAt(0.0);
      track->AddKeyAt(1.0 + i);
      // Set before the command opens the room, so that the track rows are already open in the
      // first layout.
      sphere->SetTimelineFlags(TrackRow::kParameterRowsShown, true);
    }
    ASSERT_EQ(w->RebuildObjectLists(true), 0);
    w->Selection().Clear();
    ASSERT_EQ(r.appl->Controller().DoCommand(MakeFourCC("time")), 26);
    CTimeRoom* t = r.peers->TimeRoom();
    ASSERT_NE(t, nullptr);
    for (CElement* row : t->RowElements()) {
      if (!row->IsShown()) continue;
      ++shownRows;
      const auto* shown = reinterpret_cast<const TrackRow*>(row->UserData(0));
      CElement* keys = CTimeRoom::KeyStripOf(row);
      // Measures the first shown track row only. Object rows have no track, and once strip is
      // filled the later rows are merely counted.
      if (!shown || !shown->track || !keys || !QIsEmpty(strip)) continue;
      markers = int32_t(keys->Descendency().size());
      const QRect s = t->LocalToQuorlDesktopRect(keys->PhLocation());
      // User data 0 and 1 hold the span's ends relative to the strip's left edge. With ends 10 and
      // 110 and the strip at 200, the sample runs from 214 to 306, clear of the span's edges.
      strip = {s.left + int32_t(keys->UserData(0)) + 4, s.top + 1, s.left + int32_t(keys->UserData(1)) - 4,
               s.bottom - 1};
      // Starts 26 pixels past the span's end: 30 less the inset of 4.
      beyond = {strip.right + 30, strip.top, s.right - 2, strip.bottom};
      text = t->LocalToQuorlDesktopRect(CTimeRoom::RowPart(row, CTimeRoom::kRowText)->PhLocation());
    }
    r.Shoot("timeroom_rows");
  };
  // A failed ASSERT in the lambda leaves only the lambda, before the picture is taken, so the shot
  // count below also catches a drive that stopped early.
  ASSERT_EQ(RunTimeRoomSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  for (const auto& [name, picture] : run.shots) ASSERT_TRUE(WritePng(picture, dir + "/" + name + ".png"));
  const CImage& shot = run.shots[0].second;
  EXPECT_GE(shownRows, 4) << "two objects with a track each, open";
  EXPECT_EQ(markers, 2);
  ASSERT_FALSE(QIsEmpty(strip));
  ASSERT_FALSE(QIsEmpty(beyond));
  EXPECT_GT(CountShotPixels(shot, text, IsLightRowText), 10u) << "the track's name";
  // The keys' span is painted with the row's strip picture; past it the plain row shows.
  const uint32_t plain = shot.Pixel(beyond.left, beyond.top) & 0xFFFFFF;
  // A sample of 92 by 14 pixels has an area of 1288, so more than 644 of them must differ from the
  // plain row.
  const size_t area = size_t(strip.Width() * strip.Height());
  EXPECT_GT(CountShotPixels(shot, strip, [plain](uint32_t p) { return (p & 0xFFFFFF) != plain; }), area / 2);
}

}  // namespace
