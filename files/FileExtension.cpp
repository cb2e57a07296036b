/*
 * Works on the path's text alone, never on the disk. One private search for the dot serves all
 * three functions, so they agree on what an extension is.
 */
#include "files/FileExtension.h"

#include "quorl/PathText.h"

namespace {

// Position of the extension's dot in `path`, or npos.
size_t ExtensionDot(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // In "a.b/scene" the last dot comes before the name, so it counts as none.
  if (dot == std::string::npos || dot < nameStart) return std::string::npos;
  return dot;
}

}  // namespace

std::string FileExtension(const std::string& path) {
  size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string ReplaceFileExtension(const std::string& path, const std::string& extension) {
  size_t dot = ExtensionDot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

std::string DocumentTitleOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The extension is always a tail of the name, so the size cannot go below zero: "my.scene.tn3"
  // shrinks from 12 characters to 8.
  name.resize(name.size() - FileExtension(name).size());
  return PathForDisplay(name);
}
