#pragma once
// Finds the element names the code binds (FindByName and FindByPathName with a literal name) in
// source folders, and reports each one that no canvas source defines.
#include <set>
#include <string>
#include <vector>

struct Binding {
  std::string file;
  int line = 0;
  std::string name;
};

std::vector<Binding> FindBindings(const std::vector<std::string>& codeFolders);
// The bindings whose name is not in `defined`.
std::vector<Binding> MissingBindings(const std::vector<Binding>& bindings,
                                     const std::set<std::string>& defined);
