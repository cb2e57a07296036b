// The time palette in the real program's window under a virtual X display: its time half with a
// recorded length, its ticks and a stored memory dot, its selection half, and the palette
// while it plays. ctest's "palettes_smoke_xvfb" gives it the display and the folder for the
// screenshots; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "../quorl/PngWriter.h"
#include "SmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "palettes/CTimePalette.h"
#include "scene/animation/CTimeContext.h"
#include "support/ShotPixels.h"

namespace {

struct TimeSmoke : PaletteSmokeState {
  uint32_t playingShotFrame = 0;
  QRect palette{}, guide{}, play{}, dot1{}, solo{}, spheres{}, scrubberAtRest{}, scrubberPlaying{};
};

QRect DesktopRect(CTimePalette& t, const char* name) {
  CElement* e = nullptr;
  t.FindByName(name, &e);
  return e ? t.LocalToQuorlDesktopRect(e->PhLocation()) : QRect{};
}

// The palette of the run: a shot once playback reaches frame 20.
class ShootingTimePalette : public CTimePalette {
 public:
  ShootingTimePalette(CUICommandFunction& f, CResourceEnv* env, CUIController* c, TimeSmoke& smoke)
      : CTimePalette(f, env, c), smoke_(smoke) {}

 protected:
  int32_t EvaluateDocument(CEditedDocument& doc) override {
    const int32_t result = CTimePalette::EvaluateDocument(doc);
    CTimeContext* clock = Clock();
    if (clock && clock->currentFrame == 20 && smoke_.playingShotFrame == 0) {
      smoke_.playingShotFrame = clock->currentFrame;
      smoke_.scrubberPlaying = DesktopRect(*this, "scrubber");
      smoke_.Shoot("palettes_time_playing");
    }
    return result;
  }

 private:
  TimeSmoke& smoke_;
};

int32_t TimeDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<TimeSmoke*>(data);
  auto* t = dynamic_cast<CTimePalette*>(s->appl->Controller().Canvas(kWordTimePalette));
  if (s->done || !t || !t->Visible() || ++s->beats < 10) return 0;
  s->done = true;
  CTimeContext* clock = t->Clock();
  if (!clock) {
    s->appl->Stop();
    return 0;
  }
  clock->SetDuration(4.0, false);
  clock->SetClockTime(1.0, false);
  clock->memoryTimes[0] = 0.5;
  t->SyncWithDocument(true, true);
  s->palette = t->Location();
  s->guide = DesktopRect(*t, "guide line");
  s->play = DesktopRect(*t, "play");
  s->dot1 = DesktopRect(*t, "memory dot 1");
  s->scrubberAtRest = DesktopRect(*t, "scrubber");
  s->Shoot("palettes_time");
  t->FlipHalves();
  s->solo = DesktopRect(*t, "solo mode");
  s->spheres = DesktopRect(*t, "sel spheres");
  s->Shoot("palettes_time_selection");
  t->FlipHalves();
  t->Invalidate();
  clock->playMode = CTimeContext::kPlayOnce;
  clock->SetClockTime(0.0, false);
  t->Play();
  s->appl->Stop();
  return 0;
}

TEST(PalettesSmoke, TimePalette) {
  const std::string dir = SmokeStart::ShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  TimeSmoke s;
  SmokeStart::Run(s, &TimeDrive, [&s](CUIController& c) {
    CUIController* controller = &c;
    c.SetCanvasFactory(
        kWordTimePalette,
        [&s, controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<ShootingTimePalette>(f, env, controller, s);
        });
  });
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.shots.size(), 3u);
  for (const auto& [name, picture] : s.shots) ASSERT_TRUE(WritePng(picture, dir + "/" + name + ".png"));
  const CImage& time = s.shots[0].second;
  const CImage& selection = s.shots[1].second;
  const CImage& playing = s.shots[2].second;
  auto count = [](const CImage& shot, const QRect& r, uint32_t colour) {
    return CountShotPixels(shot, r, [colour](uint32_t p) { return p == colour; });
  };
  // The palette lies inside the window, below the document.
  ASSERT_LE(s.palette.right, time.Width());
  ASSERT_LE(s.palette.bottom, time.Height());
  // Time half: the working range covers the 4 s recorded (400 pixels at 0.01 s per pixel), cut by
  // a light tick every 25 pixels (0.25 s).
  const QRect guide = s.guide;
  const size_t working = count(time, guide, 0x9FC2E8);
  EXPECT_GT(working, size_t(370 * guide.Height()));
  EXPECT_LT(working, size_t(390 * guide.Height()));
  const size_t ticks =
      CountShotPixels(time, guide, [](uint32_t p) { return (p >> 16) > 0xC0 && (p & 0xFF) > 0xF0; });
  // A tick every 25 pixels over the bar: 16, less those under the scrubber and the end handle.
  EXPECT_EQ(ticks, size_t(14 * guide.Height()));
  // The scrubber's red head stands at 1 s: 100 pixels into the line.
  EXPECT_NEAR((s.scrubberAtRest.left + s.scrubberAtRest.right) / 2, guide.left + 100, 1);
  EXPECT_GT(count(time, s.scrubberAtRest, 0xE04848), 40u);
  // The stored memory dot shows its blue; the play button its dark caption.
  EXPECT_GT(count(time, s.dot1, 0x6A8DB8), 40u);
  EXPECT_GT(CountShotPixels(time, s.play, IsDarkText), 20u);
  // Selection half: no memory dots, the kind buttons' and solo mode's captions on their plates.
  EXPECT_EQ(count(selection, s.dot1, 0x6A8DB8), 0u);
  EXPECT_GT(CountShotPixels(selection, s.solo, IsDarkText), 20u);
  EXPECT_GT(count(selection, s.solo, 0xEEF0F3), 2000u);
  EXPECT_GT(CountShotPixels(selection, s.spheres, IsDarkText), 10u);
  // Playing: the play button lit blue, the scrubber moved on to frame 20 (1.33 s).
  EXPECT_EQ(s.playingShotFrame, 20u);
  EXPECT_GT(CountShotPixels(playing, s.play, [](uint32_t p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 40; }),
            400u);
  EXPECT_NEAR((s.scrubberPlaying.left + s.scrubberPlaying.right) / 2, guide.left + 133, 1);
  EXPECT_GT(count(playing, s.scrubberPlaying, 0xE04848), 40u);
}

}  // namespace
