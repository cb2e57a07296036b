// A file named to a later start of the program goes to the copy that is running, also while that
// copy shows its own file dialog: the later start ends at once, and the running copy takes the
// file once the dialog is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "journeys/JourneySteps.h"

namespace {

// Starts the program as a user's second start with `file`, in the journey's folders (the running
// copy's), and waits for it to end: its exit status, or -1 when it was still running after
// `seconds` (then it is ended). A start that could not hand over would run on its own, without a
// display to show a window on.
int32_t StartAgainWith(const Journey& j, const std::string& file, int32_t seconds) {
  const std::string folder = j.Folder();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    setenv("DISPLAY", ":65000", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const char* other = std::getenv("TARNVALE_JOURNEY_PROGRAM");
    std::string program = other ? other : TARNVALE_PROGRAM, path = file;
    char* argv[] = {program.data(), path.data(), nullptr};
    execv(argv[0], argv);
    _exit(127);
  }
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000 * j.Pace()));
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Journey, AFileStartedWithWhileTheFileDialogIsUpIsHandedOverAndOpensAfterIt) {
  Journey j("hand_over_dialog");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string folder = j.Folder() + "/home";
  ASSERT_TRUE(SaveAs(j, folder, "first"));
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));

  // Save As… is up when the program is started again with the saved file.
  const CImage before = j.Screen();
  const QRect dialog = FileDialogRect(j);
  j.Key("s", Journey::kCtrl | Journey::kShift);
  ASSERT_TRUE(j.WaitForChange(before, dialog) && j.WaitUntilStill(dialog)) << "no file dialog";
  j.Shot("1-dialog");
  // The running copy answers within its hand-over deadline (5 s) even while the dialog is up.
  EXPECT_EQ(StartAgainWith(j, folder + "/first.tn3", 4), 0) << "the second start was not taken";

  // Once the dialog is closed the handed file is opened: the changed scene is offered for saving.
  j.Key("Escape");
  const auto asked = [&](const CImage& s) { return DialogShown(j, s, "save changes"); };
  EXPECT_TRUE(j.WaitFor(asked)) << "the handed file was not opened";
  j.Shot("2-asked");
  if (asked(j.Screen())) {
    j.Click("save changes", "dont save");
    EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return !asked(s); }));
  }
  EXPECT_EQ(j.Quit(), 0);
}
