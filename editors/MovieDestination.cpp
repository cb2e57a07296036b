/*
 * Builds the parts of a movie's path from plain strings; only the choice of the default folder
 * looks at the disk and the environment. That choice falls through from the document's folder to
 * HOME, then the temporary folder, so it never returns an empty path.
 */
#include "editors/MovieDestination.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string MovieFileNameFrom(const std::string& title) {
  std::string name = title;
  for (char& c : name)
    if (c == '/' || c == '\0') c = '_';
  // An empty title ends here too, having no character but dots; ".." would name the parent folder.
  if (name.find_first_not_of('.') == std::string::npos) return "movie";
  return name;
}

std::string WithMovieExtension(const std::string& name, const std::string& extension) {
  if (extension.empty()) return name;
  const std::string dotted = extension[0] == '.' ? extension : "." + extension;
  // The comparison is case-sensitive: "clip.AVI" with "avi" becomes "clip.AVI.avi".
  if (name.size() >= dotted.size() && name.compare(name.size() - dotted.size(), dotted.size(), dotted) == 0)
    return name;
  return name + dotted;
}

std::string MovieFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // For "/clip" the folder is the root, which substr would give as an empty string.
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {
// A folder whose mode gives no one write access is read-only for us too, even where the user's
// privileges would let a write through.
bool WritableMovieFolder(const std::string& folder) {
  struct stat st {};
  if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(folder.c_str(), W_OK) == 0;
}
}  // namespace

std::string DefaultMovieFolder(const std::string& documentPath) {
  const std::string folder = MovieFolderOf(documentPath);
  if (WritableMovieFolder(folder)) return folder;
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : temp.string();
}
