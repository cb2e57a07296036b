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

class DocWindowTest : public ::testing::Test {
 protected:
  // The splash screen stays this long on the virtual clock.
  static constexpr uint32_t kUpAfterMs = 5300;

  DocWindowTest()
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
  CProgramPeers peers;
  int32_t runResult = -1;
};
