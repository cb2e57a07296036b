// What a user waits for in the document window, timed on the program itself: the program runs
// on the headless backend with its data folder and its peers, and opens its default scene.
//
// BM_WindowRender/<doc>/<whole>/<pool>: the window's render of a saved document, as its render
//   button asks for it (the preparation before the passes, then the passes): doc 0 the default
//   scene, 1 that scene with a 4096 x 4096 terrain added, each saved and opened; whole 0 stops
//   after the first progressive level (what the user first sees), 1 renders the whole picture;
//   pool 0 traces on the program's workers, 1 on workers started for each render.
// BM_WindowRenderOrDisk/<doc>/<disk>: one picture of 640 x 480 of a saved document (as above),
//   rendered whole in the window (disk 0) or rendered to disk as a PNG file (disk 1), both on the
//   program's workers after a render that started them: the two times side by side.
// BM_WindowPrepare/<doc>/<opened>: the preparation alone (groups, bounds, accelerator, workers'
//   contexts, materials, sky), after a render (opened 0) or right after the document was opened
//   again (1: the open itself not timed).
// BM_WindowRestartAfterMove/<pool>: one object of the default scene moved, then the render
//   restarted to its first progressive level, as after an edit (pool as above).
// BM_WindowMovieFrame: one frame of a ray-traced movie: the clock steps a frame, the scene is
//   evaluated and the whole frame rendered (the movie writer left out).
// BM_RealtimeFrame/<doc>/<detail>/<interactive>: one frame of the real-time view (OSMesa) of a
//   document (as above) at the wireframe details (full, selected and interactive all set to
//   detail), drawn as after a change (0) or while dragging (1).
//
// The clock is the backend's virtual one: it moves only when the input is polled, so the passes
// pause for nothing but the end of a level.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/CElementMessage.h"
#include "app/CMainAppl.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "docwindow/CWireframeView.h"
#include "files/documents/SceneDocument.h"
#include "math/C3dMatrix.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CFileSp.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/QuorlClock.h"
#include "render/CRenderWorkers.h"
#include "scene/CObjectTable.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CTerrainEditorProgramPeers.h"

namespace {

// A folder of its own for one program run, removed afterwards.
class WindowBenchFolder {
 public:
  WindowBenchFolder() {
    std::string t = std::filesystem::temp_directory_path().string() + "/tarnvale-bench-XXXXXX";
    path_ = mkdtemp(t.data()) ? t : std::string();
  }
  ~WindowBenchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The program's peers, with the workers the program keeps for every render or (perRender) none,
// so that each render starts its own.
class WindowBenchPeers : public CTerrainEditorProgramPeers {
 public:
  using CTerrainEditorProgramPeers::CTerrainEditorProgramPeers;
  CRenderWorkers* RenderWorkers() override {
    return perRender ? nullptr : CTerrainEditorProgramPeers::RenderWorkers();
  }
  bool perRender = false;
};

// The program as it starts: private config and data homes, the headless backend, the data
// folder of the build, the program's peers. Run calls the steps once the splash screen is gone.
class WindowProgram {
 public:
  static constexpr uint32_t kUpAfterMs = 5300;

  WindowProgram()
      : homes_(config_.Path(), data_.Path()),
        appl_(MakeBackend(headless_), 1024, 768),
        peers_(appl_.Controller()) {
    const std::filesystem::path data(TARNVALE_DATA_DIR);
    appl_.SetApplFolder(data.parent_path().string());
    appl_.SetDataFolder(data.string());
    appl_.SetInterfaceWiring([this](CUIController&) { peers_.Wire(); });
  }

  explicit WindowProgram(bool poolPerRender) : WindowProgram() { peers_.perRender = poolPerRender; }

  // The steps run on a heartbeat, outside the backend's scripted steps, so that input scheduled
  // from there arrives in the render passes' polls.
  bool Run(const std::function<void(CDocWindow&)>& steps) {
    struct Beat {
      WindowProgram* program;
      const std::function<void(CDocWindow&)>* steps;
      uint32_t up;
      bool ran = false;
    } beat{this, &steps, QuorlClock::Milliseconds() + kUpAfterMs};
    appl_.Loop().SubscribeToHCF(&beat, [](void* data, CCFEntryParms*) -> int32_t {
      auto* b = static_cast<Beat*>(data);
      if (b->ran || QuorlClock::Milliseconds() < b->up) return 0;
      b->ran = true;
      WindowProgram* program = b->program;
      if (CDocWindow* w = program->peers_.Window()) (*b->steps)(*w);
      program->headless_->Schedule(QuorlClock::Milliseconds() + 1,
                                   [program](CConsole&) { program->appl_.Stop(); });
      return 0;
    });
    const int32_t result = appl_.Run();
    appl_.Loop().RemoveFromHCF(&beat);
    return result == 0 && beat.ran;
  }

  // Esc two milliseconds from now: past the flush of the input before the passes (a poll, a
  // millisecond), so that their first full poll, at the end of their first level, takes it.
  void StopAtFirstPoll() {
    headless_->Schedule(QuorlClock::Milliseconds() + 2, [](CConsole& c) {
      CEvent e;
      e.kind = CEvent::kKeyDown;
      e.key = kVkEscape;
      c.Post(e);
    });
  }
  const std::string& Folder() const { return data_.Path(); }
  // The path the next save dialog answers.
  void QueueSavePath(const std::string& path) { headless_->QueuePath(path); }

 private:
  struct Homes {
    Homes(const std::string& config, const std::string& data) {
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
  };
  static std::unique_ptr<CBackend> MakeBackend(CHeadlessBackend*& out) {
    auto b = std::make_unique<CHeadlessBackend>();
    out = b.get();
    return b;
  }

  WindowBenchFolder config_;
  WindowBenchFolder data_;
  Homes homes_;
  CHeadlessBackend* headless_ = nullptr;
  CMainAppl appl_;
  WindowBenchPeers peers_;
};

int32_t PressRender(CDocWindow& w) {
  CElementMessage m(CElementMessage::kUsed, "clear & render button", nullptr, CDocWindow::kCanvasName,
                    CElementMessage::kBroadcast);
  return w.HandleElementMessage(m);
}

// The program's default scene, with a terrain of 4096 x 4096 samples (rolling hills) added over
// its ground when terrain is set, saved into the folder and opened again: a saved document in the
// window. Its path, or an empty one when a step failed.
std::string OpenSaved(CDocWindow& w, const std::string& folder, bool terrain) {
  if (terrain) {
    constexpr int32_t kSide = 4096;
    std::vector<uint16_t> samples(size_t(kSide) * size_t(kSide));
    for (int32_t z = 0; z < kSide; ++z)
      for (int32_t x = 0; x < kSide; ++x)
        samples[size_t(z) * size_t(kSide) + size_t(x)] = uint16_t(
            32768 + 12000 * std::sin(x * 0.0031) * std::cos(z * 0.0053) + 3000 * std::sin((x + z) * 0.017));
    auto* field = static_cast<C3dHeightField*>(C3dHeightField::CreatePlain());
    if (!field) return {};
    field->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
    field->HeightMap().SetGridSize(kSide);
    field->HeightMapChanged(0);
    field->SetName("Big terrain");
    // Over the default scene's ground (16 units square), one and a half units high.
    C3dMatrix m;
    m.SetIdentity();
    m.Scale(16, 1.5, 16);
    m.Translate(0, 0.75, 0);
    field->Transform().SetLocalMatrix(m);
    field->Transform().UpdateParams();
    field->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
    CObjectTable& objects = w.Model().Objects();
    if (objects.Count() > 0) field->SetMaterial(objects.At(0)->SceneMaterial());  // the ground's
    w.Model().Elements().Add(field);
  }
  const std::string path = folder + (terrain ? "/terrain.tn3" : "/default.tn3");
  if (SceneDocument::Save(w.Model(), w.Settings(), path) != 0) return {};
  const CFileSp spec(path);
  return w.OpenDocument(false, &spec, false) == 0 ? path : std::string();
}

// The saved document opened and rendered once, so that the workers have started and the caches
// are filled before anything is timed; false, with the benchmark's error, when a step failed.
bool OpenAndRenderOnce(benchmark::State& state, WindowProgram& program, CDocWindow& w, bool terrain) {
  if (OpenSaved(w, program.Folder(), terrain).empty()) {
    state.SkipWithError("the document could not be saved and opened");
    return false;
  }
  PressRender(w);
  if (w.RenderPass() != 0) {
    state.SkipWithError("the render failed");
    return false;
  }
  return true;
}

// Renders once beforehand (the workers start, the caches fill), then times each iteration.
void BM_WindowRender(benchmark::State& state) {
  const bool terrain = state.range(0) != 0, whole = state.range(1) != 0;
  WindowProgram program(state.range(2) != 0);
  const bool ran = program.Run([&](CDocWindow& w) {
    if (!OpenAndRenderOnce(state, program, w, terrain)) return;
    for (auto _ : state) {
      PressRender(w);
      if (!whole) program.StopAtFirstPoll();
      const int32_t result = w.RenderPass();
      if (result != 0 && result != 24) state.SkipWithError("the render failed");
    }
    state.counters["pixels"] = double(w.Job().stats.pixelsRendered);
    state.counters["workers"] = double(w.Job().WorkerCount());
  });
  if (!ran) state.SkipWithError("the program did not start");
}
BENCHMARK(BM_WindowRender)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_WindowRenderOrDisk(benchmark::State& state) {
  const bool terrain = state.range(0) != 0, disk = state.range(1) != 0;
  WindowProgram program;
  const bool ran = program.Run([&](CDocWindow& w) {
    if (OpenSaved(w, program.Folder(), terrain).empty() ||
        w.SetDocumentSize(w.DocumentSize(), {640, 480}) != 0) {
      state.SkipWithError("the document could not be saved, opened and sized");
      return;
    }
    w.SetPluginFolders({TARNVALE_SHIPPED_PLUGINS});
    PressRender(w);
    if (w.RenderPass() != 0) {
      state.SkipWithError("the render failed");
      return;
    }
    const std::string path = program.Folder() + "/picture.png";
    for (auto _ : state) {
      int32_t result;
      if (disk) {
        program.QueueSavePath(path);
        result = w.RenderToDisk(w.RenderSize(), false, 72);
      } else {
        PressRender(w);
        result = w.RenderPass();
      }
      if (result != 0) state.SkipWithError("the render failed");
    }
    state.counters["pixels"] = double(w.Job().stats.pixelsRendered);
    state.counters["workers"] = double(w.Job().WorkerCount());
  });
  if (!ran) state.SkipWithError("the program did not start");
}
BENCHMARK(BM_WindowRenderOrDisk)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowPrepare(benchmark::State& state) {
  const bool opened = state.range(1) != 0;
  WindowProgram program;
  const bool ran = program.Run([&](CDocWindow& w) {
    const std::string path = OpenSaved(w, program.Folder(), state.range(0) != 0);
    if (path.empty()) {
      state.SkipWithError("the document could not be saved and opened");
      return;
    }
    PressRender(w);
    if (w.RenderPass() != 0) {
      state.SkipWithError("the render failed");
      return;
    }
    const CFileSp spec(path);
    for (auto _ : state) {
      if (opened) {
        state.PauseTiming();
        const int32_t open = w.OpenDocument(false, &spec, false);
        state.ResumeTiming();
        if (open != 0) {
          state.SkipWithError("the document did not open");
          break;
        }
      }
      if (w.PrepareRender() != 0) {
        state.SkipWithError("the preparation failed");
        break;
      }
    }
  });
  if (!ran) state.SkipWithError("the program did not start");
}
BENCHMARK(BM_WindowPrepare)->ArgsProduct({{0, 1}, {0}})->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Each open (not timed) takes far longer than the preparation: a fixed count.
BENCHMARK(BM_WindowPrepare)->ArgsProduct({{0, 1}, {1}})->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WindowRestartAfterMove(benchmark::State& state) {
  WindowProgram program(state.range(0) != 0);
  const bool ran = program.Run([&](CDocWindow& w) {
    if (OpenSaved(w, program.Folder(), false).empty()) {
      state.SkipWithError("the document could not be saved and opened");
      return;
    }
    CObjectTable& objects = w.Model().Objects();
    C3dObject* moved = objects.Count() > 0 ? objects.At(0) : nullptr;
    PressRender(w);
    if (!moved || w.RenderPass() != 0) {
      state.SkipWithError("no object, or the render failed");
      return;
    }
    C3dVector home;
    moved->GetWorldPosition(home);
    double step = 0.05;
    for (auto _ : state) {
      step = -step;
      moved->SetWorldPosition(home + C3dVector(step, 0, step));
      PressRender(w);
      program.StopAtFirstPoll();
      const int32_t result = w.RenderPass();
      if (result != 0 && result != 24) state.SkipWithError("the render failed");
    }
    moved->SetWorldPosition(home);
  });
  if (!ran) state.SkipWithError("the program did not start");
}
BENCHMARK(BM_WindowRestartAfterMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_WindowMovieFrame(benchmark::State& state) {
  WindowProgram program;
  const bool ran = program.Run([&](CDocWindow& w) {
    if (!OpenAndRenderOnce(state, program, w, false)) return;
    for (auto _ : state) {
      w.Model().Clock().StepFrame();
      bool changed = false;
      if (w.EvaluateScene(changed) != 0) state.SkipWithError("the scene could not be evaluated");
      w.Job().RestartPasses();
      w.SetRenderState(CDocWindow::kRenderRequested | CDocWindow::kRenderCopy);
      w.UpdateViewProjection();
      if (w.RenderPass() != 0) state.SkipWithError("the frame failed");
    }
  });
  if (!ran) state.SkipWithError("the program did not start");
}
BENCHMARK(BM_WindowMovieFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RealtimeFrame(benchmark::State& state) {
  const int32_t detail = int32_t(state.range(1));
  const bool interactive = state.range(2) != 0;
  WindowProgram program;
  const bool ran = program.Run([&](CDocWindow& w) {
    if (OpenSaved(w, program.Folder(), state.range(0) != 0).empty()) {
      state.SkipWithError("the document could not be saved and opened");
      return;
    }
    if (w.StartRealtimeDisplay(0, CRealtimeView::kFilled) != 0) {
      state.SkipWithError("no real-time view (OSMesa)");
      return;
    }
    w.WireframeView()->SetDetails(detail, detail, detail);
    if (CRealtimeView::RebuildFromDocument() != 0 || CRealtimeView::RenderFrame(interactive) != 0) {
      state.SkipWithError("the view could not draw");
      return;
    }
    for (auto _ : state)
      if (CRealtimeView::RenderFrame(interactive) != 0) state.SkipWithError("the view could not draw");
  });
  if (!ran) state.SkipWithError("the program did not start");
}
BENCHMARK(BM_RealtimeFrame)
    ->ArgsProduct({{0, 1}, {2, 8, 16, 32}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace
