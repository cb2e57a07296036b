#pragma once
// A movie writer run in a child process: its start, its format query, its compression dialog and
// text, the movie's begin, each frame and its end are sent to a small host (the program itself,
// started with the library's open descriptor) that has the library loaded and calls it; the
// program never maps the writer itself. A damaged writer that passed its try can still fault on
// what only the program gives it (the caller's addresses, a long run of frames); it then ends
// only that child, and the program leaves the writer out and says so.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "plugins/include/tn_plugin.h"

// `<program> --host-writer <path>`, the library open as descriptor 3 and the channel to the
// program as descriptor 4: the program hosts the writer instead of starting.
inline constexpr const char* kHostWriterArgument = "--host-writer";
inline constexpr int kWriterLibraryDescriptor = 3;
inline constexpr int kWriterChannelDescriptor = 4;

// In the child: loads the library open at kWriterLibraryDescriptor (a writer of `path`'s kind) and
// answers each message the channel brings until the program closes it; then ends the library when
// it was started and not yet ended. The process's exit status: 0 when the program closed the
// channel.
int RunPluginWriter(const std::string& path);

// The bytes of the block that goes with a message: 0 for a message without one.
size_t WriterBlockBytes(int32_t message);

// In the program: one child hosting one writer library, from Start to the end of the object.
class CPluginWriterChild {
 public:
  CPluginWriterChild() = default;
  ~CPluginWriterChild();  // closes the channel and waits for the child (ending it when it lingers)
  CPluginWriterChild(const CPluginWriterChild&) = delete;
  CPluginWriterChild& operator=(const CPluginWriterChild&) = delete;

  // Runs `program` with the library open at `fd`; "" when it runs, else why not.
  std::string Start(const std::string& program, int fd, const std::string& path);
  // Sends one message with its block (a PlugInfoBlock for the format query, a PlugOutputBlock for
  // output, none for the start and the end; null sends none) and, with a frame, the frame's
  // pixels; true with the writer's answer and the block as the writer left it (the pixel pointer
  // kept), false when the child ended instead: Failure() says how.
  bool Call(int32_t message, void* block, int32_t& answer);
  const std::string& Failure() const { return failure_; }

 private:
  void End();

  pid_t pid_ = -1;
  int channel_ = -1;
  int32_t message_ = -1;  // the last message sent: what the child was doing when it ended
  std::string failure_;
};
