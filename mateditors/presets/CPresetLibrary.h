#pragma once
// The preset library dialog: the presets of one category of one kind (material, object or
// texture) as a grid of preview wells, the kind's categories beside it, and the chosen preset's
// preview, name and description. Editors open it for their material or texture and take the
// answer it sends them; the palettes' preset buttons open it in a popup mode where pressing the
// button, moving onto a well and releasing applies that preset to the document's selection.
// The category files themselves are read and written by CPresetCategory.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/CPresetGridDialog.h"
#include "mateditors/presets/PresetPreview.h"

class C3dBaseMaterial;
class C3dObject;
class C3dTexture;
class CEditedDocument;
class CMaterialUndo;
class CPresetCategory;
class CTexturePresetMenus;
class CTxElement;

class CPresetLibrary : public CPresetGridDialog {
 public:
  static constexpr const char* kCanvasName = "objmatpresets";
  static constexpr int32_t kCategoryElements = 14;
  static constexpr uint32_t kCategoryColour = 0x969696;
  static constexpr uint32_t kChosenCategoryColour = 0x0A0A0A;
  static constexpr uint32_t kSelectedFrame = CPresetGrid::kSelectedFrame;
  // The object category whose previews are wireframes.
  static constexpr int32_t kWireframeCategory = 3;
  // Pictures of "preset title" by kind shown.
  static constexpr int32_t kTitleObjects = 0, kTitleMaterials = 1, kTitleTextures = 2;
  // Texture preview steps: coarse (every fourth row), then fine, then done.
  static constexpr int32_t kCoarseStep = 4;
  static constexpr int32_t kFineStep = 1;
  static constexpr uint32_t kSliceTicks = 3;
  static constexpr uint32_t kInterruptTestTicks = 7;

  CPresetLibrary(CUICommandFunction& function, CResourceEnv* env, CUIController* ui, CEditorPeers* peers);
  ~CPresetLibrary() override;

  // Opening for an editor: the kind, the editor's canvas name and what it receives. The editor
  // then calls PlaceAndShow(true) and BringUpModal(false).
  int32_t OpenForMaterial(const char* requester, C3dBaseMaterial* material, uint8_t* changed);
  int32_t OpenForTexture(const char* requester, C3dTexture* texture, uint8_t* changed);
  int32_t PrepareMaterialFromSelection();
  // Beside the control palette, kept on the desktop; with `show` the chosen category opens.
  int32_t PlaceAndShow(bool show);

  int32_t FillCategoryNames();
  int32_t SelectCategory(const std::string& elementName);
  int32_t ShowPresetDescription(int32_t id);
  int32_t RunPreviewOptions(QPoint desktop);

  // On "ok" with a requester: "record undo", the material handed over, then the answer. False
  // when no requester was waiting.
  bool RecordUndoAndNotify(int32_t flags);
  int32_t ApplyMaterialToSelection();
  int32_t ApplyMaterialToObject(C3dObject* object);
  int32_t ApplyObjectPreset();

  int32_t RenderTexturePreview();
  // 26 once a whole pass is done, else 0.
  int32_t RenderTexturePreviewSlice();

  // The preview stops where it is: flat-file presets keep the white picture.
  void BlankPreview() override;
  void RestorePreview() override;

  // State the requesters and tests read.
  int32_t Kind() const { return kind_; }
  CTexturePresetMenus* TextureMenus() const { return textureMenus_.get(); }
  C3dBaseMaterial* LibraryMaterial() const { return material_; }
  C3dTexture* LibraryTexture() const { return texture_; }
  C3dObject* LibraryObject() const { return object_; }
  const std::string& Requester() const { return requester_; }
  int32_t ChosenCategory(int32_t kind) const { return chosen_[size_t(ClampKind(kind))]; }
  void SetChosenCategory(int32_t kind, int32_t index) { chosen_[size_t(ClampKind(kind))] = index; }
  const std::vector<std::string>& CategoryNames(int32_t kind) const {
    return names_[size_t(ClampKind(kind))];
  }
  CTxElement* CategoryElement(int32_t i) const {
    return i >= 0 && i < kCategoryElements ? categories_[size_t(i)] : nullptr;
  }
  int32_t BumpPreview() const { return bumpPreview_; }
  int32_t PreviewShape() const { return previewShape_; }
  // The texture preview request: step 0 (none), 4 or 1, and the next row.
  int32_t TextureStep() const { return textureStep_; }
  void RequestTexturePreview(int32_t step) { textureStep_ = step, textureRow_ = 0; }

 protected:
  int32_t BindKindElements() override;
  int32_t BuildPreview() override;
  int32_t PrepareKind(CResourceEnv& env) override;
  void MissingWellPreview(int32_t well) override;
  int32_t ShowClickedPreset(int32_t index, bool recapture) override;
  bool OpenFrom(const CElementMessage& message, int32_t& result) override;
  int32_t HandleKindMessage(CElementMessage& message) override;
  void TrackOtherElements(QPoint at) override;
  int32_t ApplyDragChoice() override;
  int32_t ApplyOnClose(bool ok) override;
  int32_t ImportPresets() override;
  int32_t ExportPresets() override;
  int32_t AddPreset() override;
  int32_t DeleteMarkedPresets() override;
  void NameEditEnded() override;
  void TextsWritten(int32_t written) override;
  bool BeatOwnPreview() override;

 private:
  static int32_t ClampKind(int32_t kind) { return kind < 0 || kind > 2 ? 0 : kind; }
  static int32_t CategoryTextButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);

  int32_t LoadCategoryLists();
  int32_t Popup(const CElementMessage& message);
  int32_t ApplyChosen();
  void UpdateAutoKey();
  void SetTitle(int32_t picture);
  int32_t LoadPreset(int32_t index, bool recapture, int32_t& id);
  int32_t Recapture(int32_t index, int32_t id);
  int32_t ChooseObjectCategoryPreview(int32_t index);
  // The preview shows a copy of the object preset `id` (no object when it cannot be read).
  void ShowPresetObject(int32_t id);
  int32_t StartMaterialPreview();
  // The preview's object as its options chose it: the selection's shape for Current Object.
  void ShowChosenPreviewObject();
  // The preview reads the open document's selection, sky and sun: called as the library opens,
  // since the document may have been replaced while it was closed.
  void FollowDocument();
  CEditedDocument* Document() const;

  int32_t kind_ = 0;
  std::array<int32_t, 3> chosen_{};
  std::array<std::vector<std::string>, 3> names_;
  std::string presetFolder_;
  std::unique_ptr<CTexturePresetMenus> textureMenus_;
  C3dBaseMaterial* material_ = nullptr;  // one use held
  C3dTexture* texture_ = nullptr;        // one use held
  C3dObject* object_ = nullptr;          // the document's, remembered for object presets
  bool presetInPreview_ = false;         // the preview shows a clicked object preset, not object_
  CPreviewDocument previewDocument_;
  std::unique_ptr<CMaterialUndo> undo_;

  std::string requester_;
  C3dBaseMaterial* targetMaterial_ = nullptr;
  C3dTexture* targetTexture_ = nullptr;
  uint8_t* changed_ = nullptr;

  CImElement* title_ = nullptr;
  std::array<CTxElement*, kCategoryElements> categories_{};

  int32_t bumpPreview_ = 0;
  int32_t previewShape_ = kTexturePreviewStartShape;
  int32_t textureStep_ = 0;
  int32_t textureRow_ = 0;
};
