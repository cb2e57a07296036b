#pragma once
// The sky presets dialog: the user's sky presets as a grid of preview wells, the chosen one shown
// in a rendered preview with its name and description, applied to the document's sky and sun on
// "ok" (or, opened by a held press on the sky & fog palette's preset button, on the release over
// a well). Presets are added from the previewed sky, deleted, renamed and described, imported
// from ".sky" files and older flat files, and exported into ".sky" files.
//
// The presets live in one file in the user's preset folder (a shipped file of that name in the
// data folder is read until the first change copies it); it is open only while the dialog is up.
#include <cstdint>
#include <memory>
#include <string>

#include "mateditors/presets/CPresetGridDialog.h"

class C3dBaseMaterial;
class C3dBaseSky;
class C3dSunLight;
class CEditedDocument;
class CResourceEnv;
class CSkyFogPalette;
class CSpoolTable;

class CSkyPresetsDialog : public CPresetGridDialog {
 public:
  static constexpr const char* kCanvasName = "skyfogpresets";
  static constexpr const char* kOpeningElement = "sky&fog plopup";
  // The render flags every preset's sun is read with.
  static constexpr uint32_t kPresetSunFlags = 0x100 | 0x400;

  CSkyPresetsDialog(CUICommandFunction& function, CResourceEnv* env, CUIController* ui, CEditorPeers* peers);
  ~CSkyPresetsDialog() override;

  void SetDocWindow(CEditedDocument* doc) { doc_ = doc; }
  void SetSkyFogPalette(CSkyFogPalette* palette) { skyFog_ = palette; }

  int32_t PlaceAndShow(bool open);
  int32_t PrepareFromDocument();
  int32_t ApplyToDocument();

  // The presets file.
  int32_t OpenPresetsFile();
  void ClosePresetsFile();
  int32_t LoadPreset(C3dBaseSky& sky, int32_t index, int32_t& id);
  int32_t WritePreset(C3dBaseSky& sky, CResourceEnv& file);
  int32_t WritePreviewAndDescription(int32_t id, CResourceEnv& file);
  int32_t CopyPreviewAndDescription(CResourceEnv& source, CResourceEnv& target, int32_t sourceId,
                                    int32_t targetId);
  int32_t AddPreset() override;
  int32_t DeletePreset(int32_t id, CResourceEnv& file);
  int32_t DeleteMarkedPresets() override;
  int32_t Import();
  int32_t ImportPresets(CResourceEnv& source);
  // Overwrites the records index to min(index + n, count) - 1 with copies of one record.
  static void SetTableEntries(CSpoolTable& table, int32_t index, const uint8_t* record, int32_t n);
  // Imports a ".sky" file or an older flat file at `path`: 26 or the first error.
  int32_t ImportFile(const std::string& path);
  // The marked presets (all when none is marked) written as a ".sky" file at `path`; a file there
  // is replaced only by a whole one. 0, or 6 with no presets.
  int32_t ExportTo(const std::string& path);
  int32_t Export();

  // State the tests read.
  C3dBaseSky* OwnSky() const { return sky_.get(); }
  C3dSunLight* PreviewSun() const;
  const std::string& PresetsFileName() const { return fileName_; }

 protected:
  int32_t BindKindElements() override { return 0; }
  int32_t BuildPreview() override;
  int32_t PrepareKind(CResourceEnv& env) override;
  int32_t FinishSetup() override { return MakeOwnSky(); }
  void MissingWellPreview(int32_t well) override;
  int32_t ShowClickedPreset(int32_t index, bool recapture) override;
  bool OpenFrom(const CElementMessage& message, int32_t& result) override;
  int32_t HandleKindMessage(CElementMessage& message) override;
  int32_t ApplyDragChoice() override;
  int32_t ApplyOnClose(bool ok) override;
  int32_t ImportPresets() override { return Import(); }
  int32_t ExportPresets() override { return Export(); }
  int32_t PrepareTextsWrite() override { return MakeWritable(); }
  void TextsWritten(int32_t written) override;

 private:
  int32_t MakeOwnSky();
  int32_t Open();
  // The presets file opened for writing (a shipped file copied first), the marks kept.
  int32_t MakeWritable();
  int32_t ImportFlatFile(const std::string& path);
  // After an import: the new table, the description hidden, the grid drawn again.
  void RefreshAfterImport();
  // Writes over the shown preset's picture and texts with the preview and the texts shown now.
  int32_t Recapture(int32_t id);

  CEditedDocument* doc_ = nullptr;
  CSkyFogPalette* skyFog_ = nullptr;
  std::string folderText_;
  std::string fileName_;
  std::unique_ptr<C3dBaseSky> sky_;
  C3dBaseMaterial* material_ = nullptr;  // one use held
};
