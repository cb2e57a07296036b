#include "files/plugins/PluginChildCheck.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/plugins/PlugHostTable.h"
#include "files/plugins/PluginElfCheck.h"
#include "files/plugins/PluginLibraryLoad.h"

extern char** environ;

namespace {

// Formats a library may describe in a try; more is a damaged count.
constexpr int32_t kMostFormats = 1000;
// What the child may say about a refusal.
constexpr size_t kLongestReason = 1000;
// Formats of one writer whose output is tried; a damaged count may claim many more.
constexpr int32_t kMostTriedFormats = 8;
// The side of the picture a writer is given to try (a still: one row of it).
constexpr int32_t kTrySide = 16;

int Refuse(const std::string& why) {
  std::fwrite(why.data(), 1, why.size(), stdout);
  std::fflush(stdout);
  return 1;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A format's extension as a file name may end (a dot and a few letters or digits), else ".out".
std::string SafeExtension(const char* field, size_t bytes) {
  const std::string e(field, strnlen(field, bytes));
  const bool plain =
      e.size() >= 2 && e.size() <= 8 && e[0] == '.' && std::all_of(e.begin() + 1, e.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
  return plain ? e : std::string(".out");
}

// What the program sends a writer for one of its formats, onto a scratch file: a movie writer is
// first asked for its compression text, as the make-movie dialog does; then one small picture (a
// still of one row, a movie of one frame) is begun, written and ended.
void TryOutput(TnPluginEntry call, TnHostTable& table, bool movie, int32_t format, const std::string& file) {
  std::vector<uint32_t> pixels(size_t(kTrySide) * size_t(kTrySide), 0x00806040u);
  PlugOutputBlock block;
  std::memset(&block, 0, sizeof block);
  if (movie) {
    call(Plug_eCompressionInfo, &table, &block);
    std::memset(&block, 0, sizeof block);
    std::snprintf(block.fileName, sizeof block.fileName, "%s", file.c_str());
  }
  std::snprintf(block.path, sizeof block.path, "%s", file.c_str());
  block.formatIndex = format;
  block.dpi = 72.0f;
  block.bitsPerPixel = 32;
  block.width = kTrySide;
  block.height = movie ? kTrySide : 1;
  block.movieWord = movie ? kTrySide * 4 : 0;
  block.rowCount = movie ? kTrySide : 1;
  block.pixels = pixels.data();
  block.framesPerSecond = movie ? 15.0f : 0.0f;
  if (call(Plug_eBeginOutput, &table, &block) == 0) call(Plug_eWriteImage, &table, &block);
  call(Plug_eEndOutput, &table, &block);
}

// A private folder in the temporary folder, removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/tarnvale-plugin-try-XXXXXX";
    if (mkdtemp(t.data())) path_ = t;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int RunPluginCheck(const std::string& path, const std::string& scratch) {
  const char* entryName = PluginEntryName(path);
  if (!entryName) return Refuse("its name is not a plug-in's");
  struct stat st {};
  if (fstat(kCheckedDescriptor, &st) != 0 || !S_ISREG(st.st_mode)) return Refuse("it is not a file");
  if (const std::string damage = CheckPluginElf(kCheckedDescriptor); !damage.empty()) return Refuse(damage);
  void* handle = LoadLibraryFromDescriptor(kCheckedDescriptor, st);
  if (!handle) {
    const char* why = dlerror();
    return Refuse(std::string("the system's loader refused it") +
                  (why ? std::string(": ") + why : std::string()));
  }
  uint32_t abi = 0;
  void* entry = nullptr;
  if (!FindPluginEntry(handle, entryName, abi, entry) || TN_PLUGIN_ABI_MAJOR_OF(abi) != TN_PLUGIN_ABI_MAJOR)
    return Refuse("it has no entry of a plug-in of this version");
  TnHostTable table{};
  InitPlugHostTable(table);
  SetPlugHostServices(nullptr);
  const std::string folder = Folder(path);
  table.plugin_dir = folder.c_str();
  const auto call = reinterpret_cast<TnPluginEntry>(entry);
  // A library that declines to start says so to the program itself; only faults are refusals.
  if (call(Plug_eInit, &table, nullptr) != 0) return 0;
  PlugInfoBlock block;
  std::memset(&block, 0, sizeof block);
  // The formats the program would offer (described, with a description), by number.
  std::vector<std::pair<int32_t, std::string>> offered;
  if (call(Plug_eCountFormats, &table, &block) == 0) {
    const int32_t formats = std::clamp(block.number, 0, kMostFormats);
    // In the program's order: the last format first.
    for (int32_t j = formats - 1; j >= 0; --j) {
      std::memset(&block, 0, sizeof block);
      block.number = j;
      if (call(Plug_eDescribeFormat, &table, &block) == 0 && block.filter[0] != '\0')
        offered.emplace_back(j, SafeExtension(block.extension, sizeof block.extension));
    }
    std::reverse(offered.begin(), offered.end());
  }
  const bool picture = std::strcmp(entryName, "TNIMAGEPLUGINENTRY") == 0;
  const bool movie = std::strcmp(entryName, "TNMOVIEPLUGINENTRY") == 0;
  if ((picture || movie) && !scratch.empty()) {
    int32_t tried = 0;
    for (const auto& [format, extension] : offered) {
      if (tried++ == kMostTriedFormats) break;
      TryOutput(call, table, movie, format, scratch + "/try" + std::to_string(format) + extension);
    }
  }
  call(Plug_eTerminate, &table, nullptr);
  // The program unloads it at the end of every command, which runs its finishing code.
  dlclose(handle);
  return 0;
}

std::string TryPluginInChild(const std::string& program, int fd, const std::string& path) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::string("it could not be tried: ") + std::strerror(errno);
  // dup2 onto itself would keep close-on-exec: hand over a copy at another number.
  const int handed = fd == kCheckedDescriptor ? fcntl(fd, F_DUPFD_CLOEXEC, kCheckedDescriptor + 1) : fd;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, handed, kCheckedDescriptor);
  // The writes the child tries land in a folder of this try's own, which goes with the try
  // whatever the child left there.
  const ScratchFolder scratch;
  std::string argument = kCheckPluginArgument;
  std::string programCopy = program, pathCopy = path, scratchCopy = scratch.Path();
  char* argv[] = {programCopy.data(), argument.data(), pathCopy.data(), scratchCopy.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (handed != fd) close(handed);
  if (spawned != 0) {
    close(pipeFds[0]);
    return std::string("it could not be tried: ") + std::strerror(spawned);
  }

  std::string said;
  bool late = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCheckDeadlineMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) {
      late = true;
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    const int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      late = ready == 0;
      break;
    }
    char buffer[512];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buffer, size_t(std::min<ssize_t>(
                            n, ssize_t(kLongestReason - std::min(said.size(), kLongestReason)))));
  }
  close(pipeFds[0]);
  if (late) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return "it could not be tried";
  if (late) return "it did not finish when tried";
  if (WIFSIGNALED(status)) return std::string("it failed when tried (") + strsignal(WTERMSIG(status)) + ")";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return said.empty() ? std::string("it failed when tried") : said;
}
