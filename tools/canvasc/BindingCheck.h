#pragma once
// Finds the element names the code binds (FindByName and FindByPathName with a literal name, and
// the binding helpers BindElement, FindAndBindElement, BindSubElement, FindAndBindSubElement, and
// the first text of each row of an ElementRow table) in source folders, and reports each one that
// no canvas source defines.
#include <cstddef>
#include <set>
#include <string>
#include <vector>

struct Binding {
  std::string file;
  int line = 0;
  std::string name;
};

// Every folder must exist (a misspelt folder would make the check pass with nothing checked);
// `missingFolder` names the first that does not, and the answer is then empty. `files` counts the
// source files read.
std::vector<Binding> FindBindings(const std::vector<std::string>& codeFolders, size_t& files,
                                  std::string& missingFolder);
// The bindings whose name is not in `defined`.
std::vector<Binding> MissingBindings(const std::vector<Binding>& bindings,
                                     const std::set<std::string>& defined);
