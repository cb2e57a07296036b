// Damaged copies of the shipped PNG writer in a plug-in folder: cut at every boundary of its
// segments and headers, with a byte of its headers changed, or with what the loader reads of its
// dynamic section changed. Each is refused with a message
// that names the file, and the scan goes on; none reaches the system's loader, where it would take
// the program down. Each load runs in a process of its own, so that a crash fails only its case.
#include <elf.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "PluginFixture.h"
#include "files/plugins/PluginElfCheck.h"
#include "support/ElfSections.h"

namespace {

std::vector<uint8_t> ShippedPngWriter() {
  std::ifstream in(std::string(TARNVALE_SHIPPED_PLUGINS) + "/pngwriter.tni", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Damage {
  std::string what;
  std::vector<uint8_t> bytes;
};

// How a scan of the folder ended in the child process.
enum ScanEnd : int { kLoaded = 0, kRefusedNamed = 1, kRefusedSilently = 2, kNotRun = 3 };

class PluginDamage : public PluginFolderTest {
 protected:
  // Scans the folder holding `bytes` as the PNG writer in a child process; its end, or -signal.
  int ScanInChild(const std::vector<uint8_t>& bytes) {
    const std::string path = folder + "/pngwriter.tni";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    chmod(path.c_str(), 0755);
    const pid_t pid = fork();
    if (pid < 0) return kNotRun;
    if (pid == 0) {
      const int32_t result = host.LoadPlugins({folder}, ".tni");
      if (result == 0 && services.refused.empty()) _exit(kLoaded);
      // The folder's real path names the file (the folder may be reached through a link).
      const std::string named = "/pngwriter.tni: ";
      const bool said = services.refused.size() == 1 &&
                        services.refused[0].find(named) != std::string::npos &&
                        services.refused[0].size() > services.refused[0].find(named) + named.size();
      _exit(said ? kRefusedNamed : kRefusedSilently);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return kNotRun;
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : kNotRun;
  }
};

// The cuts: at the start and one byte short of the end of every segment with bytes in the file,
// inside the ELF header and the program headers, and one byte short of the whole file.
std::vector<Damage> Truncations(const std::vector<uint8_t>& whole) {
  Elf64_Ehdr header;
  std::memcpy(&header, whole.data(), sizeof header);
  std::vector<size_t> cuts = {0, 4, sizeof header - 1,
                              header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr) - 1, whole.size() - 1};
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr s;
    std::memcpy(&s, whole.data() + header.e_phoff + i * sizeof s, sizeof s);
    if (s.p_filesz == 0) continue;
    if (s.p_offset > 0) cuts.push_back(s.p_offset);
    cuts.push_back(s.p_offset + s.p_filesz / 2);
    cuts.push_back(s.p_offset + s.p_filesz - 1);
  }
  std::vector<Damage> out;
  for (size_t cut : cuts)
    if (cut < whole.size())
      out.push_back({"cut at byte " + std::to_string(cut),
                     std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut))});
  return out;
}

// One header byte changed: the magic, class, byte order, type, machine, the headers' places and
// sizes, and the place and size of the first loadable and the dynamic segment.
std::vector<Damage> Flips(const std::vector<uint8_t>& whole) {
  Elf64_Ehdr header;
  std::memcpy(&header, whole.data(), sizeof header);
  const auto field = [](const char* name, size_t at, uint8_t mask) {
    return std::make_tuple(name, at, mask);
  };
  std::vector<std::tuple<const char*, size_t, uint8_t>> changes = {
      field("magic", EI_MAG1, 0x20),
      field("class", EI_CLASS, 0x03),
      field("byte order", EI_DATA, 0x03),
      field("type", offsetof(Elf64_Ehdr, e_type), 0x01),
      field("machine", offsetof(Elf64_Ehdr, e_machine), 0x10),
      field("program header place", offsetof(Elf64_Ehdr, e_phoff) + 3, 0x40),
      field("program header size", offsetof(Elf64_Ehdr, e_phentsize), 0x08),
      field("program header count", offsetof(Elf64_Ehdr, e_phnum) + 1, 0x7F),
      field("section header place", offsetof(Elf64_Ehdr, e_shoff) + 4, 0x01),
  };
  bool load = false, dynamic = false;
  for (size_t i = 0; i < header.e_phnum; ++i) {
    const size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
    Elf64_Phdr s;
    std::memcpy(&s, whole.data() + at, sizeof s);
    if (s.p_type == PT_LOAD && !load) {
      load = true;
      changes.push_back(
          field("first loadable segment's place", at + offsetof(Elf64_Phdr, p_offset) + 3, 0x10));
      changes.push_back(
          field("first loadable segment's size", at + offsetof(Elf64_Phdr, p_filesz) + 3, 0x10));
    }
    if (s.p_type == PT_DYNAMIC && !dynamic) {
      dynamic = true;
      changes.push_back(field("dynamic segment's place", at + offsetof(Elf64_Phdr, p_offset) + 4, 0x01));
      changes.push_back(field("dynamic segment's type", at + offsetof(Elf64_Phdr, p_type), 0x08));
    }
  }
  std::vector<Damage> out;
  for (const auto& [name, at, mask] : changes) {
    std::vector<uint8_t> bytes = whole;
    bytes[at] ^= mask;
    out.push_back({std::string("changed ") + name, std::move(bytes)});
  }
  return out;
}

// The file offset of a loaded address of the library.
size_t FileOffsetOf(const std::vector<uint8_t>& whole, uint64_t address) {
  Elf64_Ehdr header;
  std::memcpy(&header, whole.data(), sizeof header);
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr s;
    std::memcpy(&s, whole.data() + header.e_phoff + i * sizeof s, sizeof s);
    if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz)
      return size_t(s.p_offset + (address - s.p_vaddr));
  }
  ADD_FAILURE() << "no loaded byte at " << address;
  return 0;
}

// What the loader reads before any code of the library runs, changed: entries of the dynamic
// section lost or pointing away, a relocation writing into the code or making a constructor of
// data, a count beyond its table, the symbol hash table broken.
std::vector<Damage> DynamicDamage(const std::vector<uint8_t>& whole) {
  Elf64_Ehdr header;
  std::memcpy(&header, whole.data(), sizeof header);
  size_t dynamicAt = 0, count = 0;
  uint64_t code = 0;
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr s;
    std::memcpy(&s, whole.data() + header.e_phoff + i * sizeof s, sizeof s);
    if (s.p_type == PT_DYNAMIC)
      dynamicAt = size_t(s.p_offset), count = size_t(s.p_filesz / sizeof(Elf64_Dyn));
    if (s.p_type == PT_LOAD && (s.p_flags & PF_X) && code == 0) code = s.p_vaddr;
  }
  std::map<int64_t, size_t> entryAt;  // the file offset of each tag's entry
  std::map<int64_t, uint64_t> value;
  for (size_t i = 0; i < count; ++i) {
    Elf64_Dyn d;
    std::memcpy(&d, whole.data() + dynamicAt + i * sizeof d, sizeof d);
    if (d.d_tag == DT_NULL) break;
    entryAt[d.d_tag] = dynamicAt + i * sizeof d;
    value[d.d_tag] = d.d_un.d_val;
  }
  std::vector<Damage> out;
  const auto change = [&](const std::string& what, size_t at, const void* bytes, size_t size) {
    Damage d{what, whole};
    std::memcpy(d.bytes.data() + at, bytes, size);
    out.push_back(std::move(d));
  };
  const auto flip = [&](const std::string& what, int64_t tag, size_t byte, uint8_t mask) {
    if (!entryAt.count(tag)) return ADD_FAILURE() << "no entry for " << what;
    uint8_t b = uint8_t(whole[entryAt[tag] + byte] ^ mask);
    change(what, entryAt[tag] + byte, &b, 1);
  };
  flip("the procedure relocations' size lost", DT_PLTRELSZ, 1, 0x01);
  flip("the procedure relocations of the other kind", DT_PLTREL, 8, 0x16);
  flip("the procedure relocations moved away", DT_JMPREL, 8 + 3, 0x10);
  flip("more relative relocations counted than there are", DT_RELACOUNT, 8 + 1, 0x01);
  flip("the string table grown past the file", DT_STRSZ, 8 + 2, 0x01);
  flip("the constructor moved out of the code", DT_INIT, 8 + 3, 0x01);
  flip("the version count lost", DT_VERNEEDNUM, 1, 0x01);
  // The hash table's bloom filter size no longer a power of two.
  const uint32_t three = 3;
  change("the symbol hash table broken", FileOffsetOf(whole, value[DT_GNU_HASH]) + 8, &three, 4);
  // Relocations: the first of the table that names a symbol writes into the code; the one that
  // fills the constructor array gives it an address of data.
  const size_t table = FileOffsetOf(whole, value[DT_RELA]);
  bool intoCode = false, constructor = false;
  for (size_t i = 0; i < value[DT_RELASZ] / sizeof(Elf64_Rela); ++i) {
    Elf64_Rela r;
    std::memcpy(&r, whole.data() + table + i * sizeof r, sizeof r);
    if (!intoCode && ELF64_R_SYM(r.r_info) != 0) {
      intoCode = true;
      change("a relocation writing into the code", table + i * sizeof r + offsetof(Elf64_Rela, r_offset),
             &code, 8);
    }
    if (!constructor && r.r_offset == value[DT_INIT_ARRAY]) {
      constructor = true;
      const uint64_t data = value[DT_INIT_ARRAY];
      change("a constructor of data", table + i * sizeof r + offsetof(Elf64_Rela, r_addend), &data, 8);
    }
  }
  EXPECT_TRUE(intoCode && constructor) << "the library's relocations";
  return out;
}

TEST_F(PluginDamage, CutAndChangedCopiesOfThePngWriterAreRefusedByNameWithoutACrash) {
  const std::vector<uint8_t> whole = ShippedPngWriter();
  ASSERT_GT(whole.size(), sizeof(Elf64_Ehdr));
  ASSERT_EQ(ScanInChild(whole), kLoaded) << "the whole library loads";
  std::vector<Damage> damages = Truncations(whole);
  const std::vector<Damage> flips = Flips(whole);
  const std::vector<Damage> dynamic = DynamicDamage(whole);
  EXPECT_GE(damages.size(), 10u);
  EXPECT_GE(flips.size(), 13u) << "a loadable and a dynamic segment";
  EXPECT_EQ(dynamic.size(), 10u);
  damages.insert(damages.end(), flips.begin(), flips.end());
  damages.insert(damages.end(), dynamic.begin(), dynamic.end());
  for (const Damage& d : damages) EXPECT_EQ(ScanInChild(d.bytes), kRefusedNamed) << d.what;
}

// The check on its own, on what it is given: the reasons it answers.
TEST_F(PluginDamage, TheCheckSaysWhatIsWrong) {
  const std::vector<uint8_t> whole = ShippedPngWriter();
  ASSERT_GT(whole.size(), sizeof(Elf64_Ehdr));
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } kCases[] = {
      {"the library", whole, ""},
      {"empty", {}, "too short for an ELF header"},
      {"text", std::vector<uint8_t>(200, 'x'), "not an ELF file"},
      // Shorter than an ELF header: cut short only when it begins as one.
      {"a line of text",
       {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
       "not an ELF file"},
      {"three bytes of text", {'a', 'b', 'c'}, "not an ELF file"},
      {"a header cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 20),
       "too short for an ELF header"},
      {"its magic alone", std::vector<uint8_t>(whole.begin(), whole.begin() + 4),
       "too short for an ELF header"},
      {"one byte short", std::vector<uint8_t>(whole.begin(), whole.end() - 1),
       "truncated: its section headers end past the end of the file"},
      {"another machine's", Flips(whole)[4].bytes, "built for another machine"},
      {"an executable", Flips(whole)[3].bytes, "not a shared library"},
  };
  for (const auto& c : kCases) {
    const std::string path = folder + "/check.bin";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CheckPluginElf(fd), c.reason) << c.what;
    close(fd);
  }
  EXPECT_EQ(CheckPluginElf(-1), "not a plain file");
}

}  // namespace

namespace {

std::vector<uint8_t> ShippedWriter(const std::string& file) {
  std::ifstream in(std::string(TARNVALE_SHIPPED_PLUGINS) + "/" + file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where the library's code lies in the file: its .text section.
bool CodeSection(const std::vector<uint8_t>& whole, size_t& at, size_t& size) {
  const Elf64_Shdr text =
      ElfSections(std::string_view(reinterpret_cast<const char*>(whole.data()), whole.size())).Named(".text");
  at = size_t(text.sh_offset);
  size = size_t(text.sh_size);
  return size > 0 && at + size <= whole.size();
}

// How a copy fared in a process of its own: refused by the try, or loaded and then through the
// whole output the program asks of a writer.
enum WriterEnd : int { kWroteThrough = 0, kRefusedByTry = 1, kOfferedNothing = 2, kRefusedUnnamed = 3 };

class DamagedWriters : public PluginFolderTest {
 public:
  // Loads a folder of copy `copy`'s own holding `bytes` as `file` with the tries in a child, then
  // asks what the program asks of a writer of that kind, all in a process of its own, which is
  // started and left running: its id, or -1.
  pid_t StartInChild(const std::vector<uint8_t>& bytes, const std::string& file, bool movie, int copy) {
    const std::string own = "copy" + std::to_string(copy);
    const std::string place = temp.File(own);
    fs::create_directory(place);
    chmod(place.c_str(), 0755);
    const std::string path = place + "/" + file;
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    chmod(path.c_str(), 0755);
    const std::string cache = temp.File(own + "-cache");
    const std::string target = temp.File(own + (movie ? "-movie.mp4" : "-picture.png"));
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The verdicts go to the test's own cache, never the user's; a copy that would hang the
    // program ends the process as a fault does.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    alarm(60);
    services.checkProgram = TARNVALE_PLUGIN_CHECK_CHILD;
    host.LoadPlugins({place}, movie ? ".tnm" : ".tni");
    if (!services.refused.empty())
      _exit(services.refused.size() == 1 && services.refused[0].rfind(path + ": ", 0) == 0 ? kRefusedByTry
                                                                                           : kRefusedUnnamed);
    if (host.FormatCount() == 0) _exit(kOfferedNothing);
    Output(movie, target);
    _exit(kWroteThrough);
  }

  // How the process ended: its end, or -signal.
  static int EndOf(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1000;
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }

  // A picture of many rows, or a movie's compression text and several frames: begun, written and
  // ended as render to disk and make movie do.
  void Output(bool movie, const std::string& target) {
    const int32_t width = 320, height = movie ? 240 : 64;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) >> 8;
    PlugOutputBlock block{};
    std::string text;
    if (movie) host.QueryCompressionInfo(block, 0, text);
    std::memset(&block, 0, sizeof block);
    std::strncpy(block.path, target.c_str(), sizeof block.path - 1);
    block.dpi = 72.0f;
    block.bitsPerPixel = 32;
    block.width = width;
    block.height = height;
    block.movieWord = movie ? width * 4 : 0;
    block.rowCount = movie ? height : 1;
    block.framesPerSecond = movie ? 24.0f : 0.0f;
    block.pixels = pixels.data();
    if (host.CallPlugin(Plug_eBeginOutput, &block, 0) == 0) {
      for (int32_t n = 0; n < (movie ? 5 : height); ++n) {
        block.frame = movie ? n : 0;
        block.rowsDelivered = movie ? 0 : n;
        block.pixels = movie ? pixels.data() : pixels.data() + size_t(n) * size_t(width);
        if (host.CallPlugin(Plug_eWriteImage, &block, 0) != 0) break;
      }
    }
    host.CallPlugin(Plug_eEndOutput, &block, 0);
  }
};

// Copies of the shipped writers with a few bits of their code flipped (by a seeded generator: the
// same copies in every run) load, start and describe their format as a whole writer does, and
// may fault only when they write. Tried in a child as the program tries a new file, with the
// writes the program will ask for, those that fault are refused by name; every copy that passes
// then goes through a whole picture or movie in its process without a fault.
void TryDamagedCopies(DamagedWriters& test, const char* file, bool movie) {
  constexpr int kCopies = 40, kFlips = 4;
  // Copies tried at once, each in its own folder: every try and write starts processes that spend
  // their time loading libraries.
  constexpr int kAtOnce = 4;
  SCOPED_TRACE(file);
  const std::vector<uint8_t> whole = ShippedWriter(file);
  size_t codeAt = 0, codeSize = 0;
  ASSERT_TRUE(CodeSection(whole, codeAt, codeSize)) << "no code in the shipped writer";
  ASSERT_EQ(DamagedWriters::EndOf(test.StartInChild(whole, file, movie, kCopies)), kWroteThrough)
      << "the whole writer";
  std::mt19937 flips(20240611u);
  std::map<int, int> ends;
  for (int first = 0; first < kCopies; first += kAtOnce) {
    std::vector<pid_t> running;
    for (int copy = first; copy < std::min(first + kAtOnce, kCopies); ++copy) {
      std::vector<uint8_t> bytes = whole;
      for (int f = 0; f < kFlips; ++f) {
        const size_t bit = size_t(flips() % (codeSize * 8));
        bytes[codeAt + bit / 8] ^= uint8_t(1u << (bit % 8));
      }
      running.push_back(test.StartInChild(bytes, file, movie, copy));
    }
    for (size_t i = 0; i < running.size(); ++i) {
      const int copy = first + int(i);
      const int end = DamagedWriters::EndOf(running[i]);
      ++ends[end];
      EXPECT_GE(end, 0) << "copy " << copy << " passed the try and faulted in the program (signal " << -end
                        << ")";
      EXPECT_NE(end, kRefusedUnnamed) << "copy " << copy;
    }
  }
  EXPECT_GT(ends[kRefusedByTry], 0) << "no copy was damaged enough to be refused: the test shows nothing";
}

TEST_F(DamagedWriters, PictureWriterCopiesThatPassTheTryWriteWithoutAFault) {
  TryDamagedCopies(*this, "pngwriter.tni", false);
}

// A damaged movie writer can pass the try and still fault on a real movie: whether it does may
// hang on the caller's own addresses (one copy faults or not by where the host table lies), which
// no try can repeat. Its writes run in a child of their own, so the fault ends only that child.
TEST_F(DamagedWriters, MovieWriterCopiesThatPassTheTryWriteWithoutAFault) {
  TryDamagedCopies(*this, "moviewriter.tnm", true);
}

}  // namespace
