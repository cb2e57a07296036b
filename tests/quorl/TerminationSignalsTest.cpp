// The program ends on a termination signal through its event loop; a second signal ends it as by
// default only when it comes a while after the first (one sent twice at once counts once). Each
// case runs in a child process, since the handler belongs to the whole process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "quorl/sdl/CSdlBackend.h"

namespace {

// The child's status after the handler is installed and `signals` runs.
int StatusAfter(void (*signals)()) {
  const pid_t child = fork();
  if (child == 0) {
    CSdlBackend::CatchTerminationSignals();
    signals();
    _exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

TEST(TerminationSignals, TwoAtOnceCountOnceAndALaterOneEndsTheProgram) {
  const int twice = StatusAfter([] {
    raise(SIGTERM);
    raise(SIGTERM);
  });
  EXPECT_TRUE(WIFEXITED(twice) && WEXITSTATUS(twice) == 0) << "the same request sent twice";

  const int later = StatusAfter([] {
    raise(SIGINT);
    usleep(1100 * 1000);
    raise(SIGINT);
  });
  EXPECT_TRUE(WIFSIGNALED(later) && WTERMSIG(later) == SIGINT) << "a program that did not answer";
}

}  // namespace
