#pragma once
// While one lives, the calling thread is held to the files' permission bits even when the tests
// run as root: the two capabilities that override them are lowered from its effective set, and
// raised again at the end. Without them a file of mode 000 cannot be read, as for any user.
#include <sys/syscall.h>
#include <unistd.h>

#include <linux/capability.h>

class FilePermissionsHonoured {
 public:
  FilePermissionsHonoured() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~FilePermissionsHonoured() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
  }
  FilePermissionsHonoured(const FilePermissionsHonoured&) = delete;
  FilePermissionsHonoured& operator=(const FilePermissionsHonoured&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};
