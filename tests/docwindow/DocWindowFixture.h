#pragma once
// The program on the headless backend with its own data files and the program's peers wired as
// start-up wires them: the document window is built, initialised and shown. A test runs its
// steps on the virtual clock after the splash screen and stops the program afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/CMainAppl.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CProgramPeers.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CScriptDriver.h"
#include "quorl/QuorlClock.h"

// A private folder for one test, removed afterwards.
class DocTempFolder {
 public:
  DocTempFolder() {
    std::string t = std::filesystem::temp_directory_path().string() + "/tarnvale-doc-XXXXXX";
    path_ = mkdtemp(t.data()) ? t : std::string();
  }
  ~DocTempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// One run of the program with the peers of a layer (the document window's, the palettes', the
// editors'); a test may make several (each starts up once).
template <class Peers>
class BasicDocProgram {
 public:
  // The splash screen stays this long on the virtual clock.
  static constexpr uint32_t kUpAfterMs = 5300;

  BasicDocProgram()
      : homes_(config_.Path(), data_.Path()),
        appl(MakeBackend(headless), 1024, 768),
        script(appl.Console(), *headless),
        peers(appl.Controller()) {
    const std::filesystem::path data(TARNVALE_DATA_DIR);
    appl.SetApplFolder(data.parent_path().string());
    appl.SetDataFolder(data.string());
    appl.SetInterfaceWiring([this](CUIController&) { peers.Wire(); });
  }

  // Starts the program, runs `steps` once it is up (the script may add timed input there), and
  // stops it `ms` later.
  void RunWithWindow(const std::function<void(CDocWindow&)>& steps, uint32_t ms = 200) {
    const uint32_t up = QuorlClock::Milliseconds() + kUpAfterMs;
    headless->Schedule(up, [this, steps, ms](CConsole&) {
      CDocWindow* w = peers.Window();
      ASSERT_NE(w, nullptr) << "no document window";
      steps(*w);
      headless->Schedule(QuorlClock::Milliseconds() + ms, [this](CConsole&) { appl.Stop(); });
    });
    runResult = appl.Run();
  }

  // The same, but `steps` runs on a heartbeat (outside any scripted step), so that input the
  // script schedules from there fires during the render passes' polls.
  void RunOnHeartbeat(const std::function<void(CDocWindow&)>& steps, uint32_t ms = 200) {
    struct Beat {
      BasicDocProgram* test;
      std::function<void(CDocWindow&)> steps;
      uint32_t up, ms;
      bool done = false;
    } beat{this, steps, QuorlClock::Milliseconds() + kUpAfterMs, ms};
    appl.Loop().SubscribeToHCF(&beat, [](void* data, CCFEntryParms*) -> int32_t {
      auto* b = static_cast<Beat*>(data);
      if (b->done || QuorlClock::Milliseconds() < b->up) return 0;
      b->done = true;
      CDocWindow* w = b->test->peers.Window();
      if (w) b->steps(*w);
      BasicDocProgram* test = b->test;
      test->headless->Schedule(QuorlClock::Milliseconds() + b->ms, [test](CConsole&) { test->appl.Stop(); });
      return 0;
    });
    runResult = appl.Run();
    appl.Loop().RemoveFromHCF(&beat);
  }

  // A script whose steps start from now.
  CScriptDriver Script() { return CScriptDriver(appl.Console(), *headless); }
  // Sends a render button's element message to the window.
  static int32_t PressRenderButton(CDocWindow& w, const char* name) {
    CElementMessage m(CElementMessage::kUsed, name, nullptr, "doc window", CElementMessage::kBroadcast);
    return w.HandleElementMessage(m);
  }
  // A key down scheduled `ms` from now (fired by the next polls after that).
  void KeyLater(uint32_t ms, int32_t vk) {
    headless->Schedule(QuorlClock::Milliseconds() + ms, [vk](CConsole& c) {
      CEvent e;
      e.kind = CEvent::kKeyDown;
      e.key = vk;
      c.Post(e);
    });
  }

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

  DocTempFolder config_;
  DocTempFolder data_;
  Homes homes_;
  CHeadlessBackend* headless = nullptr;
  CMainAppl appl;
  CScriptDriver script;
  Peers peers;
  int32_t runResult = -1;
};
using DocProgram = BasicDocProgram<CProgramPeers>;

class DocWindowTest : public ::testing::Test, public DocProgram {};
