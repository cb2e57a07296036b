#pragma once
// The material editor: the modal dialog in which the material of the selected objects is edited.
// It never edits a scene material in place: it edits its working material (a copy), shows it in a
// preview scene, and "ok" copies it into every selected object's material with one undo action.
// Beside the working material it keeps a clipboard material (copy/paste, kept across openings)
// and a one-level undo material.
//
// The members are defined in files by job: the dialog shell, opening, closing and applying
// (CMaterialEditor.cpp), messages, keys, menus and strip requests (CMaterialEditorMessages.cpp),
// the channel grids and value sliders (CMaterialEditorChannels.cpp), the texture trays and the
// texture transform panel in files of their own.
//
// Rows 0-12 are the grid rows (0-4 colour rows, 5-12 value rows); trays 0-3 are A-D; sliders 0-11
// are the rows of "value sliders".
#include <array>
#include <cstdint>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "mateditors/material/CTransformAngles.h"
#include "materials/CTextureUse.h"
#include "quorl/CIxText.h"
#include "quorl/QGeometry.h"
#include "render/preview/CPreviewScene.h"
#include "materials/C3dBaseMaterial.h"
#include "timeroom/timecontrols/CTimeControls.h"

class C3dBaseTexture;
class C3dObject;
class CEditedDocument;
class CEditorPeers;
class CElement;
class CElementMessage;
struct CEvent;
class CImage;
class CImElement;
class CIxText;
class CMaterialCopier;
class CMaterialUndo;
class CMatEditorPeers;
class CMenuTable;
class CTxElement;
class CUIController;

class CMaterialEditor : public CPaletteCanvas, public CTimeControlsOwner {
 public:
  static constexpr const char* kCanvasName = "mat comp";
  // Groups of the editors and dialogs whose answers the editor hears.
  static constexpr const char* kPresetsGroup = "objmatpresets";
  static constexpr const char* kDeepTextureGroup = "dte";
  static constexpr const char* kPicturesGroup = "picttextures";
  static constexpr const char* kPopupGroup = "text edit popup";
  static constexpr const char* kPanelGroup = "proc edit";
  static constexpr const char* kPanelTextGroup = "proc edit text";
  // Menus and text lists of the resource file.
  enum : int32_t {
    kPictureMenu = 103,
    kMappingMenu = 702,
    kSurfaceShadingMenu = 703,
    kVolumeShadingMenu = 704,
    kPreviewObjectMenu = 800,
    kHelpTexts = 100,
    kSliderNames = 105,
  };
  static constexpr const char* kMaterialNameList = "time controls menu name";
  static constexpr const char* kDefaultMaterialName = "Material";
  static constexpr FourCC kSymmetryCommand = MakeFourCC("symT");

  static constexpr int32_t kRowCount = 13;
  static constexpr int32_t kColorRows = 5;
  static constexpr int32_t kCellCount = 5;
  static constexpr int32_t kSliderCount = 12;
  static constexpr int32_t kTrayCount = 4;
  static constexpr int32_t kRefractionSlider = 7;
  static constexpr int32_t kDensitySlider = 8;
  static constexpr int32_t kEdgeSlider = 9;
  static constexpr int32_t kSharpSlider = 10;
  static constexpr int32_t kQualitySlider = 11;
  static constexpr int32_t kBumpSlider = 4;
  // The volume colour dot: entry 5 of "grid top"; its parameter.
  static constexpr int32_t kVolumeDotEntry = 5;
  // The slider row's entries: the bar, the number, the name.
  static constexpr int32_t kSliderNameEntry = 2;
  static constexpr int32_t kVolumeColorParam = C3dBaseMaterial::kParamVolumeColor;
  // Colour component per packed step (1 / 255).
  static constexpr float kColorStep = 0.003921569f;
  // Sliders 7 and 10 span 0 .. 3; the bar shows 80 % of its width at a full fraction.
  static constexpr float kTripleRange = 3.0f;
  static constexpr double kBarShare = 0.8;
  // Tray element user data words: thumbnail pass step, next row, the tray texture.
  enum : int32_t { kTrayStepWord = 0, kTrayRowWord = 1, kTrayTextureWord = 2 };
  enum : int32_t { kCoarseStep = 4, kFineStep = 1 };
  // Scale slider looks: dim and lit origins and opacities.
  static constexpr int32_t kScaleSliderDimY = 47;
  static constexpr int32_t kScaleSliderLitY = 27;
  static constexpr double kScaleSliderDimOpacity = 0.1;
  // Transform panel entries: the nine fields from 2, the tray buttons from 14.
  enum : int32_t { kFirstFieldEntry = 2, kFirstTrayButtonEntry = 14 };
  static constexpr float kRotateLimit = 179.9f;
  static constexpr double kDegreesPerRadian = 57.29577951308;
  static constexpr double kRadiansPerDegree = 0.0174532925199;
  // The element value word that holds an element's help text number (0: none).
  static constexpr int32_t kHelpValue = 3;
  // Help texts naming each grid row (from this number, row 0-12) and slider row (slider 0-11).
  static constexpr int32_t kRowHelpBase = 12;
  static constexpr int32_t kSliderHelpBase = kRowHelpBase + kRowCount;
  // Help texts of the colour rows' swatches (row 0-4), then of the volume colour swatch: a plain
  // press samples the screen, so the line says how to reach the colour picker.
  static constexpr int32_t kSwatchHelpBase = kSliderHelpBase + kSliderCount;
  static constexpr int32_t kVolumeSwatchHelp = kSwatchHelpBase + kColorRows;
  // Help texts of the transform panel's scale, turn and offset fields: they say each range.
  static constexpr int32_t kScaleFieldHelp = kVolumeSwatchHelp + 1;
  static constexpr int32_t kTurnFieldHelp = kScaleFieldHelp + 1;
  static constexpr int32_t kOffsetFieldHelp = kTurnFieldHelp + 1;
  // Help texts of the strip's "ok" (what Undo takes back of it) and "cancel" (Esc over a number).
  static constexpr int32_t kOkHelp = kOffsetFieldHelp + 1;
  static constexpr int32_t kCancelHelp = kOkHelp + 1;
  // Status line: looked up at most every this many ticks.
  static constexpr uint32_t kStatusTicks = 3;
  // Preview renderer blocks for material previews.
  static constexpr int32_t kPreviewCoarseBlock = 4;
  static constexpr int32_t kPreviewFineBlock = 1;

  // Strip requests (the time controls' event codes).
  using StripRequest = CTimeControls::Event;

  CMaterialEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                  CEditorPeers& peers, CMatEditorPeers& matPeers);
  ~CMaterialEditor() override;
  CMaterialEditor(const CMaterialEditor&) = delete;
  CMaterialEditor& operator=(const CMaterialEditor&) = delete;

  // The editor of the canvas an element lies in, or null (the element procedures' way back).
  static CMaterialEditor* Of(const CElement* element);

  // ---- The dialog shell (CMaterialEditor.cpp) ----
  int32_t SetupFromResource(CResourceEnv* env) override;
  // Reads the selection's material into the working material; 0 or an error.
  int32_t Open();
  // "ok" (apply) or "cancel" of the strip: closes; 26.
  int32_t Close(bool apply);
  // Copies the working material into every selected object (one undo action) and the default
  // material. The first failing object ends it; what was changed before stays undoable.
  int32_t ApplyToSelection();
  int32_t ApplyToObject(C3dObject* object);
  // The copier that "ok" makes its copies with (the undo's and the objects'); null gives the deep
  // copier back. Tests put in one that fails for a chosen material.
  void SetMaterialCopier(CMaterialCopier* copier);
  int32_t UndoEdit();
  // The undo material becomes a copy of the working material (before an edit).
  int32_t TakeUndoCopy();
  // Keys the working material's parameter (-1: all) when the document's auto-key is on.
  int32_t KeyMaterial(int32_t parameter);
  // Keys a parameter of an element of the working material (the material or a tray texture).
  int32_t KeyElement(C3dAnimElement* element, int32_t parameter);
  bool AutoKeyOn() const;
  double DocumentTime() const;
  int32_t EvaluateAtTime(double time, bool renderNow);
  int32_t HandleStripRequest(int32_t code);
  void RestartPreview();
  // Puts what the preview renderer has drawn so far into the preview element.
  void ShowPreviewPicture(bool redraw);
  static int32_t HeartbeatCallback(void* data, CCFEntryParms* parms);
  int32_t Heartbeat(CCFEntryParms* parms);
  CElement* FindHelpElement(CElement* element, QPoint point);

  // ---- Messages, keys and menus (CMaterialEditorMessages.cpp) ----
  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t HandleButtonMessage(CElementMessage& message);
  int32_t HandlePressMessage(CElementMessage& message);
  int32_t HandleLiveChange(CElementMessage& message);
  int32_t HandleFinalChange(CElementMessage& message);
  int32_t HandlePopupMessage(CElementMessage& message);
  int32_t HandlePresetAnswer(CElementMessage& message);
  // The texture preset the library was opened for with Shift goes into the tray (keeping its
  // mapping); 0 or an error.
  int32_t TakeTexturePreset(int32_t tray);
  int32_t HandleKeyDown(const CEvent& event) override;
  int32_t HandleButtonDown(const CEvent& event) override;
  int32_t RunShadingMenu(QPoint desktop);
  int32_t RunPreviewObjectMenu(QPoint desktop);
  int32_t OpenPresetLibrary();
  // The shading menu's checked items for a flags word, and the flags an item gives.
  static bool ShadingItemChecked(int32_t menu, int32_t item, uint32_t flags);
  static uint32_t ShadingItemFlags(int32_t menu, int32_t item, uint32_t flags);

  // ---- Channel grids and value sliders (CMaterialEditorChannels.cpp) ----
  int32_t BindGridElements();
  int32_t RefreshFromMaterial();
  int32_t ShowColorRowDriver(int32_t row, uint32_t driver, bool redraw);
  int32_t ShowValueRowDriver(int32_t row, uint32_t driver, bool redraw);
  int32_t RowDriverCell(int32_t row) const;
  // Sets a row's channel driver. A texture that cannot be made puts the channel back as it was
  // and answers 9.
  int32_t SetChannelDriver(int32_t row, uint32_t driver);
  void SetChannelColor(int32_t row, uint32_t colour, bool redraw);
  void SetVolumeColor(uint32_t colour, bool redraw);
  void ShowSliderValue(int32_t slider, float fraction, bool redraw);
  float SliderDisplayValue(int32_t slider) const;
  float SliderFraction(int32_t slider) const;
  void SetSliderValue(int32_t slider, float value, float step, bool key);
  void ShowRefractionName(bool redraw);
  void PlaceQualityGauge(bool redraw);
  int32_t TrackGrids(QPoint point);
  int32_t TrackValueSliders(QPoint point);
  int32_t ToggleVolumeMode();
  void ShowMaterialMode(bool redraw);
  int32_t Randomize();
  int32_t ShowSliderPopup(int32_t slider);
  int32_t HandleSliderPopupValue(CElementMessage& message);
  // The field after the tagged one in Tab order, the one before with `back`.
  int32_t ActivateNextField(const char* tag, bool back);
  static int32_t StandardMatPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t RowChannel(int32_t row);
  static int32_t SliderOfRow(int32_t row);
  static int32_t SliderParameter(int32_t slider);
  static uint32_t CellDriver(int32_t cell);
  static void DriverCells(uint32_t driver, int32_t& first, int32_t& last);

  // ---- Texture trays ----
  C3dBaseTexture* TrayTexture(int32_t tray) const;
  int32_t SetTrayTexture(C3dBaseTexture* texture, int32_t tray, bool keepMapping);
  int32_t BindTrayTexture(C3dBaseTexture* texture, int32_t tray);
  int32_t RefreshTray(int32_t tray, bool redraw);
  int32_t RefreshTrays();
  int32_t RenderTrayThumbnails();
  int32_t NewChannelTexture(int32_t channel, int32_t slot);
  int32_t UseProceduralTexture(int32_t tray);
  int32_t UsePictureTexture(int32_t tray);
  int32_t SetTrayPicture(int32_t tray, int32_t pictureId);
  int32_t ChooseTrayTexture(QPoint desktop, int32_t tray);
  int32_t RunMappingMenu(QPoint desktop, int32_t tray);
  int32_t EditTrayTexture(int32_t tray);
  int32_t FillPictureMenu();
  void SetScaleSliderLit(int32_t tray, bool lit, bool redraw);
  int32_t DragScaleSlider(CElement* slider, QPoint where);
  // The slot of a channel with that driver word that belongs to the tray, or -1.
  static int32_t TraySlot(uint32_t driver, int32_t tray);
  static int32_t MakeInvertedAlphaImage(const CImage& source, CImage& grey);
  static int32_t ScaleSliderButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  CElement* Tray(int32_t tray) const { return InRange(tray, kTrayCount) ? trays_[size_t(tray)] : nullptr; }
  CImElement* ScaleSlider(int32_t tray) const {
    return InRange(tray, kTrayCount) ? scaleSliders_[size_t(tray)] : nullptr;
  }

  // ---- Texture transform panel ----
  int32_t ShowTransformPanel(int32_t tray, bool redraw);
  int32_t ShowScaleFields();
  int32_t NudgeTransform(CElementMessage& message, bool fine);
  int32_t EditTransformField(int32_t entry, int32_t axis);
  int32_t HandlePanelPopupValue(CElementMessage& message);
  int32_t DragScaleControl(QPoint desktop);
  int32_t DragRotateControl(QPoint desktop);
  int32_t DragOffsetControl(QPoint desktop);
  bool TransformPanelShown() const;
  // The texture the panel shows and edits: the tray it was last filled for, which a deep edit of
  // another tray does not change.
  C3dBaseTexture* ShownPanelTexture() const;
  void HideTransformPanel();
  static int32_t PanelDragButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TraySelectorButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TraySelectorPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t HotSpotPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);

  // ---- State ----
  CTimeControls& TimeControls() override { return strip_; }
  C3dBaseMaterial& Working() { return working_; }
  C3dBaseMaterial& Clipboard() { return clipboard_; }
  C3dBaseMaterial& UndoMaterial() { return undo_; }
  CPreviewScene& Preview() { return preview_; }
  CMaterialUndo* PendingUndo() const { return materialUndo_.get(); }
  CMenuTable* PictureMenu() const { return pictureMenu_.get(); }
  bool VolumeMode() const { return volumeMode_; }
  int32_t PanelTray() const { return panelTray_; }
  void SetPanelTray(int32_t tray) { panelTray_ = tray; }
  uint8_t& ChangedByte() { return changed_; }
  uint8_t& TexturePresetPending() { return texturePresetPending_; }
  int32_t TexturePresetTray() const { return texturePresetTray_; }
  void SetTexturePresetTray(int32_t tray) { texturePresetTray_ = tray; }
  uint8_t& MaterialPresetPending() { return materialPresetPending_; }
  const QRect& PreviewRect() const { return previewRect_; }
  CElement* Container() const { return container_; }
  CElement* Middle() const { return middle_; }
  CElement* GridTop() const { return gridTop_; }
  CElement* GridBottom() const { return gridBottom_; }
  CElement* ValueSliders() const { return valueSliders_; }
  CTxElement* StatusText() const { return statusText_; }
  CImElement* StandardMat() const { return standardMat_; }
  CElement* VolumeText() const { return volumeText_; }
  CImElement* QualityGauge() const { return qualityGauge_; }
  CTxElement* RefractionText() const { return refractionText_; }
  CElement* PreviewElement() const { return previewElement_; }
  CElement* TransformPanel() const { return panel_; }
  CElement* ScaleControl() const { return scaleControl_; }
  CElement* RotateControl() const { return rotateControl_; }
  CElement* OffsetControl() const { return offsetControl_; }
  // Row 0-12's element, a tray's thumbnail (0-2), slider row 0-11, the volume colour dot.
  CElement* Row(int32_t row) const { return InRange(row, kRowCount) ? rows_[size_t(row)] : nullptr; }
  CImElement* Thumbnail(int32_t tray, int32_t which) const {
    return InRange(tray, kTrayCount) && InRange(which, 3) ? thumbnails_[size_t(tray)][size_t(which)]
                                                          : nullptr;
  }
  CElement* SliderRow(int32_t slider) const {
    return InRange(slider, kSliderCount) ? sliderRows_[size_t(slider)] : nullptr;
  }
  CImElement* VolumeDot() const { return volumeDot_; }
  CElement* LastHelpElement() const { return lastHelp_; }
  CUIController& Controller() const { return controller_; }
  CEditedDocument* Window() const;

 private:
  static bool InRange(int32_t i, int32_t n) { return i >= 0 && i < n; }
  // The entry-th descendant of an element, or null.
  static CElement* Entry(CElement* parent, int32_t entry);
  CElement* Named(const char* name) const;
  int32_t BindShellElements();
  C3dBaseMaterial* SourceMaterial() const;
  void ExtendDurationForKey();

  CUIController& controller_;
  CEditorPeers& peers_;
  CMatEditorPeers& matPeers_;
  C3dBaseMaterial working_;
  C3dBaseMaterial clipboard_;
  bool clipboardHeld_ = false;  // a Copy filled the clipboard: until then Paste has nothing to give
  C3dBaseMaterial undo_;
  std::unique_ptr<CMenuTable> pictureMenu_;
  std::unique_ptr<CMaterialUndo> materialUndo_;
  CMaterialCopier* copier_ = nullptr;
  std::unique_ptr<CIxText> helpTexts_;
  CPreviewScene preview_;
  CPreviewDocument previewDocument_;
  CTimeControls strip_;

  CElement* container_ = nullptr;
  CElement* middle_ = nullptr;
  CElement* gridTop_ = nullptr;
  CElement* gridBottom_ = nullptr;
  CElement* valueSliders_ = nullptr;
  CTxElement* statusText_ = nullptr;
  CImElement* standardMat_ = nullptr;
  CElement* volumeText_ = nullptr;
  CImElement* qualityGauge_ = nullptr;
  CTxElement* refractionText_ = nullptr;
  CElement* previewElement_ = nullptr;
  CElement* panel_ = nullptr;
  CElement* scaleControl_ = nullptr;
  CElement* rotateControl_ = nullptr;
  CElement* offsetControl_ = nullptr;
  std::array<CImElement*, kTrayCount> scaleSliders_{};
  std::array<CElement*, kTrayCount> trays_{};
  // Each tray's texture, which its element's texture word only points at: the editor's use, given
  // up with the editor even when the program ends while it is open.
  std::array<CTextureUse, kTrayCount> trayTextures_;
  std::array<std::array<CImElement*, 3>, kTrayCount> thumbnails_{};
  std::array<CElement*, kRowCount> rows_{};
  std::array<CElement*, kSliderCount> sliderRows_{};
  CImElement* volumeDot_ = nullptr;
  CElement* lastHelp_ = nullptr;

  uint8_t changed_ = 0;
  uint8_t texturePresetPending_ = 0;
  int32_t texturePresetTray_ = 0;
  uint8_t materialPresetPending_ = 0;
  bool volumeMode_ = false;
  int32_t panelTray_ = 0;
  CTransformAngles panelAngles_;  // the angles the panel shows for the panel texture
  QRect previewRect_{};
  uint32_t lastStatusTick_ = 0;
  bool subscribed_ = false;
};
