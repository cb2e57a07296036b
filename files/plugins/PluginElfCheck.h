#pragma once
// What a plug-in file must be before the system's loader maps it: a whole ELF shared object built
// for this machine. The loader trusts the file's headers and maps its segments as they say; a
// half-copied or damaged library would fault inside the loader (a segment past the end of the
// file is a bus error on first touch) and take the program down with it.
#include <string>

// Checks the open file: its ELF header (class, byte order, version, type, machine, header sizes),
// its program headers (inside the file, at least one loadable segment and a dynamic one, every
// segment's bytes inside the file, loadable segments aligned and in order as the loader needs,
// the segments the loader reads inside the loaded ones), its section header table (inside the
// file) and what the loader uses of its dynamic section (PluginElfDynamic.h). Empty when the file
// may be loaded, else why not, in words.
std::string CheckPluginElf(int fd);
