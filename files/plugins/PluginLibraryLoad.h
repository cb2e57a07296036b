#pragma once
// Maps a plug-in library from a descriptor that is already open, so that the file the checks saw
// is the file that is loaded: a name can be changed between a check and a load, an open file
// cannot.
#include <sys/stat.h>

#include <cstdint>
#include <string>

// dlopen of the descriptor (RTLD_NOW | RTLD_LOCAL) after checking that it still holds the file
// `identity` describes (device and inode), and only when the object the loader answers is mapped
// from that very file; null otherwise. Keep the descriptor open while the library is loaded: the
// loader knows the library by the descriptor's name, which a later open could reuse.
void* LoadLibraryFromDescriptor(int fd, const struct stat& identity);

// Whether two stat results describe the same file.
bool SameFile(const struct stat& a, const struct stat& b);

// The loaded library's version word and entry function, found by name, when the version word lies
// wholly in a readable loaded segment of that library and the entry in an executable one: a
// damaged symbol table can name any address, and reading or calling it would fault in the host.
// False otherwise.
bool FindPluginEntry(void* handle, const char* entryName, uint32_t& abi, void*& entry);

// The entry function's name for a library of that file name (".tno", ".tni" or ".tnm", compared
// byte for byte); null for any other.
const char* PluginEntryName(const std::string& path);
