#pragma once
// The one application object: start-up behind the splash screen, the deferred message queue on
// every loop pass, the heartbeat with the automatic menu bar, keys, menu commands and window
// requests routed to the UI controller, and the shut-down.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CConsoleAppl.h"
#include "app/CSpoolFiles.h"
#include "app/CUIController.h"
#include "app/widgets/CIOProgress.h"

class CResourceEnv;
class CSingleInstance;
class CSplashCanvas;

class CMainAppl : public CConsoleAppl {
 public:
  static constexpr const char* kTitle = "Tarnvale 3D";
  static constexpr uint32_t kSplashMs = 5000;
  // The console fills most of the screen, never more than it.
  static constexpr QPoint kLargestConsole{1280, 800};
  static QPoint ConsoleSizeFor(QPoint screen);

  // `instance` (optional) is the listening copy's end of the hand-over.
  CMainAppl(std::unique_ptr<CBackend> backend, int32_t width, int32_t height,
            CSingleInstance* instance = nullptr);
  ~CMainAppl() override;

  CUIController& Controller() { return controller_; }
  // The progress of long file and plug-in work.
  CIOProgress& IOProgress() { return ioProgress_; }
  // The plug-in host table's progress slot (a signed done count). Its C signature carries no
  // context, so it reports to the progress of the process's one application (none: 0).
  static int32_t PluginProgressSlot(const char* text, int32_t done, int32_t total);
  // The files named on the command line, as absolute paths.
  int32_t OpenCommandLine(const std::vector<std::string>& paths);
  // The three spool files, in the private runtime folder.
  int32_t CreateEnvironments(const std::string& folder);
  const CSpoolFiles& SpoolFiles() const { return spool_; }
  // The folder of the data files; by default the one found beside the program.
  void SetDataFolder(const std::string& folder) { dataFolder_ = folder; }
  const std::string& DataFolder() const { return dataFolder_; }

  int32_t RunBegin() override;
  int32_t StartUp(CSplashCanvas& splash);
  // A preferences file that is there but cannot be used: says which and why.
  void TellUnusablePrefs();
  void RunEnd() override;
  int32_t Process() override;
  void PollOutside() override;
  int32_t Heartbeat(bool dispatch) override;
  bool ShowMenuBar() override;
  bool HideMenuBar() override;
  bool SetAutoMenuBar(bool on);
  int32_t DispatchKeyDown(const CEvent& key) override;
  void HandleMenuCommand(int32_t command) override;
  void HandleMenuOpening() override { HandleSysCommand(); }
  int32_t HandleSysCommand();
  void HandleQuit() override;
  // Leaving the front: the arrow, and the pointer shown again (a drag may have hidden it); 0.
  int32_t HandleSuspend() override;
  void HandleDrop(const std::string& path) override;
  void HandleDisplayChange(QPoint screen) override;
  // The save dialog with the arrow shown throughout; the pointer's hidden and busy states come
  // back afterwards.
  int32_t PutFile(CFileSp& out, bool& exists, const std::string& filter = {},
                  const std::string& defaultExtension = {}, const std::string& initialName = {},
                  size_t pathLimit = 0) override;

  // File dialogs start in the open document's folder, else in the folder last chosen (kept
  // beside the preferences from one start to the next), else in the home folder.
  std::string DialogStartFolder() override;
  void NoteChosenFolder(const std::string& folder) override;

  // Why start-up stopped ("" when it did not), with the error.
  const std::string& StartUpFailure() const { return failure_; }
  int32_t StartUpError() const { return failureError_; }
  // When the first window (the splash screen) was shown, in clock milliseconds.
  uint32_t FirstWindowAt() const { return firstWindowAt_; }
  const std::string& PrefsName() const { return prefsName_; }
  // Called once the first window is on the screen (the program logs its start-up time).
  void SetFirstWindowHook(std::function<void()> hook) { firstWindowHook_ = std::move(hook); }
  // How long the splash screen stays when no click ends it (kSplashMs unless set): the tests that
  // run the program in their own process do not wait for it.
  void SetSplashMilliseconds(uint32_t ms) { splashMs_ = ms; }
  // What the program adds to the interface before the canvases are built (the factories and the
  // peers of the folders above the shell); it keeps whatever a test set already.
  using InterfaceWiring = std::function<void(CUIController&)>;
  void SetInterfaceWiring(InterfaceWiring wiring) { wiring_ = std::move(wiring); }
  void SetPoolMemory(uint64_t bytes) { poolMemory_ = bytes; }
  uint64_t PoolMemory() const { return poolMemory_; }
  int32_t LastMenu() const { return lastMenu_; }
  int32_t Pulse() const { return pulse_; }
  // The running program's file, which tries plug-in files in a child process before they are
  // loaded; "" (no tries) until the program's start sets it.
  void SetProgramPath(std::string path) { programPath_ = std::move(path); }
  const std::string& ProgramPath() const { return programPath_; }
  // True the first time in this run that the plug-in file is reported as refused.
  bool FirstPluginRefusal(const std::string& path) { return refusedPlugins_.insert(path).second; }

 private:
  int32_t Fail(const char* what, int32_t error);

  std::string prefsName_ = "Tarnvale 3D Prefs";
  CUIController controller_;
  CIOProgress ioProgress_;  // its window is on the controller's bus: goes first
  int32_t lastMenu_ = 0;
  int32_t pulse_ = 0;
  CSingleInstance* instance_ = nullptr;
  CSpoolFiles spool_;
  std::string dataFolder_;
  std::string programPath_;
  std::set<std::string> refusedPlugins_;
  std::unique_ptr<CResourceEnv> applEnv_;
  std::string failure_;
  int32_t failureError_ = 0;
  uint32_t firstWindowAt_ = 0;
  uint32_t splashMs_ = kSplashMs;
  bool classesUp_ = false;
  std::function<void()> firstWindowHook_;
  InterfaceWiring wiring_;
  uint64_t poolMemory_ = 0;
};
