/*
 * Carries the program from launch to shut-down. RunBegin opens the resource files and shows the
 * splash screen, and StartUp builds the interface behind it; a step that fails goes through Fail,
 * which keeps the first cause. After that, Process runs deferred messages and opens waiting files,
 * while keys and menu commands go to the controller. Files from the command line, a drop or a
 * later start join one waiting list in the controller, so they open from the loop and not where
 * they arrive.
 */
#include "app/CMainAppl.h"

#include <algorithm>
#include <new>

#include "app/ApplResources.h"
#include "app/CharacterSets.h"
#include "app/CPaletteCanvas.h"
#include "app/CShellPeers.h"
#include "app/CSingleInstance.h"
#include "app/CSplashCanvas.h"
#include "app/Cursors.h"
#include "app/widgets/CTextEditPopup.h"
#include "files/CPrefsFile.h"
#include "files/LastFolder.h"
#include "objects/ObjectClasses.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlDataFolder.h"
#include "quorl/QuorlResults.h"
#include "quorl/QuorlTypes.h"

namespace {
std::unique_ptr<CResourceEnv> OpenData(const std::string& folder, const char* name) {
  auto env = std::make_unique<CResourceEnv>(CFileSp(folder + "/" + name), CFile::kPermRead);
  return env->IsOpen() ? std::move(env) : nullptr;
}
}  // namespace

CMainAppl::CMainAppl(std::unique_ptr<CBackend> backend, int32_t width, int32_t height,
                     CSingleInstance* instance)
    : CConsoleAppl(std::move(backend), width, height), instance_(instance) {
  controller_.SetApplication(this);
  controller_.SetIOProgress(&ioProgress_);
  controller_.SetAutoMenuBar(true);
  CTxElement::SetTextConversion(&MacToWindows);
  Console().Backend().SetTitle(kTitle);
  // Looked up here and not in RunBegin, so that SetDataFolder can still replace it in between.
  dataFolder_ = QuorlDataFolder(ApplFolder());
}

CMainAppl::~CMainAppl() {
  ioProgress_.Destroy();  // a start-up stopped after making it never reaches RunEnd
  // The registered pointer is not an owner: applEnv_ is freed right after this body, and the
  // pointer would dangle. Another registration is left alone.
  if (ApplicationResources() == applEnv_.get()) SetApplicationResources(nullptr);
}

int32_t CMainAppl::PluginProgressSlot(const char* text, int32_t done, int32_t total) {
  auto* appl = dynamic_cast<CMainAppl*>(CAppl::Appl());
  return appl ? appl->ioProgress_.Report(text, uint32_t(done), total) : kResultOK;
}

int32_t CMainAppl::OpenCommandLine(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) controller_.AddFileToOpen(p);
  return 0;
}

int32_t CMainAppl::CreateEnvironments(const std::string& folder) { return spool_.Create(folder); }

int32_t CMainAppl::Fail(const char* what, int32_t error) {
  // Text and error stay those of the first failure; a later call still stops the run and returns
  // its own error.
  if (failure_.empty()) {
    failure_ = what;
    failureError_ = error;
  }
  Stop();
  return error ? error : kResultNotHandled;
}

int32_t CMainAppl::RunBegin() {
  // A pointer that was busy on entry stays busy on return; there is one exit, so each failure path
  // restores it too.
  const bool wasBusy = PointerBusy();
  if (!wasBusy) SetPointerBusy();
  int32_t result = 0;
  if (!controller_.IsValid()) {
    result = Fail("the interface table could not be made", kResultOutOfMemory);
  } else if (dataFolder_.empty()) {
    result = Fail("no data folder was found (set TARNVALE_DATA_DIR)", kResultFileNotFound);
  } else if (!(applEnv_ = OpenData(dataFolder_, "application.dat"))) {
    result = Fail("application.dat cannot be read", 13);
  } else {
    SetApplicationResources(applEnv_.get());
    // Without its words a failure is still reported, by its number.
    ResultTexts().ReadFromFolder(dataFolder_);
    // Declared before the splash canvas and therefore destroyed after it, so the file stays open
    // as long as the canvas lives.
    std::unique_ptr<CResourceEnv> splashEnv = OpenData(dataFolder_, "splashscreen.dat");
    if (!splashEnv) {
      result = Fail("splashscreen.dat cannot be read", 13);
    } else {
      auto splash = std::make_unique<CSplashCanvas>();
      if (!splash->IsValid() || splash->Setup(*splashEnv) != 0) {
        result = Fail("the splash screen cannot be built", 13);
      } else {
        const QRect r = splash->Location();
        // Centres the splash: in a 1280 by 800 console, one of 640 by 400 goes to (320, 200).
        splash->MoveTo((Console().Width() - r.Width()) / 2, (Console().Height() - r.Height()) / 2);
        splash->Show();
        splash->ToFront();
        // Drawn at once, because StartUp keeps this thread busy before the loop gets its turn. The
        // time is taken after the drawing.
        Console().Update();
        firstWindowAt_ = QuorlClock::Milliseconds();
        if (firstWindowHook_) firstWindowHook_();
        // A failure StartUp has already named keeps its text and just passes its number on; the
        // general text serves for one without a name.
        if (int32_t err = StartUp(*splash)) result = failure_.empty() ? Fail("start-up failed", err) : err;
      }
    }
  }
  if (!wasBusy) SetPointerReady();
  return result;
}

int32_t CMainAppl::StartUp(CSplashCanvas& splash) {
  // Loading counts towards the splash time: with 5000 ms, a start-up that took 3000 waits 2000
  // more, and one that took 6000 does not wait.
  const uint32_t start = QuorlClock::Milliseconds();
  std::string text;
  prefsName_ = ApplicationText("prefs file", 0, text) ? text : std::string("Tarnvale 3D Prefs");
  controller_.SetPrefsName(prefsName_);
  // Just these two spellings turn it on; another text turns it off, and a missing entry leaves the
  // setting as it was.
  if (ApplicationText("language", 0, text)) SetKanjiInterface(text == "Kanji" || text == "kanji");
  SetDefaultLocale();
  if (int32_t err = InitObjectClasses()) return Fail("the object classes cannot be registered", err);
  // Set after success, so that RunEnd does not terminate classes that never came up.
  classesUp_ = true;
  if (int32_t err = controller_.Shadows().Load(*applEnv_))
    return Fail("the palette shadows cannot be read", err);
  // The shell's own widgets among the canvases.
  controller_.SetCanvasFactory(
      kWordTextEditPopup, [](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
        return NewCanvas<CTextEditPopup>(f, env);
      });
  // Has to run before the peers are asked for and the canvases built. Without peers the real-time
  // view is skipped, which is no error.
  if (wiring_) wiring_(controller_);
  // The real-time view exists from here to shut-down; the peers that make it come with the wiring.
  if (CShellPeers* peers = controller_.Peers())
    if (int32_t err = peers->CreateRealtimeView()) return Fail("the real-time view cannot be made", err);
  if (int32_t err = controller_.BuildCanvases(dataFolder_)) return Fail("the canvases cannot be built", err);
  if (int32_t err = ioProgress_.Create(controller_.Function(), applEnv_.get()))
    return Fail("the progress window cannot be made", err);
  HideMenuBar();
  // The splash stays 5 seconds from the start of start-up, or until a click.
  while (QuorlClock::Milliseconds() - start < splashMs_ && ButtonDownsInQueue() == 0)
    QuorlClock::SleepMilliseconds(10);
  splash.Hide();
  // The click that ended the splash screen was meant for it and goes with it.
  CEvent click;
  // Loops because a double click queues several button events, and one left behind would reach the
  // palettes shown next.
  while (Console().TakeEvent(CEvent::kButtonMask, click)) {}
  controller_.LayOutPalettes(false, false);
  controller_.SyncPalettePositions(true);
  controller_.ShowPalettes(true, true, false);
  controller_.RedrawDocument();
  TellUnusablePrefs();
  // Shift is read now, after the splash has gone, so it must still be held at this point to skip
  // the default document.
  if (!ShiftDown()) controller_.OpenDefaultDocument();
  return 0;
}

void CMainAppl::TellUnusablePrefs() {
  // Said once, here: the run goes on with the standard settings and never writes over the file.
  const CPrefsFile prefs(prefsName_);
  if (!prefs.Refused()) return;
  // A refusal without an error number is told as an I/O error, so the message still has a reason
  // to give.
  const int32_t why = prefs.Problem() ? prefs.Problem() : kResultIOError;
  Tell(NoteFailedFile(why, prefs.Path(), EFileUse::kPreferences));
}

void CMainAppl::RunEnd() {
  controller_.HidePalettes();
  // The progress window is on the controller's bus, so it goes before the controller shuts down.
  ioProgress_.Destroy();
  controller_.ShutDown();
  controller_.Shadows().Free();
  if (classesUp_) TermObjectClasses();
  classesUp_ = false;
}

// A later start's files are taken (and its wait answered) whatever loop runs: a file dialog or a
// message box runs its own, and the later start would otherwise come up as a second copy.
void CMainAppl::PollOutside() {
  std::vector<std::string> paths;
  if (instance_ && instance_->Poll(paths)) {
    for (const std::string& p : paths) controller_.AddFileToOpen(p);
    Console().Backend().Raise();
  }
}

int32_t CMainAppl::Process() {
  Tell(controller_.Function().RunDeferredMessages());
  PollOutside();
  // Files wait while a dialog is up; then the document takes them (after the prompt).
  if (!controller_.Modal()) {
    Tell(controller_.OpenPendingFiles());
    // Asked again because opening may have put up a prompt. The list is then kept, and a later
    // pass goes on with it once the dialog is gone.
    if (!controller_.Modal()) controller_.ClearPendingFiles();
  }
  return 0;
}

int32_t CMainAppl::Heartbeat(bool dispatch) {
  (void)dispatch;  // the loop dispatches on its own
  // In the background the beat stops here: pulse_ stands still and the subscribers are not called.
  if (!Console().IsFrontProcess()) return 0;
  if (controller_.AutoMenuBar() && !controller_.Modal()) {
    const QPoint p = PointerLoc();
    const QRect bar = MenuBarRect();
    if (QContains(bar, p)) {
      SetCursorKind(kCursorArrow, true);
      if (MenuBarHidden()) ShowMenuBar();
    } else if (!MenuBarHidden()) {
      HideMenuBar();
    }
  }
  ++pulse_;
  Tell(Loop().RunHeartbeatSubscribers(pulse_));
  return 0;
}

// With a dialog up, both calls leave the bar alone and still answer true, so callers do not take
// it for a failure.
bool CMainAppl::ShowMenuBar() { return controller_.Modal() ? true : CWinAppl::ShowMenuBar(); }
bool CMainAppl::HideMenuBar() { return controller_.Modal() ? true : CWinAppl::HideMenuBar(); }

bool CMainAppl::SetAutoMenuBar(bool on) {
  controller_.SetAutoMenuBar(on);
  return on;
}

int32_t CMainAppl::DispatchKeyDown(const CEvent& key) {
  // F10 opens the menu bar from the keyboard.
  if (key.key == kVkF10 && (key.modifiers & (kModControl | kModOption | kModShift)) == 0) {
    if (controller_.Modal()) return kResultHandled;
    // Brings the commands' states up to date before the menu is tracked.
    HandleSysCommand();
    ShowMenuBar();
    if (const int32_t command = MenuBar().TrackMenu(0)) HandleMenuCommand(command);
    return kResultHandled;
  }
  const bool systemKey = key.modifiers & kModOption;
  // Three outcomes: kResultHandled ends the key, another non-zero value is an error to tell, and 0
  // passes the key on to the listeners and then the base class.
  const int32_t result = controller_.HandleKey(key, systemKey);
  if (result == kResultHandled) return result;
  if (result != 0) {
    Tell(result);
    return result;
  }
  // The palettes and editors listen for the keys the interface leaves.
  CEvent data = key;
  if (const int32_t answer = Send(kMessageKey, &data)) {
    Tell(answer);
    return answer;
  }
  return CConsoleAppl::DispatchKeyDown(key);
}

void CMainAppl::HandleMenuCommand(int32_t command) {
  // The high half is the menu's handle and the low 16 bits the item's 1-based id: 0x00030005 is
  // item 5 of menu 3.
  lastMenu_ = command >> 16;
  Tell(controller_.HandleMenuCommand(command >> 16, command & 0xFFFF));
}

int32_t CMainAppl::HandleSysCommand() {
  if (controller_.Modal()) return 1;
  if (!OptionDown() && MenuBarHidden()) ShowMenuBar();
  controller_.UpdateMenuCommands();
  return OptionDown() ? 1 : 0;
}

void CMainAppl::HandleQuit() { Tell(controller_.DoCommand(MakeFourCC("quit"))); }

int32_t CMainAppl::HandleSuspend() {
  SetCursorNamed(nullptr, true);
  return 0;
}

std::string CMainAppl::DialogStartFolder() {
  if (CShellPeers* peers = controller_.Peers()) {
    const std::string document = peers->DocumentPath();
    const size_t slash = document.rfind('/');
    // "/work/a.doc" gives "/work". A slash at position 0 is passed over, since the cut would leave
    // an empty folder.
    if (slash != std::string::npos && slash > 0) return document.substr(0, slash);
  }
  if (!CWinAppl::DialogStartFolder().empty()) return CWinAppl::DialogStartFolder();
  return ReadLastFolder();
}

void CMainAppl::NoteChosenFolder(const std::string& folder) {
  CWinAppl::NoteChosenFolder(folder);
  WriteLastFolder(folder);  // a folder that cannot be kept is only not offered next time
}

int32_t CMainAppl::PutFile(CFileSp& out, bool& exists, const std::string& filter,
                           const std::string& defaultExtension, const std::string& initialName,
                           size_t pathLimit) {
  const bool hidden = PointerHidden(), busy = PointerBusy();
  if (hidden) ShowPointer();
  if (busy) SetPointerReady();
  exists = false;
  // No return may come between here and the two restoring lines, or a failed or cancelled dialog
  // would leave the pointer changed.
  const int32_t result = CWinAppl::PutFile(out, exists, filter, defaultExtension, initialName, pathLimit);
  if (hidden) HidePointer();
  if (busy) SetPointerBusy();
  return result;
}

QPoint CMainAppl::ConsoleSizeFor(QPoint screen) {
  // Each axis is limited by itself: a 1024 by 900 screen gives 1024 by 800. A size of zero or less
  // counts as unknown and gives the largest console.
  return {screen.x > 0 ? std::min(kLargestConsole.x, screen.x) : kLargestConsole.x,
          screen.y > 0 ? std::min(kLargestConsole.y, screen.y) : kLargestConsole.y};
}

void CMainAppl::HandleDisplayChange(QPoint screen) {
  const QPoint size = ConsoleSizeFor(screen);
  // Comes first: if the console keeps its old size, the bars and palettes must keep theirs too.
  if (int32_t err = Console().Resize(size.x, size.y)) {
    Tell(err);
    return;
  }
  // The bars span the console.
  MenuBar().SetLocation({0, 0, size.x, CConsoleMenuBar::kHeight});
  if (DesktopConsole()) DesktopConsole()->SetLocation({0, 0, size.x, CDesktopConsole::kHeight});
  Tell(controller_.HandleDisplayChange(size));
  Console().Backend().Raise();
}

void CMainAppl::HandleDrop(const std::string& path) {
  Console().Backend().Raise();
  controller_.AddFileToOpen(path);
}
