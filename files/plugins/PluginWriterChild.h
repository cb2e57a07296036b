#pragma once
// A movie writer's output run in a child process: the compression dialog and text, the movie's
// begin, each frame and its end are sent to a small host (the program itself, started with the
// library's open descriptor) that has the library loaded and calls it. A damaged writer that
// passed its try can still fault on what only a real movie gives it (the caller's addresses, a
// long run of frames); it then ends only that child, and the program stops the movie and says so.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "plugins/include/tn_plugin.h"

// `<program> --host-writer <path>`, the library open as descriptor 3 and the channel to the
// program as descriptor 4: the program hosts the writer instead of starting.
inline constexpr const char* kHostWriterArgument = "--host-writer";
inline constexpr int kWriterLibraryDescriptor = 3;
inline constexpr int kWriterChannelDescriptor = 4;

// In the child: loads the library open at kWriterLibraryDescriptor (a writer of `path`'s kind),
// starts it, and answers each message the channel brings until the program closes it; then ends
// the library. The process's exit status: 0 when the program closed the channel.
int RunPluginWriter(const std::string& path);

// In the program: one child hosting one writer library, from Start to the end of the object.
class CPluginWriterChild {
 public:
  CPluginWriterChild() = default;
  ~CPluginWriterChild();  // closes the channel and waits for the child (ending it when it lingers)
  CPluginWriterChild(const CPluginWriterChild&) = delete;
  CPluginWriterChild& operator=(const CPluginWriterChild&) = delete;

  // Runs `program` with the library open at `fd`; "" when it runs, else why not.
  std::string Start(const std::string& program, int fd, const std::string& path);
  // Sends one output message with its block (null: none) and, with a frame, the frame's pixels;
  // true with the writer's answer and the block as the writer left it (the pixel pointer kept),
  // false when the child ended instead: Failure() says how.
  bool Call(int32_t message, PlugOutputBlock* block, int32_t& answer);
  const std::string& Failure() const { return failure_; }

 private:
  void End();

  pid_t pid_ = -1;
  int channel_ = -1;
  std::string failure_;
};
