// Pointer input in the real program's window under a virtual X display: a click selects a cube, a
// rubber band from the sky selects two others, and a drag on one of them moves both. The presses
// and moves go through the window system's own queue, from another thread with real pauses, as
// a user's hand would give them; each gesture waits until the program took the one before and
// showed its outcome (or a deadline passed). Screenshots before and after each are compared.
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
#include "quorl/CConsole.h"
#include "quorl/PngWriter.h"
#include "quorl/sdl/CSdlBackend.h"

namespace {

struct PointerSmoke : SmokeState {
  CDocWindow* window = nullptr;
  C3dObject *a = nullptr, *b = nullptr, *c = nullptr;
  QPoint atA{}, atB{}, atC{}, origin{};
  QPoint bandFrom{}, bandTo{};
  std::thread hand;
  std::atomic<int32_t> sent{0};  // the hand's last gesture sent in full
  std::atomic<int32_t> read{0};  // the last gesture whose outcome was read
  int32_t waitedFor = 0;         // the gesture whose outcome is awaited, since `waitingSince`
  std::chrono::steady_clock::time_point waitingSince{};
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

// How long a gesture's outcome is waited for: only a failing run waits it out.
constexpr auto kPointerSmokeDeadline = std::chrono::seconds(20);

// The hand waits until the program's outcome of `gesture` was read (or, should the program stop
// answering, twice the deadline passed).
void PointerSmokeAwait(const std::atomic<int32_t>& read, int32_t gesture) {
  const auto until = std::chrono::steady_clock::now() + 2 * kPointerSmokeDeadline;
  while (read < gesture && std::chrono::steady_clock::now() < until) PointerSmokePause(10);
}

// Everything sent so far was taken and handled: nothing waits in SDL's queue or the console's, and
// the last release arrived.
bool PointerSmokeInputHandled() {
  CConsole* console = CConsole::Console();
  return console && console->QueuedEvents() == 0 && !console->ButtonDown() &&
         SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0;
}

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
      PointerSmokePush(SDL_MOUSEMOTION, s->atA);
      PointerSmokePause(60);
      PointerSmokePush(SDL_MOUSEBUTTONDOWN, s->atA);
      PointerSmokePause(60);
      PointerSmokePush(SDL_MOUSEBUTTONUP, s->atA);
      s->sent = 1;
      PointerSmokeAwait(s->read, 1);
      PointerSmokeDrag(s->bandFrom, s->bandTo, 4);
      s->sent = 2;
      PointerSmokeAwait(s->read, 2);
      PointerSmokeDrag(s->atB, {s->atB.x + 80, s->atB.y}, 4);
      s->sent = 3;
    });
    return 0;
  }
  CDocWindow* w = s->window;
  const int32_t phase = s->sent;
  if (phase == s->read) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (phase != s->waitedFor) {
    s->waitedFor = phase;
    s->waitingSince = now;
  }
  // The outcome each gesture makes: A alone selected; B and C instead; B moved right.
  bool outcome = false;
  if (phase == 1) {
    outcome = s->a->IsSelected() && !s->b->IsSelected() && !s->c->IsSelected();
  } else if (phase == 2) {
    outcome = !s->a->IsSelected() && s->b->IsSelected() && s->c->IsSelected();
  } else {
    C3dVector at;
    s->b->GetWorldPosition(at);
    outcome = at.x - s->bBefore.x > 0.3;
  }
  if (!(outcome && PointerSmokeInputHandled()) && now - s->waitingSince < kPointerSmokeDeadline) return 0;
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
  s->read = phase;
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
