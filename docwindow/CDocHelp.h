#pragma once
// The help pages and the build information. Help is a set of HTML pages in the data folder's
// "help" folder, opened with the desktop's own viewer; the "help file" text names the page.
#include <cstdint>
#include <functional>
#include <string>

class CCanvas;

class CDocHelp {
 public:
  // The entries of the window's warnings that help shows: it could not be opened; the page is
  // missing; no program to show it.
  enum Warning : int32_t { kWarningHelpFailed = 3, kWarningHelpMissing = 4, kWarningNoHelpViewer = 7 };

  // What help asks of the document window.
  class Host {
   public:
    // The program's data folder.
    virtual std::string DataFolder() const = 0;
    // Shows an entry of the window's warnings.
    virtual void ShowWarning(int32_t n) = 0;
    // The same for a warning about a help page: the page's path stands in for "%s" in its text.
    virtual void ShowHelpWarning(int32_t n, const std::string& page) = 0;

   protected:
    ~Host() = default;
  };

  // What opens a help page (the desktop's viewer unless a test sets another): 0, -43 no viewer,
  // -36 the viewer failed.
  using Opener = std::function<int32_t(const std::string& path)>;

  // The canvas's console shows the build information.
  CDocHelp(Host& host, const CCanvas& canvas) : host_(host), canvas_(canvas) {}

  // Opens the page named by the "help file" text with the desktop's viewer; 0, or the error
  // after the warning was shown.
  int32_t Open();
  // The same for a page name: a plain name (no folder, no ".."); ".hlp" or no extension means
  // the index page.
  int32_t OpenFile(const std::string& name);
  void SetOpener(Opener opener) { opener_ = std::move(opener); }
  // The build number and date in a message box; 0.
  int32_t ShowBuildInformation();

 private:
  Host& host_;
  const CCanvas& canvas_;
  Opener opener_;
};
