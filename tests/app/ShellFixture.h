#pragma once
// The application object on the headless backend with the program's own data files, a private
// configuration folder for the preferences, and a recording stand-in for the document window,
// palettes and editors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "FakePeers.h"
#include "app/CMainAppl.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CScriptDriver.h"
#include "quorl/QuorlClock.h"

// A private folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string t = std::filesystem::temp_directory_path().string() + "/tarnvale-app-XXXXXX";
    path_ = mkdtemp(t.data()) ? t : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline std::unique_ptr<CBackend> MakeHeadless(CHeadlessBackend*& out) {
  auto b = std::make_unique<CHeadlessBackend>();
  out = b.get();
  return b;
}

class ShellTest : public ::testing::Test {
 protected:
  ShellTest()
      : configHome_(config_.Path()),
        appl(MakeHeadless(headless), 1024, 768),
        script(appl.Console(), *headless) {
    const std::filesystem::path data(TARNVALE_DATA_DIR);
    appl.SetApplFolder(data.parent_path().string());
    appl.SetDataFolder(data.string());
  }

  // Runs the program until `ms` of virtual time after now, then stops it.
  void RunFor(uint32_t ms) {
    headless->Schedule(QuorlClock::Milliseconds() + ms, [this](CConsole&) { appl.Stop(); });
    runResult = appl.Run();
  }

  // Runs the loop only until the script's steps are done (no start-up).
  void RunScriptOnly() {
    while (!headless->ScriptDone()) appl.Loop().Pass();
    for (int i = 0; i < 3; ++i) appl.Loop().Pass();
  }

  struct ConfigHome {
    explicit ConfigHome(const std::string& path) { setenv("XDG_CONFIG_HOME", path.c_str(), 1); }
  };
  TempFolder config_;
  ConfigHome configHome_;
  CHeadlessBackend* headless = nullptr;
  CMainAppl appl;
  CScriptDriver script;
  int32_t runResult = -1;
};
