/*
 * Puts new contents in place of a file by filling a temporary in the same folder and renaming it
 * over the target. WriteReplacing resolves links first, so the temporary and the rename both
 * concern the real file's folder. It then sweeps leftovers, fills and closes the temporary,
 * renames it and syncs the folder. Nothing is remembered between calls: a leftover is known only
 * by its name, its process id and its lock.
 */
#include "quorl/CSafeSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "plugins/include/tn_partial.h"
#include "quorl/CFile.h"

namespace {

// As the system allows when it resolves a path.
constexpr int kMaxLinks = 40;

// Gives something that can be opened as a folder in each case: "a" gives ".", "/a" gives "/" and
// "x/y" gives "x".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// True for "<pid>-<n>" of a process that is gone.
bool NamesDeadProcess(const std::string& middle) {
  const size_t dash = middle.find('-');
  // At most nine digits before the dash, so std::stol cannot overflow and the value fits pid_t.
  // "-4" and "123-" are refused here; a second dash fails the digit test below.
  if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() || dash > 9) return false;
  for (size_t i = 0; i < middle.size(); ++i)
    if (i != dash && (middle[i] < '0' || middle[i] > '9')) return false;
  const pid_t pid = pid_t(std::stol(middle.substr(0, dash)));
  if (pid <= 0 || pid == getpid()) return false;
  // Signal 0 only probes. A refusal for lack of permission means the process exists, so only ESRCH
  // counts as gone.
  return kill(pid, 0) != 0 && errno == ESRCH;
}

// A save holds its temporary open and locked until the rename: one that can be locked now is
// no save's any more.
bool IsUnlocked(const std::string& path) {
  // O_NONBLOCK keeps a pipe of that name from blocking the open, and O_NOFOLLOW refuses a symbolic
  // link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool unlocked = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return unlocked;
}

// The rename is only durable once the folder that holds it is.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

}  // namespace

int32_t CSafeSave::ResolveLinks(const CFileSp& path, CFileSp& resolved) {
  if (path.IsEmpty()) return kResultBadName;
  std::string current = path.PathString();
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = CFileSp(current);
      return kResultOK;
    }
    // One byte more than the reported size, so a completely filled buffer shows that the link grew
    // after lstat.
    std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size()) return kResultIOError;  // changed meanwhile
    std::string next(target.data(), size_t(n));
    // A relative target counts from the link's own folder: "/a/b/l" pointing to "../c" becomes
    // "/a/b/../c".
    current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
  }
  return kResultFileNotFound;
}

int32_t CSafeSave::RemoveStaleTemporaries(const CFileSp& target) {
  CFileSp file;
  if (ResolveLinks(target, file) != kResultOK) return 0;
  const std::string folder = FolderOf(file.PathString());
  // A long name's temporaries keep only its beginning; those an older program made with the whole
  // name (where it fitted) are recognised too.
  const std::string whole = file.Name();
  std::vector<std::string> prefixes{"." + whole + "."};
  const size_t stem = TnPartialStemLength(whole.data(), whole.size());
  if (stem < whole.size()) prefixes.push_back("." + whole.substr(0, stem) + ".");
  const std::string suffix = ".tmp";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  // Paths are collected first and removed after closedir, so the folder does not change while it
  // is being read.
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    for (const std::string& prefix : prefixes) {
      if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0)
        continue;
      if (NamesDeadProcess(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()))) {
        stale.push_back(folder + "/" + name);
        break;
      }
    }
  }
  closedir(dir);
  int32_t removed = 0;
  for (const std::string& path : stale)
    if (IsUnlocked(path) && ::unlink(path.c_str()) == 0) ++removed;
  return removed;
}

int32_t CSafeSave::WriteReplacing(const CFileSp& target, const void* bytes, int64_t length, FourCC creator,
                                  FourCC type) {
  // Null bytes are accepted with length 0, which makes the target an empty file.
  if (length < 0 || (length > 0 && !bytes)) return kResultNotHandled;
  CFileSp file;
  int32_t err = ResolveLinks(target, file);
  if (err) return err;
  RemoveStaleTemporaries(file);
  struct stat old;
  const bool exists = stat(file.Path(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return kResultNotAFile;

  CFileSp temporary;
  err = CFile::MakeTemporarySpecSimilarTo(file, temporary);
  if (!err) err = CFile::Create(temporary, creator, type);
  if (err) return err;
  {
    CFile out(temporary);
    err = out.Open(CFile::kPermWrite);
    // Access is settled before the first byte is written, so the contents never lie under the mode
    // the temporary was created with.
    if (!err && exists) err = out.KeepAccessOf(uint32_t(old.st_mode), uint32_t(old.st_gid));
    if (!err) err = out.Write(bytes, length);
    if (!err) err = out.Flush();
    // Close runs after a failure too, but its error counts only when no earlier step failed.
    const int32_t closeErr = out.Close();
    if (!err) err = closeErr;
  }
  if (!err) err = CFile::Rename(temporary, file);
  if (err) {
    CFile::Delete(temporary);
    return err;
  }
  // The target is already replaced here, so the outcome of the sync does not alter the answer.
  SyncFolder(FolderOf(file.PathString()));
  return kResultOK;
}
