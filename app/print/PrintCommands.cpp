/*
 * Talks to the printing system by running its commands, lpstat to list printers and lp to print a
 * file. Both start through Spawn, which passes the arguments as a list with no shell between, and
 * both are waited for by Succeeded, so no child is left behind. ListPrinters reads the names
 * through a pipe under a time limit and gives an empty list on failure.
 */
#include "app/print/PrintCommands.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "files/print/PrintLayout.h"
#include "quorl/PathText.h"
#include "quorl/QuorlResults.h"

extern char** environ;

namespace {
// Starts `argv` with standard input from /dev/null, standard output to `out` (or /dev/null for
// -1) and standard error as ours: the child's id, or -1.
pid_t Spawn(const std::vector<std::string>& args, int out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The pipe ends are close-on-exec, so the child keeps only this copy, as its standard output.
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return err == 0 ? pid : -1;
}

bool Succeeded(pid_t pid) {
  int status = 0;
  // A signal may interrupt the wait; giving up then would leave the child unreaped.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool UsablePrinterName(const std::string& name) {
  // A leading dash would make lp read the name as an option.
  if (name.empty() || name[0] == '-') return false;
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7F) return false;
  return true;
}
}  // namespace

std::vector<std::string> ListPrinters(int32_t timeoutMs) {
  std::vector<std::string> printers;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return printers;
  const pid_t pid = Spawn({"lpstat", "-e"}, fds[1]);
  // While our own copy of the write end is open, read never reports the end of the output.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return printers;
  }
  std::string text;
  bool whole = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || text.size() > (1u << 20)) break;  // hung, or not a list of names
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[4096];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Only a true end of output counts; a timeout, an error or too much text leaves the list
      // incomplete.
      whole = n == 0;
      break;
    }
    text.append(buf, size_t(n));
  }
  close(fds[0]);
  // A child that hangs would otherwise block the wait below.
  if (!whole) kill(pid, SIGKILL);
  // Succeeded comes first so that the child is reaped even when its output is dropped.
  if (!Succeeded(pid) || !whole) return printers;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // The last name may lack its newline.
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(at, end - at);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (UsablePrinterName(name)) printers.push_back(name);
    at = end + 1;
  }
  return printers;
}

std::string PrintTitle(const std::string& name) {
  std::string title;
  for (unsigned char c : name)
    if (c >= 0x20 && c != 0x7F) title += char(c);
  // Control bytes are dropped, so "a\tb" becomes "ab", and a title with nothing left gets a plain
  // name.
  return title.empty() ? "Picture" : WindowsTextAsPath(title);
}

int32_t SendToPrinter(const std::string& path, const std::string& printer, int32_t copies,
                      const std::string& title) {
  if (path.empty() || path[0] != '/' || !UsablePrinterName(printer) || copies < 1) return kResultPrintRefused;
  const pid_t pid =
      Spawn({"lp", "-d", printer, "-n", std::to_string(copies), "-t", PrintTitle(title), path}, -1);
  if (pid < 0) return kResultPrintCommandFailed;
  // Waits for lp to finish, because CPrinter::EndDocument removes the file as soon as this
  // returns.
  return Succeeded(pid) ? kResultOK : kResultPrintCommandFailed;
}
