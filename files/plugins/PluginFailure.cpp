#include "files/plugins/PluginFailure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "plugins/include/tn_plugin.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/QuorlResults.h"

namespace {

std::string PluginTargetFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The program's word for why the system refused to make a file, where it names a reason.
int32_t PluginCreateRefusal(int error) {
  const int32_t result = CFile::ResultOfErrno(error);
  return result == kResultFileNotFound || result == kResultNoPermission || result == kResultDiskFull ? result
                                                                                                     : 0;
}

// Results that say all there is to say.
bool PluginResultSaysAll(int32_t result) {
  return result == TN_OK || result == TN_ERR_CANCELLED || result == TN_ERR_NO_MEMORY;
}

}  // namespace

int32_t PluginReadFailure(int32_t result, const std::string& path) {
  if (result == TN_ERR_WRONG_KIND) return kResultNoPluginForKind;
  if (PluginResultSaysAll(result) || path.empty()) return result;
  CFile file{CFileSp(path)};
  const int32_t opened = file.Open(CFile::kPermRead);
  return opened != kResultOK ? opened : result;
}

int32_t PluginWriteFailure(int32_t result, const std::string& path) {
  if (PluginResultSaysAll(result) || path.empty()) return result;
  const std::string folder = PluginTargetFolder(path);
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return errno == EACCES ? kResultNoPermission : kResultFileNotFound;
  if (!S_ISDIR(st.st_mode)) return kResultFileNotFound;
  // Asked with the process's effective rights, as its writes are made.
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return kResultNoPermission;
  if (faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) == 0 &&
      faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return kResultNoPermission;
  // A folder that looks writable may still refuse a new file (the system's own folders, /proc
  // and /sys, answer "no such file" or "permission denied"): ask the system by making the file,
  // when it is not there, and taking it away again.
  const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (made >= 0) {
    close(made);
    unlink(path.c_str());
  } else if (errno != EEXIST) {
    if (const int32_t refusal = PluginCreateRefusal(errno)) return refusal;
  }
  // Only a file system that has blocks can be full: the system's own report none at all.
  struct statvfs room {};
  if (statvfs(folder.c_str(), &room) == 0 && room.f_blocks > 0 && room.f_bavail == 0) return kResultDiskFull;
  return result;
}

int32_t PluginRefusalError(const std::string& reason) {
  // The refusals' own words, as the tries, the loads and the writer children give them.
  static constexpr struct {
    const char* beginning;
    int32_t error;
  } kKinds[] = {
      {"it failed", kResultPluginFaulted},
      {"it did not", kResultPluginTooSlow},
      {"it answered", kResultWriterFailed},
      {"it has no entry", kResultNotAPlugin},
      {"built for another machine", kResultNotAPlugin},
      {"not a shared library", kResultNotAPlugin},
      {"not an ELF file", kResultNotAPlugin},
      {"its name is not a plug-in's", kResultNotAPlugin},
      {"the system's loader refused it", kResultNotFound},
      {"truncated", kResultEndOfFile},
      {"too short", kResultEndOfFile},
      {"it could not be", kResultIOError},
      {"it was not running", kResultIOError},
      {"it changed while", kResultFileBusy},
      {"it is not a file", kResultNotAFile},
      {"not a plain file", kResultNotAFile},
  };
  for (const auto& kind : kKinds)
    if (reason.rfind(kind.beginning, 0) == 0) return kind.error;
  return kResultBadFormat;
}
