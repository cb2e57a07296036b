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

#include "app/CPaletteCanvas.h"
#include "app/widgets/CEditFieldList.h"
#include "quorl/CImage.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/PresetPreview.h"
#include "render/preview/CPreviewScene.h"

class C3dBaseMaterial;
class C3dObject;
class C3dTexture;
class CAddPresetDialog;
class CDeletePresetDialog;
class CDocWindow;
class CMaterialUndo;
class CPresetCategory;
class CTexturePresetMenus;
class CTxElement;
class CEditorPeers;
class CUIController;

// Sets a text element's own text with its origin moved for the alignment (0 left, 1 centred,
// 2 right), redrawn when asked.
void SetAlignedText(CTxElement* element, const std::string& text, int32_t alignment, bool redraw);

class CPresetLibrary : public CPaletteCanvas, public CPresetFilesPeer {
 public:
  static constexpr const char* kCanvasName = "objmatpresets";
  static constexpr int32_t kCategoryElements = 14;
  // Ticks the popup mode waits before it tells a quick click from a press-and-drag.
  static constexpr uint32_t kPopupTicks = 3;
  static constexpr uint32_t kCategoryColour = 0x969696;
  static constexpr uint32_t kChosenCategoryColour = 0x0A0A0A;
  static constexpr uint32_t kSelectedFrame = CPresetGrid::kSelectedFrame;
  // The object category whose previews are wireframes.
  static constexpr int32_t kWireframeCategory = 3;
  // Pictures of "preset title" by kind shown.
  static constexpr int32_t kTitleObjects = 0, kTitleMaterials = 1, kTitleTextures = 2;
  static constexpr size_t kNameChars = 63;
  static constexpr size_t kDescriptionChars = 256;
  // Texture preview steps: coarse (every fourth row), then fine, then done.
  static constexpr int32_t kCoarseStep = 4;
  static constexpr int32_t kFineStep = 1;
  static constexpr uint32_t kSliceTicks = 3;
  static constexpr uint32_t kInterruptTestTicks = 7;

  CPresetLibrary(CUICommandFunction& function, CResourceEnv* env, CUIController* ui, CEditorPeers* peers);
  ~CPresetLibrary() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;

  // Opening for an editor: the kind, the editor's canvas name and what it receives. The editor
  // then calls PlaceAndShow(true) and BringUpModal(false).
  int32_t OpenForMaterial(const char* requester, C3dBaseMaterial* material, uint8_t* changed);
  int32_t OpenForTexture(const char* requester, C3dTexture* texture, uint8_t* changed);
  int32_t PrepareMaterialFromSelection();
  // Beside the control palette, kept on the desktop; with `show` the chosen category opens.
  int32_t PlaceAndShow(bool show);

  int32_t FillCategoryNames();
  int32_t SelectCategory(const std::string& elementName);
  int32_t FillGrid();
  int32_t LoadWellPreview(int32_t well);
  void DrawWellFrame(int32_t well, bool invalidate);
  void UpdateScrollItem();
  int32_t ClickGrid(const CElementMessage& message);
  // One step (+1 down the list, -1 up) and, with `animate`, more while the button is held.
  int32_t ScrollGrid(int32_t step, bool animate);
  int32_t TrackPopupDrag();

  int32_t BeginNameEdit(const CElementMessage& message);
  void CommitNameEdit();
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

  // CPresetFilesPeer.
  int32_t WellCount() const override { return grid_ ? grid_->WellCount() : 0; }
  CResourceEnv* DialogResources() override { return Environment(); }
  const CImage* PreviewPicture() override;
  void BlankPreview() override;
  int32_t NewPresetTexts(std::string& name, std::string& description) override;
  void SetNewPresetName(const std::string& name) override;
  void ShowDescription(const std::string& name, const std::string& description) override;
  void HideDescription() override;
  void GridChanged() override;

  // State the requesters and tests read.
  int32_t Kind() const { return kind_; }
  CPresetCategory* Category() const { return category_.get(); }
  CTexturePresetMenus* TextureMenus() const { return textureMenus_.get(); }
  C3dBaseMaterial* LibraryMaterial() const { return material_; }
  C3dTexture* LibraryTexture() const { return texture_; }
  C3dObject* LibraryObject() const { return object_; }
  CPreviewScene& Preview() { return preview_; }
  const std::string& Requester() const { return requester_; }
  int32_t ChosenCategory(int32_t kind) const { return chosen_[size_t(ClampKind(kind))]; }
  void SetChosenCategory(int32_t kind, int32_t index) { chosen_[size_t(ClampKind(kind))] = index; }
  const std::vector<std::string>& CategoryNames(int32_t kind) const {
    return names_[size_t(ClampKind(kind))];
  }
  bool DragInProgress() const { return dragging_; }
  CElement* Well(int32_t well) const { return grid_ ? grid_->Well(well) : nullptr; }
  bool WellSelected(int32_t well) const { return grid_ && grid_->WellSelected(well); }
  CImage* GridPicture() const { return grid_ ? grid_->Picture() : nullptr; }
  CElement* GridElement() const { return grid_ ? grid_->GridElement() : nullptr; }
  CImElement* ScrollItem() const { return grid_ ? grid_->ScrollItem() : nullptr; }
  CTxElement* NameElement() const { return nameElement_; }
  CTxElement* DescriptionElement() const { return descriptionElement_; }
  CTxElement* CategoryElement(int32_t i) const {
    return i >= 0 && i < kCategoryElements ? categories_[size_t(i)] : nullptr;
  }
  CEditField* NameField() const { return fields_.Field(0); }
  CEditField* DescriptionField() const { return fields_.Field(1); }
  QRect PreviewRect() const { return previewRect_; }
  int32_t BumpPreview() const { return bumpPreview_; }
  int32_t PreviewShape() const { return previewShape_; }
  // The texture preview request: step 0 (none), 4 or 1, and the next row.
  int32_t TextureStep() const { return textureStep_; }
  void RequestTexturePreview(int32_t step) { textureStep_ = step, textureRow_ = 0; }

 private:
  static int32_t ClampKind(int32_t kind) { return kind < 0 || kind > 2 ? 0 : kind; }
  static int32_t HeartbeatProc(void* data, CCFEntryParms* parms);
  static int32_t CopyOpaquePicture(CElement* element, void* unused, CImage& image);
  static int32_t CategoryTextButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ScrollItemButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PresetFieldKeyDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PresetFieldPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static CPresetLibrary* Of(const CElement* element);

  int32_t BindElements();
  int32_t MakeNameFields();
  int32_t LoadCategoryLists();
  int32_t HandleOwnMessage(CElementMessage& message);
  int32_t HandleOtherMessage(CElementMessage& message);
  int32_t Popup(const CElementMessage& message);
  int32_t Close(bool ok);
  int32_t ApplyChosen();
  void UpdateAutoKey();
  void SetTitle(int32_t picture);
  void ClearAllMarks();
  void ShowWellPreview(int32_t id);
  int32_t LoadPreset(int32_t index, bool recapture, int32_t& id);
  int32_t Recapture(int32_t index, int32_t id);
  int32_t ChooseObjectCategoryPreview(int32_t index);
  int32_t StartMaterialPreview();
  CDocWindow* Document() const;
  CAddPresetDialog* AddDialog() const;
  CDeletePresetDialog* DeleteDialog() const;
  CPaletteCanvas* ControlPalette() const;

  CUIController* ui_;
  // The prompts (null: none).
  CEditorPeers* peers_;
  int32_t kind_ = 0;
  std::array<int32_t, 3> chosen_{};
  std::array<std::vector<std::string>, 3> names_;
  std::string presetFolder_;
  std::unique_ptr<CPresetCategory> category_;
  std::unique_ptr<CTexturePresetMenus> textureMenus_;
  CPreviewScene preview_;
  C3dBaseMaterial* material_ = nullptr;  // one use held
  C3dTexture* texture_ = nullptr;        // one use held
  C3dObject* object_ = nullptr;          // the document's, remembered for object presets
  std::unique_ptr<CMaterialUndo> undo_;

  std::string requester_;
  C3dBaseMaterial* targetMaterial_ = nullptr;
  C3dTexture* targetTexture_ = nullptr;
  uint8_t* changed_ = nullptr;

  CImElement* title_ = nullptr;
  std::unique_ptr<CPresetGrid> grid_;
  CImElement* previewImage_ = nullptr;
  QRect previewRect_{};
  CImage storedPreview_;  // the preview as a new preset keeps it
  CTxElement* nameElement_ = nullptr;
  CTxElement* descriptionElement_ = nullptr;
  std::array<CTxElement*, kCategoryElements> categories_{};
  CEditFieldList fields_{2, 2};
  CEditField* editing_ = nullptr;
  CElement* hovered_ = nullptr;

  bool dragging_ = false;
  bool subscribed_ = false;
  int32_t bumpPreview_ = 0;
  int32_t previewShape_ = kTexturePreviewStartShape;
  int32_t textureStep_ = 0;
  int32_t textureRow_ = 0;
};
