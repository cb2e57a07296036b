// The fly-around in the real program's window under a virtual X display: two seconds of circling
// the default scene, then Enter (pressed through the window system's own queue) hands the view to
// the director. ctest's "docwindow_smoke_xvfb" gives it the display; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "SmokeProgram.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/PngWriter.h"
#include "quorl/sdl/CSdlBackend.h"
#include "scene/CElementTable.h"

namespace {

struct FlySmoke : SmokeState {
  int32_t result = -1;
  uint32_t milliseconds = 0;
  bool directorMoved = false, flyCameraLeft = true, directorIsView = false;
};

int32_t FlyDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<FlySmoke*>(static_cast<SmokeState*>(data));
  CDocWindow* w = s->ReadyWindow();
  if (!w) return 0;
  s->image = w->DocImage()->PhLocation();
  C3dBaseCamera* director = w->Camera(CDocWindow::kDirectorCamera);
  s->directorIsView = w->ViewCamera() == director;
  const C3dMatrix before = director->Transform().WorldMatrix();
  s->Shoot("docwindow_fly_before");

  // Enter from another thread through SDL's queue, as a key of the keyboard arrives, two seconds
  // after the flight's start is taken: however late the command begins, Enter cannot come sooner.
  const uint32_t start = QuorlClock::Milliseconds();
  std::thread enter([] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&e);
  });
  s->result = s->appl->Controller().DoCommand(MakeFourCC("flya"));
  s->milliseconds = QuorlClock::Milliseconds() - start;
  enter.join();

  const C3dMatrix& after = director->Transform().WorldMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) s->directorMoved = s->directorMoved || before.m[r][c] != after.m[r][c];
  C3dElement* fly = nullptr;
  w->Model().Elements().FindNamed("flyaround camera", C3dBaseCamera::kCameraFamily, C3dBaseCamera::kKind,
                                  fly);
  s->flyCameraLeft = fly != nullptr;
  w->UpdateView(false);
  s->Shoot("docwindow_fly_after");
  // The director's view drawn afresh, for comparison with what the window kept showing.
  w->RedrawView(true);
  w->UpdateViewProjection();
  w->UpdateView(false);
  s->Shoot("docwindow_fly_director");
  s->appl->Stop();
  return 0;
}

size_t DifferentPixels(const CImage& a, const CImage& b, const QRect& r) {
  size_t n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF);
  return n;
}

TEST(DocWindowSmoke, FlyAroundTheDefaultSceneAndAccept) {
  const char* dir = SmokeShotFolder();
  if (!dir) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  FlySmoke s;
  RunSmokeProgram(s, &FlyDrive);
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.shots.size(), 3u);
  for (const auto& [name, shot] : s.shots)
    ASSERT_TRUE(WritePng(shot, std::string(dir) + "/" + name + ".png"));

  EXPECT_EQ(s.result, 26) << "the shell's command, handled";
  EXPECT_GE(s.milliseconds, 1900u) << "it flew until Enter came";
  EXPECT_TRUE(s.directorIsView);
  EXPECT_TRUE(s.directorMoved) << "Enter gave the director the fly camera's place";
  EXPECT_FALSE(s.flyCameraLeft);
  const CImage &before = s.shots[0].second, &after = s.shots[1].second, &director = s.shots[2].second;
  const size_t area = size_t(s.image.Width()) * s.image.Height();
  EXPECT_GT(DifferentPixels(before, after, s.image), area / 50) << "the view moved";
  EXPECT_EQ(DifferentPixels(after, director, s.image), 0u) << "what stays shown is the director's new view";
}

}  // namespace
