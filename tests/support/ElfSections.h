#pragma once
// The section headers of a 64-bit ELF file held in memory, each read only where the bytes hold
// it: for tests that damage a shipped library on purpose.
#include <elf.h>

#include <cstddef>
#include <cstring>
#include <string_view>

class ElfSections {
 public:
  explicit ElfSections(std::string_view bytes) : bytes_(bytes) {
    if (bytes_.size() >= sizeof header_) std::memcpy(&header_, bytes_.data(), sizeof header_);
  }

  size_t Count() const { return bytes_.size() >= sizeof header_ ? header_.e_shnum : 0; }

  // Section `i`'s header; all zero where the file does not hold it.
  Elf64_Shdr At(size_t i) const {
    Elf64_Shdr s{};
    if (header_.e_shoff + (i + 1) * sizeof s <= bytes_.size())
      std::memcpy(&s, bytes_.data() + header_.e_shoff + i * sizeof s, sizeof s);
    return s;
  }

  // The section named `name` (".text"); all zero when there is none.
  Elf64_Shdr Named(std::string_view name) const {
    const Elf64_Shdr names = At(header_.e_shstrndx);
    for (size_t i = 0; i < Count(); ++i) {
      const Elf64_Shdr s = At(i);
      const size_t at = size_t(names.sh_offset + s.sh_name);
      if (at + name.size() < bytes_.size() && bytes_.substr(at, name.size()) == name &&
          bytes_[at + name.size()] == '\0')
        return s;
    }
    return {};
  }

 private:
  std::string_view bytes_;
  Elf64_Ehdr header_{};
};
