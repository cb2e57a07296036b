#include "quorl/CWinAppl.h"

#include <filesystem>

#include "quorl/CFileDialog.h"
#include "quorl/CFileSp.h"
#include "quorl/CMessageBox.h"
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
  SetBackend(nullptr);
  menuBar_.reset();
  loop_.reset();
  console_.reset();
}

int32_t CWinAppl::Run() {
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

int32_t CWinAppl::GetFile(CFileSp& out, const std::string& filter) {
  BeginModality();
  CFileDialog dialog(CFileDialog::kOpen, dialogFolder_, filter, {}, {}, console_.get());
  std::string path;
  const int32_t result = dialog.Run(path);
  EndModality();
  if (result == kResultOK) {
    out.Set(path.c_str());
    dialogFolder_ = std::filesystem::path(path).parent_path().string();
  }
  return result;
}

int32_t CWinAppl::PutFile(CFileSp& out, bool& exists, const std::string& filter,
                          const std::string& defaultExtension, const std::string& initialName) {
  BeginModality();
  CFileDialog dialog(CFileDialog::kSave, dialogFolder_, filter, defaultExtension, initialName,
                     console_.get());
  std::string path;
  const int32_t result = dialog.Run(path);
  EndModality();
  if (result == kResultOK) {
    std::error_code ec;
    exists = std::filesystem::exists(path, ec);
    out.Set(path.c_str());
    out.SetFilterIndex(CFileDialog::FilterIndexOf(filter, path));
    dialogFolder_ = std::filesystem::path(path).parent_path().string();
  }
  return result;
}

void CWinAppl::SetClipboardPicture(const CImage& picture) {
  clipboardPicture_ = std::make_unique<CImage>(picture);
}

int32_t CWinAppl::ClipboardPicture(CImage& out) const {
  if (!clipboardPicture_) return kResultNotFound;
  return out.CopyIVs(*clipboardPicture_);
}
