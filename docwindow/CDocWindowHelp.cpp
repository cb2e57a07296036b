// The help pages and the build information. Help is a set of HTML pages in the data folder's
// "help" folder, opened with the desktop's own viewer; the "help file" text names the page.
#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "app/ApplResources.h"
#include "docwindow/CDocWindow.h"
#include "quorl/CAppl.h"
#include "quorl/CMessageBox.h"
#include "quorl/QuorlOpener.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr const char* kDefaultHelpFile = "Tarnvale 3D.hlp";
constexpr const char* kHelpIndex = "index.html";
constexpr const char* kHelpFolder = "help";
constexpr const char* kOldHelpExtension = ".hlp";
constexpr int32_t kErrorNoViewer = -43;
constexpr int32_t kErrorBadName = -37;
constexpr int32_t kErrorUnreadable = -36;

// A page name must stay inside the help folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// The page for a name: a name without extension, or one of the old help format, means the index.
std::string PageFor(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.compare(dot, std::string::npos, kOldHelpExtension) == 0)
    return kHelpIndex;
  return name;
}

}  // namespace

int32_t CDocWindow::OpenHelp() {
  std::string name = kDefaultHelpFile;
  if (std::string listed; ApplicationText("help file", 0, listed)) name = listed;
  return OpenHelpFile(name);
}

int32_t CDocWindow::OpenHelpFile(const std::string& name) {
  if (!IsPlainName(name)) {
    ShowWarning(kWarningHelpFailed);
    return kErrorBadName;
  }
  const std::string path = DataFolder() + "/" + kHelpFolder + "/" + PageFor(name);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    const int32_t err = errno == ENOENT || errno == ENOTDIR ? kResultNotFound : kErrorUnreadable;
    ShowWarning(err == kResultNotFound ? kWarningHelpMissing : kWarningHelpFailed);
    return err;
  }
  if (!S_ISREG(info.st_mode)) {
    ShowWarning(kWarningHelpMissing);
    return kResultNotFound;
  }
  const int32_t opened = helpOpener_ ? helpOpener_(path) : QuorlOpenWithDesktop(path);
  if (opened != 0) ShowWarning(opened == kErrorNoViewer ? kWarningHelpMissing : kWarningHelpFailed);
  return opened;
}

int32_t CDocWindow::ShowBuildInformation() {
  const std::string text = std::string(TARNVALE_BUILD_NUMBER) + "\nBuild Date: " + TARNVALE_BUILD_DATE;
  if (CAppl* appl = CAppl::Appl()) appl->BeginModality();
  CMessageBox box(text, Console(), "Tarnvale 3D Build Information");
  box.Run();
  if (CAppl* appl = CAppl::Appl()) appl->EndModality();
  return 0;
}
