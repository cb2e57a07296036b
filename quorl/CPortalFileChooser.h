#pragma once
// The desktop's own file chooser, asked over the session bus (the file-chooser portal's OpenFile
// and SaveFile). A desktop session has one; a bare X server, a headless run or a session without
// the portal has none, and the caller falls back to the dialog inside the console.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct DBusConnection;

class CPortalFileChooser {
 public:
  struct Request {
    bool save = false;
    std::string title;
    std::string parentWindow;          // "x11:<hex window id>", or "" for none
    std::string folder;                // where the chooser starts ("" leaves it to the chooser)
    std::string name;                  // the name a save proposes
    std::vector<std::string> endings;  // ".tn3" ...; empty for every file
  };
  enum class Outcome { kChosen, kCancelled, kUnavailable };
  struct Answer {
    Outcome outcome = Outcome::kUnavailable;
    std::string path;
  };

  static constexpr const char* kService = "org.freedesktop.portal.Desktop";
  static constexpr const char* kObject = "/org/freedesktop/portal/desktop";
  static constexpr const char* kInterface = "org.freedesktop.portal.FileChooser";
  static constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

  // Connects to the bus at `address`; an empty address means the session bus named by
  // DBUS_SESSION_BUS_ADDRESS (none is started when that is not set).
  explicit CPortalFileChooser(const std::string& address = {});
  ~CPortalFileChooser();
  CPortalFileChooser(const CPortalFileChooser&) = delete;
  CPortalFileChooser& operator=(const CPortalFileChooser&) = delete;

  // Connected, and the portal's service is on the bus.
  bool Available() const;
  // Asks the chooser and waits for its answer. `keepWaiting` is called about every 50 ms while
  // the chooser is up (the program keeps its window drawn); when it answers false the request is
  // closed and counts as cancelled. kUnavailable when the portal refused or vanished.
  Answer Choose(const Request& request, const std::function<bool()>& keepWaiting);

  // The local path a "file://" URI names ("" for another kind of URI).
  static std::string PathOfUri(const std::string& uri);

 private:
  struct Closer {
    void operator()(DBusConnection* c) const;
  };
  std::unique_ptr<DBusConnection, Closer> bus_;
  uint32_t requests_ = 0;
};
