#pragma once
// What the plug-in host asks of the interface: the open and save dialogs, the paint pump, the I/O
// progress window, the plug-in texts and the document window's selection, grouping and key
// announcements. The application implements it; the host never includes the interface.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/include/tn_plugin.h"

class C3dBaseMaterial;
class C3dObject;

// A library left unloaded, and why not loaded, in words.
struct PluginRefusal {
  std::string path;
  std::string reason;
};

class CPluginServices {
 public:
  // The open dialog over the filter (label and pattern texts, each NUL-terminated, closed by an
  // empty text): 0 with the chosen path, or its error (24 when cancelled).
  virtual int32_t GetFile(const std::string& filter, std::string& path) = 0;
  // The save dialog: 0 with the chosen path, the chosen type's index (from 0) and whether the
  // chosen file exists (the user then confirmed replacing it); or its error. The path is one a
  // writer's path field holds whole: the dialog refuses a longer one.
  virtual int32_t PutFile(const std::string& filter, std::string& path, int32_t& typeIndex, bool& exists) = 0;
  // Asks whether an existing file the user did not choose may be replaced.
  virtual bool ConfirmReplace(const std::string& path) = 0;
  // Redraws the windows under a dialog that just closed.
  virtual void PumpPaint() = 0;
  // An entry of the "plugin text" list, or null when the list cannot be read.
  virtual const char* PluginText(int32_t entry) = 0;
  // The I/O progress window: prepared with its description (shown at the first report), closed.
  virtual void BeginIOProgress(const std::string& description) = 0;
  virtual void EndIOProgress() = 0;
  // The function the host puts into the progress slot while an operation runs.
  virtual TnProgressFn ProgressFunction() = 0;
  // The document window's selection: deselect everything, select one more object.
  virtual void DeselectAll() = 0;
  virtual int32_t AddToSelection(C3dObject* object) = 0;
  // Groups two or more selected objects: 0 with the new group, or 0 with null when nothing was
  // grouped; an error otherwise.
  virtual int32_t GroupSelection(C3dObject*& group) = 0;
  // New keys exist: the time room and the time palette show them.
  virtual void AddedKey() = 0;
  // The document's default material, which new meshes copy (null: a plain new material).
  virtual const C3dBaseMaterial* DefaultMaterial() = 0;
  // The wireframe colour of an entry of the family table (finished meshes take entry 0's).
  virtual uint32_t FamilyColor(int32_t family) = 0;
  // Libraries in the plug-in folders that are not whole plug-ins of this machine were left
  // unloaded by one load: the user learns which files, and why, all at once.
  virtual void RefusePlugins(const std::vector<PluginRefusal>& refused) = 0;
  // The program that tries a plug-in file in a child process before it is loaded (the running
  // program itself); "" leaves the tries out and the checks in this process alone stand.
  virtual std::string PluginCheckProgram() { return {}; }

 protected:
  ~CPluginServices() = default;
};
