#pragma once
// The running copy's end of the hand-over: takes the callers waiting on the listening socket and
// reads their messages as the bytes arrive, each caller with its own buffer and a deadline, so
// that the loop that polls it never waits on a caller, however slow or silent. Each message read
// is answered; one whose caller no longer waits for the answer is dropped (that caller runs on
// its own).
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CHandOverReader {
 public:
  // Callers read at once; further ones wait in the listening queue until one of them ends.
  static constexpr size_t kMaxCallers = 8;
  // A caller sends its whole message at once; one that has not within this time is dropped.
  static constexpr std::chrono::milliseconds kDeadline{2000};

  CHandOverReader() = default;
  ~CHandOverReader();
  CHandOverReader(const CHandOverReader&) = delete;
  CHandOverReader& operator=(const CHandOverReader&) = delete;

  // Accepts the callers of our own user waiting on `listenFd` and reads what they have sent,
  // without blocking. True when one caller's message is complete and answered, with its paths
  // (none when the message was refused); its end is then closed.
  bool Poll(int listenFd, std::vector<std::string>& paths);
  size_t Callers() const { return callers_.size(); }

 private:
  struct Caller {
    int fd = -1;
    std::chrono::steady_clock::time_point deadline;
    std::vector<uint8_t> bytes;  // the length word, then the body as it arrives
  };
  enum class Progress { kWaiting, kComplete, kDropped };

  void Accept(int listenFd);
  static Progress Read(Caller& caller, std::vector<std::string>& paths);
  // Answers a whole message: complete when the caller still waits for the answer, else dropped.
  static Progress Answer(Caller& caller, bool taken);

  std::vector<Caller> callers_;
};
