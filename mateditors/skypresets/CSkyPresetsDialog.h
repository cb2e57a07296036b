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

#include "app/CPaletteCanvas.h"
#include "app/widgets/CEditFieldList.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "quorl/CImage.h"
#include "render/preview/CPreviewScene.h"

class C3dBaseMaterial;
class C3dBaseSky;
class C3dSunLight;
class CAddPresetDialog;
class CDeletePresetDialog;
class CDocWindow;
class CImElement;
class CPresetCategory;
class CPresetGrid;
class CResourceEnv;
class CSkyFogPalette;
class CSpoolTable;
class CTxElement;
class CEditorPeers;
class CUIController;

class CSkyPresetsDialog : public CPaletteCanvas, public CPresetFilesPeer {
 public:
  static constexpr const char* kCanvasName = "skyfogpresets";
  static constexpr const char* kOpeningElement = "sky&fog plopup";
  // Ticks the opening waits before it tells a quick click from a press-and-drag.
  static constexpr uint32_t kPopupTicks = 3;
  static constexpr size_t kNameChars = 63;
  static constexpr size_t kDescriptionChars = 256;
  // The render flags every preset's sun is read with.
  static constexpr uint32_t kPresetSunFlags = 0x100 | 0x400;

  CSkyPresetsDialog(CUICommandFunction& function, CResourceEnv* env, CUIController* ui, CEditorPeers* peers);
  ~CSkyPresetsDialog() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;

  void SetDocWindow(CDocWindow* doc) { doc_ = doc; }
  void SetSkyFogPalette(CSkyFogPalette* palette) { skyFog_ = palette; }

  int32_t PlaceAndShow(bool open);
  int32_t PrepareFromDocument();
  int32_t ApplyToDocument();
  int32_t TrackPopupDrag();

  // The grid.
  int32_t FillGrid();
  int32_t LoadWellPreview(int32_t well);
  void DrawWellFrame(int32_t well, bool invalidate);
  void UpdateScrollItem();
  int32_t ScrollGrid(const CElementMessage& message, bool repeat);
  int32_t ClickGrid(const CElementMessage& message);

  // The name and description.
  int32_t BeginNameEdit(const CElementMessage& message);
  void CommitNameEdit();
  void CycleNameFocus(CTxElement* from, bool backwards);

  // The presets file.
  int32_t OpenPresetsFile();
  void ClosePresetsFile();
  int32_t LoadPreset(C3dBaseSky& sky, int32_t index, int32_t& id);
  int32_t WritePreset(C3dBaseSky& sky, CResourceEnv& file);
  int32_t WritePreviewAndDescription(int32_t id, CResourceEnv& file);
  int32_t CopyPreviewAndDescription(CResourceEnv& source, CResourceEnv& target, int32_t sourceId,
                                    int32_t targetId);
  int32_t AddPreset();
  int32_t DeletePreset(int32_t id, CResourceEnv& file);
  int32_t DeleteMarkedPresets();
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

  // CPresetFilesPeer.
  int32_t WellCount() const override;
  CResourceEnv* DialogResources() override { return Environment(); }
  const CImage* PreviewPicture() override;
  void BlankPreview() override;
  int32_t NewPresetTexts(std::string& name, std::string& description) override;
  void SetNewPresetName(const std::string& name) override;
  void ShowDescription(const std::string& name, const std::string& description) override;
  void HideDescription() override;
  void GridChanged() override;

  // State the tests read.
  CPresetCategory* Presets() const { return category_.get(); }
  CPresetGrid* Grid() const { return grid_.get(); }
  C3dBaseSky* OwnSky() const { return sky_.get(); }
  C3dSunLight* PreviewSun() const;
  CPreviewScene& Preview() { return preview_; }
  CTxElement* NameElement() const { return nameElement_; }
  CTxElement* DescriptionElement() const { return descriptionElement_; }
  CEditField* NameField() const { return fields_.Field(0); }
  CEditField* DescriptionField() const { return fields_.Field(1); }
  QRect PreviewRect() const { return previewRect_; }
  const std::string& PresetsFileName() const { return fileName_; }
  bool InPopup() const { return popup_; }

 private:
  static int32_t HeartbeatCallback(void* data, CCFEntryParms* parms);
  static int32_t ScrollItemButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t NameFieldKeyDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t NameFieldPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t CopyOpaquePicture(CElement* element, void* unused, CImage& image);
  static CSkyPresetsDialog* Of(const CElement* element);

  int32_t BindElements();
  int32_t MakeNameFields();
  int32_t MakeOwnSky();
  int32_t HandleOwnMessage(CElementMessage& message);
  int32_t Open();
  int32_t Close(bool ok);
  // The presets file opened for writing (a shipped file copied first), the marks kept.
  int32_t MakeWritable();
  int32_t ImportFlatFile(const std::string& path);
  // After an import: the new table, the description hidden, the grid drawn again.
  void RefreshAfterImport();
  // Writes over the shown preset's picture and texts with the preview and the texts shown now.
  int32_t Recapture(int32_t id);
  void ShowStoredPreview(int32_t id);
  void RestartPreview();
  CAddPresetDialog* AddDialog() const;
  CDeletePresetDialog* DeleteDialog() const;
  CPaletteCanvas* ControlPalette() const;

  CUIController* ui_;
  // The prompts (null: none).
  CEditorPeers* peers_;
  CDocWindow* doc_ = nullptr;
  CSkyFogPalette* skyFog_ = nullptr;
  std::string folderText_;
  std::string fileName_;
  std::unique_ptr<CPresetCategory> category_;
  std::unique_ptr<CPresetGrid> grid_;
  CPreviewScene preview_;
  std::unique_ptr<C3dBaseSky> sky_;
  C3dBaseMaterial* material_ = nullptr;  // one use held
  CImElement* previewImage_ = nullptr;
  QRect previewRect_{};
  CImage storedPreview_;  // the preview as a new preset keeps it
  CTxElement* nameElement_ = nullptr;
  CTxElement* descriptionElement_ = nullptr;
  CEditFieldList fields_{2, 2};
  CElement* hovered_ = nullptr;
  int32_t level_ = 0;
  bool popup_ = false;
  bool subscribed_ = false;
};
