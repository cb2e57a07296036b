#pragma once
// A preset dialog: the presets of one open category as a grid of preview wells, paged by the
// scroll item, the chosen preset's name and description shown and edited in place, a rendered
// preview, and the buttons ok, cancel, import, export, add and delete. A quick click on a
// palette's preset button leaves it modal; a held press makes it a pop-up whose release over a
// well applies that preset.
//
// What differs between the kinds of presets (materials, objects and textures in the preset
// library; skies in the sky presets) is asked of the kind through the protected hooks below:
// what a preset is read into and shown as, what applying one means, and the category file
// operations the kind does not share.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/CPaletteCanvas.h"
#include "app/widgets/CEditFieldList.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "quorl/CImage.h"
#include "render/preview/CPreviewScene.h"

class CAddPresetDialog;
class CDeletePresetDialog;
class CEditorPeers;
class CImElement;
class CPresetCategory;
class CPresetGrid;
class CTxElement;
class CUIController;

class CPresetGridDialog : public CPaletteCanvas, public CPresetFilesPeer {
 public:
  // Ticks an opening waits before it tells a quick click from a press-and-drag.
  static constexpr uint32_t kPopupTicks = 3;
  static constexpr size_t kNameChars = 63;
  static constexpr size_t kDescriptionChars = 256;

  ~CPresetGridDialog() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;

  // The grid.
  int32_t FillGrid();
  int32_t LoadWellPreview(int32_t well);
  void DrawWellFrame(int32_t well, bool invalidate);
  void UpdateScrollItem();
  // One page step (+1 on, -1 back) and, with `animate`, more while the button is held.
  int32_t ScrollGrid(int32_t step, bool animate);
  // A click on the grid: marks the wells, then shows (or re-captures) the preset clicked.
  int32_t ClickGrid(const CElementMessage& message);
  // The pop-up's drag: the well under the pointer is chosen, its preset applied on release.
  int32_t TrackPopupDrag();

  // The name and description.
  int32_t BeginNameEdit(const CElementMessage& message);
  void CommitNameEdit();
  // Tab opens the other text (Shift+Tab too: there are two).
  void CycleNameFocus(CTxElement* from);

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

  // State the requesters and tests read.
  CPresetCategory* Category() const { return category_.get(); }
  CPresetGrid* Grid() const { return grid_.get(); }
  CPreviewScene& Preview() { return preview_; }
  bool InPopup() const { return dragging_; }
  CElement* Well(int32_t well) const;
  bool WellSelected(int32_t well) const;
  CImage* GridPicture() const;
  CElement* GridElement() const;
  CImElement* ScrollItem() const;
  CTxElement* NameElement() const { return nameElement_; }
  CTxElement* DescriptionElement() const { return descriptionElement_; }
  CEditField* NameField() const { return fields_.Field(0); }
  CEditField* DescriptionField() const { return fields_.Field(1); }
  QRect PreviewRect() const { return previewRect_; }

 protected:
  // `multiLineName`: the name's edit field wraps like the description's.
  CPresetGridDialog(CUICommandFunction& function, CResourceEnv* env, const char* canvasName,
                    CUIController* ui, CEditorPeers* peers, bool multiLineName);

  // Makes the category (reading from `shippedFolder` and the user's preset folder) and its grid.
  void MakeCategory(const std::string& shippedFolder);

  // What each kind of presets supplies.
  // The kind's own elements (titles, category names, menus).
  virtual int32_t BindKindElements() = 0;
  // Builds the preview scene at the preview element's size.
  virtual int32_t BuildPreview() = 0;
  // Set-up steps after binding, before the name fields are made.
  virtual int32_t PrepareKind(CResourceEnv&) { return 0; }
  // Set-up steps once the heartbeat is subscribed.
  virtual int32_t FinishSetup() { return 0; }
  // A well whose stored picture cannot be read.
  virtual void MissingWellPreview(int32_t well) = 0;
  // The table index of the clicked preset (marks drawn): show it, or re-capture it when
  // `recapture` (Command+Shift outside a pop-up).
  virtual int32_t ShowClickedPreset(int32_t index, bool recapture) = 0;
  // A press on an opening element (a palette's preset button): true with `result` when the
  // message is answered by the opening.
  virtual bool OpenFrom(const CElementMessage& message, int32_t& result) = 0;
  // The kind's own elements' messages (kResultNotHandled: not the kind's).
  virtual int32_t HandleKindMessage(CElementMessage& message) = 0;
  // Elements the pop-up's drag reaches besides the grid and its scroll item (the category names).
  virtual void TrackOtherElements(QPoint) {}
  // The shown preset applied after a pop-up's release.
  virtual int32_t ApplyDragChoice() = 0;
  // "ok" (the edited texts committed) or "cancel": the kind's answer.
  virtual int32_t ApplyOnClose(bool ok) = 0;
  virtual int32_t ImportPresets() = 0;
  virtual int32_t ExportPresets() = 0;
  // The add preset dialog's "ok" and the delete preset dialog's "delete".
  virtual int32_t AddPreset() = 0;
  virtual int32_t DeleteMarkedPresets() = 0;
  // Every end of an edit in place, before the edited texts are written.
  virtual void NameEditEnded() {}
  // The category file made writable before the edited texts are written (0: writable).
  virtual int32_t PrepareTextsWrite();
  // After the edited texts were written (`written`: the write's result).
  virtual void TextsWritten(int32_t written) = 0;
  // The heartbeat's turn for a preview of the kind's own: true when it took the beat.
  virtual bool BeatOwnPreview() { return false; }

  // Beside the control palette, kept on the desktop.
  void PlaceBesideControlPalette();
  // After an opening set the kind up: a quick click leaves the dialog modal (false); a held press
  // tracks the pop-up's drag to its release, whose answer is `result`.
  bool TrackIfHeld(int32_t& result);
  // The preset's stored picture in the preview, which stops rendering: false without one.
  bool ShowStoredPreview(int32_t id);
  void RestartPreview();
  // A slice of a pending preview render, shown: the heartbeat's and the popup drag's, which holds
  // the heartbeat off until the release. 0, or the render's error.
  int32_t RenderPendingPreview();
  void ClearAllMarks();
  CAddPresetDialog* AddDialog() const;
  CDeletePresetDialog* DeleteDialog() const;
  CUIController* Controller() const { return ui_; }
  CImElement* PreviewImage() const { return previewImage_; }

  std::unique_ptr<CPresetCategory> category_;
  std::unique_ptr<CPresetGrid> grid_;
  CPreviewScene preview_;
  QRect previewRect_{};
  bool dragging_ = false;

 private:
  static int32_t HeartbeatProc(void* data, CCFEntryParms* parms);
  static int32_t ScrollItemButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t NameFieldKeyDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t NameFieldPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t CopyOpaquePicture(CElement* element, void* unused, CImage& image);
  static CPresetGridDialog* Of(const CElement* element);

  int32_t BindElements();
  int32_t MakeNameFields();
  int32_t HandleOwnMessage(CElementMessage& message);
  int32_t Close(bool ok);

  const char* canvasName_;
  CUIController* ui_;
  // The prompts (null: none).
  CEditorPeers* peers_;
  const bool multiLineName_;
  CImElement* previewImage_ = nullptr;
  CImage storedPreview_;  // the preview as a new preset keeps it
  CTxElement* nameElement_ = nullptr;
  CTxElement* descriptionElement_ = nullptr;
  CEditFieldList fields_{2, 2};
  CElement* hovered_ = nullptr;
  bool subscribed_ = false;
};
