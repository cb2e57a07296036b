#pragma once
// A journey: the built program started as a user starts it (its data folder, its plug-ins,
// private configuration, data, runtime and home folders) on a virtual display of its own, and
// driven only through the window system: pointer and keys through the XTest extension, the screen
// read back from the root window, and the files the program writes. Every wait is for a
// condition, with a deadline. Points and rectangles are console pixels (the program's window);
// colours are 0xRRGGBB.
//
// Waits are measured in the program's time, not the wall clock's: time the program or its display
// spent ready to run but waiting for a processor (a busy machine) does not count, and every
// duration grows by the program's pace, how many times slower than a plain build on a quiet
// machine its start-up ran (a sanitized build, a slow processor). So a still spell or a deadline
// means as much on a loaded laptop as on a quiet workstation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quorl/CFoStyle.h"
#include "quorl/CImage.h"
#include "quorl/QGeometry.h"

class Journey {
 public:
  // Keys held with a key or a press (kSpace: the space bar, which the view's camera drags ask).
  enum Modifier : uint32_t { kShift = 0x1, kCtrl = 0x2, kAlt = 0x4, kSystem = 0x8, kSpace = 0x10 };
  // A wait only lasts this long when it fails: in the program's time, times its pace.
  static constexpr int32_t kWaitMs = 20000;

  // `name` names the screenshots: build/tests/screenshots/journeys/<name>-<step>.png.
  explicit Journey(std::string name);
  // Ends the program and the display; after a failure it first keeps a last screenshot and the
  // program's standard error beside the others.
  ~Journey();
  Journey(const Journey&) = delete;
  Journey& operator=(const Journey&) = delete;

  // Starts the display and the program (with the given arguments) and waits until its window
  // shows the splash screen. False (with a test failure) when either does not come up.
  bool Start(const std::vector<std::string>& args = {});
  // Ends the splash screen with a click over the document area and waits until the palettes show.
  bool EndSplash();
  // Both, as a user starts to work.
  bool StartAndEndSplash(const std::vector<std::string>& args = {});
  // A variable of the program's environment from its next start on (the journey's own stand-ins
  // for outside programs first on PATH, say).
  void SetEnvironment(const std::string& name, const std::string& value);
  // The private folder that holds the program's configuration, data and home folders; a journey
  // may put its own files there too.
  const std::string& Folder() const { return folder_; }
  // How many times slower than a plain build on a quiet machine the program's start-up ran, in the
  // processor time it took (at least 1): every wait's durations grow by it.
  double Pace() const { return pace_; }

  // Where things are, from the program's canvas resource files and its own layout code: the six
  // palettes where the start-up layout puts them, other canvases (dialogs) in the middle of the
  // console. An element's rectangle is empty (with a test failure) when it is not found.
  QRect Console() const;
  QRect Canvas(const std::string& canvas) const;
  QRect Element(const std::string& canvas, const std::string& element) const;
  // The text style a text element draws with (from its canvas resource file); the default style,
  // with a test failure, when there is no such element or style.
  CFoStyle TextStyle(const std::string& canvas, const std::string& element) const;
  // The rows of a menu stored with a canvas (the canvas's resource file): true for an item, false
  // for a separator; empty (with a test failure) when there is no such menu.
  std::vector<bool> MenuRows(const std::string& canvas, int32_t number) const;
  // The row (separators counted) of the item with this caption in such a menu; -1 when none has it.
  int32_t MenuRowOf(const std::string& canvas, int32_t number, const std::string& caption) const;
  // The size of the first picture of a picture set of the data files; (0, 0) when there is none.
  QPoint PictureSize(const std::string& set) const;
  // A canvas's background colour as its resource gives it.
  uint32_t CanvasBackground(const std::string& canvas) const;
  // The document area the palettes leave free (the view).
  QRect ViewArea() const;
  static QPoint Centre(const QRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  // The pointer.
  void MoveTo(QPoint p);
  void Press(QPoint p, uint32_t modifiers = 0);
  void Release(QPoint p, uint32_t modifiers = 0);
  void Click(QPoint p, uint32_t modifiers = 0);
  // Turns the mouse wheel at `p` by `steps` notches: positive away from the user (up), negative
  // towards (down).
  void Wheel(QPoint p, int32_t steps);
  void Click(const std::string& canvas, const std::string& element, uint32_t modifiers = 0);
  // Presses at `from` and moves in steps to `to`, waiting a little after each step until `watch`
  // changes on screen (the program follows the pointer), then releases and waits until `watch` is
  // still. False when `watch` changed neither on the way nor in the end.
  bool Drag(QPoint from, QPoint to, const QRect& watch, uint32_t modifiers = 0, int32_t steps = 4);
  // Presses and holds until `shown` is true of the screen (a popup opened), then leaves the
  // button down: the journey moves on and releases.
  bool PressUntil(QPoint p, const std::function<bool(const CImage&)>& shown, uint32_t modifiers = 0);

  // Chooses an item of the window's menu bar from the keyboard: F10 opens the bar's first menu,
  // Right walks to the menu of that title, Down to the item of that caption (ellipsis left out),
  // stepping over separators and the items named `disabled` (those the menu greys out now), and
  // Return chooses it. False (with a test failure) when the data files hold no such item or a menu
  // did not show.
  bool MenuCommand(const std::string& menu, const std::string& item,
                   const std::vector<std::string>& disabled = {});

  // Keys: an X key name ("Tab", "Left", "Escape", "Return", "asterisk", "q") with modifiers held;
  // with a pace, it goes down that many milliseconds after what was sent before (see Type).
  void Key(const std::string& name, uint32_t modifiers = 0, int32_t afterMs = 0);
  // Holds a key (with modifiers) down until `shown` is true of `area`, then lets it go. False when
  // the deadline came first.
  bool KeyHeldUntil(const std::string& name, uint32_t modifiers, const QRect& area,
                    const std::function<bool(const CImage&)>& shown);
  // Types text as key presses (Shift where the character needs it). With a pace, each key goes
  // down that many milliseconds after the one before, as a person types (the display holds each
  // back; the journey waits for the last).
  void Type(const std::string& text, int32_t msPerKey = 0);
  // Types text as remote desktops and automation tools type a character the keyboard map has no
  // key for: each character's symbol is given to a key code no key uses, which is then pressed.
  // The key codes keep their symbols on the journey's own display.
  void TypeBySpareKeys(const std::string& text);
  // Sends what `keys` presses (Key and Type calls) to the display as one burst, handed over at its
  // end: the program finds them all waiting, as keys typed ahead of what it shows next.
  void Burst(const std::function<void()>& keys);

  // The screen (the console's part), and one pixel of it.
  CImage Screen() const;
  // The console's picture with only `area` read from the screen (the rest black): cheaper to poll.
  CImage Screen(const QRect& area) const;
  uint32_t Pixel(QPoint p) const;
  // The name of the pointer's shape as the display shows it ("left_ptr" the arrow, "watch" busy),
  // empty when the shape has none.
  std::string PointerShape() const;
  // Waits until the test holds for the screen; false (no failure) at the deadline.
  bool WaitFor(const std::function<bool(const CImage&)>& test, int32_t ms = kWaitMs) const;
  // The same where the test looks only at `area`: only it is read, the rest of the picture is
  // whatever was read last.
  bool WaitFor(const QRect& area, const std::function<bool(const CImage&)>& test, int32_t ms = kWaitMs) const;
  bool WaitForColour(QPoint p, uint32_t rgb, int32_t tolerance = 0, int32_t ms = kWaitMs) const;
  // Waits until the area differs from what `before` holds there.
  bool WaitForChange(const CImage& before, const QRect& area, int32_t ms = kWaitMs) const;
  // Waits until the screen (or the area of it) stayed the same for `stillMs`.
  bool WaitUntilStill(int32_t stillMs = 300, int32_t ms = kWaitMs) const;
  bool WaitUntilStill(const QRect& area, int32_t stillMs = 300, int32_t ms = kWaitMs) const;
  bool WaitForFile(const std::string& path, int32_t ms = kWaitMs) const;
  // Saves the screen for a person to look at; answers the file's path.
  std::string Shot(const std::string& step) const;
  // Saves a picture's area (what a failed check saw, or what it expected) beside the screenshots
  // as <name>-<step>.png; answers the file's path. Every failure also keeps the screen as it was
  // then (<name>-failure-<n>.png), named in the test's output.
  std::string Keep(const std::string& step, const CImage& picture, const QRect& area) const;

  // Ctrl+Q; when the program asks whether to save, clicks `answer` of that prompt ("save" or
  // "dont save"). Answers the exit status, -1 when the program did not end.
  int32_t Quit(const std::string& answer = "dont save");
  int32_t WaitForExit(int32_t ms = kWaitMs);
  bool Running();
  // Whether the running program is held to the files' permission bits (a mode-000 file is
  // unreadable to it): always for a user; for the superuser when its overriding capabilities could
  // be taken from the program's process.
  bool FilePermissionsBind() const;
  // What the program wrote on standard error so far.
  std::string ErrorOutput() const;

  // Whether a virtual display can be started here (the ctest entry skips without one).
  static bool DisplayAvailable();

 private:
  struct X;
  class FailureShots;
  // A point in time, with how long the program and the display had waited for a processor so far.
  struct Moment {
    int64_t wallNs = 0;
    int64_t programWaitNs = 0;
    int64_t displayWaitNs = 0;
  };
  Moment Now() const;
  // The milliseconds since `since` in the program's time: the wall clock's, less the longer of the
  // waits for a processor the program and the display had meanwhile.
  int64_t MsSince(const Moment& since) const;
  // Whether a deadline of `limit` milliseconds from `start` has passed.
  bool Over(const Moment& start, int64_t limit) const;
  // A wait's deadline of `ms` (its durations grown by the pace, and by the sanitizers' factor).
  int64_t Scaled(int32_t ms) const;
  // Starts the virtual display: true once it answers with XTest.
  bool StartDisplay(std::string& why);
  void EndDisplay();
  void KillProgram();
  // Presses or releases the modifiers' keys; the first event goes `afterMs` after what was sent
  // before. Answers the delay still to be given (0 once an event took it).
  int32_t Fake(uint32_t modifiers, bool down, int32_t afterMs = 0);
  // Hands the requests made so far to the display, unless a burst is being gathered.
  void Sync();
  QPoint Root(QPoint console) const;

  std::string name_;
  std::vector<std::pair<std::string, std::string>> environment_;
  bool burst_ = false;
  std::string folder_;
  std::string shots_;
  // Reads the area of the screen (clipped to the console) into `frame_`; answers what it read,
  // empty when nothing was.
  QRect Read(const QRect& area) const;

  std::unique_ptr<X> x_;
  // The console as last read, area by area: the waits poll into it without a picture per poll.
  mutable CImage frame_;
  int xvfb_ = -1;
  int program_ = -1;
  int exitStatus_ = -1;
  QRect window_{};  // on the root window
  int32_t starts_ = 0;
  double pace_ = 1.0;
  mutable int32_t failureShots_ = 0;
};

// The fraction of the rectangle's pixels (clipped to the picture) for which the test holds.
double ShareOf(const CImage& picture, const QRect& r, const std::function<bool(uint32_t)>& test);
// Whether two colours lie within `tolerance` in each channel.
bool NearColour(uint32_t a, uint32_t b, int32_t tolerance);
