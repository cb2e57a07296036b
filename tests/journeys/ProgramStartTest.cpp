// The built program started where there is no desktop (no X or Wayland display named, as over ssh):
// it says that no display was found and ends with a failure at once, instead of running on with a
// window nobody sees; a video driver named on purpose (SDL_VIDEODRIVER) is taken as it is.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "journeys/support/Journey.h"

namespace {

namespace fs = std::filesystem;

// A start of the program in private folders, without a display, its standard error kept in a file.
class StartedWithoutDisplay {
 public:
  // `driver`: the video driver named on purpose, or empty for none.
  explicit StartedWithoutDisplay(const std::string& driver) {
    std::string pattern = (fs::temp_directory_path() / "tarnvale-start-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    for (const char* sub : {"home", "config", "data", "cache", "run"}) fs::create_directory(folder_ / sub);
    fs::permissions(folder_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    const std::string errors = (folder_ / "stderr.txt").string();
    pid_ = fork();
    if (pid_ != 0) return;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (driver.empty())
      unsetenv("SDL_VIDEODRIVER");
    else
      setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    setenv("HOME", (folder_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("TARNVALE_LOG_STARTUP", "1", 1);
    // As in every window entry, what the display libraries keep until the process ends is no leak
    // to report (a sanitized build's other checks stay on).
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, STDERR_FILENO);
    const char* other = std::getenv("TARNVALE_JOURNEY_PROGRAM");
    std::string program = other ? other : TARNVALE_PROGRAM;
    std::string pluginFlag = "--plugin-dir", plugins = TARNVALE_PLUGIN_DIR;
    char* argv[] = {program.data(), pluginFlag.data(), plugins.data(), nullptr};
    execv(argv[0], argv);
    _exit(127);
  }
  ~StartedWithoutDisplay() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  StartedWithoutDisplay(const StartedWithoutDisplay&) = delete;
  StartedWithoutDisplay& operator=(const StartedWithoutDisplay&) = delete;

  bool Started() const { return pid_ > 0; }
  std::string Errors() const {
    std::ifstream in(folder_ / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits until the program ended (true) or said `text` (false when neither came in time).
  bool WaitForEndOr(const std::string& text) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(int64_t(Journey::kWaitMs) * TARNVALE_JOURNEY_WAIT_SCALE);
    while (std::chrono::steady_clock::now() < until) {
      if (Ended() || (!text.empty() && Errors().find(text) != std::string::npos)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool Ended() {
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  void Terminate() const { kill(pid_, SIGTERM); }
  // The exit status once ended by itself, else -1.
  int ExitStatus() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace

TEST(ProgramStart, WithoutADisplayItSaysNoneWasFoundAndEndsWithAFailure) {
  StartedWithoutDisplay program("");
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForEndOr("")) << "the program ran on without a display; it said:\n"
                                        << program.Errors();
  EXPECT_EQ(program.ExitStatus(), 1);
  EXPECT_NE(program.Errors().find("no display found"), std::string::npos) << "it said:\n" << program.Errors();
}

TEST(ProgramStart, WithAVideoDriverNamedOnPurposeItRunsOnAndEndsOnATerminationSignal) {
  StartedWithoutDisplay program("offscreen");
  ASSERT_TRUE(program.Started());
  const std::string shown = "tarnvale: first window after";
  ASSERT_TRUE(program.WaitForEndOr(shown));
  ASSERT_FALSE(program.Ended()) << "the program ended with " << program.ExitStatus() << "; it said:\n"
                                << program.Errors();
  EXPECT_NE(program.Errors().find(shown), std::string::npos);
  // A termination signal ends it without a question, as it ends a program with a window.
  program.Terminate();
  ASSERT_TRUE(program.WaitForEndOr("")) << "the program did not end on a termination signal";
  EXPECT_EQ(program.ExitStatus(), 0);
}
