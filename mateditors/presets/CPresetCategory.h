#pragma once
// The open category of a preset dialog: one category file of one kind of preset (material,
// object, texture or sky) and the table of its presets, in the grid's order, with the selection
// marks the grid keeps. The operations that read or write category files of the library's kinds
// live here: adding the item being edited, deleting marked presets, importing from other category
// files, older material libraries and flat files, and exporting marked presets into a file of
// their own. A sky preset's entries (sky and sun) are read and written by the sky presets dialog,
// through the category's file, table, previews and descriptions.
//
// Category files live in the user's preset folder; a category the user has not changed is read
// from the shipped file of that name in the data folder, read only, and copied to the user's
// folder only by the first change (so a later or mended shipped file still shows until then).
// Changes are saved when the category is closed; a failed save leaves the previous file as it was.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "quorl/CFile.h"

class C3dBaseMaterial;
class C3dObject;
class C3dTexture;
class CPresetDescr;
class CPresetFilesPeer;
class CResourceEnv;
class CSpoolTable;

class CPresetCategory {
 public:
  // What an added preset is made of; only the member of the category's kind is used.
  struct Item {
    C3dBaseMaterial* material = nullptr;
    C3dObject* object = nullptr;
    C3dTexture* texture = nullptr;
  };

  // `shippedFolder`: the data folder's preset folder, read only. `userFolder`: where the program
  // writes (empty: no writable folder).
  CPresetCategory(CPresetFilesPeer& peer, std::string shippedFolder, std::string userFolder);
  ~CPresetCategory();
  CPresetCategory(const CPresetCategory&) = delete;
  CPresetCategory& operator=(const CPresetCategory&) = delete;

  int32_t Kind() const { return kind_; }
  void SetKind(int32_t kind) { kind_ = kind; }

  // Opens the category file `fileName` (Mac Roman) of the current kind, closing the one open.
  // Read permission opens the user's file or the shipped one; write permission creates the file
  // when there is none. With `resetView` the first shown preset, the shown preset and every mark
  // are cleared. 0 or the file's error (6 for a missing file read, 16 for an unsafe name).
  int32_t OpenCategory(const std::string& fileName, bool resetView, int32_t permission);
  // Opens a category to be looked at: the user's file when there is one, else the shipped one
  // read only, else a new file of the user's. A user's file that cannot be read leaves the
  // shipped category shown: `unreadUser` gets its error (0 when none) and the failure is noted
  // with its path, for the caller to report once the category shows.
  int32_t OpenToBrowse(const std::string& fileName, bool resetView, int32_t& unreadUser);
  // Before a change of a category opened read only: reopened for writing, which makes the user's
  // copy of the shipped file; the grid's view and marks stay. 0 when already writable.
  int32_t MakeWritable();
  // Re-reads the preset table of the open file (after writes and deletes).
  int32_t ReloadPresetTable();
  // Saves a changed category and closes it: 0 or the save's error (the file on disk kept).
  int32_t CloseCategory();

  bool IsOpen() const { return file_ != nullptr; }
  CResourceEnv* File() const { return file_.get(); }
  // The path of a category's file for writing (the user's folder).
  std::string UserPath(const std::string& fileName) const;
  // The path read for a category: the user's file when it exists, else the shipped one.
  std::string ReadPath(const std::string& fileName) const;

  // The preset table: count, the id of the index-th preset, its selection mark (0 when out of range).
  int32_t Count() const;
  int32_t IdAt(int32_t index) const;
  int32_t MarkAt(int32_t index) const;
  void SetMark(int32_t index, int32_t mark);
  void ClearMarks();
  // The lowest marked index, -1 when none.
  int32_t FirstMarked() const;

  // Grid state kept with the category.
  int32_t FirstShown() const { return firstShown_; }
  void SetFirstShown(int32_t index) { firstShown_ = index; }
  int32_t ShownId() const { return shownId_; }
  void SetShownId(int32_t id) { shownId_ = id; }
  bool DescriptionEdited() const { return descriptionEdited_; }
  void SetDescriptionEdited(bool edited) { descriptionEdited_ = edited; }
  // Set by every change to a texture category file; the texture preset menus clear it on rebuilding.
  bool TextureMenusStale() const { return textureMenusStale_; }
  void SetTextureMenusStale(bool stale) { textureMenusStale_ = stale; }

  // The preview and (with `withDescription`) the add preset dialog's name and description under
  // `id`, shown in the dialog. The new entries replace old ones; 0 or the first failure.
  int32_t WritePreviewAndDescription(int32_t id, CResourceEnv& file, bool withDescription);
  // The preview and description of `sourceId` copied unchanged as `targetId`; missing ones skipped.
  int32_t CopyPreviewAndDescription(CResourceEnv& source, CResourceEnv& target, int32_t sourceId,
                                    int32_t targetId);
  // A description of that name and no text, shown in the dialog.
  int32_t WriteNamedDescription(int32_t id, CResourceEnv& file, const std::string& name);
  // A failed read of a preset of the open file, noted with the file's path for the report.
  int32_t NoteUnread(int32_t err) const;
  // The description of a preset of the open category: 0, or the read's error (6 when none).
  int32_t ReadDescription(int32_t id, CPresetDescr& out) const;

  // The index-th preset read into the element (reset first); `id` gets its id. No table: 0 and
  // nothing read. A material's pictures stay out of the document's picture list; the texture is
  // prepared and named after its description.
  int32_t ReadMaterialPreset(C3dBaseMaterial& material, int32_t index, int32_t& id);
  int32_t ReadTexturePreset(C3dTexture& texture, int32_t index, int32_t& id);

  // The add preset dialog's "ok": writes the item with its preview and description. 26; -43
  // without an open category; 26 with a beep for an object preset without an object; else the
  // first error, with whatever the preset had written taken out again.
  int32_t AddPreset(const Item& item);
  // Moves the preset `id` to `index` of the table: 0, 16 for an index beyond the table, 6 when
  // no preset has that id.
  int32_t MovePresetEntry(int32_t id, int32_t index);
  // The delete preset dialog's "delete": every marked preset goes with its preview and
  // description. 0 or the first error.
  int32_t DeleteMarkedPresets();

  // The "import" element: the user picks a file, which `ImportFile` reads. 26, the dialog's
  // answer when cancelled, or the import's error.
  int32_t Import();
  // Imports a category file, an older material library (".shd") or a flat file of the kind.
  // 0 or the first error; presets written before an error stay.
  int32_t ImportFile(const std::string& path);
  int32_t ImportObjectFile(const std::string& path);
  int32_t CopyMaterialPresets(CResourceEnv& source);
  int32_t CopyTexturePresets(CResourceEnv& source);
  int32_t ImportOlderMaterialLibrary(CResourceEnv& source);

  // The "export" element: the user names a new file, `ExportTo` writes it. 26, the dialog's
  // answer when cancelled, or the export's error.
  int32_t Export();
  // The same with the kind's own writer of the named file.
  int32_t ExportWith(const std::function<int32_t(const std::string&)>& exportTo);
  // The marked presets (all of them when none is marked) with their previews and descriptions,
  // in table order, written as a new category file of the kind at `path`. An existing file is
  // replaced only when the whole file was written. 0, 6 with no open category or no presets.
  int32_t ExportTo(const std::string& path);

 private:
  CSpoolTable* Table() const;
  int32_t ImportMaterialFile(const std::string& path);
  int32_t ImportTextureFile(const std::string& path);
  int32_t ImportFlatMaterials(const std::string& path);
  int32_t ImportFlatObjects(const std::string& path);
  int32_t DeletePreset(int32_t id);
  // Clears every mark and gives the highest marked index (-1 when none): imports insert there.
  int32_t TakeHighestMark();
  // After an import: the new table, the description hidden, the grid drawn again.
  int32_t FinishImport();
  std::string DefaultPresetName() const;
  // Makes sure the user's copy of the category exists before it is written.
  int32_t PrepareUserFile(const std::string& fileName, std::string& path) const;
  // The shipped file of a category's name; empty for an unsafe name or no data folder.
  std::string ShippedPath(const std::string& fileName) const;
  // A category file opened: null with the error (noted with the path) when it cannot be read.
  std::unique_ptr<CResourceEnv> OpenPath(const std::string& path, int32_t permission, int32_t& err) const;
  // Makes the opened file the category's.
  void Adopt(std::unique_ptr<CResourceEnv> file, const std::string& fileName, bool resetView);

  CPresetFilesPeer& peer_;
  std::string fileName_;  // of the open category
  std::string shippedFolder_;
  std::string userFolder_;
  std::unique_ptr<CResourceEnv> file_;
  int32_t kind_ = 0;
  int32_t firstShown_ = 0;
  int32_t shownId_ = 0;
  bool descriptionEdited_ = false;
  bool textureMenusStale_ = true;
};
