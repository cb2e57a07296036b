#pragma once
// Runs a call in a child process and answers its result, or nothing when it has not ended within
// the limit (the child is then killed): a call that would block for ever cannot hold the test.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

inline std::optional<int32_t> ResultWithin(std::chrono::milliseconds limit,
                                           const std::function<int32_t()>& call) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const int32_t result = call();
    [[maybe_unused]] const ssize_t n = write(fds[1], &result, sizeof result);
    _exit(0);
  }
  close(fds[1]);
  std::optional<int32_t> answer;
  pollfd p{fds[0], POLLIN, 0};
  int32_t result = 0;
  if (child > 0 && poll(&p, 1, int(limit.count())) == 1 &&
      read(fds[0], &result, sizeof result) == sizeof result)
    answer = result;
  close(fds[0]);
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return answer;
}
