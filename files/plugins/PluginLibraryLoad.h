#pragma once
// Maps a plug-in library from a descriptor that is already open, so that the file the checks saw
// is the file that is loaded: a name can be changed between a check and a load, an open file
// cannot.
#include <sys/stat.h>

// dlopen of the descriptor (RTLD_NOW | RTLD_LOCAL) after checking that it still holds the file
// `identity` describes (device and inode), and only when the object the loader answers is mapped
// from that very file; null otherwise. Keep the descriptor open while the library is loaded: the
// loader knows the library by the descriptor's name, which a later open could reuse.
void* LoadLibraryFromDescriptor(int fd, const struct stat& identity);

// Whether two stat results describe the same file.
bool SameFile(const struct stat& a, const struct stat& b);
