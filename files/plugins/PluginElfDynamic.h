#pragma once
// The part of a plug-in library the system's loader reads and writes through before any code of
// the library runs: the dynamic section, the string and symbol tables with their hash tables and
// versions, the relocations and the constructor arrays. The loader trusts them as they stand; a
// damaged entry sends it to an address outside the library or through one of its own assertions.
#include <elf.h>

#include <string>
#include <vector>

// Checks them in the open file whose program headers are given (already checked to lie inside
// the file): every address they name inside what the library loads, every table's size a whole
// number of entries, every name inside the string table, every symbol and version index inside
// its table, each relocation's place inside the library, and what the loader asserts of them.
// Empty when the loader may have them, else why not, in words.
std::string CheckPluginDynamic(int fd, const std::vector<Elf64_Phdr>& segments, const Elf64_Phdr& dynamic);
