#include "files/CPrefsFile.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CSafeSave.h"
#include "quorl/QuorlResults.h"

namespace {
bool SafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.size() < 256;
}

bool MakeFolders(const std::string& folder) {
  // Each missing level is made private to the user.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i != folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n, count -= size_t(n);
  }
  return true;
}

int32_t ProblemOfOpen(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return kResultNoPermission;
    case ELOOP:  // a link in the file's place
    case ENXIO:
    case EISDIR:
      return kResultNotAFile;
    default:
      return kResultIOError;
  }
}

// The bytes the record's fields use; every other byte of a record the program made is 0.
constexpr size_t kUsedBytes = CPrefsFile::kTimeStepChoice + 4;
}  // namespace

bool CPrefsFile::MakesSense(const std::array<uint8_t, kRecordBytes>& record) {
  // A field out of its range is held to its fallback by its reader; bytes that no field uses are
  // never anything but 0 in a record the program made.
  for (size_t at = kUsedBytes; at < kRecordBytes; ++at)
    if (record[at] != 0) return false;
  return record[kObjectSteppingMode + 1] == 0 && record[kSelectionHalfShown + 1] == 0;
}

std::string CPrefsFile::Folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/tarnvale3d";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/tarnvale3d";
  return {};
}

CPrefsFile::CPrefsFile(const std::string& name) {
  const std::string folder = Folder();
  if (folder.empty()) return;
  path_ = folder + "/" + (SafeName(name) ? name : std::string(kDefaultName));
  // Non-blocking, so that a pipe in its place cannot hang the program.
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    refused_ = errno != ENOENT;
    if (refused_) problem_ = ProblemOfOpen(errno);
    return;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    refused_ = true;
    problem_ = kResultNotAFile;
    return;
  }
  std::array<uint8_t, kRecordBytes> bytes{};
  size_t got = 0;
  while (got < kRecordBytes) {
    const ssize_t n = read(fd, bytes.data() + got, kRecordBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  if (got != kRecordBytes) {
    refused_ = true;  // a short file is no record, but it is the user's
    problem_ = kResultEndOfFile;
    return;
  }
  if (!MakesSense(bytes)) {
    refused_ = true;
    problem_ = kResultNotPreferences;
    return;
  }
  record_ = bytes;
  wasRead_ = true;
}

bool CPrefsFile::Write() {
  if (refused_ || path_.empty() || !MakeFolders(Folder())) return false;
  // A temporary of this writer's own, named as document saves name theirs: two copies of the
  // program writing at once each rename a whole record of their own into place. Those left by
  // a copy that died go first.
  const CFileSp target(path_);
  CSafeSave::RemoveStaleTemporaries(target);
  CFileSp temporary;
  if (CFile::MakeTemporarySpecSimilarTo(target, temporary) != kResultOK) return false;
  const int fd = open(temporary.Path(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // Held locked until the rename, as a save holds its temporary: no clean-up takes it meanwhile.
  const bool ok = flock(fd, LOCK_EX) == 0 && WriteAll(fd, record_.data(), kRecordBytes) && fsync(fd) == 0;
  const bool renamed = ok && rename(temporary.Path(), path_.c_str()) == 0;
  if (!renamed) unlink(temporary.Path());
  close(fd);
  if (!renamed) return false;
  wasRead_ = true;
  return true;
}

int32_t CPrefsFile::Word(size_t offset) const {
  if (offset + 4 > kRecordBytes) return 0;
  return int32_t(uint32_t(record_[offset]) | (uint32_t(record_[offset + 1]) << 8) |
                 (uint32_t(record_[offset + 2]) << 16) | (uint32_t(record_[offset + 3]) << 24));
}

int32_t CPrefsFile::Choice(size_t offset, int32_t first, int32_t last, int32_t fallback) const {
  const int32_t value = Word(offset);
  return value >= first && value <= last ? value : fallback;
}

uint8_t CPrefsFile::ByteChoice(size_t offset, uint8_t first, uint8_t last, uint8_t fallback) const {
  const uint8_t value = Byte(offset);
  return value >= first && value <= last ? value : fallback;
}

void CPrefsFile::SetWord(size_t offset, int32_t value) {
  if (offset + 4 > kRecordBytes) return;
  for (int i = 0; i < 4; ++i) record_[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

std::array<uint8_t, CPrefsFile::kRecordBytes> CPrefsFile::Defaults() {
  std::array<uint8_t, kRecordBytes> record{};
  auto put = [&record](size_t offset, uint8_t value) { record[offset] = value; };  // little-endian, < 256
  put(kPreviousState, 1);
  put(kNewObjectsInView, 0);
  put(kImageWithScene, 1);
  put(kSpare75, 75);
  return record;
}

bool CPrefsFile::MakeSureExists(const std::string& name) {
  CPrefsFile prefs(name);
  if (prefs.WasRead()) return true;
  prefs.Record() = Defaults();
  return prefs.Write();
}
