// textlists SOURCE OUTPUT
//
// Compiles a text source into a resource file of text lists. The source holds lists, each
// started by a line "list <number> <name>"; every following line up to the next list is one item.
// Lines starting with "#" and empty lines are skipped; trailing blanks are dropped. Items are
// plain ASCII (stored texts are Mac Roman, which agrees with ASCII). Any error names the line and
// leaves no output file.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "quorl/CFileSp.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"

namespace {

struct TextList {
  std::string name;
  std::vector<std::string> items;
};

bool Fail(const std::string& source, int line, const std::string& why) {
  std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), line, why.c_str());
  return false;
}

bool Parse(const std::string& source, std::map<int32_t, TextList>& lists) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", source.c_str());
    return false;
  }
  std::string text;
  TextList* current = nullptr;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    for (unsigned char c : text)
      if (c < 0x20 || c > 0x7e) return Fail(source, line, "only printable ASCII is allowed");
    if (text.rfind("list ", 0) == 0) {
      size_t end = 0;
      long number = -1;
      try {
        number = std::stol(text.substr(5), &end);
      } catch (...) {
        return Fail(source, line, "a list needs a number");
      }
      if (number < 0 || number > 0x7fffffff) return Fail(source, line, "list number out of range");
      std::string name = text.substr(5 + end);
      while (!name.empty() && name.front() == ' ') name.erase(name.begin());
      if (name.size() > 31) return Fail(source, line, "list name longer than 31 characters");
      if (lists.count(int32_t(number))) return Fail(source, line, "list number used twice");
      current = &lists[int32_t(number)];
      current->name = name;
      continue;
    }
    if (!current) return Fail(source, line, "an item before the first list");
    if (text.size() > 255) return Fail(source, line, "item longer than 255 characters");
    current->items.push_back(text);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: textlists SOURCE OUTPUT\n");
    return 2;
  }
  std::map<int32_t, TextList> lists;
  if (!Parse(argv[1], lists)) return 1;
  CResourceEnv env(CResourceEnv::DefCreator, CResourceEnv::DefType);
  if (!env.IsValid()) {
    std::fprintf(stderr, "textlists: out of memory\n");
    return 1;
  }
  for (const auto& [number, list] : lists) {
    if (int32_t err = CIxText::Store(&env, number, list.name.c_str(), list.items)) {
      std::fprintf(stderr, "textlists: list %d cannot be stored (error %d)\n", number, err);
      return 1;
    }
  }
  CFileSp target;
  target.Set(argv[2]);
  if (int32_t err = env.SaveAs(target)) {
    std::fprintf(stderr, "textlists: %s cannot be written (error %d)\n", argv[2], err);
    return 1;
  }
  return 0;
}
