#pragma once
// The deep texture editor: the modal editor of one procedural texture. It edits a private copy
// (the working texture) with up to three components, their noise, phase, value curve and colour
// map and the texture's own phase, curve and colour map, and hands the result back to its caller
// (a texture, an image, or the document picture) only on OK. Every edit first copies the working
// texture into the undo texture; Ctrl+Z swaps the two.
//
// Over the main panel "dte background" open four sub-panels: the noise, phase and filter panels
// and the set-up editor of one noise or phase ("nedit background"). The members are defined in
// files by job: the canvas, opening and closing (CDeepTextureEditor.cpp), the main panel's
// controls, the previews, and each sub-panel in a file of its own.
//
// Slots: 0-2 are components 1-3 ("c1" .. "c3" in element names), 3 is the texture itself ("c0").
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/CPaletteCanvas.h"
#include "quorl/CImage.h"
#include "materials/texture/CTxtData.h"

class C3dTexture;
class CImage;
class CMatEditorPeers;
class CMenuTable;
class CPresetLibrary;
class CTxElement;
class CUIController;

class CDeepTextureEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "dte";
  static constexpr int32_t kSlotCount = 4;
  static constexpr int32_t kGlobalSlot = 3;
  static constexpr int32_t kWellCount = 12;
  // Menu resources: item k + 1 is mode, type or kind k.
  static constexpr int32_t kOctaveModeMenu = 1001;
  static constexpr int32_t kBlendModeMenu = 1002;
  static constexpr int32_t kFilterTypeMenu = 1003;
  static constexpr int32_t kColourModeMenu = 1004;
  static constexpr int32_t kPatternKindMenu = 1005;
  // Hover cursors kept in user data 2 of the elements that ask for one.
  static constexpr int32_t kValueCursor = 112;
  static constexpr int32_t kTwoWayCursor = 124;
  // Element opacities: lit, an available edit button, a hover ghost.
  static constexpr double kLit = 1.0;
  static constexpr double kAvailable = 0.75;
  static constexpr double kGhost = 0.5;
  // Preview steps kept in user data 0 of a preview: the coarse pass due, the fine pass due, done.
  static constexpr int32_t kCoarseStep = 4;
  static constexpr int32_t kFineStep = 1;
  static constexpr int32_t kPreviewDone = 0;
  // Time budgets in ticks (1/60 s).
  static constexpr uint32_t kPreviewSliceTicks = 4;
  static constexpr uint32_t kInterruptCheckTicks = 6;
  static constexpr uint32_t kLargeChunkTicks = 10;
  static constexpr uint32_t kRepeatDelayTicks = 10;
  static constexpr uint32_t kPressHoldTicks = 2;
  // Preview shapes.
  static constexpr int32_t kShapeFlat = 0, kShapeCube = 1, kShapeSphere = 2;
  // Grey threshold of the set-up editor's opaque pixels for the hover.
  static constexpr int32_t kOpaqueThreshold = 250;

  enum Panel : int32_t { kMainPanel = 0, kFilterPanel, kNoisePanel, kPhasePanel, kSetupPanel, kPanelCount };

  // The set-up editor's state (the noise or phase it edits and what it was at opening).
  struct SetupEdit {
    CTxtNoiseParams* noise = nullptr;
    CTxtNoiseParams savedNoise;
    CTxtPhaseParams* phase = nullptr;
    CTxtPhaseParams savedPhase;
    CTxtNoiseState* state = nullptr;
    CTxtNoiseState savedState;
    int32_t dims = 0;  // the dimension count shown, 0-2
  };
  // The noise and phase scrubbers' geometry, measured at set-up.
  struct Scrubbers {
    int32_t noiseCentre = 0;  // pixels from the track's left
    float noiseScale = 0;     // pixels per unit
    float phaseScale = 0;     // pixels per unit
  };

  CDeepTextureEditor(CUICommandFunction& function, CResourceEnv* env, CUIController* ui,
                     CMatEditorPeers& peers);
  ~CDeepTextureEditor() override;

  // The canvas.
  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleButtonDown(const CEvent& event) override;
  int32_t HandleKeyDown(const CEvent& event) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t HandleElementClick(CElementMessage& message);
  static int32_t HeartbeatProc(void* data, CCFEntryParms* parms);
  int32_t Heartbeat(CCFEntryParms* parms);

  // Opening and closing. The caller names itself first (SetReplyName) when it wants the answer.
  int32_t EditTexture(C3dTexture* texture, bool erase);
  int32_t EditImage(CImage* image, bool erase);
  void SetReplyName(const char* name) { replyName_ = name ? name : ""; }
  const std::string& ReplyName() const { return replyName_; }
  int32_t CloseEditor(bool cancelled);

  // Presets, random and reset.
  int32_t LoadRandomPreset();
  int32_t OpenPresetLibrary();
  int32_t ChooseTexturePreset(QPoint point);
  int32_t RandomizeComponent(int32_t slot);
  int32_t ResetComponent(int32_t slot);
  // Takes what the library handed over (its texture, named by its id) as the new baseline.
  void TakeLibraryTexture(const C3dTexture& texture);

  // The main panel's controls.
  int32_t SetComponentCount(int32_t count);
  int32_t SetComponentOutputs(int32_t component);
  int32_t SetComponentColour(int32_t well, uint32_t colour);
  int32_t ChooseBlendMode(QPoint point, int32_t which);
  int32_t ChooseColourMode(QPoint point, int32_t slot);
  void ShowBlendModeNames(bool redraw);
  void ShowComponentControls(int32_t component, bool show);
  void RefreshAllControls();
  int32_t SwapWithUndo();
  // Working texture into the undo texture, before every edit.
  void KeepUndo();
  // Prepare (working, 1).
  void PrepareWorking();

  // The set-up editor (CDeepTextureSetup.cpp).
  int32_t OpenNoiseSetup();
  int32_t OpenPhaseSetup();
  int32_t HandleSetupClick(CElementMessage& message);
  void ChangeSetupValue(int32_t axis, double change, bool update);
  int32_t CancelSetupEdit();
  // Shows mode, kind, dimensions, octaves and the axis values of the edited set-up again.
  void RefreshSetupControls();
  int32_t DrawSetupPreview(bool redraw);
  int32_t DrawSetupPreviewFast(bool redraw);
  bool SetupOpen() const { return panels_[kSetupPanel] && panels_[kSetupPanel]->IsShown(); }
  // The set-up editor's and the other sub-panels' elements: their procedures and user data.
  int32_t BindSetupElements();

  // The noise and phase panels (CDeepTextureNoisePhase.cpp).
  int32_t SelectNoiseComponent(int32_t slot, bool show);
  int32_t SelectPhaseComponent(int32_t slot, bool show);
  void RefreshNoisePanel();
  void RefreshPhasePanel();
  int32_t HandleNoiseClick(CElementMessage& message);
  int32_t HandlePhaseClick(CElementMessage& message);
  void MeasureScrubbers();
  int32_t ApplyNoiseScrubber(CElement* knob);
  int32_t StepNoiseFrequencies(CElement* arrow, int32_t direction);
  int32_t ApplyPhaseScrubber(CElement* knob);
  int32_t StepPhaseAmplitude(CElement* arrow, int32_t direction);
  int32_t BindNoisePhaseElements();

  // The filter panel (CDeepTextureFilter.cpp).
  int32_t SelectFilterComponent(int32_t slot, bool show);
  int32_t RefreshFilterPanel();
  int32_t HandleFilterClick(CElementMessage& message);
  int32_t ChooseFilterType(QPoint point);
  int32_t ResetFilter();
  void ChangeFilterValue(CElement* element, int32_t change, int32_t speed, bool update);
  int32_t DrawFilterCurve(bool redraw);
  int32_t BindFilterElements();

  // The previews (CDeepTexturePreviews.cpp).
  int32_t RefreshComponentPreview(int32_t slot);
  int32_t FinishPreviewPasses();
  // RefreshComponentPreview once for each preview with a pass due.
  void RefreshPendingPreviews();
  void RestartPreview(int32_t slot);
  void RestartAllPreviews();
  int32_t SetPreviewShape(int32_t button);
  int32_t DragComponent(int32_t source, QPoint press);
  int32_t ShowLargePreview(int32_t slot);
  int32_t PlayAnimationPreview(int32_t slot);
  int32_t RenderIntoDocumentImage();
  int32_t RenderIntoImage(CImage& image);

  // Element procedures shared by the panels (user data 2: the hover cursor).
  static int32_t PressButton(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ToggleButton(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t MessageButton(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t OpacityHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t HighlightHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t GhostHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PanelDrag(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // The editor an element belongs to, or null.
  static CDeepTextureEditor* Of(const CElement* element);
  // "c1", "c2", "c3", "c0".
  static const char* SlotName(int32_t slot);

  // State the panels, the callers and tests read.
  C3dTexture& Working() { return *working_; }
  C3dTexture& UndoTexture() { return *undo_; }
  CTxtData& Data();
  C3dTexture* CallerTexture() const { return callerTexture_; }
  CImage* CallerImage() const { return callerImage_; }
  CElement* PanelElement(int32_t panel) const {
    return panel >= 0 && panel < kPanelCount ? panels_[size_t(panel)] : nullptr;
  }
  // A named element of the canvas, or null.
  CElement* Element(const std::string& name) const;
  // A slot's element of the main panel: "c1 " + word and so on.
  CElement* SlotElement(int32_t slot, const char* word) const;
  CImElement* Preview(int32_t slot) const;
  CTxElement* StatusText() const { return statusText_; }
  CMenuTable* Menu(int32_t number) const;
  int32_t ShownCount() const { return shownCount_; }
  int32_t PreviewShape() const { return previewShape_; }
  const std::array<CTxtComponent, 3>& Baseline() const { return baseline_; }
  uint8_t& PresetTaken() { return presetTaken_; }
  SetupEdit& Setup() { return setup_; }
  Scrubbers& ScrubberScales() { return scrubbers_; }
  const std::array<int32_t, 8>& FastTable() const { return fastTable_; }
  CElement* Hovered() const { return hovered_; }

 private:
  int32_t BindMainElements();
  // The tables of the elements it binds.
  struct Rows;
  int32_t LoadMenus();
  int32_t HandleColourMessage(CElementMessage& message);
  int32_t ActivateAreaButtonDown(CElement* area, QPoint where, const CEvent& event);
  int32_t PreviewButtonDown(CElement* preview, QPoint where, const CEvent& event);
  void ShowHoverHelp();
  void SendReply(bool cancelled);
  void SetWellColour(int32_t well, uint32_t colour);
  CPresetLibrary* Library() const;
  int32_t ReplaceWithLibraryTexture(const C3dTexture& texture);
  static int32_t ActivateAreaProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PreviewProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ReturnKeyProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t EscapeKeyProc(CElement* element, CElement** out, QPoint where, const CEvent& event);

  CUIController* ui_;
  CMatEditorPeers& peers_;
  std::unique_ptr<C3dTexture> working_;
  std::unique_ptr<C3dTexture> undo_;
  std::array<CElement*, kPanelCount> panels_{};
  CTxElement* statusText_ = nullptr;
  std::unique_ptr<CMenuTable> blendMenu_;
  std::unique_ptr<CMenuTable> filterMenu_;
  std::unique_ptr<CMenuTable> octaveMenu_;
  std::unique_ptr<CMenuTable> patternMenu_;
  std::array<CImElement*, kSlotCount> previews_{};
  // The previews' pictures as rendered, and a drop target's own picture while another is shown.
  std::array<CImage, kSlotCount> previewImages_;
  CImage asideImage_;
  std::array<CImElement*, kWellCount> wells_{};
  CImElement* dragPreview_ = nullptr;
  int32_t shownCount_ = 1;
  std::array<CTxtComponent, 3> baseline_{};
  uint8_t presetTaken_ = 0;
  SetupEdit setup_;
  Scrubbers scrubbers_;
  C3dTexture* callerTexture_ = nullptr;
  CImage* callerImage_ = nullptr;
  std::string replyName_;
  std::array<int32_t, 8> fastTable_{};
  int32_t previewShape_ = kShapeSphere;
  CElement* hovered_ = nullptr;
  CElement* helpFor_ = nullptr;  // whose help the status line shows
  CImElement* ghost_ = nullptr;  // shown as a ghost while hovered
  // The colour well's per-pass routine while a well samples (set when its colour changes).
  std::function<void()>* samplePass_ = nullptr;
  uint32_t lastBeatTick_ = 0;
  bool subscribed_ = false;
};
