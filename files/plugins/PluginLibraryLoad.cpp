#include "files/plugins/PluginLibraryLoad.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/sysmacros.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

// The device and inode of the file mapped at `address`, from the process's own map list.
bool MappedFile(uintptr_t address, struct stat& out) {
  FILE* maps = fopen("/proc/self/maps", "re");
  if (!maps) return false;
  bool found = false;
  char line[512];
  while (!found && fgets(line, sizeof line, maps)) {
    uintptr_t from = 0, to = 0;
    unsigned major = 0, minor = 0;
    uintmax_t inode = 0;
    if (sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %*s %*s %x:%x %ju", &from, &to, &major, &minor, &inode) != 5)
      continue;
    if (address < from || address >= to) continue;
    out.st_dev = makedev(major, minor);
    out.st_ino = ino_t(inode);
    found = true;
  }
  fclose(maps);
  return found;
}

}  // namespace

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void* LoadLibraryFromDescriptor(int fd, const struct stat& identity) {
  struct stat held {};
  if (fd < 0 || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || !SameFile(held, identity)) return nullptr;
  // The descriptor's name must lead to that same open file (a real /proc, our descriptor).
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  struct stat named {};
  if (stat(name.c_str(), &named) != 0 || !SameFile(named, held)) return nullptr;
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  // The loader answers an object it already has under the same name without opening anything;
  // make sure the object answered is mapped from the file we hold.
  link_map* map = nullptr;
  struct stat mapped {};
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld ||
      !MappedFile(reinterpret_cast<uintptr_t>(map->l_ld), mapped) || !SameFile(mapped, held)) {
    dlclose(handle);
    return nullptr;
  }
  return handle;
}
