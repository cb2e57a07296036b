#include "app/CSingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
bool Address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool MakeSafeFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return CSingleInstance::FolderIsSafe(folder);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = send(fd, bytes, count, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n, count -= size_t(n);
  }
  return true;
}
}  // namespace

CSingleInstance::~CSingleInstance() {
  if (listen_ >= 0) {
    close(listen_);
    unlink((folder_ + "/instance.sock").c_str());
  }
  if (lock_ >= 0) close(lock_);
}

bool CSingleInstance::FolderIsSafe(const std::string& folder) {
  struct stat st {};
  if (folder.empty() || lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string CSingleInstance::Folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    const std::string folder = std::string(runtime) + "/tarnvale3d";
    if (MakeSafeFolder(folder)) return folder;
  }
  const std::string fallback = "/tmp/tarnvale3d-" + std::to_string(getuid());
  return MakeSafeFolder(fallback) ? fallback : std::string();
}

std::string CSingleInstance::AbsolutePath(const std::string& argument) {
  if (argument.empty() || argument[0] == '/') return argument;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return argument;
  return std::string(cwd) + "/" + argument;
}

bool CSingleInstance::Encode(const std::vector<std::string>& paths, std::vector<uint8_t>& out) {
  if (paths.size() > kMaxPaths) return false;
  std::string body;
  for (const std::string& p : paths) {
    if (p.empty() || p[0] != '/' || p.find('\0') != std::string::npos) return false;
    body += p;
    body.push_back('\0');
  }
  if (body.size() > kMaxMessageBytes) return false;
  const uint32_t n = uint32_t(body.size());
  out = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  out.insert(out.end(), body.begin(), body.end());
  return true;
}

bool CSingleInstance::Decode(const uint8_t* bytes, size_t length, std::vector<std::string>& paths) {
  paths.clear();
  if (length > kMaxMessageBytes || (length > 0 && bytes[length - 1] != 0)) return false;
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (bytes[i] != 0) continue;
    std::string p(reinterpret_cast<const char*>(bytes) + start, i - start);
    start = i + 1;
    // Whole absolute paths only, as the sending copy resolved them; a name is bytes, UTF-8 or not.
    if (p.empty() || p[0] != '/' || paths.size() == kMaxPaths) {
      paths.clear();
      return false;
    }
    paths.push_back(std::move(p));
  }
  return true;
}

CSingleInstance::Role CSingleInstance::Claim(const std::vector<std::string>& paths, const std::string& folder,
                                             std::chrono::milliseconds deadline) {
  role_ = kAlone;
  if (folder.empty() || !FolderIsSafe(folder)) return role_;
  folder_ = folder;
  const std::string lockPath = folder + "/instance.lock";
  const std::string socketPath = folder + "/instance.sock";
  lock_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ < 0) return role_;
  if (flock(lock_, LOCK_EX | LOCK_NB) == 0) {
    // Ours to listen on; a socket left by a copy that died is replaced, under the lock only.
    unlink(socketPath.c_str());
    if (Listen(socketPath)) role_ = kListening;
    return role_;
  }
  close(lock_);
  lock_ = -1;
  // Another copy holds the lock: it may still be starting, so try a little while to reach it.
  // Once it has the message, only its answer counts: none within the deadline, and this copy
  // runs on its own (sending again could open the files twice).
  for (int attempt = 0; attempt < 20; ++attempt) {
    switch (Send(socketPath, paths, deadline)) {
      case Sent::kAcknowledged:
        return role_ = kHandedOver;
      case Sent::kUnanswered:
        return role_;
      case Sent::kUnreachable:
        usleep(50 * 1000);
        break;
    }
  }
  return role_;
}

bool CSingleInstance::Listen(const std::string& socketPath) {
  sockaddr_un addr;
  if (!Address(socketPath, addr)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const mode_t old = umask(077);
  // Callers beyond those the reader takes at once wait in the queue, however many start together.
  const bool ok =
      bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, SOMAXCONN) == 0;
  umask(old);
  if (!ok) {
    close(fd);
    return false;
  }
  listen_ = fd;
  return true;
}

CSingleInstance::Sent CSingleInstance::Send(const std::string& socketPath,
                                            const std::vector<std::string>& paths,
                                            std::chrono::milliseconds deadline) {
  std::vector<uint8_t> message;
  if (!Encode(paths, message)) return Sent::kUnanswered;  // nothing to hand over: run alone
  sockaddr_un addr;
  if (!Address(socketPath, addr)) return Sent::kUnanswered;
  struct stat st {};
  if (lstat(socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid())
    return Sent::kUnreachable;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Sent::kUnreachable;
  // A queue that is full keeps the connect (and the writes) waiting, up to the deadline.
  const timeval wait{time_t(deadline.count() / 1000), suseconds_t(deadline.count() % 1000 * 1000)};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return Sent::kUnreachable;
  }
  uint8_t answer = 0;
  if (WriteAll(fd, message.data(), message.size())) {
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    do {
      ready = poll(&p, 1, int(deadline.count()));
    } while (ready < 0 && errno == EINTR);
    // From here the running copy can no longer answer: what it has not answered yet it drops.
    // An answer that came meanwhile is still read.
    shutdown(fd, SHUT_RD);
    if (recv(fd, &answer, 1, MSG_DONTWAIT) != 1) answer = 0;
  }
  close(fd);
  return answer == kAcknowledged ? Sent::kAcknowledged : Sent::kUnanswered;
}

bool CSingleInstance::Poll(std::vector<std::string>& paths) {
  paths.clear();
  return listen_ >= 0 && reader_.Poll(listen_, paths);
}
