#pragma once
// The floating palette that sets how the document window shows the scene: the background behind
// the wireframe (a colour or one of six pictures), the wireframe's details, shadows and depth cue,
// the display mode of the document image and the real-time kernel's context, zoom and pan, nano
// edit mode, plop render mode and the marker pen. Its tools fade away while the pointer stays
// elsewhere and come back when it returns.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "palettes/CPaletteHover.h"
#include "quorl/QuorlTypes.h"

class CColorPicker;
class CDocumentView;
class CEditedDocument;
class CImElement;
class CMenuTable;
class CPrefsFile;
class CUIController;
struct CCFEntryParms;

class CDisplayPalette : public CPaletteCanvas, public CPaletteHover {
 public:
  static constexpr const char* kCanvasName = "display palette";
  static constexpr const char* kContextList = "ostrum types";
  // Background choices: a plain colour, or the number of a picture of the window's resources.
  static constexpr int32_t kPlainBackground = 0;
  static constexpr int32_t kFirstBackgroundPicture = 100;
  static constexpr int32_t kLastBackgroundPicture = 105;
  static constexpr int32_t kDefaultBackgroundPicture = kFirstBackgroundPicture;
  static constexpr uint32_t kColorMask = 0xFFFFFF;
  static constexpr uint32_t kDefaultBackgroundColor = 0xCACACA;
  static constexpr uint32_t kBlack = 0x000000;
  static constexpr uint32_t kWhite = 0xFFFFFF;
  enum : int32_t {
    kBackgroundMenu = 200,
    kDetailMenu = 201,
    kInteractiveDetailMenu = 202,
    kFullDetailMenu = 203,
    kSelectedDetailMenu = 204,
    kContextMenu = 205,
  };
  // The context menu's appended items are numbered from here; the resource's own come first.
  static constexpr int32_t kFirstContextItem = 3;
  // The interactive detail's choice when none was made.
  static constexpr int32_t kDefaultInteractiveChoice = 3;
  // Each detail menu offers items 1 to 5 (the full and selected details 8 to 128).
  static constexpr int32_t kDetailChoices = 5;
  // Depth cue: strength x 100, within 0 to 200; one step per 2 pixels of pointer travel.
  static constexpr int32_t kDepthCueMax = 200;
  static constexpr int32_t kPixelsPerDepthStep = 2;
  // The image mode element's states (its picture index).
  enum : int32_t { kShowRender = 0, kShowWireOverRender = 1, kShowWireframe = 2 };
  // The fade of the tools, in ticks and levels out of 256.
  static constexpr uint32_t kFadeDelayTicks = 120;
  static constexpr uint32_t kFadeStepTicks = 2;
  static constexpr int32_t kFadeStep = 12;
  static constexpr int32_t kFadeJumpAbove = 180;
  static constexpr int32_t kFadeComplete = 256;
  // Hover opacities: the half and the full raise.
  static constexpr double kHalfRaise = 0.5;
  static constexpr double kFullRaise = 1.0;
  // Cursors.
  enum : int32_t { kCursorMarkerPen = 107, kCursorSpaceDrag = 108, kCursorDepthDrag = 110 };

  CDisplayPalette(CUICommandFunction& function, CResourceEnv* env, CUIController* controller);
  ~CDisplayPalette() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t HandleKeyDown(const CEvent& event) override;
  void Show() override;

  // The document window into the palette; with reset its display options go back to their
  // defaults first.
  void SyncWithDocument(bool reset);
  // The palette's settings into the document window.
  void ApplyToDocument();
  // Keeps the time palette's "sel left" element (none while there is no time palette). 0.
  int32_t FindSelectionTools(CPaletteCanvas* timePalette);
  // A plain colour (choice 0) or a background picture: 0, or 1 without a document window.
  int32_t SetBackground(int32_t choice, uint32_t color);
  // The palette's block of the preferences record: 0, or 1 when the file cannot be written.
  int32_t LoadOrSaveState(bool load);
  // 1 while plop render mode is off, else 0.
  int32_t IsPlopModeOff() const;
  // The colour picker that 'bclr' opens (none: 'bclr' sets the default colour).
  void SetColorPicker(CColorPicker* picker) { picker_ = picker; }
  CColorPicker* ColorPicker() const { return picker_; }

  // Menus: each pops up at a desktop point and acts on the choice; 0 or the menu's error.
  int32_t PopUpBackgroundMenu(QPoint desktop);
  int32_t ChooseBackground(FourCC code);
  int32_t PopUpDetailMenu(QPoint desktop);
  // Item `item` (1-based) of detail menu 202, 203 or 204: 0, or the real-time view's error.
  int32_t ChooseDetail(int32_t menu, int32_t item);
  // Appends the kernel's contexts to menu 205 and marks the current one (item 1 when none is):
  // the marked item.
  int32_t FillContextMenu(CMenuTable& menu);
  // A context menu choice for an image mode element in state `state`: 0 or the first error;
  // `next` is the state the element shows afterwards (the plain wireframe for "Wireframe Only").
  int32_t ChooseContext(FourCC code, int32_t state, int32_t& next);
  // The detail values of a menu's items and the choices that read them back.
  static int32_t DetailValue(int32_t menu, int32_t item);
  static int32_t DetailChoice(int32_t menu, int32_t value);

  // Presses.
  int32_t DepthCueDrag(CImElement* element, const CEvent& event);
  int32_t ImageModePress(CImElement* element, const CEvent& event);
  int32_t StartMarkerPen();
  // The heartbeat: the tools shown while the pointer is over the palette, faded after it left.
  int32_t Pulse();

  // Which kernel contexts the menu offers (the kernel's answer unless a test sets another).
  using ContextQuery = std::function<bool(int32_t type)>;
  void SetContextQuery(ContextQuery query) { contextAvailable_ = std::move(query); }

  int32_t BackgroundChoice() const { return backgroundChoice_; }
  uint32_t BackgroundColor() const { return backgroundColor_; }
  FourCC ContextCode() const { return contextCode_; }
  int32_t FadeLevel() const { return fadeLevel_; }
  // The choices of the interactive, full and selected details.
  int32_t InteractiveChoice() const { return interactiveChoice_; }
  int32_t FullChoice() const { return fullChoice_; }
  int32_t SelectedChoice() const { return selectedChoice_; }
  CImElement* ImageMode() const { return imageMode_; }
  CElement* SelectionTools() const { return selLeft_; }
  CElement* HoveredElement() const { return hovered_; }
  // The document window the palette works for, or null.
  CDocumentView* Document() const;

 private:
  // The named elements, in one table so that set-up finds and checks them together.
  enum Tool : int32_t {
    kMarkerPen,
    kUiMinMax,
    kBackgroundSelector,
    kNanoEditMode,
    kPlopRenderMode,
    kDepthCue,
    kWireShadows,
    kHideUnderground,
    kWireResolution,
    kZoomIn,
    kZoomOut,
    kPan,
    kToolCount
  };
  static int32_t PulseProc(void* palette, CCFEntryParms* parms);
  static int32_t KeyProc(void* palette, int32_t message, void* data);
  static CDisplayPalette* Of(const CElement* element);

  // Element procedures.
  static int32_t HalfRaiseHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t FullRaiseHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ValueHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PopupPress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TogglePress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ZoomPress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PanPress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t DepthCuePress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ImageModeProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  int32_t RaiseHover(CElement* element, QPoint where, double raise);

  int32_t HandleNamed(CElementMessage& message);
  int32_t ToggleNanoEditMode();
  int32_t ToggleWireShadows();
  // After a change of the wireframe: "objinfochanged" while the preview is a wireframe or F10
  // is held.
  void ReportWireChange(CEditedDocument& doc);
  int32_t ClickImageMode(int32_t state, int32_t& next);
  int32_t PopUpContextMenu(QPoint desktop, int32_t state, int32_t& next);
  void ShowTools(bool lower, bool upper);
  void HideTools();
  void FadeStep();
  void FitRootToCanvas();
  int32_t LoadMenu(int32_t number, std::unique_ptr<CMenuTable>& out);
  void LoadState(const CPrefsFile& prefs);
  void SaveState(CPrefsFile& prefs) const;
  static void ShowOpacity(CImElement* element, double opacity);
  CImElement* ToolElement(Tool tool) const { return tools_[size_t(tool)]; }
  bool ToolValue(Tool tool) const;
  void SetToggle(Tool tool, bool on);

  CUIController* controller_;
  CColorPicker* picker_ = nullptr;
  int32_t interactiveChoice_ = 0;
  int32_t fullChoice_ = 0;
  int32_t selectedChoice_ = 0;
  int32_t backgroundChoice_ = kDefaultBackgroundPicture;
  uint32_t backgroundColor_ = kDefaultBackgroundColor;
  FourCC contextCode_;
  ContextQuery contextAvailable_;

  CElement* displayBackground_ = nullptr;
  CElement* toolsBackground_ = nullptr;
  CElement* toolsBottom_ = nullptr;
  CElement* displayTop_ = nullptr;
  std::array<CImElement*, kToolCount> tools_{};
  CImElement* imageMode_ = nullptr;
  CElement* selLeft_ = nullptr;

  bool pulsing_ = false;
  bool listening_ = false;
  uint32_t lastPulse_ = 0;
  uint32_t insideTick_ = 0;
  uint32_t fadeTick_ = 0;
  int32_t fadeLevel_ = 0;
  // The palette as it looked when the fade began, and the picture it fades to.
  std::unique_ptr<CImage> fadeFrom_;
  std::unique_ptr<CImage> fadeTo_;
};
