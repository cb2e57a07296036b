#pragma once
// What the child's try of each plug-in file found, kept in the user's cache folder: a library is
// tried once per change of its size or time, not at every command. A verdict holds only for the
// very file it was made for (its path, size, time, device and inode).
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

class CPluginVerdicts {
 public:
  struct Stamp {
    int64_t size = 0;
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const struct stat& st);

  // $XDG_CACHE_HOME/tarnvale3d/plugin-checks, else ~/.cache/tarnvale3d/plugin-checks; "" when
  // neither gives a folder.
  static std::string DefaultFile();

  // Verdicts kept in `file` ("" keeps them in memory only), read at once.
  explicit CPluginVerdicts(std::string file);

  // The verdict for the path at that stamp: true with `passed` and, for a refusal, its reason.
  bool Find(const std::string& path, const Stamp& stamp, bool& passed, std::string& reason) const;
  // Remembers a verdict (replacing the path's earlier one) and writes the file through a
  // temporary one beside it; a write that fails leaves the verdict in memory only.
  void Remember(const std::string& path, const Stamp& stamp, bool passed, const std::string& reason);

 private:
  struct Verdict {
    std::string path;
    Stamp stamp;
    bool passed = false;
    std::string reason;
  };
  void Read();
  void Write() const;

  std::string file_;
  std::vector<Verdict> verdicts_;
};
