/*
 * Turns a help name into a page in the help folder under the host's data folder and opens it with
 * the given opener or the desktop. A name is checked first, then mapped to a page, and the file is
 * tested before any viewer is started. Failures are both shown as warnings and returned as codes.
 * The build information box is separate from this path.
 */
#include "docwindow/CDocHelp.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "app/ApplResources.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvas.h"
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
  // Refuses two dots in a row anywhere, so a name like "a..b.html" is turned down as well.
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// The page for a name: a name without extension, or one of the old help format, means the index.
std::string PageFor(const std::string& name) {
  const size_t dot = name.rfind('.');
  // "Tarnvale 3D.hlp" and a bare "camera" both give index.html, while "camera.html" is kept. The
  // comparison is case sensitive, so ".HLP" is not taken for the old format.
  if (dot == std::string::npos || name.compare(dot, std::string::npos, kOldHelpExtension) == 0)
    return kHelpIndex;
  return name;
}

}  // namespace

int32_t CDocHelp::Open() {
  std::string name = kDefaultHelpFile;
  if (std::string listed; ApplicationText("help file", 0, listed)) name = listed;
  return OpenFile(name);
}

int32_t CDocHelp::OpenFile(const std::string& name) {
  if (!IsPlainName(name)) {
    host_.ShowWarning(kWarningHelpFailed);
    return kErrorBadName;
  }
  const std::string path = host_.DataFolder() + "/" + kHelpFolder + "/" + PageFor(name);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    // errno is read straight after stat, before another call can change it. Only a missing file or
    // folder on the path counts as not found.
    const int32_t err = errno == ENOENT || errno == ENOTDIR ? kResultNotFound : kErrorUnreadable;
    if (err == kResultNotFound)
      host_.ShowHelpWarning(kWarningHelpMissing, path);
    else
      host_.ShowWarning(kWarningHelpFailed);
    return err;
  }
  // A folder or device of that name is reported as a missing page.
  if (!S_ISREG(info.st_mode)) {
    host_.ShowHelpWarning(kWarningHelpMissing, path);
    return kResultNotFound;
  }
  const int32_t opened = opener_ ? opener_(path) : QuorlOpenWithDesktop(path);
  // Without a viewer the user can still read the page: the warning says where it is.
  if (opened == kErrorNoViewer)
    host_.ShowHelpWarning(kWarningNoHelpViewer, path);
  else if (opened != 0)
    host_.ShowWarning(kWarningHelpFailed);
  return opened;
}

int32_t CDocHelp::ShowBuildInformation() {
  const std::string text = std::string(TARNVALE_BUILD_NUMBER) + "\nBuild Date: " + TARNVALE_BUILD_DATE;
  // Brackets the box's run; the matching EndModality must follow once it closes.
  if (CAppl* appl = CAppl::Appl()) appl->BeginModality();
  CMessageBox box(text, canvas_.Console(), "Tarnvale 3D Build Information");
  box.Run();
  if (CAppl* appl = CAppl::Appl()) appl->EndModality();
  return 0;
}
