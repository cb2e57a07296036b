#pragma once
// What the plug-in host asks of the interface, answered for one document window: the program's
// file dialogs, the I/O progress window, the "plugin text" list and the window's selection.
#include <string>

#include "files/plugins/CPluginServices.h"

class CDocWindow;

class CDocPluginServices final : public CPluginServices {
 public:
  explicit CDocPluginServices(CDocWindow& window) : window_(window) {}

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
  // Grouping comes with the window's group command; until then nothing is grouped.
  int32_t GroupSelection(C3dObject*& group) override;
  void AddedKey() override;
  const C3dBaseMaterial* DefaultMaterial() override;
  uint32_t FamilyColor(int32_t family) override;
  // Said on the standard error, as the program's other warnings are: a refused library leaves
  // only its formats out, and the command goes on with the others.
  void RefusePlugin(const std::string& path, const std::string& reason) override;

  // The host's filter (label and pattern texts, each NUL-terminated, closed by an empty text) as
  // the program's dialogs take it: the patterns' endings separated by ';' ("" for every file).
  static std::string DialogFilter(const std::string& filter);

 private:
  CDocWindow& window_;
  std::string text_;
};
