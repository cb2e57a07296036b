/*
 * Runs a plug-in library in a child process and passes calls to it over a socket pair. The program
 * side starts the child with the library and one channel end already open, then sends each message
 * as a request header, an optional block and optional pixels, and waits for the answer before
 * going on. The child checks and loads the library, then loops over requests until the channel
 * closes. Both sides must send and read the parts in the same order, since nothing on the stream
 * marks where one part ends.
 */
#include "files/plugins/PluginWriterChild.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/plugins/PlugHostTable.h"
#include "files/plugins/PluginElfCheck.h"
#include "files/plugins/PluginLibraryLoad.h"

extern char** environ;

namespace {

// Descriptors are first copied above the ones the child is given, so that no copy lands on them.
constexpr int kFirstFreeDescriptor = 10;
// How long a child may take to end its library after the program closed the channel.
constexpr int kWriterEndMs = 5000;
// A frame larger than this is not sent (no writer takes frames of more than 16384 a side).
constexpr uint64_t kLargestFrameBytes = uint64_t(1) << 31;

// What goes before each message on the channel, and before each answer.
struct WriterRequest {
  // Sent as raw memory, so both ends must be built with the same layout.
  int32_t message;
  int32_t hasBlock;
  // Zero means no pixels follow, and the child then hands its library a null pixel pointer.
  uint64_t pixelBytes;
};
struct WriterAnswer {
  int32_t answer;
  int32_t hasBlock;
};

bool IsOutput(int32_t message) {
  return message == Plug_eCompressionDialog || message == Plug_eCompressionInfo ||
         message == Plug_eBeginOutput || message == Plug_eWriteImage || message == Plug_eEndOutput;
}

bool SendAll(int fd, const void* data, size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    // A child that is gone must not end the program with a broken pipe.
    const ssize_t n = send(fd, at, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

// End of file counts as failure too, even after part of the data has come; that is how either side
// notices the other is gone.
bool ReceiveAll(int fd, void* data, size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

// The bytes of the frame a begin or a write hands over: rowCount rows of movieWord bytes.
uint64_t FrameBytes(int32_t message, const void* data) {
  if (!data || !IsOutput(message)) return 0;
  const PlugOutputBlock& block = *static_cast<const PlugOutputBlock*>(data);
  if ((message != Plug_eBeginOutput && message != Plug_eWriteImage) || !block.pixels) return 0;
  if (block.rowCount <= 0 || block.movieWord <= 0) return 0;
  // Widened before multiplying, so the product is taken in 64 bits: 1080 rows of 7680 bytes give
  // 8294400. Above 2^31 the answer is 0, and the block goes without its pixels.
  const uint64_t bytes = uint64_t(block.rowCount) * uint64_t(block.movieWord);
  return bytes <= kLargestFrameBytes ? bytes : 0;
}

std::string WriterFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// What the child was doing when it ended, in words.
std::string Doing(int32_t message) {
  return IsOutput(message) ? "while writing" : "when it was started and asked for its formats";
}

}  // namespace

// Both sides size the block from the message alone, so the length is never sent. For a message
// that has no block the answer is 0, and the child gives up if a request claims one anyway.
size_t WriterBlockBytes(int32_t message) {
  if (message == Plug_eCountFormats || message == Plug_eDescribeFormat || message == Plug_eImport)
    return sizeof(PlugInfoBlock);
  return IsOutput(message) ? sizeof(PlugOutputBlock) : 0;
}

int RunPluginWriter(const std::string& path) {
  const char* entryName = PluginEntryName(path);
  struct stat st {};
  if (!entryName || fstat(kWriterLibraryDescriptor, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  if (!CheckPluginElf(kWriterLibraryDescriptor).empty()) return 1;
  void* handle = LoadLibraryFromDescriptor(kWriterLibraryDescriptor, st);
  uint32_t abi = 0;
  void* entry = nullptr;
  // Only the major part of the version word has to match.
  if (!handle || !FindPluginEntry(handle, entryName, abi, entry) ||
      TN_PLUGIN_ABI_MAJOR_OF(abi) != TN_PLUGIN_ABI_MAJOR)
    return 1;
  TnHostTable table{};
  InitPlugHostTable(table);
  SetPlugHostServices(nullptr);
  const std::string folder = WriterFolder(path);
  table.plugin_dir = folder.c_str();
  const auto call = reinterpret_cast<TnPluginEntry>(entry);
  // Room for the largest block; the message says which one it is.
  union {
    PlugInfoBlock info;
    PlugOutputBlock output;
  } block;
  std::vector<uint32_t> pixels;
  bool started = false;
  for (;;) {
    WriterRequest request{};
    // A channel closed between requests is the ordinary way to finish, so this leaves the loop; a
    // channel that ends inside a block or a frame returns 1.
    if (!ReceiveAll(kWriterChannelDescriptor, &request, sizeof request)) break;
    const size_t bytes = request.hasBlock ? WriterBlockBytes(request.message) : 0;
    if (request.hasBlock && bytes == 0) return 1;
    if (bytes > 0 && !ReceiveAll(kWriterChannelDescriptor, &block, bytes)) return 1;
    if (request.pixelBytes > kLargestFrameBytes || (request.pixelBytes > 0 && !IsOutput(request.message)))
      return 1;
    if (request.pixelBytes > 0) {
      // Rounded up to whole 32-bit words: 10 bytes need (10 + 3) / 4 = 3 words.
      pixels.resize(size_t((request.pixelBytes + 3) / 4));
      if (!ReceiveAll(kWriterChannelDescriptor, pixels.data(), size_t(request.pixelBytes))) return 1;
    }
    const bool output = bytes > 0 && IsOutput(request.message);
    // The pointer that came with the block is an address in the program's memory and means nothing
    // here, so it is replaced before the library sees it.
    if (output) block.output.pixels = request.pixelBytes > 0 ? pixels.data() : nullptr;
    WriterAnswer answer{};
    answer.answer = call(request.message, &table, bytes > 0 ? &block : nullptr);
    answer.hasBlock = request.hasBlock;
    if (request.message == Plug_eInit) started = answer.answer == 0;
    if (request.message == Plug_eTerminate) started = false;
    if (output) block.output.pixels = nullptr;
    if (!SendAll(kWriterChannelDescriptor, &answer, sizeof answer) ||
        (bytes > 0 && !SendAll(kWriterChannelDescriptor, &block, bytes)))
      return 1;
  }
  // Reached with a library that accepted its start and was not told to terminate since, so it
  // still gets its terminate call.
  if (started) call(Plug_eTerminate, &table, nullptr);
  return 0;
}

CPluginWriterChild::~CPluginWriterChild() { End(); }

std::string CPluginWriterChild::Start(const std::string& program, int fd, const std::string& path) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return std::string("it could not be started: ") + std::strerror(errno);
  const int library = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
  const int channel = fcntl(ends[1], F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
  // The program must not keep the child's end open, or reading would never report end of file once
  // the child dies.
  close(ends[1]);
  int spawned = library < 0 || channel < 0 ? errno : 0;
  if (spawned == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies close on exec, but a descriptor made by dup2 does not, so the child keeps just
    // the numbers it expects.
    posix_spawn_file_actions_adddup2(&actions, library, kWriterLibraryDescriptor);
    posix_spawn_file_actions_adddup2(&actions, channel, kWriterChannelDescriptor);
    std::string programCopy = program, argument = kHostWriterArgument, pathCopy = path;
    char* argv[] = {programCopy.data(), argument.data(), pathCopy.data(), nullptr};
    spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
  }
  if (library >= 0) close(library);
  if (channel >= 0) close(channel);
  if (spawned != 0) {
    // A negative pid_ tells End that there is no child to wait for.
    pid_ = -1;
    close(ends[0]);
    return failure_ = std::string("it could not be started: ") + std::strerror(spawned);
  }
  channel_ = ends[0];
  return {};
}

bool CPluginWriterChild::Call(int32_t message, void* block, int32_t& answer) {
  if (channel_ < 0) {
    if (failure_.empty()) failure_ = "it was not running";
    return false;
  }
  message_ = message;
  const size_t bytes = block ? WriterBlockBytes(message) : 0;
  WriterRequest request{message, bytes > 0 ? 1 : 0, FrameBytes(message, bytes > 0 ? block : nullptr)};
  WriterAnswer got{};
  const bool output = bytes > 0 && IsOutput(message);
  const uint32_t* pixels = output ? static_cast<PlugOutputBlock*>(block)->pixels : nullptr;
  // The chain stops at the first part that fails. Its order mirrors the reads and writes in
  // RunPluginWriter.
  const bool through = SendAll(channel_, &request, sizeof request) &&
                       (bytes == 0 || SendAll(channel_, block, bytes)) &&
                       (request.pixelBytes == 0 || SendAll(channel_, pixels, size_t(request.pixelBytes))) &&
                       ReceiveAll(channel_, &got, sizeof got) && got.hasBlock == request.hasBlock &&
                       (bytes == 0 || ReceiveAll(channel_, block, bytes));
  // The child's block comes back with a null pixel pointer, so the caller's own is restored, also
  // after a failed exchange.
  if (output) static_cast<PlugOutputBlock*>(block)->pixels = pixels;
  if (through) {
    answer = got.answer;
    return true;
  }
  // End goes first because it can learn how the child died and name the signal; the plain words
  // below serve when it exited with 0.
  End();
  if (failure_.empty()) failure_ = "it failed " + Doing(message_);
  return false;
}

void CPluginWriterChild::End() {
  if (channel_ >= 0) close(channel_);
  channel_ = -1;
  if (pid_ < 0) return;
  // The closed channel tells the child to end its library and leave.
  int status = 0;
  pid_t ended = 0;
  // Looks every 10 ms, at most 500 times for the 5000 ms; an error from waitpid also ends the
  // loop.
  for (int waited = 0; (ended = waitpid(pid_, &status, WNOHANG)) == 0 && waited < kWriterEndMs; waited += 10)
    poll(nullptr, 0, 10);
  if (ended == 0) {
    kill(pid_, SIGKILL);
    // A killed child must still be waited for, or it stays behind as a zombie.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
  }
  pid_ = -1;
  // The first reason recorded is kept.
  if (!failure_.empty()) return;
  if (ended == 0)
    failure_ = "it did not end";
  else if (ended > 0 && WIFSIGNALED(status))
    failure_ = "it failed " + Doing(message_) + " (" + strsignal(WTERMSIG(status)) + ")";
  else if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    failure_ = "it failed " + Doing(message_);
}
