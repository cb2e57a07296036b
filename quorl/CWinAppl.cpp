/*
 * Builds the application from a console, a run loop and a menu bar, and adds the modal parts: the
 * error box and the file dialogs, which run between BeginModality and EndModality. A file request
 * goes through ChooseFile, which tries the desktop's chooser first and turns to the console's
 * dialog when that one cannot ask. GetFile and PutFile change their outputs only when a path was
 * chosen.
 */
#include "quorl/CWinAppl.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "quorl/CFileDialog.h"
#include "quorl/CFileSp.h"
#include "quorl/CMessageBox.h"
#include "quorl/CPortalFileChooser.h"
#include "quorl/QuorlTypes.h"

CInputState CWinAppl::InputFeed::InputState() {
  CInputState s;
  if (!console) return s;
  s.button = console->ButtonDown();
  s.pointer = console->PointerLoc();
  const uint32_t m = console->Modifiers();
  s.shift = m & kModShift, s.control = m & kModControl, s.option = m & kModOption;
  s.command = m & kModCommand;
  return s;
}

CWinAppl::CWinAppl(std::unique_ptr<CBackend> backend, int32_t width, int32_t height)
    : console_(std::make_unique<CConsole>(width, height, std::move(backend))) {
  loop_ = std::make_unique<CRunLoop>(*console_, this);
  menuBar_ = std::make_unique<CConsoleMenuBar>(console_.get());
  feed_.console = console_.get();
  SetBackend(&feed_);
}

CWinAppl::~CWinAppl() {
  // The feed points at the console, so it is withdrawn before anything goes; the loop and the menu
  // bar were built on the console and so go before it.
  SetBackend(nullptr);
  menuBar_.reset();
  loop_.reset();
  console_.reset();
}

int32_t CWinAppl::Run() {
  // RunEnd is not reached after a failed RunBegin, so an override that fails must undo its own
  // partial work.
  if (int32_t err = RunBegin()) return err;
  loop_->Run();
  RunEnd();
  return kResultOK;
}

bool CWinAppl::ShowMenuBar() {
  menuBar_->ShowBar();
  return true;
}

bool CWinAppl::HideMenuBar() {
  menuBar_->HideBar();
  return true;
}

void CWinAppl::ShowError(int32_t error, const CFailedFile* file) {
  errorMessages_.push_back(resultTexts_.Message(error, file));
  BeginModality();
  CMessageBox box(errorMessages_.back(), console_.get());
  box.Run();
  EndModality();
}

namespace {
// Splits at each ';' and drops empty pieces, so ".tn3;;.tnc;" gives ".tn3" and ".tnc". After the
// last separator find returns npos, which min turns into the end of the string.
std::vector<std::string> Endings(const std::string& filter) {
  std::vector<std::string> out;
  for (size_t start = 0; start <= filter.size();) {
    const size_t end = std::min(filter.find(';', start), filter.size());
    if (end > start) out.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  return out;
}
}  // namespace

bool CWinAppl::ChooseOnDesktop(bool save, const std::string& filter, const std::string& defaultExtension,
                               const std::string& initialName, std::string& path, int32_t& result) {
  CPortalFileChooser::Request request;
  request.parentWindow = console_->Backend().WindowHandle();
  if (request.parentWindow.empty()) return false;  // no window the desktop knows: headless
  CPortalFileChooser portal;
  if (!portal.Available()) return false;
  request.save = save;
  request.title = save ? "Save" : "Open";
  request.folder = DialogStartFolder();
  if (request.folder.empty()) request.folder = CFileDialog::HomeFolder();
  request.name = initialName;
  request.endings = Endings(filter);
  // While the chooser is up the window keeps being drawn; input waits for it to close, and an
  // end request closes it.
  CConsole& c = *console_;
  const auto answer = portal.Choose(request, [&c] {
    c.Poll();
    CEvent ev;
    while (c.TakeEvent(CEvent::kAllMask, ev)) {
      // A terminate event is posted back so that it outlives the chooser. The function must then
      // return at once, or this loop would take the same event again.
      if (ev.kind == CEvent::kTerminate) c.Post(ev);
      if (ev.kind == CEvent::kTerminate || ev.kind == CEvent::kQuit) return false;
    }
    c.Update();
    return true;
  });
  // False means only that the desktop could not ask, and it brings up the console's dialog. A
  // cancelled chooser returns true with kResultCancelled, so the user is not asked a second time.
  if (answer.outcome == CPortalFileChooser::Outcome::kUnavailable) return false;
  result = answer.outcome == CPortalFileChooser::Outcome::kChosen ? kResultOK : kResultCancelled;
  path = answer.path;
  // Only a name without an extension is completed: with ".tn3", "song" becomes "song.tn3" and
  // "song.txt" stays. The default is appended as it is, so it must bring its own dot.
  if (result == kResultOK && save && !defaultExtension.empty() &&
      std::filesystem::path(path).extension().empty())
    path += defaultExtension;
  return true;
}

int32_t CWinAppl::ChooseFile(bool save, const std::string& filter, const std::string& defaultExtension,
                             const std::string& initialName, std::string& path, size_t pathLimit) {
  BeginModality();
  int32_t result = kResultCancelled;
  if (!ChooseOnDesktop(save, filter, defaultExtension, initialName, path, result)) {
    CFileDialog dialog(save ? CFileDialog::kSave : CFileDialog::kOpen, DialogStartFolder(), filter,
                       defaultExtension, initialName, console_.get());
    if (pathLimit > 0) dialog.LimitPath(pathLimit);
    result = dialog.Run(path);
  }
  EndModality();
  return result;
}

int32_t CWinAppl::GetFile(CFileSp& out, const std::string& filter) {
  std::string path;
  const int32_t result = ChooseFile(false, filter, {}, {}, path);
  if (result == kResultOK) {
    out.Set(path.c_str());
    NoteChosenFolder(std::filesystem::path(path).parent_path().string());
  }
  return result;
}

int32_t CWinAppl::PutFile(CFileSp& out, bool& exists, const std::string& filter,
                          const std::string& defaultExtension, const std::string& initialName,
                          size_t pathLimit) {
  std::string path;
  const int32_t result = ChooseFile(true, filter, defaultExtension, initialName, path, pathLimit);
  if (result == kResultOK) {
    std::error_code ec;
    // With an error code passed in, a path that cannot be examined counts as not existing instead
    // of throwing.
    exists = std::filesystem::exists(path, ec);
    out.Set(path.c_str());
    out.SetFilterIndex(CFileDialog::FilterIndexOf(filter, path));
    NoteChosenFolder(std::filesystem::path(path).parent_path().string());
  }
  return result;
}

void CWinAppl::SetClipboardPicture(const CImage& picture) {
  // The new picture is built before the old one is let go, so an exception while building it
  // leaves the earlier clipboard picture in place.
  clipboardPicture_ = std::make_unique<CImage>(picture);
}

int32_t CWinAppl::ClipboardPicture(CImage& out) const {
  if (!clipboardPicture_) return kResultNotFound;
  return out.CopyIVs(*clipboardPicture_);
}
