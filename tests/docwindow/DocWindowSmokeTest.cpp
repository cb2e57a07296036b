// The document window in the real program's window under a virtual X display: a cube, a cone and
// a cylinder seen through the perspective, top, front and right views, then a render after its
// first pass and at its end; and a saved document named on the command line, opened and shown in
// its objects' wire colours. ctest's "docwindow_smoke_xvfb" gives it the display and the folder
// for the screenshots; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "SmokeProgram.h"
#include "docwindow/CDocToolHost.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/tools/CTransformTool.h"
#include "objects/C3dCone.h"
#include "objects/C3dCube.h"
#include "objects/C3dCylinder.h"
#include "quorl/CProgress.h"
#include "quorl/PngWriter.h"
#include "quorl/sdl/CSdlBackend.h"
#include "materials/C3dBaseMaterial.h"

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
  // The workers finish the first level before the stop is seen (the progress that asks for it
  // starts at the level's end); the resumed render leaves none of the cleared picture's white.
  const QRect bottom{s.image.left, s.image.bottom - 8, s.image.right, s.image.bottom};
  auto white = [](uint32_t p, int32_t, int32_t) { return p == 0xFFFFFF; };
  EXPECT_EQ((SmokeArea{s.shots[5].second, bottom}.Count(white)), 0u) << "the resumed render finished it";
}

// A document saved by a headless run: three shapes in wire colours of their own (none a family
// colour), seen by the perspective view.
struct SmokeColour {
  uint32_t wire;
  const char* name;
};
constexpr SmokeColour kSmokeColours[3] = {{0xFF8000, "orange"}, {0xB000FF, "violet"}, {0x00A0A0, "teal"}};

// Depth cueing fades a line towards the view's background: a pixel shows the colour when it lies on
// the way from the colour to the background, by about the same part in every channel.
bool SmokeFadedFrom(uint32_t pixel, uint32_t colour, uint32_t background) {
  double lo = 1.0, hi = 0.0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int p = int((pixel >> shift) & 0xFF), c = int((colour >> shift) & 0xFF),
              b = int((background >> shift) & 0xFF);
    if (std::abs(b - c) < 40) {
      if (std::abs(p - c) > 8) return false;
      continue;
    }
    const double t = double(p - c) / double(b - c);
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  return lo > -0.04 && hi < 0.75 && hi - lo < 0.08;
}

int32_t SmokeSaveDocument(const std::string& path) {
  DocProgram maker;
  int32_t saved = -1;
  maker.RunWithWindow([&](CDocWindow& w) {
    C3dObject* shapes[3] = {SmokeShape(w, C3dCube::Create(), C3dVector(-3.0, 1.0, 0.0), 0.8f, 0.8f, 0.8f),
                            SmokeShape(w, C3dCone::Create(), C3dVector(0.0, 1.0, 0.0), 0.8f, 0.8f, 0.8f),
                            SmokeShape(w, C3dCylinder::Create(), C3dVector(3.0, 1.0, 0.0), 0.8f, 0.8f, 0.8f)};
    for (size_t i = 0; i < 3; ++i) shapes[i]->SetWireColor(kSmokeColours[i].wire);
    w.RebuildObjectLists(true);
    // Saved while the director's view is shown, the document opens in it: the shapes fill it.
    maker.headless->QueuePath(path);
    saved = w.Save(true);
  });
  return maker.runResult == 0 ? saved : maker.runResult;
}

struct SmokeOpenRun : SmokeState {
  std::string path;
  bool opened = false;
  uint32_t objects = 0;
  CImage shot;
};

// Waits for the document to be open, lets the view draw, and takes the picture.
int32_t SmokeOpenDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<SmokeOpenRun*>(data);
  CDocWindow* w = s->peers->Window();
  if (!w || !w->Visible()) return 0;
  ++s->beats;
  if (!s->opened && w->FilePath() == s->path) {
    s->opened = true;
    s->beats = 0;
    // The document comes with its saved picture (never rendered: white); the view toggle shows
    // the scene, as the user would.
    if (w->DisplayMode() & CDocWindow::kRenderDisplay) w->ToggleImageMode();
  }
  if ((s->opened && s->beats >= 10) || s->beats > 2000) {
    s->objects = w->ObjectTable().Count();
    s->image = w->DocImage()->PhLocation();
    s->appl->Console().Update();
    s->sdl->ReadScreen(s->shot);
    s->appl->Stop();
  }
  return 0;
}

TEST(DocWindowSmoke, ASavedDocumentOpensInItsObjectsWireColours) {
  const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
  if (!dir || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  DocTempFolder folder;
  const std::string path = folder.Path() + "/colours.tn3";
  ASSERT_EQ(SmokeSaveDocument(path), 0);

  SmokeOpenRun s;
  s.path = path;
  EXPECT_EQ(RunSmokeState<CProgramPeers>(s, &SmokeOpenDrive,
                                         [&path](CMainAppl& appl) { appl.OpenCommandLine({path}); }),
            0);
  ASSERT_TRUE(s.opened) << "the document named on the command line was not opened";
  ASSERT_TRUE(s.shot.IsValid());
  ASSERT_TRUE(WritePng(s.shot, std::string(dir) + "/docwindow_opened_document.png"));

  const SmokeArea area{s.shot, s.image};
  for (const SmokeColour& c : kSmokeColours) {
    SCOPED_TRACE(c.name);
    const size_t lines =
        area.Count([&](uint32_t p, int32_t, int32_t) { return SmokeFadedFrom(p, c.wire, 0xCACACA); });
    EXPECT_GT(lines, 100u) << "the shape's lines in its wire colour";
  }
}

// --- the transform tool: a selected cube with its handles and chiclets, a highlighted handle,
// and the cube after a rotate drag of a handle with the system key held ---------------------------

struct ToolSmokeRun : SmokeState {
  QRect frame{};
  std::vector<QRect> chiclets;
  C3dMatrix before, after;
  bool pointerShownAfter = false;
  int32_t pressed = -1, released = -1;
};

// The pointer (and with a key, the held modifiers) as the window system would set them.
void ToolSmokePost(CConsole& console, CEvent::Kind kind, QPoint where, int32_t key = 0,
                   uint32_t modifiers = 0) {
  CEvent e;
  e.kind = kind;
  e.where = where;
  e.key = key;
  e.modifiers = modifiers;
  console.Post(e);
}

int32_t ToolSmokeDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<ToolSmokeRun*>(data);
  CDocWindow* w = s->ReadyWindow();
  if (!w) return 0;
  CConsole& console = s->appl->Console();
  C3dObject* cube = SmokeShape(*w, C3dCube::Create(), C3dVector(0.0, 1.0, 0.0), 0.8f, 0.2f, 0.2f);
  w->RebuildObjectLists(true);
  w->Selection().Add(cube, true);
  w->RedrawView(true);
  w->UpdateView(false);
  s->image = w->DocImage()->PhLocation();
  for (int32_t i = 0; i < CDocWindow::kChicletCount; ++i)
    if (w->Chiclet(i) && w->Chiclet(i)->Visible()) s->chiclets.push_back(w->Chiclet(i)->PhLocation());
  s->Shoot("docwindow_tool_selected");

  // The pointer over the right face's handle.
  CTransformTool* tool = w->TransformTool();
  const CToolHandle* handle = tool->Handle(1);
  const QPoint at{handle->rect.left, handle->rect.top};
  const QPoint desktop{s->image.left + at.x, s->image.top + at.y};
  ToolSmokePost(console, CEvent::kPointerMove, desktop);
  w->ToolHover(at);
  s->frame = w->ToolHost()->Highlight().Frame();
  s->Shoot("docwindow_tool_highlight");

  // Pressed with the system key and dragged 90 pixels to the right in three steps.
  constexpr int32_t kSystemKey = 0x5B;
  ToolSmokePost(console, CEvent::kKeyDown, desktop, kSystemKey, kModCommand);
  s->before = cube->Transform().LocalMatrix();
  CWireframeView& view = *w->WireframeView();
  s->pressed = tool->MouseDown(view, at.x, at.y);
  for (int32_t step = 1; step <= 3; ++step) {
    ToolSmokePost(console, CEvent::kPointerMove, {desktop.x + 30, desktop.y});
    tool->MouseDrag(view, at.x + 30, at.y);
  }
  s->released = tool->MouseUp(view, at.x, at.y);
  ToolSmokePost(console, CEvent::kKeyUp, desktop, kSystemKey, 0);
  s->after = cube->Transform().LocalMatrix();
  s->pointerShownAfter = !s->appl->PointerHidden();
  w->RedrawView(true);
  w->UpdateView(false);
  s->Shoot("docwindow_tool_rotated");
  s->appl->Stop();
  return 0;
}

TEST(DocWindowSmoke, ASelectedCubeItsHandlesAHighlightAndARotateDrag) {
  const char* dir = SmokeShotFolder();
  if (!dir) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  ToolSmokeRun s;
  RunSmokeProgram(s, &ToolSmokeDrive);
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.shots.size(), 3u);
  for (const auto& [name, shot] : s.shots)
    ASSERT_TRUE(WritePng(shot, std::string(dir) + "/" + name + ".png"));

  const CImage& selected = s.shots[0].second;
  const SmokeArea view{selected, s.image};
  // The handles: grey face markers and black corner markers.
  EXPECT_GE(view.Count([](uint32_t p, int32_t, int32_t) { return p == CToolHandle::kFaceColor; }), 6u * 4u);
  EXPECT_GE(view.Count([](uint32_t p, int32_t, int32_t) { return p == CToolHandle::kCornerColor; }), 8u * 4u);
  // The chiclets beside the box: at least the four always shown, each a picture over the view.
  ASSERT_GE(s.chiclets.size(), 4u);
  for (const QRect& r : s.chiclets) {
    const SmokeArea chiclet{selected, r};
    EXPECT_GT(chiclet.Count([](uint32_t p, int32_t, int32_t) { return p != 0xCACACA; }), 100u)
        << r.left << "," << r.top;
    EXPECT_GE(chiclet.Colours(), 2u);
  }
  // The highlight: a black frame around the hovered handle that was not there before.
  ASSERT_LT(s.frame.left, s.frame.right);
  const CImage& lit = s.shots[1].second;
  size_t framed = 0;
  for (int32_t x = s.frame.left; x < s.frame.right; ++x)
    framed += (lit.Pixel(x, s.frame.top) & 0xFFFFFF) == 0 && (selected.Pixel(x, s.frame.top) & 0xFFFFFF) != 0;
  EXPECT_GE(framed, size_t(s.frame.right - s.frame.left) / 2);
  // The rotate drag turned the cube about its own place and the window shows it turned.
  EXPECT_EQ(s.pressed, 0);
  EXPECT_EQ(s.released, 0);
  EXPECT_TRUE(s.pointerShownAfter);
  EXPECT_GT(std::abs(s.after.m[1][2] - s.before.m[1][2]), 0.3);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(s.after.m[3][c], s.before.m[3][c], 1e-9);
  const CImage& rotated = s.shots[2].second;
  const size_t changed =
      view.Count([&](uint32_t p, int32_t x, int32_t y) { return p != (rotated.Pixel(x, y) & 0xFFFFFF); });
  EXPECT_GT(changed, 200u) << "the turned cube is drawn anew";
}

}  // namespace
