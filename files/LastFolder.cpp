/*
 * Keeps one folder path as a one-line file; writing and reading apply the same check, so a path
 * that was accepted is accepted again.
 */
#include "files/LastFolder.h"

#include <fstream>
#include <sys/stat.h>

#include "files/CPrefsFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CSafeSave.h"

namespace {
constexpr size_t kLongestPath = 4096;

std::string StorePath() {
  const std::string folder = CPrefsFile::Folder();
  return folder.empty() ? std::string() : folder + "/" + kLastFolderName;
}

bool Sane(const std::string& folder) {
  // The explicit length 2 keeps the zero byte in the searched set. A newline inside the path would
  // cut it short on reading.
  return !folder.empty() && folder[0] == '/' && folder.size() < kLongestPath &&
         folder.find_first_of(std::string("\n\0", 2)) == std::string::npos;
}
}  // namespace

std::string ReadLastFolder() {
  const std::string path = StorePath();
  struct stat st {};
  // The longest accepted folder, 4095 characters, makes exactly 4096 bytes with its newline and
  // still passes.
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > off_t(kLongestPath))
    return {};
  std::ifstream in(path);
  std::string folder;
  if (!std::getline(in, folder) || !Sane(folder)) return {};
  return folder;
}

bool WriteLastFolder(const std::string& folder) {
  const std::string path = StorePath();
  if (path.empty() || !Sane(folder)) return false;
  const std::string config = CPrefsFile::Folder();
  // mkdir makes one level at a time, so the parent comes first; both results are ignored because
  // the folders may already exist.
  mkdir(config.substr(0, config.rfind('/')).c_str(), 0700);  // ~/.config on a fresh account
  mkdir(config.c_str(), 0700);
  const std::string line = folder + "\n";
  return CSafeSave::WriteReplacing(CFileSp(path.c_str()), line.data(), int64_t(line.size()), 0, 0) == 0;
}
