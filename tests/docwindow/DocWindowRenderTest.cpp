// The render pass the heartbeat runs: stopped by Esc, Space or Enter and resumed to the same
// picture, 'M' minimising on the way, a click stopping it only while the program is in front,
// Shift rendering at once, the orthographic sky flag, one report after a completed pass and the
// render buttons' region and request bits.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "docwindow/AntiAliasingCodes.h"
#include "docwindow/CDocRenderInterrupt.h"
#include "docwindow/CDocWindowPeers.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"
#include "quorl/CMemPool.h"
#include "render/CRenderWorkers.h"
#include "render/sky/C3dBaseSky.h"

namespace {

// The window's calls upwards, counted.
struct CountingDocPeers : CDocWindowPeers {
  int32_t reports = 0, highlights = 0;
  void ClearRenderButtonHighlight() override { ++highlights; }
  int32_t ShowRenderReport(const CDocSettings&, const CRenderStats&) override {
    ++reports;
    return 0;
  }
  void ShowHelpLine(const CElementMessage&) override {}
  void SyncViewControls(const C3dBaseCamera*) override {}
};

// The program with the window's upward calls counted.
class CountedDocProgram : public DocProgram {
 public:
  CountedDocProgram() {
    appl.Controller().SetCanvasFactory(kWordDocWindow, [this](CUICommandFunction& f, CResourceEnv* env) {
      return NewCanvas<CDocWindow>(f, env, &docPeers, &appl.Controller());
    });
  }
  static std::vector<uint32_t> Pixels(const CImage& image) {
    return std::vector<uint32_t>(image.Pixels(), image.Pixels() + size_t(image.Width()) * image.Height());
  }
  // A render from the start, stopped by the key; then resumed to the end.
  void StopAndResume(int32_t key, int32_t& stopped, int32_t& resumed, std::vector<uint32_t>& picture,
                     bool& completeWhenStopped) {
    RunOnHeartbeat([&](CDocWindow& w) {
      PressRenderButton(w, "clear & render button");
      KeyLater(2, key);
      stopped = w.RenderPass();
      const CRenderJob::ResumeState& r = w.Job().resume;
      completeWhenStopped = r.blockSize == 16 && r.row == 0 && r.column == 0;
      PressRenderButton(w, "resume render button");
      resumed = w.RenderPass();
      picture = Pixels(*w.RenderImage());
    });
  }

  CountingDocPeers docPeers;
};

class DocRender : public ::testing::Test, public CountedDocProgram {
 protected:
  // The whole picture rendered without a stop: what a stopped and resumed render must end as.
  std::vector<uint32_t> UninterruptedRender() {
    std::vector<uint32_t> pixels;
    RunOnHeartbeat([&](CDocWindow& w) {
      PressRenderButton(w, "clear & render button");
      EXPECT_EQ(w.RenderPass(), 0);
      pixels = Pixels(*w.RenderImage());
    });
    EXPECT_EQ(runResult, 0);
    return pixels;
  }
};

TEST_F(DocRender, AnUninterruptedRenderCompletesOnceAndReportsOnce) {
  int32_t result = -1;
  uint32_t stateBefore = 0, stateAfter = 0;
  uint32_t finalPixels = 0;
  RunOnHeartbeat([&](CDocWindow& w) {
    EXPECT_EQ(PressRenderButton(w, "clear & render button"), 26);
    stateBefore = w.RenderState();
    EXPECT_TRUE(w.DisplayMode() & CDocWindow::kRenderDisplay);
    result = w.RenderPass();
    stateAfter = w.RenderState();
    for (uint32_t p : Pixels(*w.RenderImage())) finalPixels += p != 0xFFFFFFFFu;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(stateBefore, CDocWindow::kRenderRequested);
  EXPECT_EQ(stateAfter, 0u) << "the pass clears the request";
  EXPECT_EQ(finalPixels, 480u * 360u) << "no pixel keeps the cleared picture's white";
  EXPECT_EQ(docPeers.reports, 1);
  EXPECT_EQ(docPeers.highlights, 1);
}

TEST_F(DocRender, StopKeysStopAProgressiveRenderAndResumeEqualsUninterrupted) {
  const std::vector<uint32_t> reference = UninterruptedRender();
  ASSERT_FALSE(reference.empty());
  for (int32_t key : {kVkEscape, kVkSpace, kVkReturn}) {
    SCOPED_TRACE(key);
    CountedDocProgram run;
    int32_t stopped = -1, resumed = -1;
    bool complete = true;
    std::vector<uint32_t> picture;
    run.StopAndResume(key, stopped, resumed, picture, complete);
    EXPECT_EQ(stopped, 24);
    EXPECT_FALSE(complete) << "the job keeps its place";
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(run.docPeers.reports, 1) << "only the completed pass reports";
    ASSERT_EQ(picture.size(), reference.size());
    size_t differing = 0;
    for (size_t i = 0; i < picture.size(); ++i) differing += picture[i] != reference[i];
    EXPECT_EQ(differing, 0u);
  }
}

TEST_F(DocRender, MMinimisesAndTheRenderGoesOn) {
  int32_t result = -1;
  RunOnHeartbeat([&](CDocWindow& w) {
    PressRenderButton(w, "clear & render button");
    KeyLater(2, 'M');
    result = w.RenderPass();
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(headless->Minimised(), 1);
}

TEST_F(DocRender, KeysTypedDuringARenderNeitherStopItNorGetLost) {
  int32_t result = -1;
  bool queuedAfterThePass = false;
  C3dVector before, after;
  RunOnHeartbeat(
      [&](CDocWindow& w) {
        C3dObject* cube = C3dCube::Create();
        ASSERT_EQ(w.Model().Elements().Add(cube), 0);
        ASSERT_EQ(w.RebuildObjectLists(true), 0);
        w.Selection().Add(cube, true);
        cube->GetSize(before);
        PressRenderButton(w, "clear & render button");
        // Shift+8: '*' doubles the selection.
        headless->Schedule(QuorlClock::Milliseconds() + 2, [](CConsole& c) {
          c.Post(CEvent{CEvent::kKeyDown, 0, {}, 0, 1, '8', '*', kModShift, 0, {}});
        });
        result = w.RenderPass();
        queuedAfterThePass = appl.Console().HasEventIf([](const CEvent& e) { return e.key == '8'; });
        // The run loop hands the key to the window after the pass.
        headless->Schedule(QuorlClock::Milliseconds() + 50, [&, cube](CConsole&) { cube->GetSize(after); });
      },
      200);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0) << "only the stop keys stop it";
  EXPECT_TRUE(queuedAfterThePass);
  EXPECT_NEAR(after.x, 2.0 * before.x, 1e-9);
  EXPECT_NEAR(after.y, 2.0 * before.y, 1e-9);
}

TEST_F(DocRender, AClickStopsTheRenderOnlyWhileInFront) {
  for (bool front : {false, true}) {
    CountedDocProgram run;
    int32_t result = -1;
    run.RunOnHeartbeat([&](CDocWindow& w) {
      run.appl.Console().SetFrontProcess(front);
      PressRenderButton(w, "clear & render button");
      run.headless->Schedule(QuorlClock::Milliseconds() + 2, [](CConsole& c) {
        CEvent e;
        e.kind = CEvent::kButtonDown;
        e.button = 1;
        e.where = {500, 400};
        c.Post(e);
      });
      result = w.RenderPass();
      run.appl.Console().SetFrontProcess(true);
    });
    EXPECT_EQ(result, front ? 24 : 0) << "in front: " << front;
  }
}

// The first click of a double click on Render started the render; the second press stops it and
// stays queued for the button it fell on, whose double click asks for the document setup. A
// single press is the stop alone and goes no further.
TEST_F(DocRender, ADoubleClicksSecondPressStopsTheRenderAndIsLeftForWhatWasClicked) {
  struct Case {
    const char* what;
    bool pairedWithAnEarlierPress;
    bool pressLeftQueued;
  };
  const Case cases[] = {
      {"the second press of a double click", true, true},
      {"a single press", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountedDocProgram run;
    int32_t result = -1;
    bool queued = true;
    run.RunOnHeartbeat([&](CDocWindow& w) {
      CConsole& console = run.appl.Console();
      console.SetFrontProcess(true);
      const QPoint at{500, 400};
      CEvent down;
      down.kind = CEvent::kButtonDown;
      down.button = 1;
      down.where = at;
      CEvent up = down;
      up.kind = CEvent::kButtonUp;
      if (c.pairedWithAnEarlierPress) {
        // The first click, handled before the render began.
        console.Post(down);
        console.Post(up);
        console.FlushQueue();
      }
      PressRenderButton(w, "clear & render button");
      run.headless->Schedule(QuorlClock::Milliseconds() + 2, [down, up](CConsole& con) {
        con.Post(down);
        con.Post(up);
      });
      result = w.RenderPass();
      queued = console.HasEventIf([](const CEvent& e) { return e.kind == CEvent::kButtonDown; });
      console.FlushQueue();
    });
    EXPECT_EQ(result, 24) << "the press stops the render";
    EXPECT_EQ(queued, c.pressLeftQueued);
  }
}

// While the workers trace, the pass only looks at the input. A stop key it finds there has done
// its work once the pass stops: it is taken, so that Esc does not also switch the view to the
// scene once the pass ended. A press in front stops the pass too and stays for what was pressed;
// a key that is no stop key neither stops it nor gets lost.
TEST_F(DocRender, AStopKeyTheQuickLookFindsStopsThePassAndActsNoMore) {
  struct Case {
    const char* what;
    CEvent input;
    bool stops, stays;
  };
  auto key = [](int32_t vk) {
    CEvent e;
    e.kind = CEvent::kKeyDown;
    e.key = vk;
    return e;
  };
  CEvent press;
  press.kind = CEvent::kButtonDown;
  press.button = 1;
  press.where = {500, 400};
  const Case cases[] = {
      {"Esc", key(kVkEscape), true, false},    {"Space", key(kVkSpace), true, false},
      {"Return", key(kVkReturn), true, false}, {"M", key('M'), false, true},
      {"a press in front", press, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountedDocProgram run;
    bool stopped = !c.stops, stays = !c.stays, picture = false;
    run.RunOnHeartbeat([&](CDocWindow& w) {
      CConsole& console = run.appl.Console();
      console.SetFrontProcess(true);
      // The picture is shown, as while a render runs.
      if (!(w.DisplayMode() & CDocWindow::kRenderDisplay)) w.ToggleImageMode();
      console.Post(c.input);
      CDocRenderInterrupt look(w);
      stopped = look.Stop(false);
      stays = console.QueuedEvents() == 1;
      // A press in front would go on to the view: it is not what this case watches.
      if (c.input.kind == CEvent::kButtonDown) console.FlushQueue();
      // What is left is handled once the heartbeat returns.
      run.headless->Schedule(QuorlClock::Milliseconds() + 50, [&picture, &w](CConsole&) {
        picture = (w.DisplayMode() & CDocWindow::kRenderDisplay) != 0;
      });
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(stopped, c.stops);
    EXPECT_EQ(stays, c.stays);
    EXPECT_TRUE(picture) << "the key switched the view to the scene after the pass";
  }
}

TEST_F(DocRender, ShiftRendersAtOnceWithoutPolling) {
  int32_t result = -1;
  bool interactive = true;
  RunOnHeartbeat([&](CDocWindow& w) {
    appl.Console().Post(CEvent{CEvent::kKeyDown, 0, {}, 0, 1, kVkShift, 0, kModShift, 0, {}});
    appl.Console().Poll();
    appl.Console().FlushQueue();
    PressRenderButton(w, "clear & render button");
    KeyLater(2, kVkEscape);
    result = w.RenderPass();
    interactive = w.LastPassInteractive();
  });
  EXPECT_EQ(result, 0) << "Esc cannot stop it";
  EXPECT_FALSE(interactive);
}

TEST_F(DocRender, TheTopCameraSetsTheOrthographicSkyFlagAndTheMainCameraClearsIt) {
  uint32_t top = 0, main = 0;
  RunOnHeartbeat([&](CDocWindow& w) {
    w.SetViewCamera(w.Camera(CDocWindow::kTopCamera));
    PressRenderButton(w, "clear & render button");
    ASSERT_EQ(w.RenderPass(), 0);
    top = w.Sky()->Flags();
    w.SetViewCamera(w.Camera(CDocWindow::kMainCamera));
    PressRenderButton(w, "clear & render button");
    ASSERT_EQ(w.RenderPass(), 0);
    main = w.Sky()->Flags();
  });
  EXPECT_TRUE(top & C3dBaseSky::kOrthographicView);
  EXPECT_FALSE(main & C3dBaseSky::kOrthographicView);
}

TEST_F(DocRender, AFailedPreparationIsToldOnceAndNotRetried) {
  int32_t result = -1;
  uint32_t state = 1;
  RunOnHeartbeat([&](CDocWindow& w) {
    PressRenderButton(w, "clear & render button");
    CMemPool::FailAllocationsAfter(0);
    result = w.RenderPass();
    CMemPool::StopFailing();
    state = w.RenderState();
  });
  EXPECT_EQ(result, 9);
  EXPECT_EQ(state, 0u) << "the request goes with the failure";
  EXPECT_EQ(docPeers.reports, 0);
}

TEST_F(DocRender, RenderAllForgetsThePatchRegionAndResumeKeepsThePasses) {
  QRect region{};
  int32_t blockAfterResume = 0, blockAfterClear = 0;
  RunOnHeartbeat([&](CDocWindow& w) {
    int32_t* area = w.Settings().Record().renderArea;
    area[0] = 10, area[1] = 20, area[2] = 100, area[3] = 200;
    w.Job().resume.blockSize = 4;
    PressRenderButton(w, "resume render button");
    blockAfterResume = w.Job().resume.blockSize;
    EXPECT_EQ(w.RenderRegion(), (QRect{20, 10, 200, 100})) << "resume keeps the region";
    PressRenderButton(w, "render all button");
    region = w.RenderRegion();
    PressRenderButton(w, "clear & render button");
    blockAfterClear = w.Job().resume.blockSize;
  });
  EXPECT_EQ(region, (QRect{0, 0, 480, 360}));
  EXPECT_EQ(blockAfterResume, 4);
  EXPECT_EQ(blockAfterClear, 16);
}

// A render covers the marked patch only while its frame shows. A patch render is stopped, then
// resumed with the frame kept or put away: kept, the patch ends as the whole render has it and
// the rest stays the cleared white; put away, the whole picture is rendered, from the start.
TEST_F(DocRender, AStoppedPatchResumesAsThePatchOrAsTheWholePictureOnceItsFrameWent) {
  const std::vector<uint32_t> reference = UninterruptedRender();
  ASSERT_EQ(reference.size(), 480u * 360u);
  const QRect patch{0, 0, 240, 360};  // the left half
  for (const bool frameKept : {true, false}) {
    SCOPED_TRACE(frameKept ? "frame kept" : "frame put away");
    CountedDocProgram run;
    int32_t stopped = -1, resumed = -1;
    std::vector<uint32_t> picture;
    run.RunOnHeartbeat([&](CDocWindow& w) {
      // The picture shown first: leaving the scene puts the frame away.
      PressRenderButton(w, "clear & render button");
      int32_t* area = w.Settings().Record().renderArea;
      area[0] = patch.top, area[1] = patch.left, area[2] = patch.bottom, area[3] = patch.right;
      w.PatchFrame()->Show(false);
      run.KeyLater(2, kVkEscape);
      stopped = w.RenderPass();
      if (!frameKept) w.PatchFrame()->Hide(false);
      PressRenderButton(w, "resume render button");
      resumed = w.RenderPass();
      picture = Pixels(*w.RenderImage());
    });
    ASSERT_EQ(run.runResult, 0);
    ASSERT_EQ(stopped, 24) << "the patch render ended before the key";
    EXPECT_EQ(resumed, 0);
    ASSERT_EQ(picture.size(), reference.size());
    size_t wrongInside = 0, wrongOutside = 0;
    for (int32_t y = 0; y < 360; ++y) {
      for (int32_t x = 0; x < 480; ++x) {
        const size_t i = size_t(y) * 480 + size_t(x);
        // The patch's last column is anti-aliased against its neighbours, white in a patch render.
        if (x == patch.right - 1) continue;
        if (QContains(patch, {x, y}))
          wrongInside += picture[i] != reference[i];
        else
          wrongOutside += picture[i] != (frameKept ? 0xFFFFFFFFu : reference[i]);
      }
    }
    EXPECT_EQ(wrongInside, 0u);
    EXPECT_EQ(wrongOutside, 0u);
  }
}

TEST_F(DocRender, TheRenderCommandsRender) {
  uint32_t rndr = 0, crnd = 0;
  RunOnHeartbeat(
      [&](CDocWindow& w) {
        EXPECT_EQ(appl.Controller().DoCommand(MakeFourCC("rndr")), 26);
        rndr = w.RenderState();
        w.SetRenderState(0);
        w.Job().resume.blockSize = 4;
        EXPECT_EQ(appl.Controller().DoCommand(MakeFourCC("crnd")), 26);
        crnd = w.RenderState();
        EXPECT_EQ(w.Job().resume.blockSize, 16) << "clear & render starts over";
      },
      3000);
  EXPECT_EQ(rndr, CDocWindow::kRenderRequested);
  EXPECT_EQ(crnd, CDocWindow::kRenderRequested);
  EXPECT_EQ(docPeers.reports, 1) << "the heartbeat ran the requested render";
}

// Each partition quality the render options offer renders the window's scene in full while the
// framework's memory is capped: the space-partition tree's build stays bounded.
TEST_F(DocRender, EveryPartitionQualityRendersTheSceneUnderAMemoryCap) {
  // Far more allocations than a bounded render of the scene makes.
  constexpr int64_t kAllocationCap = 200000;
  for (FourCC code : {MakeFourCC("spop"), MakeFourCC("spo0"), MakeFourCC("spo1")}) {
    SCOPED_TRACE(code);
    CountedDocProgram run;
    int32_t result = -1;
    uint32_t drawn = 0, nodes = 0;
    run.RunOnHeartbeat([&](CDocWindow& w) {
      // An object with bounds for the tree to partition.
      ASSERT_EQ(w.Model().Elements().Add(C3dCube::Create()), 0);
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      CElementMessage option(CElementMessage::kUsed, "render options menu", nullptr, "control palette",
                             CElementMessage::kBroadcast);
      option.data[0] = code;
      w.HandleElementMessage(option);
      PressRenderButton(w, "clear & render button");
      CMemPool::FailAllocationsAfter(kAllocationCap);
      result = w.RenderPass();
      CMemPool::StopFailing();
      nodes = w.BspTree().NodeCount();
      for (uint32_t p : Pixels(*w.RenderImage())) drawn += p != 0xFFFFFFFFu;
    });
    ASSERT_EQ(run.runResult, 0);
    EXPECT_EQ(result, 0) << "the render ran out of memory";
    EXPECT_EQ(drawn, 480u * 360u);
    EXPECT_LE(nodes, 63u);
  }
}

// Each stored anti-aliasing number gives the job the sampling of its choice when a render is
// prepared; a number that names no choice leaves the plan the last render had.
TEST_F(DocRender, TheAntiAliasingChoicePlansTheJobsSampling) {
  struct Case {
    int32_t stored;
    SamplingMode mode;
    int32_t n;
  };
  const Case cases[] = {
      {2, SamplingMode::kJitteredGrid, 4}, {0, SamplingMode::kCentre, 1},
      {1, SamplingMode::kCorner, 1},       {3, SamplingMode::kAccumulated, 1},
      {4, SamplingMode::kAccumulated, 1},  {-1, SamplingMode::kAccumulated, 1},
  };
  std::vector<SamplingPlan> planned;
  RunWithWindow([&](CDocWindow& w) {
    for (const Case& c : cases) {
      w.Settings().Record().antiAliasing = c.stored;
      ASSERT_EQ(w.PrepareRender(), 0) << c.stored;
      planned.push_back(w.Job().Sampling());
    }
  });
  ASSERT_EQ(planned.size(), std::size(cases));
  for (size_t i = 0; i < planned.size(); ++i) {
    EXPECT_EQ(planned[i].mode, cases[i].mode) << "stored " << cases[i].stored;
    EXPECT_EQ(planned[i].n, cases[i].n) << "stored " << cases[i].stored;
  }
}

// The menus' codes and the stored numbers name the same choices; the whole-picture passes have
// no code, and only the normal choice runs the anti-aliasing pass.
TEST(AntiAliasingCodes, NameTheStoredChoices) {
  struct Case {
    int32_t stored;
    FourCC code;
    bool valid, pass;
  };
  const Case cases[] = {
      {-1, 0, false, false},
      {0, MakeFourCC("anti"), true, false},
      {1, MakeFourCC("anl0"), true, true},
      {2, MakeFourCC("anl1"), true, false},
      {3, 0, true, false},
      {4, 0, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<AntiAliasing> choice = AntiAliasingOf(c.stored);
    ASSERT_EQ(choice.has_value(), c.valid) << c.stored;
    EXPECT_EQ(AntiAliasCommandCode(c.stored), c.code) << c.stored;
    if (!choice) continue;
    EXPECT_EQ(RunsAntialiasPass(*choice), c.pass) << c.stored;
    const std::optional<AntiAliasing> back = AntiAliasingOfCode(c.code);
    if (c.code)
      EXPECT_EQ(back, choice) << c.stored;
    else
      EXPECT_FALSE(back.has_value()) << c.stored;
  }
  EXPECT_FALSE(AntiAliasingOfCode(MakeFourCC("spo0")).has_value());
  EXPECT_EQ(kDefaultAntiAliasing, AntiAliasing::kNormal);
}

TEST_F(DocWindowTest, RendersTraceOnTheProgramsOneWorkerPool) {
  CRenderWorkers* pools[2] = {};
  size_t threads[2] = {};
  RunOnHeartbeat([&](CDocWindow& w) {
    for (int render = 0; render < 2; ++render) {
      PressRenderButton(w, "clear & render button");
      ASSERT_EQ(w.RenderPass(), 0) << render;
      pools[render] = peers.RenderWorkers();
      threads[render] = pools[render] ? pools[render]->Threads() : 0;
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_NE(pools[0], nullptr);
  EXPECT_EQ(pools[1], pools[0]) << "one pool for the program's life";
  EXPECT_EQ(threads[0], size_t(CRenderWorkers::MachineCount() - 1)) << "the window's render ran on it";
  EXPECT_EQ(threads[1], threads[0]) << "its threads started once";
}

}  // namespace

// A sphere and a water plane or slab as the create palette makes them, seen through a side view
// (whose eye stands at the water's made height) and rendered: above the water line the picture is
// the one without water, below it the water shows.
TEST(DocRenderSideViews, WaterMadeAtTheSideViewsHeightIsSeenFromAbove) {
  struct Water {
    const char* what;
    int32_t variant;  // -1: no water
  };
  const Water kWater[] = {{"no water", -1}, {"water plane", 0}, {"water slab", 1}};
  constexpr int32_t kSkyRows = 120;  // of 360: the sky alone, well above the horizon and the sphere
  for (int32_t view : {int32_t(CDocWindow::kFrontCamera), int32_t(CDocWindow::kRightCamera)}) {
    std::vector<uint32_t> pictures[3];
    for (size_t k = 0; k < std::size(kWater); ++k) {
      CountedDocProgram run;
      run.RunOnHeartbeat([&](CDocWindow& w) {
        for (const char* name : {"sphere", "water plane"}) {
          const bool water = std::strcmp(name, "water plane") == 0;
          if (water && kWater[k].variant < 0) continue;
          CElementMessage made(CElementMessage::kUsed, name, nullptr, "create palette", 0);
          made.SetVariant(water ? kWater[k].variant : 0);
          ASSERT_EQ(w.HandleElementMessage(made), kResultHandled) << name;
        }
        CElementMessage seen(CElementMessage::kUsed, "view control", nullptr, "doc window",
                             CElementMessage::kBroadcast);
        seen.data[0] = view;
        ASSERT_EQ(w.HandleElementMessage(seen), kResultHandled);
        CountedDocProgram::PressRenderButton(w, "clear & render button");
        ASSERT_EQ(w.RenderPass(), 0);
        pictures[k] = CountedDocProgram::Pixels(*w.RenderImage());
      });
      ASSERT_EQ(run.runResult, 0);
      ASSERT_EQ(pictures[k].size(), 480u * 360u) << kWater[k].what;
    }
    const std::vector<uint32_t>& dry = pictures[0];
    for (size_t k = 1; k < std::size(kWater); ++k) {
      SCOPED_TRACE(std::string(kWater[k].what) + " through view " + std::to_string(view));
      size_t skyDiffers = 0, belowDiffers = 0;
      for (size_t i = 0; i < dry.size(); ++i) {
        const bool sky = i < size_t(kSkyRows) * 480;
        const bool below = i >= size_t(360 - kSkyRows) * 480;
        skyDiffers += sky && pictures[k][i] != dry[i];
        belowDiffers += below && pictures[k][i] != dry[i];
      }
      EXPECT_EQ(skyDiffers, 0u) << "the sky above the water is the sky without it";
      EXPECT_GT(belowDiffers, size_t(kSkyRows) * 480 * 9 / 10) << "the water hides the ground";
    }
  }
}
