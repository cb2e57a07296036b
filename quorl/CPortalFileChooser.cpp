/*
 * Asks the desktop's file chooser over D-Bus and turns its answer into a local path. The
 * constructor opens and registers a private bus connection; if that fails, bus_ stays null, and
 * Available and Choose give up at once. Choose builds the request with the Add helpers, sends it,
 * and polls the same connection for the signal that carries the user's answer, which FirstUri and
 * PathOfUri reduce to a path. It blocks its caller meanwhile, with keepWaiting as the way to stay
 * responsive or to give up.
 */
#include "quorl/CPortalFileChooser.h"

#include <cstdlib>

#include <dbus/dbus.h>
#include <unistd.h>

namespace {
constexpr int kCallTimeoutMs = 10000;  // the portal answers at once; its chooser answers later
constexpr int kPollMs = 50;
constexpr uint32_t kResponseChosen = 0;

struct MessageUnref {
  void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A D-Bus error that frees itself.
struct Error {
  DBusError e;
  Error() { dbus_error_init(&e); }
  ~Error() { dbus_error_free(&e); }
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  bool Set() const { return dbus_error_is_set(&e); }
};

// Opens a dictionary entry, writes its key and opens the variant for the value. The caller
// supplies the iterators, since entry and variant stay open until CloseEntry gets the same ones.
void OpenEntry(DBusMessageIter& dict, DBusMessageIter& entry, DBusMessageIter& value, const char* key,
               const char* signature) {
  dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &value);
}

// Containers close from the inside out, the variant before its entry, as libdbus requires.
void CloseEntry(DBusMessageIter& dict, DBusMessageIter& entry, DBusMessageIter& value) {
  dbus_message_iter_close_container(&entry, &value);
  dbus_message_iter_close_container(&dict, &entry);
}

void AddString(DBusMessageIter& dict, const char* key, const std::string& text) {
  DBusMessageIter entry, value;
  OpenEntry(dict, entry, value, key, "s");
  // libdbus takes the address of the value, which for a string is the address of its pointer, so a
  // named variable is needed.
  const char* s = text.c_str();
  dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &s);
  CloseEntry(dict, entry, value);
}

void AddBool(DBusMessageIter& dict, const char* key, bool on) {
  DBusMessageIter entry, value;
  OpenEntry(dict, entry, value, key, "b");
  // dbus_bool_t is four bytes wide, so the address of a C++ bool would not do.
  const dbus_bool_t b = on ? TRUE : FALSE;
  dbus_message_iter_append_basic(&value, DBUS_TYPE_BOOLEAN, &b);
  CloseEntry(dict, entry, value);
}

// A folder goes as bytes ending in a zero byte: a path need not be valid text.
void AddBytes(DBusMessageIter& dict, const char* key, const std::string& bytes) {
  DBusMessageIter entry, value, array;
  OpenEntry(dict, entry, value, key, "ay");
  dbus_message_iter_open_container(&value, DBUS_TYPE_ARRAY, "y", &array);
  const char* data = bytes.c_str();
  // The count includes the zero byte that c_str() guarantees: "/tmp" goes as 5 bytes.
  dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &data, int(bytes.size() + 1));
  dbus_message_iter_close_container(&value, &array);
  CloseEntry(dict, entry, value);
}

// One filter, "Files", of glob patterns ("*.tn3"): a(sa(us)).
void AddFilters(DBusMessageIter& dict, const std::vector<std::string>& endings) {
  // Two endings give one filter holding two patterns, so files of either kind show together. Each
  // container is opened from its parent's iterator and closed in the reverse order.
  DBusMessageIter entry, value, filters, filter, patterns, pattern;
  OpenEntry(dict, entry, value, "filters", "a(sa(us))");
  dbus_message_iter_open_container(&value, DBUS_TYPE_ARRAY, "(sa(us))", &filters);
  dbus_message_iter_open_container(&filters, DBUS_TYPE_STRUCT, nullptr, &filter);
  const char* label = "Files";
  dbus_message_iter_append_basic(&filter, DBUS_TYPE_STRING, &label);
  dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &patterns);
  for (const std::string& ending : endings) {
    const std::string glob = "*" + ending;
    const char* g = glob.c_str();
    const dbus_uint32_t kind = 0;  // a glob, not a MIME type
    dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern);
    dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &kind);
    dbus_message_iter_append_basic(&pattern, DBUS_TYPE_STRING, &g);
    dbus_message_iter_close_container(&patterns, &pattern);
  }
  dbus_message_iter_close_container(&filter, &patterns);
  dbus_message_iter_close_container(&filters, &filter);
  dbus_message_iter_close_container(&value, &filters);
  CloseEntry(dict, entry, value);
}

// The first of the "uris" in a Response's results (a{sv}), "" when there is none.
std::string FirstUri(DBusMessageIter& results) {
  // Past the last argument the iterator's type is invalid, so a signal without results ends here.
  if (dbus_message_iter_get_arg_type(&results) != DBUS_TYPE_ARRAY) return {};
  DBusMessageIter dict;
  for (dbus_message_iter_recurse(&results, &dict);
       dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, value, uris;
    dbus_message_iter_recurse(&dict, &entry);
    const char* key = nullptr;
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    dbus_message_iter_get_basic(&entry, &key);
    // An entry with another key, or of the wrong shape, is passed over rather than ending the
    // search.
    if (std::string(key) != "uris" || !dbus_message_iter_next(&entry)) continue;
    dbus_message_iter_recurse(&entry, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_ARRAY) continue;
    dbus_message_iter_recurse(&value, &uris);
    if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) continue;
    const char* uri = nullptr;
    dbus_message_iter_get_basic(&uris, &uri);
    // The text belongs to the message; returning a std::string copies it out before the message is
    // freed. Further URIs are ignored.
    return uri ? uri : "";
  }
  return {};
}

// The digit's value, 0 to 15, or -1 for another character, which PathOfUri takes as no escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void CPortalFileChooser::Closer::operator()(DBusConnection* c) const {
  // libdbus wants a private connection closed before its last reference goes.
  dbus_connection_close(c);
  dbus_connection_unref(c);
}

CPortalFileChooser::CPortalFileChooser(const std::string& address) {
  std::string where = address;
  if (where.empty()) {
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!session || !*session) return;
    where = session;
  }
  Error error;
  // Private, because Choose pops and drops messages that are not its answer, which would rob
  // another user of a shared connection.
  DBusConnection* c = dbus_connection_open_private(where.c_str(), &error.e);
  if (!c) return;
  bus_.reset(c);
  // Keeps libdbus from ending the process when the bus drops; Choose notices the loss itself.
  dbus_connection_set_exit_on_disconnect(c, FALSE);
  // The bus accepts other calls only after this registration.
  if (!dbus_bus_register(c, &error.e)) bus_.reset();
}

CPortalFileChooser::~CPortalFileChooser() = default;

bool CPortalFileChooser::Available() const {
  if (!bus_) return false;
  Error error;
  return dbus_bus_name_has_owner(bus_.get(), kService, &error.e) && !error.Set();
}

std::string CPortalFileChooser::PathOfUri(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return {};
  std::string rest = uri.substr(scheme.size());
  // "file://localhost/x" and "file:///x" both name /x; another host is no local file.
  if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
  if (rest.empty() || rest[0] != '/') return {};
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    const int hi = rest[i] == '%' && i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int lo = hi >= 0 ? HexValue(rest[i + 2]) : -1;
    if (lo >= 0) {
      const char byte = char(hi * 16 + lo);
      // A zero byte would cut the path short wherever it is used as a C string.
      if (byte == '\0') return {};
      path.push_back(byte);
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  return path;
}

CPortalFileChooser::Answer CPortalFileChooser::Choose(const Request& request,
                                                      const std::function<bool()>& keepWaiting) {
  Answer answer;
  if (!bus_) return answer;
  DBusConnection* c = bus_.get();
  // The process id and the running count keep the tokens of successive requests apart.
  const std::string token = "tarnvale" + std::to_string(getpid()) + "_" + std::to_string(++requests_);
  const char* rule = "type='signal',interface='org.freedesktop.portal.Request',member='Response'";
  Error error;
  // Added before the call goes out, so that a quick answer is not missed. Passing an error makes
  // libdbus wait for the bus to confirm the rule.
  dbus_bus_add_match(c, rule, &error.e);
  if (error.Set()) return answer;

  Message call(
      dbus_message_new_method_call(kService, kObject, kInterface, request.save ? "SaveFile" : "OpenFile"));
  if (!call) return answer;
  DBusMessageIter args, dict;
  dbus_message_iter_init_append(call.get(), &args);
  const char* parent = request.parentWindow.c_str();
  const char* title = request.title.c_str();
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  AddString(dict, "handle_token", token);
  AddBool(dict, "modal", true);
  // An empty folder, name or list of endings is left out, which leaves the matter to the chooser.
  if (!request.folder.empty()) AddBytes(dict, "current_folder", request.folder);
  if (request.save && !request.name.empty()) AddString(dict, "current_name", request.name);
  if (!request.endings.empty()) AddFilters(dict, request.endings);
  dbus_message_iter_close_container(&args, &dict);

  // This reply just names the request object; the user's choice comes later, as a Response signal
  // from that path.
  Message reply(dbus_connection_send_with_reply_and_block(c, call.get(), kCallTimeoutMs, &error.e));
  const char* handle = nullptr;
  if (!reply ||
      !dbus_message_get_args(reply.get(), &error.e, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID)) {
    // The outcome is still kUnavailable, its default. With a null error the removal does not wait
    // for the bus.
    dbus_bus_remove_match(c, rule, nullptr);
    return answer;
  }
  const std::string requestPath = handle;
  // Each round waits up to 50 ms for traffic, empties the queue and then asks keepWaiting, so an
  // answer already received wins over giving up.
  for (;;) {
    if (!dbus_connection_read_write(c, kPollMs)) break;  // the bus went away
    while (Message m{dbus_connection_pop_message(c)}) {
      if (!dbus_message_is_signal(m.get(), kRequestInterface, "Response") ||
          requestPath != (dbus_message_get_path(m.get()) ? dbus_message_get_path(m.get()) : ""))
        continue;
      DBusMessageIter it;
      // Anything but 0 counts as cancelled, and so does a signal without a number; FirstUri then
      // never sees an unset iterator.
      dbus_uint32_t response = 2;
      if (dbus_message_iter_init(m.get(), &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UINT32) {
        dbus_message_iter_get_basic(&it, &response);
        dbus_message_iter_next(&it);
      }
      answer.path = response == kResponseChosen ? PathOfUri(FirstUri(it)) : std::string();
      // A choice that names no local path, such as a URI of another scheme, is also reported as
      // cancelled.
      answer.outcome = answer.path.empty() ? Outcome::kCancelled : Outcome::kChosen;
      dbus_bus_remove_match(c, rule, nullptr);
      return answer;
    }
    // Without a keepWaiting the wait lasts until an answer comes or the bus is lost.
    if (keepWaiting && !keepWaiting()) {
      Message close(dbus_message_new_method_call(kService, requestPath.c_str(), kRequestInterface, "Close"));
      if (close) dbus_connection_send(c, close.get(), nullptr);
      // Flushed here, since nothing after the return pumps the connection.
      dbus_connection_flush(c);
      answer.outcome = Outcome::kCancelled;
      dbus_bus_remove_match(c, rule, nullptr);
      return answer;
    }
  }
  return answer;  // unavailable: the portal vanished
}
