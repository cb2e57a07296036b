/*
 * Reads source folders as plain text and matches each line against regular expressions, with no
 * real parsing of C++. A name is therefore found only when it stands as a literal on the same line
 * as its call, and one in a commented-out call counts too. The one thing carried from line to line
 * is whether a row table is open. The resulting list, with file and line, is then compared with
 * the names the canvases define.
 */
#include "BindingCheck.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

std::vector<Binding> FindBindings(const std::vector<std::string>& codeFolders, size_t& files,
                                  std::string& missingFolder) {
  // A literal name: the first argument of the finders, the second of the binding helpers.
  static const std::regex call(
      R"re((?:FindBy(?:Path)?Name|(?:FindAnd)?Bind(?:Sub)?Element)\s*\(\s*(?:[^,"()]*,\s*)?"([^"]*)")re");
  // A table of rows (app/ElementTable.h): from its declaration to its end, the first text of each
  // row is a name.
  static const std::regex tableStart(R"re(ElementRow<[^>]*>\s+\w+\s*\[[^\]]*\]\s*=)re");
  static const std::regex row(R"re(\{\s*"([^"]*)")re");
  std::vector<Binding> found;
  files = 0;
  for (const std::string& folder : codeFolders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      missingFolder = folder;
      return {};
    }
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (ec) break;
      const fs::path& p = it->path();
      if (!it->is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
      std::ifstream in(p);
      ++files;
      std::string line;
      int lineNo = 0;
      bool inTable = false;
      while (std::getline(in, line)) {
        ++lineNo;
        // The flag is set before the rows are read and cleared after them, so a table written on
        // one line still gives its names.
        if (std::regex_search(line, tableStart)) inTable = true;
        if (inTable)
          for (std::sregex_iterator m(line.begin(), line.end(), row), end; m != end; ++m)
            found.push_back({p.string(), lineNo, (*m)[1].str()});
        if (inTable && line.find("};") != std::string::npos) inTable = false;
        for (std::sregex_iterator m(line.begin(), line.end(), call), end; m != end; ++m) {
          // "panel|ok" gives two bindings, "panel" and "ok", with the same line number.
          std::stringstream path((*m)[1].str());
          std::string part;
          // A path names one element per component.
          while (std::getline(path, part, '|'))
            if (!part.empty()) found.push_back({p.string(), lineNo, part});
        }
      }
    }
  }
  return found;
}

std::vector<Binding> MissingBindings(const std::vector<Binding>& bindings,
                                     const std::set<std::string>& defined) {
  std::vector<Binding> missing;
  for (const Binding& b : bindings)
    if (!defined.count(b.name)) missing.push_back(b);
  return missing;
}
