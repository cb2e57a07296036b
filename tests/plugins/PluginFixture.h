/*
 * Supports the plug-in tests by giving each one a temporary folder of plug-in copies, a document
 * and a host wired to a fake of the interface services. A test installs a built plug-in, loads the
 * folder by extension and drives the host. What happened is then read from two places: the calls
 * the fake recorded, and the log file named after the plug-in in the same folder. The fake's
 * dialog answers are plain fields, so they must be set before the host call that asks for them.
 */
#pragma once
// A private plug-in folder with copies of the test plug-ins, a fake of the interface services
// with a document of its own, and the plug-ins' message logs.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "editing/CSelection.h"
#include "files/plugins/CPluginHost.h"
#include "files/plugins/CPluginServices.h"
#include "files/plugins/PluginFolder.h"
#include "objects/C3dGroupType.h"
#include "scene/CDocumentModel.h"
#include "support/QuorlTempDir.h"

namespace fs = std::filesystem;

class FakePluginServices : public CPluginServices {
 public:
  explicit FakePluginServices(CDocumentModel& document) : document_(document) {
    // The selection works on the document's own tables, so what AddToSelection picks is what
    // GroupSelection later reads from the document.
    selection_.SetTables(&document.Objects(), &document.Selection());
  }

  int32_t GetFile(const std::string& filter, std::string& path) override {
    filters.push_back(filter);
    path = chosenPath;
    return dialogResult;
  }
  // Existence is tested on the path exactly as chosen, so for "picture" an existing "picture.abc"
  // gives false. The error_code overload makes a failed lookup give false instead of throwing.
  int32_t PutFile(const std::string& filter, std::string& path, int32_t& typeIndex, bool& exists) override {
    filters.push_back(filter);
    path = chosenPath;
    typeIndex = chosenType;
    std::error_code ec;
    exists = fs::exists(chosenPath, ec);
    return dialogResult;
  }
  bool ConfirmReplace(const std::string& path) override {
    asked.push_back(path);
    return replaceAnswer;
  }
  void PumpPaint() override { ++paints; }
  // The pointer belongs to the string in the map and holds only until that entry is changed or
  // removed.
  const char* PluginText(int32_t entry) override {
    auto it = texts.find(entry);
    return it == texts.end() ? nullptr : it->second.c_str();
  }
  void BeginIOProgress(const std::string& description) override { descriptions.push_back(description); }
  void EndIOProgress() override { ++progressEnds; }
  TnProgressFn ProgressFunction() override { return progress; }
  void DeselectAll() override { selection_.Clear(); }
  int32_t AddToSelection(C3dObject* object) override { return selection_.Add(object, false); }
  // With fewer than two objects selected this succeeds and leaves the group null, so callers must
  // test the pointer as well as the result. The group is set and recorded only once every child is
  // attached; a failed step answers 9.
  int32_t GroupSelection(C3dObject*& group) override {
    group = nullptr;
    CDynArray<C3dObject*>& selected = document_.Selection();
    if (selected.Count() < 2) return 0;
    C3dObject* made = C3dGroupType::Create();
    if (!made || document_.Elements().Add(made) != 0 || !document_.Objects().Append(made, 1)) return 9;
    for (uint32_t i = 0; i < selected.Count(); ++i)
      if (made->AttachChild(selected[i]) != 0) return 9;
    group = made;
    groups.push_back(made);
    return 0;
  }
  void AddedKey() override { ++addedKeys; }
  const C3dBaseMaterial* DefaultMaterial() override { return defaultMaterial; }
  uint32_t FamilyColor(int32_t family) override { return family == 0 ? 0x123456 : 0; }
  std::string PluginCheckProgram() override { return checkProgram; }
  void RefusePlugins(const std::vector<PluginRefusal>& told) override {
    ++refusalTellings;
    for (const PluginRefusal& r : told) refused.push_back(r.path + ": " + r.reason);
  }

  std::string chosenPath;
  std::string checkProgram;  // "" leaves the tries in a child out
  int32_t chosenType = 0;
  int32_t dialogResult = 0;
  bool replaceAnswer = true;
  TnProgressFn progress = nullptr;
  const C3dBaseMaterial* defaultMaterial = nullptr;
  std::map<int32_t, std::string> texts;
  std::vector<std::string> filters, asked, descriptions, refused;
  std::vector<C3dObject*> groups;
  int paints = 0, progressEnds = 0, addedKeys = 0;
  int refusalTellings = 0;  // calls of RefusePlugins: one per load, whatever it refused

 private:
  CDocumentModel& document_;
  CSelection selection_;
};

class PluginFolderTest : public ::testing::Test {
 public:
  PluginFolderTest() : services(document), host(&services) {
    CDocumentModel::SetCurrent(&document);
    folder = temp.File("plugins");
    fs::create_directory(folder);
    // Sets the mode outright, because the one from create_directory depends on the umask.
    chmod(folder.c_str(), 0755);
  }
  ~PluginFolderTest() override {
    // Plug-ins are released while the services and the document they may call on still exist.
    host.FreePlugins();
    CDocumentModel::SetCurrent(nullptr);
  }

  static std::string Built(const std::string& file) {
    return std::string(TARNVALE_TEST_PLUGINS) + "/" + file;
  }

  // A copy of a built test plug-in in the folder (under another name when given).
  std::string Install(const std::string& file, const std::string& as = "", mode_t mode = 0755) {
    const std::string target = folder + "/" + (as.empty() ? file : as);
    fs::copy_file(Built(file), target, fs::copy_options::overwrite_existing);
    // The copy can carry over the built file's permissions, so the requested mode is set
    // afterwards.
    chmod(target.c_str(), mode);
    return target;
  }

  int32_t Load(const std::string& extension) { return host.LoadPlugins({folder}, extension); }

  // The messages a plug-in logged, line by line.
  std::vector<std::string> Log(const std::string& name) const {
    // A log that was never written reads as an empty list, not as an error.
    std::ifstream in(folder + "/" + name + ".log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Only the message numbers, in order.
  std::vector<int> Messages(const std::string& name) const {
    std::vector<int> out;
    for (const std::string& line : Log(name)) {
      int msg = -1;
      if (sscanf(line.c_str(), "msg %d", &msg) == 1) out.push_back(msg);
    }
    return out;
  }
  // The lines of a plug-in's log that begin with the word.
  std::vector<std::string> Lines(const std::string& name, const std::string& word) const {
    std::vector<std::string> out;
    // The word must start the line and be followed by a space, and both are cut off: for "write",
    // "write delivered 0" gives "delivered 0".
    for (const std::string& line : Log(name))
      if (line.rfind(word + " ", 0) == 0) out.push_back(line.substr(word.size() + 1));
    return out;
  }
  static bool IsLoaded(const std::string& path) {
    // RTLD_NOLOAD only looks the library up and never loads it, but a hit adds a reference, which
    // dlclose gives back.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }

  // Declaration order matters: the services refer to the document and the host to the services,
  // and destruction runs in reverse, with the folder going last.
  QuorlTempDir temp;
  std::string folder;
  CDocumentModel document;
  FakePluginServices services;
  CPluginHost host;
};
