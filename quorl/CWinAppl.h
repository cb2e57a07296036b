#pragma once
// The application over the console: it owns the console, its loop and menu bar, feeds the input
// state to CAppl, and adds the run (begin, loop, end), modal loops, the error box, the file
// dialogs, the clipboard, dropped files and minimising. Programs derive from it and override the
// loop's hooks (Process, Heartbeat, DispatchKeyDown, HandleMenuCommand, HandleDrop, HandleQuit).
#include <memory>
#include <string>
#include <vector>

#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CConsole.h"
#include "quorl/CConsoleMenuBar.h"
#include "quorl/CResultTexts.h"
#include "quorl/CRunLoop.h"
#include "quorl/QuorlResults.h"

class CFileSp;

class CWinAppl : public CAppl, public CRunLoop::Client {
 public:
  CWinAppl(std::unique_ptr<CBackend> backend, int32_t width, int32_t height);
  ~CWinAppl() override;

  CConsole& Console() { return *console_; }
  CRunLoop& Loop() { return *loop_; }

  // RunBegin, then the loop until Stop, then RunEnd; a failed RunBegin ends it at once.
  int32_t Run();
  virtual int32_t RunBegin() { return kResultOK; }
  virtual void RunEnd() {}
  // A nested loop until EndModal: its result (24 when the application stops meanwhile).
  int32_t RunModal() { return loop_->RunModal(); }
  void EndModal(int32_t result) { loop_->EndModal(result); }

  CConsoleMenuBar& MenuBar() { return *menuBar_; }
  virtual bool ShowMenuBar();
  virtual bool HideMenuBar();
  bool MenuBarHidden() const { return menuBar_->BarHidden(); }
  QRect MenuBarRect() const { return menuBar_->BarRect(); }

  // File dialogs: 0 with the chosen path, or 24 when cancelled. `filter` is a list of name
  // endings separated by ';' (".tn3;.tnc"), empty for every file. The desktop's file chooser
  // asks when the session has one (the file-chooser portal on the session bus) and the console
  // is a window of the window system; otherwise the dialog inside the console asks.
  virtual int32_t GetFile(CFileSp& out, const std::string& filter = {});
  // `pathLimit`, when not 0, is the most bytes the whole chosen path may have (a reader or writer
  // given a field of its own); the console's dialog refuses a longer one in its message line.
  virtual int32_t PutFile(CFileSp& out, bool& exists, const std::string& filter = {},
                          const std::string& defaultExtension = {}, const std::string& initialName = {},
                          size_t pathLimit = 0);
  void SetDialogFolder(const std::string& folder) { dialogFolder_ = folder; }
  // Where a file dialog starts: by default the folder last chosen ("" for the home folder).
  virtual std::string DialogStartFolder() { return dialogFolder_; }
  // A file was chosen in this folder; it is remembered for the next dialog.
  virtual void NoteChosenFolder(const std::string& folder) { dialogFolder_ = folder; }
  const std::string& DialogFolder() const { return dialogFolder_; }

  // Text goes through the system clipboard; pictures stay in the process, as device-independent
  // bitmaps would, since the window system's clipboard cannot carry ours.
  bool SetClipboardText(const std::string& text) { return console_->Backend().SetClipboardText(text); }
  bool ClipboardText(std::string& out) { return console_->Backend().ClipboardText(out); }
  void SetClipboardPicture(const CImage& picture);
  // 0 and the picture, or 6 when the clipboard holds none.
  int32_t ClipboardPicture(CImage& out) const;

  void Minimise() { console_->Backend().Minimise(); }
  const std::vector<std::string>& DroppedFiles() const { return dropped_; }
  void ClearDroppedFiles() { dropped_.clear(); }

  // The words of the error box; the program reads them from its data folder at start-up.
  CResultTexts& ResultTexts() { return resultTexts_; }
  // Every message the error box showed, in order.
  const std::vector<std::string>& ErrorMessages() const { return errorMessages_; }

  // CRunLoop::Client.
  void HandleDrop(const std::string& path) override { dropped_.push_back(path); }
  void ShowError(int32_t error, const CFailedFile* file) override;

 private:
  // The chosen path in `path`: 0, or 24 when cancelled.
  int32_t ChooseFile(bool save, const std::string& filter, const std::string& defaultExtension,
                     const std::string& initialName, std::string& path, size_t pathLimit = 0);
  // False when there is no desktop chooser to ask (the caller shows the console's dialog).
  bool ChooseOnDesktop(bool save, const std::string& filter, const std::string& defaultExtension,
                       const std::string& initialName, std::string& path, int32_t& result);

  // Feeds CAppl's input state from the console.
  struct InputFeed : CApplBackend {
    CConsole* console = nullptr;
    CInputState InputState() override;
  };

  InputFeed feed_;
  std::unique_ptr<CConsole> console_;
  std::unique_ptr<CRunLoop> loop_;
  std::unique_ptr<CConsoleMenuBar> menuBar_;
  std::unique_ptr<CImage> clipboardPicture_;
  std::vector<std::string> dropped_;
  std::string dialogFolder_;
  CResultTexts resultTexts_;
  std::vector<std::string> errorMessages_;
};
