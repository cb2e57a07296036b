#include "files/plugins/PluginElfCheck.h"

#include "files/plugins/PluginElfDynamic.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

static_assert(sizeof(void*) == 8, "plug-ins are 64-bit ELF objects of this machine");

#if defined(__x86_64__)
constexpr Elf64_Half kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kThisMachine = EM_AARCH64;
#elif defined(__powerpc64__)
constexpr Elf64_Half kThisMachine = EM_PPC64;
#elif defined(__riscv)
constexpr Elf64_Half kThisMachine = EM_RISCV;
#elif defined(__s390x__)
constexpr Elf64_Half kThisMachine = EM_S390;
#else
#error "the ELF machine code of this architecture"
#endif
constexpr unsigned char kThisByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// Reads exactly `count` bytes at `offset`.
bool ReadAt(int fd, void* out, size_t count, uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(out);
  while (count > 0) {
    const ssize_t n = pread(fd, bytes, count, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n, count -= size_t(n), offset += uint64_t(n);
  }
  return true;
}

// Whether `count` bytes at `offset` lie inside a file of `size` bytes, without overflow.
bool Inside(uint64_t offset, uint64_t count, uint64_t size) {
  return offset <= size && count <= size - offset;
}

// Whether `count` items of `each` bytes at `offset` lie inside the file, without overflow.
bool TableInside(uint64_t offset, uint64_t count, uint64_t each, uint64_t size) {
  return each == 0 || (count <= size / each && Inside(offset, count * each, size));
}

bool PowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

std::string Numbered(const char* what, size_t i, const char* problem) {
  return std::string(what) + " " + std::to_string(i) + " " + problem;
}

}  // namespace

std::string CheckPluginElf(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "not a plain file";
  const uint64_t size = uint64_t(st.st_size);
  Elf64_Ehdr header{};
  // A short file is an ELF file cut short only when what it holds begins as one: a few bytes of
  // text under a plug-in's name are no plug-in at all.
  const size_t present = size < sizeof header ? size_t(size) : sizeof header;
  if (present > 0 && !ReadAt(fd, &header, present, 0)) return "too short for an ELF header";
  const unsigned char* id = header.e_ident;
  if (std::memcmp(id, ELFMAG, present < SELFMAG ? present : SELFMAG) != 0) return "not an ELF file";
  if (present < sizeof header) return "too short for an ELF header";
  if (id[EI_CLASS] != ELFCLASS64 || id[EI_DATA] != kThisByteOrder || header.e_machine != kThisMachine)
    return "built for another machine";
  if (id[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT) return "of an unknown ELF version";
  if (header.e_type != ET_DYN) return "not a shared library";
  if (header.e_ehsize != sizeof(Elf64_Ehdr) || header.e_phentsize != sizeof(Elf64_Phdr))
    return "damaged: its header sizes are wrong";
  if (header.e_phnum == 0 || header.e_phnum == PN_XNUM) return "damaged: no program headers";
  if (!TableInside(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), size))
    return "truncated: its program headers end past the end of the file";
  if (header.e_shnum != 0 && (header.e_shentsize != sizeof(Elf64_Shdr) ||
                              !TableInside(header.e_shoff, header.e_shnum, sizeof(Elf64_Shdr), size)))
    return "truncated: its section headers end past the end of the file";

  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff))
    return "unreadable program headers";
  bool loadable = false;
  const Elf64_Phdr* dynamic = nullptr;
  uint64_t loadedEnd = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    const Elf64_Phdr& s = segments[i];
    // Every segment whose bytes the loader reads (the loadable ones, their notes, the dynamic
    // section) must have them in the file: a mapping past its end faults on first touch.
    if (s.p_filesz != 0 && !Inside(s.p_offset, s.p_filesz, size))
      return "truncated: " + Numbered("segment", i, "ends past the end of the file");
    if (s.p_type == PT_DYNAMIC) dynamic = &s;
    if (s.p_type != PT_LOAD) continue;
    loadable = true;
    if (s.p_filesz > s.p_memsz) return "damaged: " + Numbered("segment", i, "holds more than it maps");
    if (s.p_align > 1 && (!PowerOfTwo(s.p_align) || s.p_offset % s.p_align != s.p_vaddr % s.p_align))
      return "damaged: " + Numbered("segment", i, "is not aligned");
    // The loader maps one span from the first to the last: they come in order, apart.
    if (s.p_vaddr < loadedEnd || s.p_memsz > UINT64_MAX - s.p_vaddr)
      return "damaged: " + Numbered("segment", i, "overlaps another");
    loadedEnd = s.p_vaddr + s.p_memsz;
  }
  // What the loader reads of the other segments, it reads in the loaded memory.
  for (size_t i = 0; i < segments.size(); ++i) {
    const Elf64_Phdr& s = segments[i];
    if (s.p_memsz == 0 ||
        (s.p_type != PT_DYNAMIC && s.p_type != PT_NOTE && s.p_type != PT_TLS && s.p_type != PT_GNU_PROPERTY))
      continue;
    bool inside = false;
    for (const Elf64_Phdr& load : segments)
      inside |= load.p_type == PT_LOAD && s.p_vaddr >= load.p_vaddr &&
                s.p_vaddr - load.p_vaddr <= load.p_memsz &&
                s.p_memsz <= load.p_memsz - (s.p_vaddr - load.p_vaddr);
    if (!inside) return "damaged: " + Numbered("segment", i, "lies outside what it loads");
  }
  if (!loadable) return "damaged: nothing to load";
  if (!dynamic || dynamic->p_filesz == 0) return "damaged: no dynamic section";
  // The loader reads the dynamic section through the mapping of a loadable segment.
  bool mapped = false;
  for (const Elf64_Phdr& s : segments)
    mapped |= s.p_type == PT_LOAD && dynamic->p_offset >= s.p_offset &&
              dynamic->p_offset - s.p_offset <= s.p_filesz &&
              dynamic->p_filesz <= s.p_filesz - (dynamic->p_offset - s.p_offset);
  if (!mapped) return "damaged: its dynamic section lies outside what it loads";
  return CheckPluginDynamic(fd, segments, *dynamic);
}
