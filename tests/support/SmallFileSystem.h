#pragma once
// A file system of a few kilobytes of its own, mounted over an empty folder for as long as it
// lives, where the process may mount (the superuser): a disk that fills up after a few writes.
// Tests skip where it cannot be mounted.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& folder, size_t bytes) : folder_(folder) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = mount("tarnvale-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  // Why the mount failed, for the skip's message.
  const std::string& Why() const { return why_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string why_;
};
