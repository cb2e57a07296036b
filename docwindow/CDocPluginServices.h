#pragma once
// What the plug-in host asks of the interface, answered for one document window: the program's
// file dialogs, the I/O progress window, the "plugin text" list and the window's selection. It
// also keeps the folders the window's plug-in commands look in.
#include <string>
#include <vector>

#include "files/plugins/CPluginServices.h"

class CIOProgress;
class CPaletteCanvas;
class CSelection;

class CDocPluginServices final : public CPluginServices {
 public:
  // What the services ask of the document beyond its canvas and selection.
  class Host {
   public:
    virtual int32_t GroupSelection(C3dObject** out) = 0;
    virtual int32_t AddedKey() = 0;
    virtual C3dBaseMaterial* CurrentMaterial() const = 0;
    // The application's progress of long file and plug-in work; null without one.
    virtual CIOProgress* IOProgress() const = 0;

   protected:
    ~Host() = default;
  };

  // The canvas's function raises the modal level around the dialogs, its console shows them.
  CDocPluginServices(const CPaletteCanvas& canvas, CSelection& selection, Host& host)
      : canvas_(canvas), selection_(selection), host_(host) {}

  int32_t GetFile(const std::string& filter, std::string& path) override;
  int32_t PutFile(const std::string& filter, std::string& path, int32_t& typeIndex, bool& exists) override;
  bool ConfirmReplace(const std::string& path) override;
  void PumpPaint() override;
  const char* PluginText(int32_t entry) override;
  void BeginIOProgress(const std::string& description) override;
  void EndIOProgress() override;
  TnProgressFn ProgressFunction() override;
  void DeselectAll() override;
  int32_t AddToSelection(C3dObject* object) override;
  // The window's group command over the selection (nothing is grouped below two objects).
  int32_t GroupSelection(C3dObject*& group) override;
  void AddedKey() override;
  const C3dBaseMaterial* DefaultMaterial() override;
  uint32_t FamilyColor(int32_t family) override;
  // Each said on the standard error with its reason; those not named before in this run are named
  // in one message: a refused library leaves only its formats out, and the command goes on with
  // the others.
  void RefusePlugins(const std::vector<PluginRefusal>& refused) override;
  // The running program, which tries each new or changed plug-in file in a child process.
  std::string PluginCheckProgram() override;

  // The host's filter (label and pattern texts, each NUL-terminated, closed by an empty text) as
  // the program's dialogs take it: the patterns' endings separated by ';' ("" for every file).
  static std::string DialogFilter(const std::string& filter);
  // The file the last open dialog chose ("" before one did), for a failure's message.
  const std::string& ChosenPath() const { return chosen_; }
  void ForgetChosenPath() { chosen_.clear(); }

  // Where plug-ins are looked for: the folders set (a folder of the program's option, then the
  // default ones), else the default ones.
  void SetFolders(std::vector<std::string> folders) { folders_ = std::move(folders); }
  const std::vector<std::string>& Folders() const { return folders_; }
  std::vector<std::string> SearchFolders() const;

 private:
  const CPaletteCanvas& canvas_;
  CSelection& selection_;
  Host& host_;
  std::vector<std::string> folders_;
  std::string text_;
  std::string chosen_;
};
