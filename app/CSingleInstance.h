#pragma once
// One running copy per user. The copy that holds the lock on "instance.lock" in the user's private
// runtime folder listens on "instance.sock" there; a later copy sends it its files as absolute
// paths and ends. The folder must be a real folder (not a link) owned by the user with no access
// for others, else no hand-over happens. Only peers of the same user are listened to.
// Message: a 32-bit little-endian byte count, then the paths, each ended by a NUL (the path's bytes, UTF-8 or
// not). The running copy answers one byte once it has read the message: kAcknowledged when it takes the
// paths, kRefused when the message was not well formed. A sender without that answer within its
// deadline stops listening for it (after which the running copy can no longer answer, and drops
// the message) and runs on its own: every copy either hands over or opens its files itself.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CHandOverReader.h"

class CSingleInstance {
 public:
  static constexpr uint32_t kMaxMessageBytes = 64 * 1024;
  static constexpr size_t kMaxPaths = 256;
  static constexpr uint8_t kAcknowledged = 0x06;
  static constexpr uint8_t kRefused = 0x15;
  // How long a sender waits for the running copy's answer (it reads between the passes of its
  // loop, which a long render or a modal dialog can hold up).
  static constexpr std::chrono::milliseconds kAnswerDeadline{5000};
  enum Role : int32_t { kAlone = 0, kListening = 1, kHandedOver = 2 };

  CSingleInstance() = default;
  ~CSingleInstance();
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // The private runtime folder ($XDG_RUNTIME_DIR/tarnvale3d, else /tmp/tarnvale3d-<uid>), made
  // when missing; empty when no safe folder can be had.
  static std::string Folder();
  // Checks a folder: a directory, not a link, owned by us, no access for group or others.
  static bool FolderIsSafe(const std::string& folder);

  // Becomes the listening copy, or hands `paths` to the running one (kHandedOver: end with 0).
  // Without a safe folder, when the running copy cannot be reached, or when it does not answer
  // within the deadline, runs alone.
  Role Claim(const std::vector<std::string>& paths, const std::string& folder = Folder(),
             std::chrono::milliseconds deadline = kAnswerDeadline);
  Role GetRole() const { return role_; }
  const std::string& InstanceFolder() const { return folder_; }
  int ListenSocket() const { return listen_; }

  // Takes one finished hand-over, if any, without waiting on any caller: true when a copy of ours
  // called (raise the window), with the paths it sent (none when its message was refused).
  bool Poll(std::vector<std::string>& paths);

  // Message encoding and checking: false for a message over the limits or not well formed.
  static bool Encode(const std::vector<std::string>& paths, std::vector<uint8_t>& out);
  static bool Decode(const uint8_t* bytes, size_t length, std::vector<std::string>& paths);
  // An argument as an absolute path (relative ones are taken from the current folder).
  static std::string AbsolutePath(const std::string& argument);

 private:
  enum class Sent { kAcknowledged, kUnreachable, kUnanswered };
  static Sent Send(const std::string& socketPath, const std::vector<std::string>& paths,
                   std::chrono::milliseconds deadline);
  bool Listen(const std::string& socketPath);

  Role role_ = kAlone;
  std::string folder_;
  int lock_ = -1;
  int listen_ = -1;
  CHandOverReader reader_;
};
