#include "files/plugins/PluginElfDynamic.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

namespace {

#if defined(__x86_64__)
constexpr uint32_t kRelativeRelocation = R_X86_64_RELATIVE;
#elif defined(__aarch64__)
constexpr uint32_t kRelativeRelocation = R_AARCH64_RELATIVE;
#elif defined(__powerpc64__)
constexpr uint32_t kRelativeRelocation = R_PPC64_RELATIVE;
#elif defined(__riscv)
constexpr uint32_t kRelativeRelocation = R_RISCV_RELATIVE;
#elif defined(__s390x__)
constexpr uint32_t kRelativeRelocation = R_390_RELATIVE;
#else
#error "the relative relocation of this architecture"
#endif

// The longest chain of version records or of a hash chain followed: far beyond any library.
constexpr uint64_t kMaxWalk = uint64_t(1) << 20;

bool ReadFileBytes(int fd, void* out, uint64_t count, uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(out);
  while (count > 0) {
    const ssize_t n = pread(fd, bytes, size_t(count), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n, count -= uint64_t(n), offset += uint64_t(n);
  }
  return true;
}

// What the library loads, addressed as the loader addresses it: by virtual address from its base.
class LoadedImage {
 public:
  LoadedImage(int fd, const std::vector<Elf64_Phdr>& segments) : fd_(fd) {
    for (const Elf64_Phdr& s : segments)
      if (s.p_type == PT_LOAD) loads_.push_back(&s);
  }
  // The loadable segment whose memory holds all of the bytes (within its file bytes when asked).
  const Elf64_Phdr* Holding(uint64_t address, uint64_t size, bool fromFile = false) const {
    for (const Elf64_Phdr* s : loads_) {
      const uint64_t extent = fromFile ? s->p_filesz : s->p_memsz;
      if (address >= s->p_vaddr && address - s->p_vaddr <= extent && size <= extent - (address - s->p_vaddr))
        return s;
    }
    return nullptr;
  }
  bool Mapped(uint64_t address, uint64_t size) const { return Holding(address, size) != nullptr; }
  bool Executable(uint64_t address) const {
    const Elf64_Phdr* s = Holding(address, 1);
    return s && (s->p_flags & PF_X);
  }
  // A table of `count` entries from the file's bytes of one segment; false when they are not all
  // there (tables never lie in memory the file does not fill).
  template <class T>
  bool Table(uint64_t address, uint64_t count, std::vector<T>& out) const {
    const Elf64_Phdr* s =
        count <= UINT64_MAX / sizeof(T) ? Holding(address, count * sizeof(T), true) : nullptr;
    if (!s) return false;
    out.resize(size_t(count));
    return count == 0 ||
           ReadFileBytes(fd_, out.data(), count * sizeof(T), s->p_offset + (address - s->p_vaddr));
  }

 private:
  int fd_;
  std::vector<const Elf64_Phdr*> loads_;
};

const std::string kOutside = "damaged: its dynamic section names places outside what it loads";

}  // namespace

std::string CheckPluginDynamic(int fd, const std::vector<Elf64_Phdr>& segments, const Elf64_Phdr& dynamic) {
  const LoadedImage image(fd, segments);
  // The loader reads the dynamic section in memory, up to its first null entry; the last entry of
  // a tag is the one it keeps.
  std::vector<Elf64_Dyn> entries;
  if (!image.Table(dynamic.p_vaddr, dynamic.p_filesz / sizeof(Elf64_Dyn), entries)) return kOutside;
  std::map<int64_t, uint64_t> tag;
  std::vector<uint64_t> names;
  bool ended = false;
  for (const Elf64_Dyn& d : entries) {
    if (d.d_tag == DT_NULL) {
      ended = true;
      break;
    }
    tag[d.d_tag] = d.d_un.d_val;
    if (d.d_tag == DT_NEEDED || d.d_tag == DT_SONAME || d.d_tag == DT_RPATH || d.d_tag == DT_RUNPATH)
      names.push_back(d.d_un.d_val);
  }
  if (!ended) return "damaged: its dynamic section has no end";
  const auto has = [&tag](int64_t t) { return tag.count(t) != 0; };
  const auto value = [&tag](int64_t t) { return tag.count(t) ? tag.at(t) : 0; };

  // The loader reads a table's size, count or companions wherever it reads the table.
  const struct {
    int64_t table, companion;
  } kCompanions[] = {{DT_JMPREL, DT_PLTRELSZ},         {DT_PLTRELSZ, DT_JMPREL},
                     {DT_PLTREL, DT_JMPREL},           {DT_RELASZ, DT_RELA},
                     {DT_JMPREL, DT_PLTREL},           {DT_RELA, DT_RELASZ},
                     {DT_RELACOUNT, DT_RELA},          {DT_STRTAB, DT_STRSZ},
                     {DT_SYMTAB, DT_STRTAB},           {DT_VERNEED, DT_VERNEEDNUM},
                     {DT_VERDEF, DT_VERDEFNUM},        {DT_INIT_ARRAY, DT_INIT_ARRAYSZ},
                     {DT_FINI_ARRAY, DT_FINI_ARRAYSZ}, {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ}};
  for (const auto& c : kCompanions)
    if (has(c.table) && !has(c.companion))
      return "damaged: its dynamic section lacks entries the loader needs";
  if ((has(DT_SYMTAB) && !has(DT_GNU_HASH) && !has(DT_HASH)) ||
      (has(DT_VERSYM) != (has(DT_VERNEED) || has(DT_VERDEF))))
    return "damaged: its dynamic section lacks entries the loader needs";
  if ((has(DT_SYMENT) && value(DT_SYMENT) != sizeof(Elf64_Sym)) ||
      (has(DT_RELAENT) && value(DT_RELAENT) != sizeof(Elf64_Rela)) ||
      (has(DT_PLTREL) && value(DT_PLTREL) != DT_RELA))
    return "damaged: its dynamic section gives entries of the wrong size or kind";
  for (const int64_t t : {DT_PLTGOT, DT_HASH, DT_GNU_HASH, DT_STRTAB, DT_SYMTAB, DT_RELA, DT_JMPREL,
                          DT_INIT_ARRAY, DT_FINI_ARRAY, DT_PREINIT_ARRAY, DT_VERSYM, DT_VERNEED, DT_VERDEF})
    if (has(t) && !image.Mapped(value(t), 1)) return kOutside;
  for (const int64_t t : {DT_INIT, DT_FINI})
    if (has(t) && !image.Executable(value(t)))
      return "damaged: its constructor or destructor is not its code";

  // Names: each inside the string table and ended there.
  std::vector<char> strings;
  if (has(DT_STRTAB) && !image.Table(value(DT_STRTAB), value(DT_STRSZ), strings)) return kOutside;
  const auto named = [&strings](uint64_t at) {
    return at < strings.size() && std::memchr(strings.data() + at, 0, strings.size() - size_t(at)) != nullptr;
  };
  for (const uint64_t at : names)
    if (!named(at)) return "damaged: a name of its dynamic section lies outside its string table";

  // The symbols a lookup reaches through the hash table (the loader follows its chains, and
  // reads each symbol's name): from `hashed` to `symbols`.
  uint64_t hashed = 0, symbols = 0;
  if (has(DT_GNU_HASH)) {
    std::vector<uint32_t> head;
    if (!image.Table(value(DT_GNU_HASH), 4, head)) return kOutside;
    const uint64_t buckets = head[0], first = head[1], bloom = head[2];
    if (buckets == 0 || bloom == 0 || (bloom & (bloom - 1)) != 0)
      return "damaged: its symbol hash table is broken";
    std::vector<uint32_t> bucket;
    const uint64_t bucketsAt = value(DT_GNU_HASH) + 16 + bloom * 8;
    if (bloom > kMaxWalk || !image.Table(bucketsAt, buckets, bucket)) return kOutside;
    const uint32_t last = *std::max_element(bucket.begin(), bucket.end());
    hashed = symbols = first;
    if (last != 0) {
      if (last < first) return "damaged: its symbol hash table is broken";
      // The chain of the last bucket ends at the last symbol.
      const uint64_t chainsAt = bucketsAt + buckets * 4;
      uint64_t index = last;
      std::vector<uint32_t> hash;
      for (uint64_t walked = 0;; ++walked, ++index) {
        if (walked > kMaxWalk || !image.Table(chainsAt + (index - first) * 4, 1, hash)) return kOutside;
        if (hash[0] & 1) break;
      }
      symbols = index + 1;
    }
  } else if (has(DT_HASH)) {
    std::vector<uint32_t> head, table;
    if (!image.Table(value(DT_HASH), 2, head)) return kOutside;
    if (head[0] == 0) return "damaged: its symbol hash table is broken";
    if (!image.Table(value(DT_HASH) + 8, uint64_t(head[0]) + head[1], table)) return kOutside;
    for (const uint32_t next : table)
      if (next >= head[1]) return "damaged: its symbol hash table is broken";
    symbols = head[1];
  }
  // Versions: the records chained from the dynamic section, and the highest index they give.
  uint32_t highest = 1;  // 0 local, 1 global
  if (has(DT_VERDEF)) {
    uint64_t at = value(DT_VERDEF);
    for (uint64_t n = 0;; ++n) {
      std::vector<Elf64_Verdef> record;
      std::vector<Elf64_Verdaux> aux;
      if (n > kMaxWalk || !image.Table(at, 1, record)) return kOutside;
      const Elf64_Verdef& v = record[0];
      if (v.vd_cnt > 0 && (!image.Table(at + v.vd_aux, 1, aux) || !named(aux[0].vda_name)))
        return "damaged: its version records are broken";
      highest = std::max<uint32_t>(highest, v.vd_ndx & 0x7fff);
      if (v.vd_next == 0 || (has(DT_VERDEFNUM) && n + 1 >= value(DT_VERDEFNUM))) break;
      at += v.vd_next;
    }
  }
  if (has(DT_VERNEED)) {
    uint64_t at = value(DT_VERNEED);
    for (uint64_t n = 0;; ++n) {
      std::vector<Elf64_Verneed> record;
      if (n > kMaxWalk || !image.Table(at, 1, record)) return kOutside;
      const Elf64_Verneed& v = record[0];
      if (!named(v.vn_file)) return "damaged: its version records are broken";
      uint64_t auxAt = at + v.vn_aux;
      for (uint32_t k = 0; k < v.vn_cnt; ++k) {
        std::vector<Elf64_Vernaux> aux;
        if (!image.Table(auxAt, 1, aux) || !named(aux[0].vna_name))
          return "damaged: its version records are broken";
        highest = std::max<uint32_t>(highest, aux[0].vna_other & 0x7fff);
        if (aux[0].vna_next == 0) break;
        auxAt += aux[0].vna_next;
      }
      if (v.vn_next == 0 || (has(DT_VERNEEDNUM) && n + 1 >= value(DT_VERNEEDNUM))) break;
      at += v.vn_next;
    }
  }
  // A symbol the loader looks at: in the table, named inside the string table, of a version the
  // library has.
  const bool versioned = has(DT_VERSYM) && (has(DT_VERDEF) || has(DT_VERNEED));
  const auto symbolSound = [&](uint64_t index) {
    std::vector<Elf64_Sym> symbol;
    std::vector<uint16_t> version;
    if (!has(DT_SYMTAB) || !image.Table(value(DT_SYMTAB) + index * sizeof(Elf64_Sym), 1, symbol) ||
        !named(symbol[0].st_name))
      return false;
    return !versioned ||
           (image.Table(value(DT_VERSYM) + index * 2, 1, version) && (version[0] & 0x7fff) <= highest);
  };
  for (uint64_t i = hashed; i < symbols; ++i)
    if (!symbolSound(i)) return "damaged: a symbol of its hash table is broken";

  // Relocations: each writes inside what the library loads, into a writable segment unless the
  // library asks for its code to be relocated, and names a symbol of its table.
  const bool textRelocations = has(DT_TEXTREL) || (value(DT_FLAGS) & DF_TEXTREL);
  struct Array {
    int64_t at, size;
  };
  const Array arrays[] = {{DT_INIT_ARRAY, DT_INIT_ARRAYSZ},
                          {DT_FINI_ARRAY, DT_FINI_ARRAYSZ},
                          {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ}};
  for (const Array& a : arrays)
    if (has(a.at) && (value(a.size) % 8 != 0 || !image.Mapped(value(a.at), value(a.size)))) return kOutside;
  for (const auto& [at, size] : {std::pair{DT_RELA, DT_RELASZ}, std::pair{DT_JMPREL, DT_PLTRELSZ}}) {
    if (!has(at)) continue;
    std::vector<Elf64_Rela> relocations;
    if (value(size) % sizeof(Elf64_Rela) != 0 ||
        !image.Table(value(at), value(size) / sizeof(Elf64_Rela), relocations))
      return kOutside;
    // The first ones, as many as the dynamic section counts, the loader takes as relative ones.
    const uint64_t relative = at == DT_RELA ? value(DT_RELACOUNT) : 0;
    if (relative > relocations.size()) return "damaged: its relocations are broken";
    for (size_t i = 0; i < relocations.size(); ++i) {
      const Elf64_Rela& r = relocations[i];
      const uint32_t type = ELF64_R_TYPE(r.r_info);
      if (type == 0) continue;  // none, on every machine
      if (i < relative && type != kRelativeRelocation) return "damaged: its relocations are broken";
      const Elf64_Phdr* target = image.Holding(r.r_offset, 8);
      if (!target || (!(target->p_flags & PF_W) && !textRelocations))
        return "damaged: a relocation writes outside its data";
      if (ELF64_R_SYM(r.r_info) != 0 && !symbolSound(ELF64_R_SYM(r.r_info)))
        return "damaged: a relocation names a symbol it does not have";
      // Constructors and destructors are called through the arrays the relocations fill.
      if (type == kRelativeRelocation)
        for (const Array& a : arrays)
          if (has(a.at) && r.r_offset >= value(a.at) && r.r_offset - value(a.at) < value(a.size) &&
              !image.Executable(uint64_t(r.r_addend)))
            return "damaged: its constructor or destructor is not its code";
    }
  }
  return {};
}
