// canvasc compile <source.canvas> <out.dat>
//   Builds a canvas resource file from its text source.
// canvasc check-bindings --code <folder>... --canvases <source.canvas>...
//   Reports every element name bound by the code that no canvas source defines, then how many
//   bindings, code files and canvas sources it checked; exit 1 if a name is missing or a folder
//   does not exist.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "BindingCheck.h"
#include "CanvasSource.h"
#include "MenuResource.h"
#include "quorl/CResourceEnv.h"

namespace {

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int Compile(const std::string& source, const std::string& out) {
  std::string text;
  if (!ReadText(source, text)) {
    std::fprintf(stderr, "canvasc: cannot read %s\n", source.c_str());
    return 1;
  }
  CCanvasResources res;
  SourceError err;
  if (!ParseCanvasSource(text, source, res, err)) {
    std::fprintf(stderr, "%s\n", err.message.c_str());
    return 1;
  }
  // Menus are stored twice: as the console's popup menus, and in the "menu" form that the
  // program's menu tables read.
  CResourceEnv env(CCanvasResources::kCreator, CCanvasResources::kFileType);
  int32_t e = res.WriteInto(env);
  for (const auto& [number, menu] : res.Menus()) {
    if (e) break;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!PackMenuResource(menu, bytes, why)) {
      std::fprintf(stderr, "%s: menu %d: %s\n", source.c_str(), int(number), why.c_str());
      return 1;
    }
    if (!env.PutEntryBytes(CResRef("menu", number), bytes.data(), uint32_t(bytes.size()))) e = env.Error();
  }
  if (!e) e = env.SaveAs(CFileSp(out));
  if (e) {
    std::fprintf(stderr, "canvasc: cannot write %s (error %d)\n", out.c_str(), int(e));
    return 1;
  }
  return 0;
}

int CheckBindings(int argc, char** argv) {
  std::vector<std::string> code, canvases;
  std::vector<std::string>* into = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--code")
      into = &code;
    else if (a == "--canvases")
      into = &canvases;
    else if (into)
      into->push_back(a);
  }
  std::set<std::string> defined;
  for (const std::string& c : canvases) {
    std::string text;
    std::vector<std::string> names;
    SourceError err;
    if (!ReadText(c, text) || !ElementNamesOf(text, names, err)) {
      std::fprintf(stderr, "canvasc: cannot read the elements of %s %s\n", c.c_str(), err.message.c_str());
      return 1;
    }
    defined.insert(names.begin(), names.end());
  }
  size_t files = 0;
  std::string missingFolder;
  const std::vector<Binding> bindings = FindBindings(code, files, missingFolder);
  if (!missingFolder.empty()) {
    std::fprintf(stderr, "canvasc: no code folder %s\n", missingFolder.c_str());
    return 1;
  }
  const std::vector<Binding> missing = MissingBindings(bindings, defined);
  for (const Binding& b : missing)
    std::printf("%s:%d: element \"%s\" is bound here but no canvas resource has it\n", b.file.c_str(), b.line,
                b.name.c_str());
  std::printf("%zu element bindings checked, %zu missing (%zu code files, %zu canvas sources)\n",
              bindings.size(), missing.size(), files, canvases.size());
  return missing.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "compile" && argc == 4) return Compile(argv[2], argv[3]);
  if (mode == "check-bindings") return CheckBindings(argc, argv);
  std::fprintf(stderr,
               "usage: canvasc compile <source.canvas> <out.dat>\n"
               "       canvasc check-bindings --code <folder>... --canvases <source.canvas>...\n");
  return 2;
}
