/* Partial files of the shipped writers: a file is written beside its destination as
 * ".<name>.<pid>-<n>.tmp", held locked while it is written and renamed over the destination once
 * whole, as the host saves its own files. A name longer than TN_PARTIAL_STEM_MAX bytes is cut
 * there (between characters) so that the partial file's name stays within what the file system
 * takes. A writer killed meanwhile leaves the partial file; the host recognises it by that name,
 * a process that is gone and no lock, and removes it at the next write of the same destination. */
#ifndef TN_PARTIAL_H
#define TN_PARTIAL_H

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

/* What a partial file's name adds to its destination's path, at most. */
#define TN_PARTIAL_EXTRA 48

/* The most of the destination's name a partial file's name keeps: with two dots, a process id and
 * a number of up to ten digits each, a dash and ".tmp" it stays within the 255 bytes a file system
 * takes for one name. */
#define TN_PARTIAL_STEM_MAX 228

/* How many bytes of the destination's name `name` (of `length` bytes) its partial files keep: all
 * of a name up to TN_PARTIAL_STEM_MAX, else as many as fit without cutting a UTF-8 character. */
static inline size_t TnPartialStemLength(const char* name, size_t length) {
  if (length <= TN_PARTIAL_STEM_MAX) return length;
  size_t cut = TN_PARTIAL_STEM_MAX;
  /* A continuation byte (10xxxxxx) at the cut belongs to the character before it; the longest
   * character has three such bytes. */
  for (int back = 0; back < 3 && ((unsigned char)name[cut] & 0xC0u) == 0x80u; ++back) --cut;
  return cut;
}

/* Creates and locks the partial file of `path` (readable as the user's umask allows) and writes
 * its name into `partial`; the open descriptor, or -1. */
static inline int TnCreatePartialFile(const char* path, char* partial, size_t size) {
  const char* slash = strrchr(path, '/');
  const int folder = slash ? (int)(slash - path) + 1 : 0;
  const int stem = (int)TnPartialStemLength(path + folder, strlen(path + folder));
  for (unsigned n = 0; n < 1000u; ++n) {
    const int w =
        snprintf(partial, size, "%.*s.%.*s.%ld-%u.tmp", folder, path, stem, path + folder, (long)getpid(), n);
    if (w < 0 || (size_t)w >= size) return -1;
    const int fd = open(partial, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      unlink(partial);
      return -1;
    }
    return fd;
  }
  return -1;
}

#endif
