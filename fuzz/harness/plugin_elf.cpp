// Arbitrary bytes as a plug-in library file, checked before any loader would see it: the check
// answers for anything, and a file it passes holds at least its ELF header and program headers.
#include <elf.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "files/plugins/PluginElfCheck.h"
#include "fuzz/FuzzHarness.h"

int FuzzHarness_plugin_elf(const uint8_t* data, size_t size) {
  const int fd = memfd_create("plugin", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += size_t(n);
  }
  if (written == size && CheckPluginElf(fd).empty()) {
    Elf64_Ehdr header;
    if (size < sizeof header) __builtin_trap();
    std::memcpy(&header, data, sizeof header);
    if (header.e_phoff > size || uint64_t(header.e_phnum) * sizeof(Elf64_Phdr) > size - header.e_phoff)
      __builtin_trap();
  }
  close(fd);
  return 0;
}
