// The document window in the real program's window under a virtual X display: a cube, a cone and
// a cylinder seen through the perspective, top, front and right views, then a render after its
// first pass and at its end. ctest's "docwindow_smoke_xvfb" gives it the display and the folder
// for the screenshots; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "SmokeProgram.h"
#include "objects/C3dCone.h"
#include "objects/C3dCube.h"
#include "objects/C3dCylinder.h"
#include "quorl/CProgress.h"
#include "quorl/PngWriter.h"
#include "quorl/sdl/CSdlBackend.h"
#include "scene/C3dBaseMaterial.h"

namespace {

struct SmokeRun : SmokeState {
  bool stopAfterFirstLevel = false;
  int32_t firstResult = -1, lastResult = -1;
};

C3dObject* SmokeShape(CDocWindow& w, C3dObject* shape, const C3dVector& at, float r, float g, float b) {
  w.Model().Elements().Add(shape);
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  m->ColorChannel(0).value[0] = r;
  m->ColorChannel(0).value[1] = g;
  m->ColorChannel(0).value[2] = b;
  shape->SetMaterial(m);
  w.AssignDefaultName(shape);
  shape->SetSize(C3dVector(2.0, 2.0, 2.0));
  shape->SetWorldPosition(at);
  return shape;
}

void SmokeShoot(SmokeRun& s, const std::string& name) { s.Shoot(name); }

// The pass's own progress starts right after its input was flushed (the preparation's progresses
// before that): an Esc posted at every start stops the progressive pass at its first poll, the end
// of its first level.
void StopAtFirstLevel(void* data, int32_t event, const CProgressRecord&) {
  auto* s = static_cast<SmokeRun*>(data);
  if (event != CProgress::kEventStart || !s->stopAfterFirstLevel) return;
  CEvent esc;
  esc.kind = CEvent::kKeyDown;
  esc.key = kVkEscape;
  s->appl->Console().Post(esc);
}

int32_t SmokeDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<SmokeRun*>(static_cast<SmokeState*>(data));
  CDocWindow* w = s->ReadyWindow();
  if (!w) return 0;
  SmokeShape(*w, C3dCube::Create(), C3dVector(-3.0, 1.0, 0.0), 0.8f, 0.2f, 0.2f);
  SmokeShape(*w, C3dCone::Create(), C3dVector(0.0, 1.0, 0.0), 0.2f, 0.7f, 0.2f);
  SmokeShape(*w, C3dCylinder::Create(), C3dVector(3.0, 1.0, 0.0), 0.2f, 0.3f, 0.8f);
  w->RebuildObjectLists(true);
  s->image = w->DocImage()->PhLocation();
  const std::pair<int32_t, const char*> views[] = {{CDocWindow::kMainCamera, "perspective"},
                                                   {CDocWindow::kTopCamera, "top"},
                                                   {CDocWindow::kFrontCamera, "front"},
                                                   {CDocWindow::kRightCamera, "right"}};
  for (const auto& [view, name] : views) {
    w->SetViewCamera(w->Camera(view));
    w->UpdateViewProjection();
    w->RedrawView(true);
    w->UpdateView(false);
    SmokeShoot(*s, std::string("docwindow_") + name);
  }
  w->SetViewCamera(w->Camera(CDocWindow::kMainCamera));
  DocWindowTest::PressRenderButton(*w, "clear & render button");
  s->stopAfterFirstLevel = true;
  CProgress::SubscribeToTLCF(s, &StopAtFirstLevel);
  s->firstResult = w->RenderPass();
  s->stopAfterFirstLevel = false;
  SmokeShoot(*s, "docwindow_render_first_pass");
  DocWindowTest::PressRenderButton(*w, "resume render button");
  s->lastResult = w->RenderPass();
  SmokeShoot(*s, "docwindow_render_end");
  CProgress::RemoveFromTLCF(s);
  s->appl->Stop();
  return 0;
}

// Pixels of the shot inside the picture's rectangle.
struct SmokeArea {
  const CImage& shot;
  QRect r;
  size_t Count(const std::function<bool(uint32_t, int32_t, int32_t)>& test) const {
    size_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += test(shot.Pixel(x, y) & 0xFFFFFF, x, y);
    return n;
  }
  size_t Colours() const {
    std::set<uint32_t> seen;
    Count([&](uint32_t p, int32_t, int32_t) { return seen.insert(p).second; });
    return seen.size();
  }
};

TEST(DocWindowSmoke, ThreeShapesInFourViewsAndARender) {
  const char* dir = SmokeShotFolder();
  if (!dir) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  SmokeRun s;
  RunSmokeProgram(s, &SmokeDrive);
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.shots.size(), 6u);
  for (const auto& [name, shot] : s.shots)
    ASSERT_TRUE(WritePng(shot, std::string(dir) + "/" + name + ".png"));

  const uint32_t background = 0xCACACA;
  for (size_t i = 0; i < 4; ++i) {
    const auto& [name, shot] = s.shots[i];
    SCOPED_TRACE(name);
    const SmokeArea area{shot, s.image};
    EXPECT_GT(area.Count([&](uint32_t p, int32_t, int32_t) { return p == background; }), area.r.Width() * 50u)
        << "the view's background";
    const size_t wires = area.Count([&](uint32_t p, int32_t, int32_t) { return p != background; });
    EXPECT_GT(wires, 400u) << "lines of the ground and the three shapes";
  }
  EXPECT_EQ(s.firstResult, 24) << "stopped after the first level";
  EXPECT_EQ(s.lastResult, 0);
  const SmokeArea first{s.shots[4].second, s.image}, last{s.shots[5].second, s.image};
  // The first level fills blocks of 16 pixels: a pixel mostly equals its right neighbour.
  auto sameAsRight = [](const SmokeArea& a) {
    return a.Count([&](uint32_t p, int32_t x, int32_t y) {
      return x + 1 < a.r.right && p == (a.shot.Pixel(x + 1, y) & 0xFFFFFF);
    });
  };
  const size_t pixels = size_t(s.image.Width()) * s.image.Height();
  EXPECT_GT(sameAsRight(first), pixels * 9 / 10);
  EXPECT_LT(first.Colours(), last.Colours()) << "the finished render has more detail";
  EXPECT_GT(last.Colours(), 200u);
  // The stopped pass had not reached the last block row, which shows the cleared picture's white.
  const QRect bottom{s.image.left, s.image.bottom - 8, s.image.right, s.image.bottom};
  auto white = [](uint32_t p, int32_t, int32_t) { return p == 0xFFFFFF; };
  EXPECT_GT((SmokeArea{s.shots[4].second, bottom}.Count(white)), 0u);
  EXPECT_EQ((SmokeArea{s.shots[5].second, bottom}.Count(white)), 0u) << "the resumed render finished it";
}

}  // namespace
