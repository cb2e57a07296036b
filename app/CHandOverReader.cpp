/*
 * Serves hand-over callers in passes that do not block. Poll first accepts new callers, then lets
 * Read add whatever bytes each has sent, and Answer replies with one byte once a message is whole
 * or too long. A caller that is finished or dropped is closed and erased, while a waiting one
 * keeps its buffer for the next pass.
 */
#include "app/CHandOverReader.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

#include "app/CSingleInstance.h"

namespace {
constexpr size_t kHeadBytes = 4;

// Lowest byte first: 05 01 00 00 is 261. The buffer must already hold four bytes.
uint32_t Length(const std::vector<uint8_t>& b) {
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
}  // namespace

CHandOverReader::~CHandOverReader() {
  for (const Caller& c : callers_) close(c.fd);
}

void CHandOverReader::Accept(int listenFd) {
  while (callers_.size() < kMaxCallers) {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // none waiting (or a failure the next pass retries)
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    // The socket itself reports the peer's user; a failed query counts as a stranger.
    const bool ours = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
    if (!ours) {
      close(fd);
      continue;
    }
    Caller caller;
    caller.fd = fd;
    caller.deadline = std::chrono::steady_clock::now() + kDeadline;
    caller.bytes.reserve(kHeadBytes);
    callers_.push_back(std::move(caller));
  }
}

CHandOverReader::Progress CHandOverReader::Read(Caller& caller, std::vector<std::string>& paths) {
  for (;;) {
    // The goal is the 4-byte head until that is whole, then head and body: a body of 10 makes it
    // 14.
    size_t want = kHeadBytes;
    if (caller.bytes.size() >= kHeadBytes) {
      const uint32_t n = Length(caller.bytes);
      // Refused before anything is allocated for it; the caller still learns it was heard.
      if (n > CSingleInstance::kMaxMessageBytes) return Answer(caller, false);
      want += n;
    }
    if (caller.bytes.size() == want)
      return Answer(caller,
                    CSingleInstance::Decode(caller.bytes.data() + kHeadBytes, want - kHeadBytes, paths));
    const size_t have = caller.bytes.size();
    caller.bytes.resize(want);
    const ssize_t got = recv(caller.fd, caller.bytes.data() + have, want - have, MSG_DONTWAIT);
    // Cuts the buffer back to what really arrived, so its size is always the count of bytes
    // received, also after an error.
    caller.bytes.resize(have + size_t(got > 0 ? got : 0));
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Progress::kWaiting;
    return Progress::kDropped;  // ended before its message was whole, or failed
  }
}

CHandOverReader::Progress CHandOverReader::Answer(Caller& caller, bool taken) {
  const uint8_t answer = taken ? CSingleInstance::kAcknowledged : CSingleInstance::kRefused;
  ssize_t sent = 0;
  do {
    // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE could end the
    // program.
    sent = send(caller.fd, &answer, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A caller that stopped waiting runs on its own: its paths must not be opened here too.
  return sent == 1 ? Progress::kComplete : Progress::kDropped;
}

bool CHandOverReader::Poll(int listenFd, std::vector<std::string>& paths) {
  paths.clear();
  if (listenFd >= 0) Accept(listenFd);
  const auto now = std::chrono::steady_clock::now();
  for (size_t i = 0; i < callers_.size();) {
    Caller& caller = callers_[i];
    Progress progress = Read(caller, paths);
    // Tested after reading, so a message that becomes whole in this pass counts even past the
    // deadline.
    if (progress == Progress::kWaiting && now >= caller.deadline) progress = Progress::kDropped;
    if (progress == Progress::kWaiting) {
      ++i;
      continue;
    }
    close(caller.fd);
    // The next caller moves into this index, so `i` stays; `caller` must not be used after this.
    callers_.erase(callers_.begin() + std::ptrdiff_t(i));
    if (progress == Progress::kComplete) return true;
    // Paths may have been decoded before the answer failed, and they must not reach the next
    // caller's result.
    paths.clear();
  }
  return false;
}
