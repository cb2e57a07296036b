// A selected cube in the real-time view of the real program under a virtual X display, with the
// context type whose handle squares the window paints: the red box edges, the black squares and
// the chiclet column blended over the kernel's picture. ctest's "docwindow_smoke_xvfb" gives it
// the display and the folder for the screenshot.
#include <gtest/gtest.h>

#include <string>

#include "RealtimeScene.h"
#include "SmokeProgram.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "docwindow/tools/CToolHandle.h"
#include "docwindow/tools/CTransformTool.h"
#include "objects/C3dCube.h"
#include "ostrum/COstrum.h"
#include "quorl/PngWriter.h"
#include "materials/C3dBaseMaterial.h"

namespace {

struct MarksSmoke : SmokeState {
  int32_t started = -1;
  QRect view{};      // the real-time window on the desktop
  QPoint handle{};   // a handle square's corner on the desktop
  QPoint chiclet{};  // the first chiclet's corner on the desktop
  bool chicletShown = false;
};

int32_t MarksDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<MarksSmoke*>(static_cast<SmokeState*>(data));
  CDocWindow* w = s->ReadyWindow();
  if (!w) return 0;
  const C3dVector at = PointAheadOfView(*w, 14.0);
  C3dObject* cube = AddColouredCube(*w, at, 3.0, 0.1f, 0.8f, 0.1f);
  w->Selection().Add(cube, true);

  s->started = w->StartRealtimeDisplay(COstrum::kContextWindowMarks, CRealtimeView::kFilled);
  CRealtimeView* view = CRealtimeView::Instance();
  if (!view || s->started != 0) {
    s->appl->Stop();
    return 0;
  }
  w->RedrawView(true);
  w->UpdateView(false);
  s->view = view->Location();
  const CToolHandle* h = w->TransformTool()->Handle(0);
  s->handle = view->LocalToQuorlDesktop({h->rect.left, h->rect.top});
  CElement* attr = w->Chiclet(1);
  s->chicletShown = attr && attr->IsShown();
  if (attr) s->chiclet = view->LocalToQuorlDesktop({attr->Location().left, attr->Location().top});
  s->Shoot("docwindow_realtime_selected");
  s->appl->Stop();
  return 0;
}

TEST(DocWindowSmoke, ASelectedCubeInTheRealtimeViewShowsItsBoxHandlesAndChiclets) {
  const char* dir = SmokeShotFolder();
  if (!dir) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  MarksSmoke s;
  RunSmokeProgram(s, &MarksDrive);
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.started, 0);
  ASSERT_EQ(s.shots.size(), 1u);
  const CImage& shot = s.shots[0].second;
  ASSERT_TRUE(WritePng(shot, std::string(dir) + "/" + s.shots[0].first + ".png"));
  int red = 0;
  for (int32_t y = s.view.top; y < s.view.bottom; ++y)
    for (int32_t x = s.view.left; x < s.view.right; ++x) red += (shot.Pixel(x, y) & 0xFFFFFF) == 0xFF0000;
  EXPECT_GT(red, 100) << "the box's red edges";
  ASSERT_TRUE(QContains(s.view, s.handle));
  for (int32_t dy = 0; dy < 3; ++dy)
    for (int32_t dx = 0; dx < 3; ++dx)
      EXPECT_EQ(shot.Pixel(s.handle.x + dx, s.handle.y + dy) & 0xFFFFFF, 0u) << "a black handle square";
  EXPECT_TRUE(s.chicletShown);
  ASSERT_TRUE(QContains(s.view, s.chiclet));
  // The chiclet's picture (its frame, #5A6470) blended into the view at its place.
  EXPECT_EQ(shot.Pixel(s.chiclet.x, s.chiclet.y) & 0xFFFFFF, 0x5A6470u);
}

}  // namespace
