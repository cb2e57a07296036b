/*
 * Runs another program to its end and folds the outcome into one result code; the caller is
 * blocked meanwhile.
 */
#include "quorl/QuorlOpener.h"

#include <cerrno>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int32_t QuorlSpawnAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return -43;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  // The pointers borrow the callers' strings, which outlive the spawn; posix_spawnp does not
  // modify them.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -43;
  int status = 0;
  // The child is always reaped, so no zombie stays behind.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -36;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return -43;  // not found by the spawn
  // A child ended by a signal has no exit status and also gives -36.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -36;
}

int32_t QuorlOpenWithDesktop(const std::string& target) {
  if (target.empty()) return -43;
  return QuorlSpawnAndWait("xdg-open", {target});
}
