// The desktop's file chooser asked over a private session bus, answered by a small stand-in for
// the file-chooser portal: what the program asks for (folder, parent window, name, filters), the
// file it gets back, a cancel, and the dialog inside the console where no portal answers.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

#include <dbus/dbus.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "quorl/CFileSp.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CPortalFileChooser.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlTypes.h"

namespace {

// A session bus of the test's own: dbus-daemon started for it and ended with it.
class PrivateBus {
 public:
  // Blocks until the daemon has printed its address. If the pipe, the fork or the program's start
  // fails, the address stays empty, which a test can assert on.
  PrivateBus() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      const int quiet = open("/dev/null", O_WRONLY);  // its notes on limits are no test output
      if (quiet >= 0) dup2(quiet, 2);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address", nullptr);
      // _exit ends the forked copy without running the test program's exit handlers or flushing
      // its buffered output a second time.
      _exit(127);
    }
    // The parent must give up its write end, or a daemon that dies without printing would leave
    // the read below waiting for ever.
    close(out[1]);
    char buffer[512];
    size_t got = 0;
    // The address may arrive in pieces, so reading goes on to a line break, the end of the pipe or
    // a full buffer.
    while (got < sizeof buffer - 1) {
      const ssize_t n = read(out[0], buffer + got, sizeof buffer - 1 - got);
      if (n <= 0) break;
      got += size_t(n);
      if (std::memchr(buffer, '\n', got)) break;
    }
    close(out[0]);
    address_.assign(buffer, got);
    address_ = address_.substr(0, address_.find('\n'));
  }
  ~PrivateBus() {
    // The guard matters: kill with -1 would signal every process this user may signal. Waiting
    // afterwards leaves no zombie.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// The portal's part: takes the name, answers OpenFile and SaveFile with a request object and
// then that request's Response, and keeps what each call asked for.
class FakePortal {
 public:
  // One recorded call; what the caller did not send stays empty. The folder keeps its raw bytes,
  // including the closing 0.
  struct Asked {
    std::string method, parentWindow, title, folder, name;
    std::vector<std::string> patterns;
  };

  // The connection is private, so it is not shared with the chooser's in the same process. The
  // name is requested before the thread starts, so the portal can be found as soon as the
  // constructor returns; from then on the thread uses the connection until it is joined.
  FakePortal(const std::string& address, uint32_t response, std::string uri)
      : response_(response), uri_(std::move(uri)) {
    DBusError e;
    dbus_error_init(&e);
    bus_ = dbus_connection_open_private(address.c_str(), &e);
    if (bus_ && dbus_bus_register(bus_, &e))
      dbus_bus_request_name(bus_, CPortalFileChooser::kService, DBUS_NAME_FLAG_DO_NOT_QUEUE, &e);
    dbus_error_free(&e);
    if (bus_) thread_ = std::thread([this] { Serve(); });
  }
  ~FakePortal() {
    stop_ = true;
    // The thread still uses the connection, so it is joined before the close. A private connection
    // has to be closed before its last reference is dropped.
    if (thread_.joinable()) thread_.join();
    if (bus_) {
      dbus_connection_close(bus_);
      dbus_connection_unref(bus_);
    }
  }
  // Returns a copy made under the lock, because the serving thread may be adding a call.
  std::vector<Asked> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  // Gives an empty string for an argument of another type. The text is copied, since the pointer
  // belongs to the message.
  static std::string Text(DBusMessageIter& it) {
    const char* s = nullptr;
    if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) return {};
    dbus_message_iter_get_basic(&it, &s);
    return s ? s : "";
  }

  // The options are a dictionary of string keys and variant values. Each value is reached by
  // stepping past the key and opening the variant; keys not named here are ignored.
  void ReadOptions(DBusMessageIter& options, Asked& asked, std::string& token) {
    DBusMessageIter dict;
    for (dbus_message_iter_recurse(&options, &dict);
         dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
      DBusMessageIter entry, value;
      dbus_message_iter_recurse(&dict, &entry);
      const std::string key = Text(entry);
      dbus_message_iter_next(&entry);
      dbus_message_iter_recurse(&entry, &value);
      if (key == "handle_token") token = Text(value);
      if (key == "current_name") asked.name = Text(value);
      if (key == "current_folder" && dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_ARRAY) {
        DBusMessageIter bytes;
        dbus_message_iter_recurse(&value, &bytes);
        const char* data = nullptr;
        int n = 0;
        // The bytes come with a count, so a 0 among them is kept for the test to see.
        dbus_message_iter_get_fixed_array(&bytes, &data, &n);
        asked.folder.assign(data, size_t(n));
      }
      if (key == "filters") {  // a(sa(us)): every pattern of every filter
        DBusMessageIter filters, filter, patterns, pattern;
        for (dbus_message_iter_recurse(&value, &filters);
             dbus_message_iter_get_arg_type(&filters) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&filters)) {
          dbus_message_iter_recurse(&filters, &filter);
          // Steps past the filter's name to its list of patterns.
          dbus_message_iter_next(&filter);
          for (dbus_message_iter_recurse(&filter, &patterns);
               dbus_message_iter_get_arg_type(&patterns) == DBUS_TYPE_STRUCT;
               dbus_message_iter_next(&patterns)) {
            dbus_message_iter_recurse(&patterns, &pattern);
            // Each pattern is a number and then a text; only the text is kept.
            dbus_message_iter_next(&pattern);
            asked.patterns.push_back(Text(pattern));
          }
        }
      }
    }
  }

  // Runs on the serving thread. Records the call, returns the path of a request object, then sends
  // that object's Response with the outcome fixed in the constructor.
  void Answer(DBusMessage* call) {
    Asked asked;
    asked.method = dbus_message_get_member(call);
    DBusMessageIter it;
    std::string token;
    if (dbus_message_iter_init(call, &it)) {
      asked.parentWindow = Text(it);
      dbus_message_iter_next(&it);
      asked.title = Text(it);
      dbus_message_iter_next(&it);
      ReadOptions(it, asked, token);
    }
    {
      // Recorded before anything is sent, so a test that has its answer from the chooser also
      // finds the call in the list.
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(asked);
    }
    // The request path is built from the caller's bus name and its token: ":1.42" with token "t"
    // ends in "/1_42/t". Dots are replaced because an object path cannot contain them.
    std::string sender = dbus_message_get_sender(call) + 1;  // without the ':'
    std::replace(sender.begin(), sender.end(), '.', '_');
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    DBusMessage* reply = dbus_message_new_method_return(call);
    const char* p = path.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    // Sending only queues the message, and the queue holds its own reference, so ours can go at
    // once. The reply is queued ahead of the signal, and the flush at the end pushes both out.
    dbus_connection_send(bus_, reply, nullptr);
    dbus_message_unref(reply);

    DBusMessage* signal = dbus_message_new_signal(p, CPortalFileChooser::kRequestInterface, "Response");
    DBusMessageIter args, results, entry, variant, uris;
    dbus_message_iter_init_append(signal, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &response_);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &results);
    // A cancel has no file, so its results are an empty dictionary. Otherwise each container is
    // closed from the innermost outwards before the next is used.
    if (!uri_.empty()) {
      const char* key = "uris";
      const char* uri = uri_.c_str();
      dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
      dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
      dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
      dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &uri);
      dbus_message_iter_close_container(&variant, &uris);
      dbus_message_iter_close_container(&entry, &variant);
      dbus_message_iter_close_container(&results, &entry);
    }
    dbus_message_iter_close_container(&args, &results);
    dbus_connection_send(bus_, signal, nullptr);
    dbus_message_unref(signal);
    dbus_connection_flush(bus_);
  }

  void Serve() {
    // Waits at most 20 ms at a time so that a stop is noticed soon; a lost connection also ends
    // the loop. Each popped message is owned here and must be released, whether or not it was
    // answered.
    while (!stop_ && dbus_connection_read_write(bus_, 20)) {
      while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
        if (dbus_message_is_method_call(m, CPortalFileChooser::kInterface, "OpenFile") ||
            dbus_message_is_method_call(m, CPortalFileChooser::kInterface, "SaveFile"))
          Answer(m);
        dbus_message_unref(m);
      }
    }
  }

  DBusConnection* bus_ = nullptr;
  dbus_uint32_t response_;
  std::string uri_;
  // Atomic because the test's thread sets it while the serving thread reads it.
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Asked> calls_;
  std::thread thread_;
};

// The shell's exit status is 0 only if the program is found; tests that need a bus skip themselves
// otherwise.
bool HaveBusDaemon() { return std::system("command -v dbus-daemon >/dev/null 2>&1") == 0; }

// A console that is a window of the window system, as far as the portal's parent goes.
class WindowedBackend : public CHeadlessBackend {
 public:
  std::string WindowHandle() const override { return "x11:4a00007"; }
};

class PortalAppl : public CWinAppl {
 public:
  explicit PortalAppl(std::unique_ptr<CBackend> backend) : CWinAppl(std::move(backend), 320, 240) {}
};

// The session bus the program sees, for one test.
class SessionBusVariable {
 public:
  // An empty address leaves none set.
  explicit SessionBusVariable(const std::string& address) {
    // The old value is copied at once, as changing the variable may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old_ = old, had_ = true;
    if (address.empty())
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~SessionBusVariable() {
    if (had_)
      setenv("DBUS_SESSION_BUS_ADDRESS", old_.c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  std::string old_;
  // Tells a variable that was unset from one that was set but empty, so the destructor restores
  // either exactly.
  bool had_ = false;
};

}  // namespace

// An empty result means the address names no usable local file: another host, another scheme or an
// encoded 0 byte. Escapes decode to bytes, so %C3%A9 becomes one UTF-8 letter, while an escape cut
// short stays as written.
TEST(PortalFileChooser, AFileUriGivesItsLocalPath) {
  const struct {
    const char* uri;
    const char* path;
  } cases[] = {
      {"file:///home/me/scene.tn3", "/home/me/scene.tn3"},
      {"file:///home/me/with%20space%C3%A9.tn3", "/home/me/with space\xC3\xA9.tn3"},
      {"file://localhost/tmp/a.bmp", "/tmp/a.bmp"},
      {"file://otherhost/tmp/a.bmp", ""},
      {"https://example.org/a.bmp", ""},
      {"file:///tmp/bad%00name", ""},
      {"file:///tmp/cut%2", "/tmp/cut%2"},
  };
  for (const auto& c : cases) EXPECT_EQ(CPortalFileChooser::PathOfUri(c.uri), c.path) << c.uri;
}

// Response 0 with a file means chosen; both 1 and 2 come back as cancelled, with an empty path.
TEST(PortalFileChooser, AsksWithTheFolderWindowNameAndFiltersAndTakesTheAnswer) {
  if (!HaveBusDaemon()) GTEST_SKIP() << "no dbus-daemon";
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  struct Case {
    const char* what;
    bool save;
    uint32_t response;
    std::string uri;
    CPortalFileChooser::Outcome outcome;
    std::string path;
  } const cases[] = {
      {"a chosen file", false, 0, "file:///data/my%20pictures/rock.bmp", CPortalFileChooser::Outcome::kChosen,
       "/data/my pictures/rock.bmp"},
      {"a chosen name to save", true, 0, "file:///data/out.tn3", CPortalFileChooser::Outcome::kChosen,
       "/data/out.tn3"},
      {"cancelled", true, 1, "", CPortalFileChooser::Outcome::kCancelled, ""},
      {"ended another way", false, 2, "", CPortalFileChooser::Outcome::kCancelled, ""},
  };
  // Each round has its own portal, whose connection closes at the end of the round and gives up
  // the bus name. The next one asks for that name without queueing, so it could not get it from a
  // portal still holding it.
  for (const Case& c : cases) {
    FakePortal portal(bus.Address(), c.response, c.uri);
    CPortalFileChooser chooser(bus.Address());
    ASSERT_TRUE(chooser.Available()) << c.what;
    CPortalFileChooser::Request request;
    request.save = c.save;
    request.title = c.save ? "Save" : "Open";
    request.parentWindow = "x11:1c00003";
    request.folder = "/data/my pictures";
    request.name = "untitled.tn3";
    request.endings = {".tn3", ".tnc"};
    const auto answer = chooser.Choose(request, [] { return true; });
    EXPECT_EQ(answer.outcome, c.outcome) << c.what;
    EXPECT_EQ(answer.path, c.path) << c.what;
    const auto calls = portal.Calls();
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0].method, c.save ? "SaveFile" : "OpenFile") << c.what;
    EXPECT_EQ(calls[0].parentWindow, "x11:1c00003") << c.what;
    EXPECT_EQ(calls[0].title, request.title) << c.what;
    // The length is explicit because a plain literal would stop at the 0: 17 characters and the 0
    // make 18.
    EXPECT_EQ(calls[0].folder, std::string("/data/my pictures\0", 18))
        << "a path of bytes ending in 0: " << c.what;
    EXPECT_EQ(calls[0].name, c.save ? "untitled.tn3" : "") << "only a save proposes a name: " << c.what;
    // Each ending turns into a pattern by gaining a star: ".tn3" is sent as "*.tn3".
    EXPECT_EQ(calls[0].patterns, (std::vector<std::string>{"*.tn3", "*.tnc"})) << c.what;
  }
}

// Covers no address, an address nobody listens on and a live bus lacking the service. The first
// two need no daemon, so they run before the skip.
TEST(PortalFileChooser, WithoutThePortalOnTheBusItIsNotAvailable) {
  {
    // The inner scope puts the environment back before the remaining checks.
    SessionBusVariable none("");
    EXPECT_FALSE(CPortalFileChooser().Available()) << "no session bus named: none is started";
  }
  EXPECT_FALSE(CPortalFileChooser("unix:path=/nonexistent/bus").Available());
  if (!HaveBusDaemon()) GTEST_SKIP() << "no dbus-daemon";
  PrivateBus bus;
  CPortalFileChooser chooser(bus.Address());
  EXPECT_FALSE(chooser.Available()) << "a bus without the portal";
  CPortalFileChooser::Request request;
  // Choosing anyway reports the portal as unavailable, distinct from a cancel, so a caller can
  // tell when to ask another way.
  EXPECT_EQ(chooser.Choose(request, [] { return true; }).outcome, CPortalFileChooser::Outcome::kUnavailable);
}

// The application asks the portal, parented to its window and starting in the remembered folder,
// and keeps the answer; without a portal on the session bus its own dialog asks.
TEST(PortalFileChooser, TheApplicationUsesThePortalWhenThereIsOneElseItsOwnDialog) {
  if (!HaveBusDaemon()) GTEST_SKIP() << "no dbus-daemon";
  PrivateBus bus;
  // Declared before the application so that it outlives it: the variable is restored only after
  // the application is gone, and the bus ends last.
  SessionBusVariable session(bus.Address());
  auto backend = std::make_unique<WindowedBackend>();
  // Ownership moves to the application below; this plain pointer is kept to script the console's
  // dialog later.
  WindowedBackend* windowed = backend.get();
  PortalAppl appl(std::move(backend));
  appl.SetDialogFolder("/data/scenes");
  {
    FakePortal portal(bus.Address(), 0, "file:///data/elsewhere/valley");
    CFileSp chosen;
    // Starts as true so that the false expected below must have been written by PutFile.
    bool exists = true;
    ASSERT_EQ(appl.PutFile(chosen, exists, ".tn3", ".tn3", "valley.tn3"), kResultOK);
    EXPECT_EQ(chosen.PathString(), "/data/elsewhere/valley.tn3") << "the extension is added";
    EXPECT_FALSE(exists);
    EXPECT_EQ(appl.DialogFolder(), "/data/elsewhere");
    const auto calls = portal.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].parentWindow, "x11:4a00007");
    EXPECT_EQ(calls[0].folder, std::string("/data/scenes\0", 13));
    EXPECT_EQ(calls[0].name, "valley.tn3");
  }
  {
    FakePortal portal(bus.Address(), 1, "");
    CFileSp chosen;
    EXPECT_EQ(appl.GetFile(chosen, ".tn3"), kResultCancelled);
    EXPECT_EQ(appl.DialogFolder(), "/data/elsewhere") << "a cancel keeps the folder";
    // Shows that the cancel came from the portal and not from the console's own dialog.
    EXPECT_EQ(portal.Calls().size(), 1u);
  }
  // No portal: the console's own dialog asks (here, a scripted answer).
  windowed->QueuePath("/data/own/dialog.tn3");
  // The bus still runs, but the previous portal left it with its scope, so this request falls
  // through to the queued path.
  CFileSp chosen;
  ASSERT_EQ(appl.GetFile(chosen, ".tn3"), kResultOK);
  EXPECT_EQ(chosen.PathString(), "/data/own/dialog.tn3");
}
