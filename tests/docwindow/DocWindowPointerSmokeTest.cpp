// Pointer input in the real program's window under a virtual X display: a click selects a cube, a
// rubber band from the sky selects two others, and a drag on one of them moves both. The presses
// and moves go through the window system's own queue, from another thread with real pauses, as
// a user's hand would give them; screenshots before and after each are compared by pixels.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SmokeProgram.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/tools/CToolHandle.h"
#include "objects/C3dCube.h"
#include "quorl/PngWriter.h"
#include "quorl/sdl/CSdlBackend.h"

namespace {

struct PointerSmoke : SmokeState {
  CDocWindow* window = nullptr;
  C3dObject *a = nullptr, *b = nullptr, *c = nullptr;
  QPoint atA{}, atB{}, atC{}, origin{};
  QPoint bandFrom{}, bandTo{};
  std::thread hand;
  std::atomic<int32_t> phase{0};  // the hand's last finished gesture
  int32_t seen = 0;
  bool clickedA = false, clickedOthers = true;
  bool bandA = true, bandB = false, bandC = false;
  C3dVector bBefore, bAfter, cBefore, cAfter;
};

// One SDL event as the window system delivers it, with the pointer at `p`.
void PointerSmokePush(Uint32 type, QPoint p, QPoint step = {}) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = p.x;
    e.motion.y = p.y;
    e.motion.xrel = step.x;
    e.motion.yrel = step.y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = p.x;
    e.button.y = p.y;
  }
  SDL_PushEvent(&e);
}

void PointerSmokePause(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Moves with the button down from `from` to `to` in steps, then lets go there.
void PointerSmokeDrag(QPoint from, QPoint to, int32_t steps) {
  PointerSmokePush(SDL_MOUSEMOTION, from);
  PointerSmokePause(60);
  PointerSmokePush(SDL_MOUSEBUTTONDOWN, from);
  PointerSmokePause(120);
  QPoint at = from;
  for (int32_t i = 1; i <= steps; ++i) {
    const QPoint next{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    PointerSmokePush(SDL_MOUSEMOTION, next, {next.x - at.x, next.y - at.y});
    at = next;
    PointerSmokePause(120);
  }
  PointerSmokePush(SDL_MOUSEBUTTONUP, to);
}

C3dObject* PointerSmokeCube(CDocWindow& w, const C3dVector& at) {
  C3dObject* cube = C3dCube::Create();
  w.Model().Elements().Add(cube);
  w.AssignDefaultName(cube);
  cube->SetSize(C3dVector(1.5, 1.5, 1.5));
  cube->SetWorldPosition(at);
  return cube;
}

QPoint PointerSmokeDesk(CDocWindow& w, const C3dVector& p) {
  int32_t x = 0, y = 0;
  w.WireframeView()->ProjectPoint(p, x, y);
  const QRect at = w.DocImage()->PhLocation();
  return {w.Location().left + at.left + x, w.Location().top + at.top + y};
}

int32_t PointerSmokeDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<PointerSmoke*>(static_cast<SmokeState*>(data));
  if (!s->window) {
    CDocWindow* w = s->ReadyWindow();
    if (!w) return 0;
    s->window = w;
    s->a = PointerSmokeCube(*w, C3dVector(-3.0, 0.75, 0.0));
    s->b = PointerSmokeCube(*w, C3dVector(3.0, 0.75, 0.0));
    s->c = PointerSmokeCube(*w, C3dVector(5.5, 0.75, 0.0));
    w->RebuildObjectLists(true);
    w->Selection().Clear();
    w->RedrawView(true);
    w->UpdateView(false);
    s->image = w->DocImage()->PhLocation();
    s->atA = PointerSmokeDesk(*w, C3dVector(-3.0, 0.75, 0.0));
    s->atB = PointerSmokeDesk(*w, C3dVector(3.0, 0.75, 0.0));
    s->atC = PointerSmokeDesk(*w, C3dVector(5.5, 0.75, 0.0));
    s->origin = PointerSmokeDesk(*w, C3dVector(0.0, 0.0, 0.0));
    // From the sky above and left of B to below and right of C.
    s->bandFrom = {s->atB.x - 45, s->image.top + 6};
    s->bandTo = {s->atC.x + 45, s->atC.y + 45};
    s->Shoot("docwindow_pointer_before");
    s->hand = std::thread([s] {
      PointerSmokePause(300);
      PointerSmokePush(SDL_MOUSEMOTION, s->atA);
      PointerSmokePause(60);
      PointerSmokePush(SDL_MOUSEBUTTONDOWN, s->atA);
      PointerSmokePause(60);
      PointerSmokePush(SDL_MOUSEBUTTONUP, s->atA);
      PointerSmokePause(400);
      s->phase = 1;
      PointerSmokePause(200);
      PointerSmokeDrag(s->bandFrom, s->bandTo, 4);
      PointerSmokePause(400);
      s->phase = 2;
      PointerSmokePause(200);
      PointerSmokeDrag(s->atB, {s->atB.x + 80, s->atB.y}, 4);
      PointerSmokePause(400);
      s->phase = 3;
    });
    return 0;
  }
  CDocWindow* w = s->window;
  const int32_t phase = s->phase;
  if (phase == s->seen) return 0;
  s->seen = phase;
  w->UpdateView(false);
  if (phase == 1) {
    s->clickedA = s->a->IsSelected();
    s->clickedOthers = s->b->IsSelected() || s->c->IsSelected();
    s->Shoot("docwindow_pointer_clicked");
    s->b->GetWorldPosition(s->bBefore);
    s->c->GetWorldPosition(s->cBefore);
  } else if (phase == 2) {
    s->bandA = s->a->IsSelected();
    s->bandB = s->b->IsSelected();
    s->bandC = s->c->IsSelected();
    s->Shoot("docwindow_pointer_banded");
  } else if (phase == 3) {
    s->b->GetWorldPosition(s->bAfter);
    s->c->GetWorldPosition(s->cAfter);
    s->Shoot("docwindow_pointer_dragged");
    s->hand.join();
    s->appl->Stop();
  }
  return 0;
}

// Pixels of the selection handles' colours within a square around a point.
size_t PointerSmokeHandles(const CImage& shot, QPoint around, int32_t half) {
  size_t n = 0;
  for (int32_t y = around.y - half; y < around.y + half; ++y)
    for (int32_t x = around.x - half; x < around.x + half; ++x) {
      if (x < 0 || y < 0 || x >= shot.Width() || y >= shot.Height()) continue;
      n += (shot.Pixel(x, y) & 0xFFFFFF) == CToolHandle::kFaceColor;
    }
  return n;
}

TEST(DocWindowSmoke, ScriptedClicksSelectBandAndDragCubes) {
  const char* dir = SmokeShotFolder();
  if (!dir) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  PointerSmoke s;
  RunSmokeProgram(s, &PointerSmokeDrive);
  if (s.hand.joinable()) s.hand.join();
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.shots.size(), 4u);
  for (const auto& [name, shot] : s.shots)
    ASSERT_TRUE(WritePng(shot, std::string(dir) + "/" + name + ".png"));

  // The premises: three cubes apart in the view, the world's centre left of the band.
  EXPECT_LT(s.atA.x + 60, s.bandFrom.x);
  EXPECT_LT(s.origin.x, s.bandFrom.x);
  const CImage &before = s.shots[0].second, &clicked = s.shots[1].second, &banded = s.shots[2].second,
               &dragged = s.shots[3].second;
  // The click: A alone selected, its handles drawn around it where there were none.
  EXPECT_TRUE(s.clickedA);
  EXPECT_FALSE(s.clickedOthers);
  EXPECT_EQ(PointerSmokeHandles(before, s.atA, 50), 0u);
  EXPECT_GT(PointerSmokeHandles(clicked, s.atA, 50), 8u);
  // The band: B and C instead of A; the handles moved over to them.
  EXPECT_FALSE(s.bandA);
  EXPECT_TRUE(s.bandB);
  EXPECT_TRUE(s.bandC);
  EXPECT_EQ(PointerSmokeHandles(banded, s.atA, 50), 0u);
  const QPoint between{(s.atB.x + s.atC.x) / 2, (s.atB.y + s.atC.y) / 2};
  EXPECT_GT(PointerSmokeHandles(banded, between, 90), 8u);
  // The drag on B moved both selected cubes the same way across the view, and the view shows it.
  EXPECT_GT(s.bAfter.x - s.bBefore.x, 0.3);
  EXPECT_NEAR(s.bAfter.x - s.bBefore.x, s.cAfter.x - s.cBefore.x, 1e-6);
  size_t changed = 0;
  for (int32_t y = s.image.top; y < s.image.bottom; ++y)
    for (int32_t x = s.image.left; x < s.image.right; ++x)
      changed += (banded.Pixel(x, y) & 0xFFFFFF) != (dragged.Pixel(x, y) & 0xFFFFFF);
  EXPECT_GT(changed, 300u) << "the moved cubes are drawn anew";
}

}  // namespace
