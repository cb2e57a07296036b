#include "files/plugins/PluginLibraryLoad.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/sysmacros.h>

#include <cinttypes>
#include <cstring>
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

struct SegmentQuery {
  uintptr_t base = 0;  // the library's load address
  uintptr_t from = 0, to = 0;
  uint32_t flags = 0;  // PF_R, PF_X wanted
  bool found = false;
};

// Whether [from, to) lies inside one loaded segment of the library at `base` with the flags.
int InSegment(dl_phdr_info* info, size_t, void* data) {
  auto& q = *static_cast<SegmentQuery*>(data);
  if (info->dlpi_addr != q.base) return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & q.flags) != q.flags) continue;
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr, end = start + ph.p_memsz;
    if (q.from >= start && q.to <= end && q.from < q.to) q.found = true;
  }
  return 1;
}

bool InLoadedSegment(uintptr_t base, uintptr_t from, size_t bytes, uint32_t flags) {
  SegmentQuery q;
  q.base = base;
  q.from = from;
  q.to = from + bytes;
  q.flags = flags;
  if (q.to < q.from) return false;
  dl_iterate_phdr(InSegment, &q);
  return q.found;
}

}  // namespace

bool FindPluginEntry(void* handle, const char* entryName, uint32_t& abi, void*& entry) {
  link_map* map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return false;
  const auto abiAt = reinterpret_cast<uintptr_t>(dlsym(handle, "TN_PLUGIN_ABI"));
  void* found = dlsym(handle, entryName);
  if (!abiAt || !found || !InLoadedSegment(map->l_addr, abiAt, sizeof abi, PF_R) ||
      !InLoadedSegment(map->l_addr, reinterpret_cast<uintptr_t>(found), 1, PF_X))
    return false;
  std::memcpy(&abi, reinterpret_cast<const void*>(abiAt), sizeof abi);
  entry = found;
  return true;
}

const char* PluginEntryName(const std::string& path) {
  struct Kind {
    const char* extension;
    const char* entryName;
  };
  static constexpr Kind kKinds[] = {
      {".tno", "TNIOPLUGINENTRY"},
      {".tni", "TNIMAGEPLUGINENTRY"},
      {".tnm", "TNMOVIEPLUGINENTRY"},
  };
  for (const Kind& kind : kKinds) {
    const size_t n = std::strlen(kind.extension);
    if (path.size() > n && path.compare(path.size() - n, n, kind.extension) == 0) return kind.entryName;
  }
  return nullptr;
}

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
