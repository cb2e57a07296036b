#include "quorl/CFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "plugins/include/tn_partial.h"

namespace {
int64_t gFailWritesAfter = -1;

bool WriteShouldFail() {
  if (gFailWritesAfter < 0) return false;
  if (gFailWritesAfter == 0) return true;
  --gFailWritesAfter;
  return false;
}

}  // namespace

int32_t CFile::ResultOfErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return kResultFileNotFound;
    case EEXIST:
      return kResultFileExists;
    case EWOULDBLOCK:
    case ETXTBSY:
      return kResultFileBusy;
    case EACCES:
    case EPERM:
    case EROFS:
      return kResultNoPermission;
    case ENOSPC:
    case EDQUOT:
      return kResultDiskFull;
    case EISDIR:
      return kResultNotAFile;
    case ENAMETOOLONG:
      return kResultBadName;
    default:
      return kResultIOError;
  }
}

void CFile::FailWritesAfter(int64_t after) { gFailWritesAfter = after; }

CFile::~CFile() { Close(); }

int32_t CFile::Open(int32_t permission) {
  if (fd_ >= 0) return kResultFileBusy;
  if (spec_.IsEmpty()) return kResultBadName;
  bool writing = (permission & kPermWrite) != 0;
  int flags = (writing ? ((permission & kPermRead) ? O_RDWR : O_WRONLY) : O_RDONLY) | O_CLOEXEC;
  // Without blocking, so that a pipe or device under a file's name cannot hold the open; only
  // plain files are kept, and they are read and written blocking as usual.
  int fd = ::open(spec_.Path(), flags | O_NONBLOCK);
  if (fd < 0) return errno == ENXIO ? kResultNotAFile : ResultOfErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return kResultIOError;
  }
  if (!S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return S_ISREG(st.st_mode) ? kResultIOError : kResultNotAFile;
  }
  if (flock(fd, (writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(fd);
    return kResultFileBusy;
  }
  fd_ = fd;
  return kResultOK;
}

int32_t CFile::Close() {
  if (fd_ < 0) return kResultOK;
  int r = ::close(fd_);  // closing drops the lock
  fd_ = -1;
  return r == 0 ? kResultOK : ResultOfErrno(errno);
}

int32_t CFile::Read(void* bytes, int64_t& count) {
  if (fd_ < 0) return kResultNotHandled;
  if (count < 0) return kResultNotHandled;
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, static_cast<char*>(bytes) + done, size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      count = done;
      return kResultIOError;
    }
    if (n == 0) break;
    done += n;
  }
  bool complete = done == count;
  count = done;
  return complete ? kResultOK : kResultEndOfFile;
}

int32_t CFile::Write(const void* bytes, int64_t count) {
  if (fd_ < 0 || count < 0) return kResultNotHandled;
  if (WriteShouldFail()) return kResultIOError;
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, static_cast<const char*>(bytes) + done, size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ResultOfErrno(errno);
    }
    done += n;
  }
  return kResultOK;
}

int32_t CFile::SetFilePos(int64_t position) {
  if (fd_ < 0 || position < 0) return kResultNotHandled;
  return lseek(fd_, position, SEEK_SET) < 0 ? kResultIOError : kResultOK;
}

int32_t CFile::GetFilePos(int64_t& position) const {
  if (fd_ < 0) return kResultNotHandled;
  off_t p = lseek(fd_, 0, SEEK_CUR);
  if (p < 0) return kResultIOError;
  position = p;
  return kResultOK;
}

int32_t CFile::GetFSize(int64_t& size) const {
  struct stat st;
  if (fd_ >= 0) {
    if (fstat(fd_, &st) != 0) return kResultIOError;
  } else if (stat(spec_.Path(), &st) != 0) {
    return ResultOfErrno(errno);
  }
  size = st.st_size;
  return kResultOK;
}

int32_t CFile::Flush() {
  if (fd_ < 0) return kResultNotHandled;
  return fsync(fd_) == 0 ? kResultOK : ResultOfErrno(errno);
}

int32_t CFile::KeepAccessOf(uint32_t mode, uint32_t group) {
  if (fd_ < 0) return kResultNotHandled;
  // The group first: changing it may clear the set-id bits, which the mode then puts back. A
  // group the user does not belong to cannot be kept; the file then keeps the user's own.
  if (fchown(fd_, uid_t(-1), gid_t(group)) != 0 && errno != EPERM) return ResultOfErrno(errno);
  return fchmod(fd_, mode_t(mode & 07777)) == 0 ? kResultOK : ResultOfErrno(errno);
}

int32_t CFile::Create(const CFileSp& spec, FourCC, FourCC) {
  if (spec.IsEmpty()) return kResultBadName;
  // The user's umask takes its bits from these, as for any new file.
  int fd = ::open(spec.Path(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return ResultOfErrno(errno);
  ::close(fd);
  return kResultOK;
}

int32_t CFile::Delete(const CFileSp& spec) {
  if (spec.IsEmpty()) return kResultBadName;
  return ::unlink(spec.Path()) == 0 ? kResultOK : ResultOfErrno(errno);
}

int32_t CFile::Exists(const CFileSp& spec) {
  struct stat st;
  if (spec.IsEmpty() || stat(spec.Path(), &st) != 0) return kResultFileNotFound;
  return kResultOK;
}

int32_t CFile::Exchange(const CFileSp& a, const CFileSp& b) {
  if (a.IsEmpty() || b.IsEmpty()) return kResultBadName;
  if (renameat2(AT_FDCWD, a.Path(), AT_FDCWD, b.Path(), RENAME_EXCHANGE) == 0) return kResultOK;
  if (errno != EINVAL && errno != ENOSYS) return ResultOfErrno(errno);
  // A file system without atomic exchange: three renames through a third name.
  CFileSp third;
  int32_t err = MakeTemporarySpecSimilarTo(a, third);
  if (err) return err;
  if (::rename(a.Path(), third.Path()) != 0) return ResultOfErrno(errno);
  if (::rename(b.Path(), a.Path()) != 0) {
    int e = errno;
    ::rename(third.Path(), a.Path());
    return ResultOfErrno(e);
  }
  if (::rename(third.Path(), b.Path()) != 0) return ResultOfErrno(errno);
  return kResultOK;
}

int32_t CFile::MakeTemporarySpecSimilarTo(const CFileSp& target, CFileSp& temporary) {
  if (target.IsEmpty()) return kResultBadName;
  // Threads of one process make temporaries too: each takes a number of its own.
  static std::atomic<uint32_t> counter{0};
  std::string folder = target.Folder();
  // Named as the writers name their partial files, a long name cut so that the whole fits.
  const std::string name = target.Name();
  std::string prefix = (target.PathString().find('/') == std::string::npos ? std::string() : folder + "/") +
                       "." + name.substr(0, TnPartialStemLength(name.data(), name.size())) + ".";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = prefix + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
    CFileSp spec(candidate);
    if (Exists(spec) != kResultOK) {
      temporary = spec;
      return kResultOK;
    }
  }
  return kResultIOError;
}

int32_t CFile::Rename(const CFileSp& from, const CFileSp& to) {
  if (from.IsEmpty() || to.IsEmpty()) return kResultBadName;
  return ::rename(from.Path(), to.Path()) == 0 ? kResultOK : ResultOfErrno(errno);
}
