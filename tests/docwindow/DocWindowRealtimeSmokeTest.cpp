// The real-time view in the real program's window under a virtual X display: the default scene
// with a red cube, shaded and then as outlines, each shot checked by its pixels. ctest's
// "docwindow_smoke_xvfb" gives it the display and the folder for the screenshots.
#include <gtest/gtest.h>

#include <string>

#include "RealtimeScene.h"
#include "SmokeProgram.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "objects/C3dCube.h"
#include "quorl/PngWriter.h"
#include "materials/C3dBaseMaterial.h"

namespace {

constexpr uint32_t kCubeWire = 0x00FFFF;  // cyan: no other object of the scene shows it

struct RealtimeSmoke : SmokeState {
  int32_t started = -1, outlines = -1;
  QPoint cube{};  // the cube's centre on the desktop
  QRect view{};
  bool active = false;
};

int32_t RealtimeDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<RealtimeSmoke*>(static_cast<SmokeState*>(data));
  CDocWindow* w = s->ReadyWindow();
  if (!w) return 0;
  const C3dVector at = PointAheadOfView(*w, 14.0);
  C3dObject* cube = AddColouredCube(*w, at, 3.0, 0.9f, 0.1f, 0.1f);
  cube->SetWireColor(kCubeWire);

  s->started = w->StartRealtimeDisplay(0, CRealtimeView::kFilled);
  CRealtimeView* view = CRealtimeView::Instance();
  s->active = CRealtimeView::IsActive();
  if (!view || s->started != 0) {
    s->appl->Stop();
    return 0;
  }
  w->RedrawView(true);
  w->UpdateView(false);
  int32_t x = 0, y = 0;
  view->ProjectPoint(at, x, y);
  s->cube = view->LocalToQuorlDesktop({x, y});
  s->view = view->Location();
  s->Shoot("docwindow_realtime_filled");
  s->outlines = CRealtimeView::SetFillMode(CRealtimeView::kOutlines);
  w->UpdateView(false);
  s->Shoot("docwindow_realtime_outlines");
  s->appl->Stop();
  return 0;
}

bool Reddish(uint32_t p) {
  const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r > 100 && r > 2 * g && r > 2 * b;
}

// Pixels of the colour within a square of the given half side around the point.
int CountAround(const CImage& shot, QPoint at, int half, bool (*match)(uint32_t)) {
  int n = 0;
  for (int y = at.y - half; y <= at.y + half; ++y)
    for (int x = at.x - half; x <= at.x + half; ++x) n += match(shot.Pixel(x, y));
  return n;
}

bool CubeWire(uint32_t p) { return (p & 0xFFFFFF) == kCubeWire; }

TEST(DocWindowSmoke, ACubeInTheRealtimeViewFilledAndAsOutlines) {
  const char* dir = SmokeShotFolder();
  if (!dir) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  RealtimeSmoke s;
  RunSmokeProgram(s, &RealtimeDrive);
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.started, 0);
  EXPECT_TRUE(s.active);
  EXPECT_EQ(s.outlines, 0);
  ASSERT_EQ(s.shots.size(), 2u);
  for (const auto& [name, shot] : s.shots)
    ASSERT_TRUE(WritePng(shot, std::string(dir) + "/" + name + ".png"));
  const CImage &filled = s.shots[0].second, &outlines = s.shots[1].second;
  ASSERT_TRUE(QContains(s.view, s.cube));
  // Shaded, the cube's lit face shows its material's red, and no outline of it shows.
  EXPECT_GT(CountAround(filled, s.cube, 60, Reddish), 3000);
  EXPECT_EQ(CountAround(filled, s.cube, 60, CubeWire), 0);
  // As outlines no face is filled, and its edges are drawn in its wire colour.
  EXPECT_EQ(CountAround(outlines, s.cube, 60, Reddish), 0);
  EXPECT_GT(CountAround(outlines, s.cube, 60, CubeWire), 200);
}

}  // namespace
