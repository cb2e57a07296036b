#include "journeys/support/Journey.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/capability.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../quorl/PngWriter.h"
#include "app/PaletteLayout.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CElement.h"
#include "quorl/CHoCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kScreenWidth = 1280, kScreenHeight = 1024;
// The program's title: its window is found by it.
constexpr const char* kWindowTitle = "Tarnvale 3D";
// A poll of the screen while waiting; the waits themselves are for conditions.
constexpr auto kPollStep = std::chrono::milliseconds(20);
// The start-up layout works with the new document's size.
constexpr QPoint kStartDocumentSize{480, 360};
// The palettes the layout places, by canvas name.
constexpr const char* kControl = "control palette";
constexpr const char* kTabbed[] = {"create palette", "edit palette", "sky&fog palette"};
constexpr const char* kTime = "time palette";
constexpr const char* kDisplay = "display palette";

// The processor time a plain build's start-up takes on a quiet machine, from its start until the
// palettes stand still after the splash: the program's pace is its own start-up's time over this.
constexpr int64_t kPlainStartUpNs = 1'000'000'000;
// A display that does not start is started again, this many times in all.
constexpr int32_t kDisplayAttempts = 3;

int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The two first figures of /proc/<pid>/schedstat: the nanoseconds the process's main thread ran,
// and those it waited, ready to run, for a processor. False where the kernel does not say.
bool SchedulerFigures(int pid, int64_t& ran, int64_t& waited) {
  if (pid <= 0) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  return static_cast<bool>(in >> ran >> waited);
}

// The nanoseconds the process's threads have waited, ready to run, for a processor, added up: a
// program that waits on its own drawing threads draws nothing while they wait. -1 where the
// kernel does not say.
int64_t WaitedForProcessorNs(int pid) {
  if (pid <= 0) return -1;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  int64_t total = 0;
  bool any = false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream in(entry.path() / "schedstat");
    int64_t ran = 0, waited = 0;
    if (in >> ran >> waited) total += waited, any = true;
  }
  return any ? total : -1;
}

std::filesystem::path DataFolder() { return std::filesystem::path(TARNVALE_DATA_DIR); }

// Every canvas resource file of the data folder, read with the program's own reader.
const std::vector<CCanvasResources>& CanvasFiles() {
  static const std::vector<CCanvasResources> files = [] {
    std::vector<CCanvasResources> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder(), ec)) {
      if (entry.path().extension() != ".dat") continue;
      CCanvasResources res;
      if (res.Load(entry.path().string()) == 0) out.push_back(std::move(res));
    }
    return out;
  }();
  return files;
}

const CCanvasRes* FindCanvas(const std::string& name, const CCanvasResources** file = nullptr) {
  for (const CCanvasResources& res : CanvasFiles())
    if (const CCanvasRes* c = res.Canvas(name)) {
      if (file) *file = &res;
      return c;
    }
  return nullptr;
}

QPoint CanvasSize(const char* name) {
  const CCanvasRes* c = FindCanvas(name);
  return c ? QPoint{c->rect.Width(), c->rect.Height()} : QPoint{};
}

// The two capabilities that let the superuser read and write past a file's permission bits.
constexpr uint64_t kOverrideCapabilities =
    (uint64_t(1) << CAP_DAC_OVERRIDE) | (uint64_t(1) << CAP_DAC_READ_SEARCH);

// In the program's process before it starts: run as the superuser, it is held to the files'
// permission bits as a user is. The capabilities leave the bounding and inheritable sets, so the
// program does not get them back when it starts; where they cannot be dropped it runs with them
// (FilePermissionsBind tells).
void DropPermissionOverride() {
  if (geteuid() != 0) return;
  prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[2]{};
  if (syscall(SYS_capget, &header, sets) != 0) return;
  for (auto* set : {&sets[0].inheritable, &sets[0].effective}) *set &= ~uint32_t(kOverrideCapabilities);
  syscall(SYS_capset, &header, sets);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

struct Journey::X {
  Display* display = nullptr;
  Window root = 0;
  std::string name;  // ":N"
  // A segment shared with the display that a grab is written into: polling the screen then costs
  // no transfer over the connection and no allocation (most of a journey's own work otherwise).
  XShmSegmentInfo shared{};
  bool sharedAttached = false;
  ~X() {
    if (display) {
      if (sharedAttached) XShmDetach(display, &shared);
      XCloseDisplay(display);
    }
    if (shared.shmaddr && shared.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shared.shmaddr);
  }
  // Shares a segment of `bytes` with the display; false where the display cannot (a grab then
  // goes over the connection).
  bool Share(size_t bytes) {
    if (!XShmQueryExtension(display)) return false;
    shared.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shared.shmid < 0) return false;
    shared.shmaddr = static_cast<char*>(shmat(shared.shmid, nullptr, 0));
    // Marked for removal at once: it goes when both sides have let it go, even after a crash.
    shmctl(shared.shmid, IPC_RMID, nullptr);
    if (shared.shmaddr == reinterpret_cast<char*>(-1)) return false;
    shared.readOnly = False;
    sharedAttached = XShmAttach(display, &shared) != 0;
    XSync(display, False);
    return sharedAttached;
  }
  // The area's pixels (root-window coordinates), from the shared segment when there is one.
  // The caller destroys the image.
  XImage* Grab(int x, int y, unsigned w, unsigned h) {
    if (!sharedAttached) return XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
    const int screen = DefaultScreen(display);
    XImage* im =
        XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                        ZPixmap, shared.shmaddr, &shared, w, h);
    if (!im) return nullptr;
    if (!XShmGetImage(display, root, im, x, y, AllPlanes)) {
      im->data = nullptr;
      XDestroyImage(im);
      return nullptr;
    }
    return im;
  }
  static void Release(XImage* im, bool shared) {
    if (shared) im->data = nullptr;  // the segment's memory is not the image's to free
    XDestroyImage(im);
  }
};

double ShareOf(const CImage& picture, const QRect& r, const std::function<bool(uint32_t)>& test) {
  const QRect c = QIntersect(r, picture.Bounds());
  if (c.Width() <= 0 || c.Height() <= 0) return 0.0;
  size_t n = 0;
  for (int32_t y = c.top; y < c.bottom; ++y)
    for (int32_t x = c.left; x < c.right; ++x) n += test(picture.Pixel(x, y) & 0xFFFFFFu);
  return double(n) / (double(c.Width()) * c.Height());
}

bool NearColour(uint32_t a, uint32_t b, int32_t tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

bool Journey::DisplayAvailable() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// Keeps the screen of every journey alive at each failure, as it is then, and names the file in
// the test's output: what a failed check saw, even when the journey goes on (or quits) after it.
class Journey::FailureShots : public ::testing::EmptyTestEventListener {
 public:
  static std::vector<Journey*>& Live() {
    static std::vector<Journey*> live;
    return live;
  }
  static void Install() {
    static const bool installed = [] {
      ::testing::UnitTest::GetInstance()->listeners().Append(new FailureShots);
      return true;
    }();
    (void)installed;
  }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed() || busy_) return;
    busy_ = true;  // a shot that cannot be written fails too
    for (Journey* j : Live()) {
      if (!j->x_->display || j->window_.Width() <= 0) continue;
      const std::string path = j->Shot("failure-" + std::to_string(++j->failureShots_));
      std::fprintf(stderr, "(the screen at this failure: %s; the program's pace %.2f)\n", path.c_str(),
                   j->pace_);
    }
    busy_ = false;
  }

 private:
  bool busy_ = false;
};

Journey::Journey(std::string name) : name_(std::move(name)), x_(std::make_unique<X>()) {
  std::string t = std::filesystem::temp_directory_path().string() + "/tarnvale-journey-XXXXXX";
  folder_ = mkdtemp(t.data()) ? t : std::string();
  for (const char* sub : {"config", "data", "home"}) std::filesystem::create_directories(folder_ + "/" + sub);
  std::filesystem::create_directories(folder_ + "/run");
  chmod((folder_ + "/run").c_str(), 0700);
  shots_ = (DataFolder().parent_path() / "tests" / "screenshots" / "journeys").string();
  std::filesystem::create_directories(shots_);
  // Shots of an earlier run would read as this run's.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(shots_, ec)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(name_ + "-failure-", 0) == 0 || file == name_ + "-final.png" ||
        file == name_ + "-stderr.txt")
      std::filesystem::remove(entry.path(), ec);
  }
  FailureShots::Install();
  FailureShots::Live().push_back(this);
}

Journey::~Journey() {
  auto& live = FailureShots::Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (::testing::Test::HasFailure() && x_->display) {
    Shot("final");
    const std::string err = ErrorOutput();
    std::ofstream(shots_ + "/" + name_ + "-stderr.txt") << err;
    std::fprintf(stderr, "--- the program's standard error ---\n%s--- end ---\n", err.c_str());
  }
  KillProgram();
  EndDisplay();
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void Journey::KillProgram() {
  if (program_ <= 0) return;
  kill(program_, SIGKILL);
  int status = 0;
  waitpid(program_, &status, 0);
  program_ = -1;
}

void Journey::EndDisplay() {
  x_ = std::make_unique<X>();
  if (xvfb_ <= 0) return;
  kill(xvfb_, SIGTERM);
  int status = 0;
  const Moment start = Now();
  while (waitpid(xvfb_, &status, WNOHANG) == 0) {
    if (Over(start, Scaled(5000))) {
      kill(xvfb_, SIGKILL);
      waitpid(xvfb_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  xvfb_ = -1;
}

Journey::Moment Journey::Now() const {
  return {WallNs(), WaitedForProcessorNs(program_), WaitedForProcessorNs(xvfb_)};
}

int64_t Journey::MsSince(const Moment& since) const {
  const Moment now = Now();
  const int64_t wall = std::max<int64_t>(now.wallNs - since.wallNs, 0);
  // A figure that cannot be read (or belongs to another process by now) counts no wait.
  auto waited = [&](int64_t from, int64_t to) {
    return from < 0 || to < 0 ? int64_t{0} : std::clamp<int64_t>(to - from, 0, wall);
  };
  const int64_t held = std::max(waited(since.programWaitNs, now.programWaitNs),
                                waited(since.displayWaitNs, now.displayWaitNs));
  return (wall - held) / 1'000'000;
}

bool Journey::Over(const Moment& start, int64_t limit) const {
  // The wall clock bounds a deadline too, far out: a program whose threads never stop asking for
  // a processor would otherwise hold a failing wait for ever.
  constexpr int64_t kWallBound = 8;
  return MsSince(start) >= limit || (WallNs() - start.wallNs) / 1'000'000 >= limit * kWallBound;
}

int64_t Journey::Scaled(int32_t ms) const {
  return int64_t(double(ms) * std::max(double(TARNVALE_JOURNEY_WAIT_SCALE), pace_));
}

bool Journey::StartDisplay(std::string& why) {
  const std::string log = folder_ + "/xvfb.txt";
  int fds[2];
  if (pipe(fds) != 0) {
    why = "no pipe for the display number";
    return false;
  }
  xvfb_ = fork();
  if (xvfb_ == 0) {
    close(fds[0]);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, 2), dup2(out, 1);
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  const Moment start = Now();
  while (!Over(start, Scaled(kWaitMs)) && number.find('\n') == std::string::npos) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, size_t(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    int status = 0;
    if (waitpid(xvfb_, &status, WNOHANG) == xvfb_) {
      xvfb_ = -1;
      why = "Xvfb ended (" +
            (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                               : "signal " + std::to_string(WTERMSIG(status))) +
            ") before it named its display";
    } else {
      why = "Xvfb named no display";
    }
    why += "; it said:\n" + ReadFile(log);
    return false;
  }
  x_->name = ":" + number.substr(0, number.find('\n'));
  x_->display = XOpenDisplay(x_->name.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  if (!x_->display || !XTestQueryExtension(x_->display, &event, &error, &major, &minor)) {
    why = (x_->display ? "no XTest on the virtual display " : "no connection to the virtual display ") +
          x_->name;
    return false;
  }
  x_->root = DefaultRootWindow(x_->display);
  x_->Share(size_t(kScreenWidth) * size_t(kScreenHeight) * 4);
  return true;
}

void Journey::SetEnvironment(const std::string& name, const std::string& value) {
  environment_.emplace_back(name, value);
}

bool Journey::Start(const std::vector<std::string>& args) {
  // A display that does not come up (a display number taken by another at the same moment, a
  // machine too busy to answer) is ended and started again.
  for (int32_t attempt = 1; !x_->display && attempt <= kDisplayAttempts; ++attempt) {
    std::string why;
    if (StartDisplay(why)) break;
    EndDisplay();
    std::fprintf(stderr, "the virtual display did not start (attempt %d of %d): %s\n", int(attempt),
                 int(kDisplayAttempts), why.c_str());
    if (attempt == kDisplayAttempts) {
      ADD_FAILURE() << "the virtual display did not start in " << kDisplayAttempts << " attempts: " << why;
      return false;
    }
  }

  const std::string err = folder_ + "/stderr-" + std::to_string(++starts_) + ".txt";
  program_ = fork();
  if (program_ == 0) {
    setenv("DISPLAY", x_->name.c_str(), 1);
    setenv("HOME", (folder_ + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
    unsetenv("TARNVALE_DATA_DIR");
    // A bare X server has no desktop session: the program's own file dialog asks, not a
    // desktop's file chooser that the test's session bus may offer.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
    // What the program writes beside where it started lands in the journey's own folder.
    if (chdir((folder_ + "/home").c_str()) != 0) _exit(126);
    const int out = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, 2);
    DropPermissionOverride();
    // Another build of the program (an older one, to watch a journey fail before a mend) may
    // stand in for this build's; its plug-ins lie beside it.
    const char* other = std::getenv("TARNVALE_JOURNEY_PROGRAM");
    const std::string program = other ? other : TARNVALE_PROGRAM;
    const std::string plugins =
        other ? (std::filesystem::path(other).parent_path() / "plugins").string() : TARNVALE_PLUGIN_DIR;
    std::vector<std::string> words = {program, "--plugin-dir", plugins};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  exitStatus_ = -1;

  // The window: the one of the program's title, once it is mapped.
  Display* d = x_->display;
  Window found = 0;
  const bool up = [&] {
    const Moment start = Now();
    while (!Over(start, Scaled(kWaitMs * 2))) {
      if (!Running()) return false;
      Window rootBack = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(d, x_->root, &rootBack, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
          char* title = nullptr;
          XWindowAttributes a{};
          if (XFetchName(d, children[i], &title) && title) {
            if (std::string(title) == kWindowTitle && XGetWindowAttributes(d, children[i], &a) &&
                a.map_state == IsViewable)
              found = children[i];
            XFree(title);
          }
        }
        if (children) XFree(children);
      }
      if (found) return true;
      std::this_thread::sleep_for(kPollStep);
    }
    return false;
  }();
  if (!up) {
    ADD_FAILURE() << "the program's window did not come up; its standard error:\n" << ErrorOutput();
    return false;
  }
  XWindowAttributes a{};
  XGetWindowAttributes(d, found, &a);
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(d, found, x_->root, 0, 0, &rx, &ry, &child);
  window_ = {rx, ry, rx + a.width, ry + a.height};
  // The splash screen: its picture shows in the middle of the console.
  const QRect splash = Canvas("splashscreen");
  const bool shown =
      WaitFor([&](const CImage& s) { return ShareOf(s, splash, [](uint32_t p) { return p != 0; }) > 0.9; });
  if (!shown) {
    ADD_FAILURE() << "the splash screen did not show";
    return false;
  }
  return true;
}

bool Journey::EndSplash() {
  const QRect control = Canvas(kControl);
  const uint32_t background = CanvasBackground(kControl);
  // Any click ends the splash. One on the console's empty corner does nothing else when a slow
  // start-up has already ended the splash by its time: on the view it would mark the new scene
  // changed, and the next Open or New would ask to save it.
  const QRect console = Console();
  Click({console.right - 4, console.bottom - 4});
  // The palettes show once the splash is gone: the control palette's background is on screen.
  const bool shown = WaitFor([&](const CImage& s) {
    return ShareOf(s, control, [&](uint32_t p) { return p == background; }) > 0.05;
  });
  if (!shown) ADD_FAILURE() << "the palettes did not show after the splash";
  const bool still = shown && WaitUntilStill();
  // The pace: the processor time the start-up took, to the palettes standing still, against a
  // plain build's on a quiet machine.
  int64_t ran = 0, waited = 0;
  if (still && SchedulerFigures(program_, ran, waited))
    pace_ = std::max(1.0, double(ran) / double(kPlainStartUpNs));
  return still;
}

bool Journey::StartAndEndSplash(const std::vector<std::string>& args) { return Start(args) && EndSplash(); }

QRect Journey::Console() const { return {0, 0, window_.Width(), window_.Height()}; }

QRect Journey::ViewArea() const {
  PaletteSizes sizes{CanvasSize(kControl), CanvasSize(kTabbed[0]), CanvasSize(kTime), CanvasSize(kDisplay)};
  return PlacePalettes(Console(), kStartDocumentSize, sizes, false).viewArea;
}

QRect Journey::Canvas(const std::string& name) const {
  const CCanvasRes* c = FindCanvas(name);
  if (!c) {
    ADD_FAILURE() << "no canvas \"" << name << "\" in the data files";
    return {};
  }
  const PaletteSizes sizes{CanvasSize(kControl), CanvasSize(kTabbed[0]), CanvasSize(kTime),
                           CanvasSize(kDisplay)};
  const PalettePlaces places = PlacePalettes(Console(), kStartDocumentSize, sizes, false);
  if (name == kControl) return places.control;
  if (name == kTime) return places.time;
  if (name == kDisplay) return places.display;
  for (const char* t : kTabbed)
    if (name == t)
      return QOffset({0, 0, c->rect.Width(), c->rect.Height()}, places.tabbed.left, places.tabbed.top);
  const QRect console = Console();
  // The preset libraries open beside the control palette, where a held press on a palette's
  // preset button drags into them; the console's edge keeps them whole.
  if (name == "objmatpresets" || name == "skyfogpresets") {
    const QRect control = places.control;
    const int32_t w = c->rect.Width(), h = c->rect.Height();
    const int32_t left = std::max(std::min(control.right + 15, console.Width() - w), 0),
                  top = std::max(std::min(control.top + 5, console.Height() - h), 0);
    return {left, top, left + w, top + h};
  }
  // Dialogs and the splash screen open in the middle of the console.
  const int32_t left = (console.Width() - c->rect.Width()) / 2,
                top = (console.Height() - c->rect.Height()) / 2;
  return {left, top, left + c->rect.Width(), top + c->rect.Height()};
}

std::vector<bool> Journey::MenuRows(const std::string& canvas, int32_t number) const {
  const CCanvasResources* file = nullptr;
  const CMenuRes* menu = FindCanvas(canvas, &file) ? file->Menu(number) : nullptr;
  if (!menu) {
    ADD_FAILURE() << "no menu " << number << " beside \"" << canvas << "\"";
    return {};
  }
  std::vector<bool> rows;
  for (const CMenuItemRes& item : menu->items) rows.push_back(!(item.flags & CMenuItemRes::kSeparator));
  return rows;
}

int32_t Journey::MenuRowOf(const std::string& canvas, int32_t number, const std::string& caption) const {
  const CCanvasResources* file = nullptr;
  const CMenuRes* menu = FindCanvas(canvas, &file) ? file->Menu(number) : nullptr;
  if (!menu) {
    ADD_FAILURE() << "no menu " << number << " beside \"" << canvas << "\"";
    return -1;
  }
  for (size_t row = 0; row < menu->items.size(); ++row)
    if (menu->items[row].caption == caption) return int32_t(row);
  return -1;
}

QPoint Journey::PictureSize(const std::string& set) const {
  for (const CCanvasResources& res : CanvasFiles())
    if (const CIxImage* pictures = res.PictureSet(set))
      if (const CImage* first = pictures->Image(0)) return {first->Width(), first->Height()};
  return {};
}

uint32_t Journey::CanvasBackground(const std::string& canvas) const {
  const CCanvasRes* c = FindCanvas(canvas);
  if (!c) ADD_FAILURE() << "no canvas \"" << canvas << "\" in the data files";
  return c ? c->background & 0xFFFFFFu : 0;
}

QRect Journey::Element(const std::string& canvas, const std::string& element) const {
  const CCanvasResources* file = nullptr;
  const CCanvasRes* c = FindCanvas(canvas, &file);
  if (!c || c->elements.empty()) {
    ADD_FAILURE() << "no canvas \"" << canvas << "\" in the data files";
    return {};
  }
  // The element tree as the program builds it, sized as the canvas is placed (elements that
  // follow an edge of a stretched canvas move with it).
  std::vector<CElement*> built;
  std::unique_ptr<CElement> root;
  CElement* wanted = nullptr;
  for (const CElementRes& e : c->elements) {
    CElement* el = BuildElement(e, *file, nullptr);
    if (e.parent < 0 || built.empty())
      root.reset(el);
    else
      built[size_t(std::clamp(e.parent, 0, int32_t(built.size()) - 1))]->AddDescendent(el);
    built.push_back(el);
    if (e.name == element && !wanted) wanted = el;
  }
  if (!wanted) {
    ADD_FAILURE() << "no element \"" << element << "\" in \"" << canvas << "\"";
    return {};
  }
  const QRect place = Canvas(canvas);
  root->SetLocation({0, 0, place.Width(), place.Height()}, false);
  return QOffset(wanted->PhLocation(), place.left, place.top);
}

CFoStyle Journey::TextStyle(const std::string& canvas, const std::string& element) const {
  const CCanvasResources* file = nullptr;
  CFoStyle style;
  if (const CCanvasRes* c = FindCanvas(canvas, &file))
    for (const CElementRes& e : c->elements)
      if (e.name == element) {
        if (style.SetupFromRes(*file, e.style) != 0) ADD_FAILURE() << "no style for \"" << element << "\"";
        return style;
      }
  ADD_FAILURE() << "no element \"" << element << "\" in \"" << canvas << "\"";
  return style;
}

QPoint Journey::Root(QPoint p) const { return {p.x + window_.left, p.y + window_.top}; }

int32_t Journey::Fake(uint32_t modifiers, bool down, int32_t afterMs) {
  static const std::pair<uint32_t, const char*> keys[] = {
      {kShift, "Shift_L"}, {kCtrl, "Control_L"}, {kAlt, "Alt_L"}, {kSystem, "Super_L"}, {kSpace, "space"}};
  for (const auto& [bit, name] : keys)
    if (modifiers & bit) {
      const KeyCode code = XKeysymToKeycode(x_->display, XStringToKeysym(name));
      // XTest's delay: the display processes the event that long after the one before.
      XTestFakeKeyEvent(x_->display, code, down, afterMs);
      afterMs = 0;
    }
  Sync();
  return afterMs;
}

void Journey::Sync() {
  if (!burst_) XSync(x_->display, False);
}

void Journey::Burst(const std::function<void()>& keys) {
  burst_ = true;
  keys();
  burst_ = false;
  XSync(x_->display, False);
}

void Journey::MoveTo(QPoint p) {
  const QPoint r = Root(p);
  XTestFakeMotionEvent(x_->display, -1, r.x, r.y, CurrentTime);
  Sync();
}

void Journey::Press(QPoint p, uint32_t modifiers) {
  Fake(modifiers, true);
  MoveTo(p);
  XTestFakeButtonEvent(x_->display, 1, True, CurrentTime);
  Sync();
}

void Journey::Release(QPoint p, uint32_t modifiers) {
  MoveTo(p);
  XTestFakeButtonEvent(x_->display, 1, False, CurrentTime);
  Sync();
  Fake(modifiers, false);
}

void Journey::Click(QPoint p, uint32_t modifiers) {
  // Handed over as one: a journey held up between the press and the release (a busy machine)
  // would otherwise hold the button down, which a button that pops up a menu on a long press
  // takes for one.
  const bool gathering = burst_;
  burst_ = true;
  Press(p, modifiers);
  Release(p, modifiers);
  burst_ = gathering;
  Sync();
}

void Journey::Wheel(QPoint p, int32_t steps) {
  MoveTo(p);
  // The window system gives the wheel's notches as presses of buttons 4 (up) and 5 (down).
  const unsigned int button = steps > 0 ? 4 : 5;
  for (int32_t i = 0; i < std::abs(steps); ++i) {
    XTestFakeButtonEvent(x_->display, button, True, CurrentTime);
    XTestFakeButtonEvent(x_->display, button, False, CurrentTime);
  }
  Sync();
}

void Journey::Click(const std::string& canvas, const std::string& element, uint32_t modifiers) {
  Click(Centre(Element(canvas, element)), modifiers);
}

bool Journey::Drag(QPoint from, QPoint to, const QRect& watch, uint32_t modifiers, int32_t steps) {
  // A step the program shows at once is followed quickly; one it does not show costs this.
  constexpr int32_t kStepMs = 2000;
  const CImage start = Screen();
  Press(from, modifiers);
  bool changed = false;
  for (int32_t i = 1; i <= steps; ++i) {
    const CImage before = Screen();
    MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    changed = WaitForChange(before, watch, kStepMs) || changed;
  }
  Release(to, modifiers);
  const bool still = WaitUntilStill(watch);
  return (changed || WaitForChange(start, watch, 0)) && still;
}

bool Journey::PressUntil(QPoint p, const std::function<bool(const CImage&)>& shown, uint32_t modifiers) {
  Press(p, modifiers);
  return WaitFor(shown);
}

void Journey::Key(const std::string& name, uint32_t modifiers, int32_t afterMs) {
  const KeySym sym = XStringToKeysym(name.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x_->display, sym);
  if (!code) {
    ADD_FAILURE() << "no key \"" << name << "\" on the display";
    return;
  }
  // A symbol on the shifted level of its key needs Shift too.
  if (XkbKeycodeToKeysym(x_->display, code, 0, 0) != sym) modifiers |= kShift;
  afterMs = Fake(modifiers, true, afterMs);
  XTestFakeKeyEvent(x_->display, code, True, afterMs);
  XTestFakeKeyEvent(x_->display, code, False, CurrentTime);
  Sync();
  Fake(modifiers, false);
}

bool Journey::KeyHeldUntil(const std::string& name, uint32_t modifiers, const QRect& area,
                           const std::function<bool(const CImage&)>& shown) {
  const KeySym sym = XStringToKeysym(name.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x_->display, sym);
  if (!code) {
    ADD_FAILURE() << "no key \"" << name << "\" on the display";
    return false;
  }
  Fake(modifiers, true);
  XTestFakeKeyEvent(x_->display, code, True, CurrentTime);
  XSync(x_->display, False);
  const bool seen = WaitFor(area, shown);
  XTestFakeKeyEvent(x_->display, code, False, CurrentTime);
  XSync(x_->display, False);
  Fake(modifiers, false);
  return seen;
}

bool Journey::MenuCommand(const std::string& menu, const std::string& item,
                          const std::vector<std::string>& disabled) {
  // The bar holds the stored menus 2 to 5 of the menus file, in that order.
  CCanvasResources menus;
  if (menus.Load((DataFolder() / "menus.dat").string()) != 0) {
    ADD_FAILURE() << "no menus file in the data folder";
    return false;
  }
  // Captions are stored in the resource file's own encoding: they compare without their ellipsis.
  auto plain = [](const std::string& text) {
    std::string out;
    for (const char ch : text)
      if (ch >= ' ' && ch <= '~') out += ch;
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
  };
  int32_t rights = -1, downs = 0;
  for (int32_t number = 2; number <= 5 && rights < 0; ++number) {
    const CMenuRes* m = menus.Menu(number);
    if (!m || m->title != menu) continue;
    for (const CMenuItemRes& it : m->items) {
      if (it.flags & CMenuItemRes::kSeparator) continue;
      if (std::any_of(disabled.begin(), disabled.end(),
                      [&](const std::string& d) { return plain(d) == plain(it.caption); }))
        continue;
      ++downs;
      if (plain(it.caption) == plain(item)) {
        rights = number - 2;
        break;
      }
    }
  }
  if (rights < 0) {
    ADD_FAILURE() << "no item \"" << item << "\" in the menu \"" << menu << "\"";
    return false;
  }
  // The menus drop from the top left; the pointer stays clear of them.
  const QRect console = Console();
  const QRect drop{0, 0, console.Width() / 2, console.Height() / 2};
  MoveTo({console.right - 4, console.bottom - 4});
  for (int32_t step = 0; step <= rights; ++step) {
    const CImage before = Screen(drop);
    Key(step == 0 ? "F10" : "Right");
    if (!WaitForChange(before, drop) || !WaitUntilStill(drop, 150)) {
      ADD_FAILURE() << "the menu \"" << menu << "\" did not open";
      return false;
    }
  }
  // Each Down is seen to move the highlight before the next key goes: a key sent before the menu
  // listens would reach the window behind it.
  const QRect list{0, 0, console.Width() / 2, console.Height()};
  for (int32_t i = 0; i < downs; ++i) {
    const CImage before = Screen(list);
    Key("Down");
    if (!WaitForChange(before, list) || !WaitUntilStill(list, 100)) {
      ADD_FAILURE() << "the menu \"" << menu << "\" did not move to its next item";
      return false;
    }
  }
  Key("Return");
  return true;
}

void Journey::Type(const std::string& text, int32_t msPerKey) {
  for (const char ch : text) {
    // Latin-1 characters are their own key symbols.
    const KeySym sym = KeySym(static_cast<unsigned char>(ch));
    const KeyCode code = XKeysymToKeycode(x_->display, sym);
    if (!code) {
      ADD_FAILURE() << "no key types '" << ch << "'";
      continue;
    }
    const bool shifted = XkbKeycodeToKeysym(x_->display, code, 0, 0) != sym;
    const int32_t delay = Fake(shifted ? uint32_t(kShift) : 0u, true, msPerKey);
    XTestFakeKeyEvent(x_->display, code, True, delay);
    XTestFakeKeyEvent(x_->display, code, False, CurrentTime);
    Sync();
    Fake(shifted ? uint32_t(kShift) : 0u, false);
  }
}

void Journey::TypeBySpareKeys(const std::string& text) {
  Display* d = x_->display;
  int low = 0, high = 0;
  XDisplayKeycodes(d, &low, &high);
  int next = high;
  for (const char ch : text) {
    // The highest key code without a symbol, below those given already.
    KeyCode code = 0;
    for (; next >= low && !code; --next) {
      int per = 0;
      KeySym* syms = XGetKeyboardMapping(d, KeyCode(next), 1, &per);
      bool spare = true;
      for (int i = 0; syms && i < per; ++i) spare = spare && syms[i] == NoSymbol;
      if (syms) XFree(syms);
      if (spare) code = KeyCode(next);
    }
    if (!code) {
      ADD_FAILURE() << "no spare key code for '" << ch << "'";
      return;
    }
    KeySym sym = KeySym(static_cast<unsigned char>(ch));
    XChangeKeyboardMapping(d, code, 1, &sym, 1);
    XSync(d, False);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    Sync();
  }
}

CImage Journey::Screen() const { return Screen(Console()); }

CImage Journey::Screen(const QRect& area) const {
  const QRect r = Read(area);
  if (r == frame_.Bounds()) return frame_;
  CImage whole(frame_.Width(), frame_.Height());
  if (r.Width() > 0 && r.Height() > 0) whole.Blit(frame_, r, r.left, r.top);
  return whole;
}

QRect Journey::Read(const QRect& area) const {
  const int32_t width = std::max(window_.Width(), 1), height = std::max(window_.Height(), 1);
  if (frame_.Width() != width || frame_.Height() != height) frame_ = CImage(width, height);
  const QRect r = QIntersect(area, frame_.Bounds());
  if (r.Width() <= 0 || r.Height() <= 0 || !x_->display) return {};
  XImage* im =
      x_->Grab(window_.left + r.left, window_.top + r.top, unsigned(r.Width()), unsigned(r.Height()));
  if (!im) return {};
  const bool plain = im->bits_per_pixel == 32 && im->red_mask == 0xFF0000 && im->green_mask == 0xFF00 &&
                     im->blue_mask == 0xFF && im->byte_order == LSBFirst;
  for (int32_t y = 0; y < r.Height(); ++y) {
    uint32_t* row = frame_.Pixels() + size_t(r.top + y) * size_t(width) + r.left;
    if (plain) {
      const auto* src = reinterpret_cast<const uint32_t*>(im->data + size_t(y) * size_t(im->bytes_per_line));
      for (int32_t x = 0; x < r.Width(); ++x) row[x] = 0xFF000000u | (src[x] & 0xFFFFFFu);
    } else {
      for (int32_t x = 0; x < r.Width(); ++x) {
        const unsigned long p = XGetPixel(im, x, y);
        row[x] = 0xFF000000u |
                 uint32_t(((p & im->red_mask) ? (p & im->red_mask) * 255 / im->red_mask : 0) << 16) |
                 uint32_t(((p & im->green_mask) ? (p & im->green_mask) * 255 / im->green_mask : 0) << 8) |
                 uint32_t((p & im->blue_mask) ? (p & im->blue_mask) * 255 / im->blue_mask : 0);
      }
    }
  }
  X::Release(im, x_->sharedAttached);
  return r;
}

uint32_t Journey::Pixel(QPoint p) const {
  Read({p.x, p.y, p.x + 1, p.y + 1});
  return frame_.Pixel(p.x, p.y) & 0xFFFFFFu;
}

std::string Journey::PointerShape() const {
  int event = 0, error = 0, major = 4, minor = 0;
  if (!x_->display || !XFixesQueryExtension(x_->display, &event, &error) ||
      !XFixesQueryVersion(x_->display, &major, &minor))
    return {};
  XFixesCursorImage* cursor = XFixesGetCursorImage(x_->display);
  if (!cursor) return {};
  std::string name = cursor->name ? cursor->name : "";
  XFree(cursor);
  return name;
}

bool Journey::WaitFor(const std::function<bool(const CImage&)>& test, int32_t ms) const {
  return WaitFor(Console(), test, ms);
}

bool Journey::WaitFor(const QRect& area, const std::function<bool(const CImage&)>& test, int32_t ms) const {
  const Moment start = Now();
  const int64_t limit = Scaled(ms);
  do {
    Read(area);
    if (test(frame_)) return true;
    std::this_thread::sleep_for(kPollStep);
  } while (!Over(start, limit));
  Read(area);
  return test(frame_);
}

bool Journey::WaitForColour(QPoint p, uint32_t rgb, int32_t tolerance, int32_t ms) const {
  return WaitFor([&](const CImage& s) { return NearColour(s.Pixel(p.x, p.y), rgb, tolerance); }, ms);
}

bool Journey::WaitForChange(const CImage& before, const QRect& area, int32_t ms) const {
  return WaitFor(
      area,
      [&](const CImage& s) {
        const QRect c = QIntersect(area, QIntersect(s.Bounds(), before.Bounds()));
        for (int32_t y = c.top; y < c.bottom; ++y)
          for (int32_t x = c.left; x < c.right; ++x)
            if (s.Pixel(x, y) != before.Pixel(x, y)) return true;
        return false;
      },
      ms);
}

bool Journey::WaitUntilStill(int32_t stillMs, int32_t ms) const {
  return WaitUntilStill(Console(), stillMs, ms);
}

bool Journey::WaitUntilStill(const QRect& area, int32_t stillMs, int32_t ms) const {
  const Moment start = Now();
  const int64_t limit = Scaled(ms), spell = int64_t(double(stillMs) * pace_);
  // The area as last seen, row by row: only it is compared and kept.
  const QRect r = Read(area);
  std::vector<uint32_t> last(size_t(std::max(r.Width(), 0)) * size_t(std::max(r.Height(), 0)));
  // Compares the area of the frame with `last`, and keeps the frame's rows there when they differ.
  auto keep = [&] {
    bool same = true;
    for (int32_t y = 0; y < r.Height(); ++y) {
      const uint32_t* row = frame_.Pixels() + size_t(r.top + y) * size_t(frame_.Width()) + r.left;
      uint32_t* kept = last.data() + size_t(y) * size_t(r.Width());
      if (!std::equal(row, row + r.Width(), kept)) {
        std::copy(row, row + r.Width(), kept);
        same = false;
      }
    }
    return same;
  };
  keep();
  // The spell counts in the program's time: while it waits for a processor, it draws nothing.
  Moment since = Now();
  while (!Over(start, limit)) {
    std::this_thread::sleep_for(kPollStep);
    Read(area);
    if (!keep())
      since = Now();
    else if (MsSince(since) >= spell)
      return true;
  }
  return false;
}

bool Journey::WaitForFile(const std::string& path, int32_t ms) const {
  const Moment start = Now();
  const int64_t limit = Scaled(ms);
  std::error_code ec;
  do {
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0) return true;
    std::this_thread::sleep_for(kPollStep);
  } while (!Over(start, limit));
  return false;
}

std::string Journey::Shot(const std::string& step) const {
  const std::string path = shots_ + "/" + name_ + "-" + step + ".png";
  if (!WritePng(Screen(), path)) ADD_FAILURE() << "the screenshot " << path << " was not written";
  return path;
}

std::string Journey::Keep(const std::string& step, const CImage& picture, const QRect& area) const {
  const std::string path = shots_ + "/" + name_ + "-" + step + ".png";
  const QRect r = QIntersect(area, picture.Bounds());
  CImage part(std::max(r.Width(), 1), std::max(r.Height(), 1));
  if (r.Width() > 0 && r.Height() > 0) part.Blit(picture, r, 0, 0);
  if (!WritePng(part, path)) ADD_FAILURE() << "the picture " << path << " was not written";
  return path;
}

bool Journey::FilePermissionsBind() const {
  if (program_ <= 0) return false;
  std::istringstream status(ReadFile("/proc/" + std::to_string(program_) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("CapEff:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) & kOverrideCapabilities) == 0;
  return false;
}

bool Journey::Running() {
  if (program_ <= 0) return false;
  int status = 0;
  if (waitpid(program_, &status, WNOHANG) == program_) {
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    program_ = -1;
    return false;
  }
  return true;
}

int32_t Journey::WaitForExit(int32_t ms) {
  const Moment start = Now();
  const int64_t limit = Scaled(ms);
  while (Running()) {
    if (Over(start, limit)) return -1;
    std::this_thread::sleep_for(kPollStep);
  }
  return exitStatus_;
}

int32_t Journey::Quit(const std::string& answer) {
  const QRect prompt = Canvas("save changes");
  const CImage before = Screen();
  Key("q", kCtrl);
  // Either the program ends, or it asks first: the prompt comes up in the middle. It is answered
  // once it stands still there (a click while it still draws may land beside its button).
  const Moment start = Now();
  while (Running() && !Over(start, Scaled(kWaitMs))) {
    if (WaitForChange(before, prompt, 100)) {
      if (Running() && WaitUntilStill(prompt)) Click("save changes", answer);
      break;
    }
  }
  return WaitForExit();
}

std::string Journey::ErrorOutput() const {
  std::string all;
  for (int32_t i = 1; i <= starts_; ++i) all += ReadFile(folder_ + "/stderr-" + std::to_string(i) + ".txt");
  return all;
}
