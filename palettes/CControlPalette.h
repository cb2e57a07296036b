#pragma once
// The floating palette that chooses and moves the document window's view: the view control, eight
// memory dots, the camera controls, the render buttons, five option menus, the nano preview (a
// small live picture of the scene) and the help line that every palette writes. It never moves a
// camera itself: every control becomes element messages that the document window carries out.
#include <array>
#include <cstdint>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "palettes/CPaletteHover.h"
#include "palettes/CPalettePeers.h"
#include "quorl/QuorlTypes.h"
#include "render/CRenderJob.h"
#include "render/CRenderTarget.h"
#include "render/preview/CPreviewRenderer.h"
#include "scene/CObjectTable.h"

class C3dBaseCamera;
class C3dBaseSky;
class CDocumentView;
class CImElement;
class CMenuTable;
class CPrefsFile;
class CTxElement;
class CUIController;
class CWireframeView;
struct CProgressRecord;

class CControlPalette : public CPaletteCanvas, public CPaletteHover {
 public:
  static constexpr const char* kCanvasName = "control palette";
  static constexpr int32_t kDotCount = 8;
  static constexpr int32_t kCameraControls = 6;
  static constexpr uint32_t kFlyThroughIndex = 8;
  enum : int32_t { kDotEmpty = 0, kDotStored = 1, kDotCurrent = 2 };
  // A memory dot's view camera carries this render flag once a view is stored in it.
  static constexpr uint32_t kStoredViewFlag = 0x80000;
  enum : int32_t {
    kNanoPreviewMenu = 200,
    kViewMenu = 201,
    kTrackballMenu = 202,
    kRenderMenu = 203,
    kDirectorCameraMenu = 204,
    kMainCameraMenu = 205,
    kOtherCameraMenu = 206,
  };
  // The help line's sizes: one above the limit is shown at the largest size, and every one at
  // the small size while the console is low.
  static constexpr int32_t kHelpSizeLimit = 23;
  static constexpr int32_t kLargestHelpSize = 22;
  static constexpr int32_t kSmallHelpSize = 9;
  static constexpr int32_t kSmallWindowHeight = 460;
  // Heartbeat timing, in ticks.
  static constexpr uint32_t kPulseTicks = 4;
  static constexpr uint32_t kDeferTicks = 30;
  static constexpr uint32_t kGiveWayTicks = 6;
  static constexpr uint32_t kProgressTicks = 10;
  // Cursors of the controls.
  enum : int32_t {
    kCursorHorizontal = 112,
    kCursorVertical = 110,
    kCursorBoth = 124,
    kCursorSpaceDrag = 108,
  };

  CControlPalette(CUICommandFunction& function, CResourceEnv* env, CUIController* controller);
  ~CControlPalette() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t HandleKeyDown(const CEvent& event) override;
  void Show() override;
  void Hide() override;
  // The other palettes: the null peers until the program wires its own, which outlive the palette.
  void SetPalettePeers(CPalettePeers* peers) { peers_ = peers ? peers : &nullPeers_; }

  // The view control and the camera controls.
  void SetViewIndex(uint32_t index, bool redraw);
  void SendViewChoice();
  void SyncViewFromControl();
  void UpdateCameraControls(bool orthographic);
  int32_t ClearRenderButtonHighlight();
  int32_t SelectMemoryDotView(const CElementMessage& message);
  int32_t ShowHelpText(const CElementMessage& message);
  void SetTimeDisplayText(const char* text, bool redraw);
  // Presses: the view control's steps, a camera control's drag, a memory dot (with Alt or not).
  int32_t ViewControlPress(CElement* element, const CEvent& event);
  int32_t CameraControlDrag(CElement* element, QPoint where, const CEvent& event);
  int32_t MemoryDotPress(CImElement* dot, bool alt);

  // Options and saved state.
  void ApplyRenderOptions(bool sendAll);
  // Takes the document window's four render choices (anti-aliasing, partition, report,
  // projection) as the palette's.
  void ReadRenderOptions();
  void SyncWithDocument(bool withDots);
  void Reset(bool restartPreview);
  int32_t LoadOrSaveState(bool load);
  int32_t PopUpNanoPreviewMenu(QPoint desktop);
  int32_t PopUpViewMenu(QPoint desktop);
  int32_t PopUpCameraMenu(QPoint desktop);
  int32_t PopUpTrackballMenu(QPoint desktop);
  int32_t PopUpRenderMenu(QPoint desktop);

  // The nano preview.
  int32_t StepPreview();
  int32_t RenderPreviewNow();
  int32_t DrawWireframePreview(bool blit);
  int32_t SelectPreviewCamera(FourCC code);
  int32_t AimPreview();
  int32_t SetupSkyCamera();
  int32_t PreparePreviewSky();
  int32_t BuildSkyOnlyLists();
  // The palette's heartbeat: the preview's steps, then the hover.
  int32_t Pulse();

  uint32_t ViewIndex() const { return viewIndex_; }
  FourCC PreviewMode() const { return previewMode_; }
  FourCC PreviewCameraCode() const { return previewCamera_; }
  FourCC TrackballMode() const { return trackballMode_; }
  FourCC ProjectionCode() const { return projection_; }
  FourCC AntiAliasingCode() const { return antiAliasing_; }
  FourCC SpoCode() const { return spo_; }
  bool AutoUpdate() const { return autoUpdate_ != 0; }
  bool ReportFlag() const { return report_ != 0; }
  void SetReportFlag(bool on) { report_ = on ? 1 : 0; }
  C3dBaseCamera* PreviewCamera() const { return previewCam_; }
  C3dBaseCamera* SkyCamera() const { return skyCamera_.get(); }
  C3dBaseSky* PreviewSky() const { return previewSky_.get(); }
  CObjectTable* SkyObjects() const { return skyObjects_.get(); }
  CImage* PreviewPicture() const { return picture_.get(); }
  CRenderJob& Job() { return job_; }
  CElement* HoveredElement() const { return hovered_; }
  bool RenderButtonsPressed() const { return renderButtonsPressed_; }
  CImElement* Dot(int32_t n) const { return n >= 0 && n < kDotCount ? dots_[size_t(n)] : nullptr; }
  CTxElement* TopText() const { return topText_; }
  CTxElement* BottomText() const { return bottomText_; }
  CTxElement* TimeDisplay() const { return smpte_; }
  // The document window the palette works for (the controller's current one), or null.
  CDocumentView* Document() const;
  // The preferences file name (the controller's).
  std::string PrefsName() const;

 protected:
  // The renderer's part of the preview, one place so that a stand-in can take it.
  virtual void RestartRenderer(bool running);
  virtual bool RendererRunning() const;
  // Renders on: 0 finished, 24 gave way, or an error.
  virtual int32_t StepRenderer(bool interruptible);

 private:
  static int32_t PulseProc(void* palette, CCFEntryParms* parms);
  static void ProgressProc(void* palette, int32_t event, const CProgressRecord& record);
  static CControlPalette* Of(const CElement* element);
  // Finds and binds every element of the palette: 0, or the first fault's error.
  int32_t BindElements();
  // The tables of the elements it binds.
  struct Rows;

  // Element procedures.
  static int32_t PlainPress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t GlowHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t CursorHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t RegionHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ViewControlProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t FlyThroughProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t CameraControlProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t RenderButtonProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ToggleProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t NanoPreviewProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t MemoryDotProc(CElement* element, CElement** out, QPoint where, const CEvent& event);

  int32_t FlyThroughPress();
  int32_t RenderButtonPress(CElement* element, const CEvent& event);
  int32_t TogglePress(CImElement* element);
  // A toggle's state is the picture it shows: its value 0 is the hover's, cleared when the pointer leaves.
  static bool ToggleOn(const CImElement* toggle) { return toggle && toggle->Index() == 2; }
  int32_t PerspectiveToggle();
  int32_t HandleNotify(CElementMessage& message);
  int32_t RestartOnChange(int32_t changeCode);
  int32_t PreviewSetUp(bool forSteps);
  void PulseHover();
  // The glow at its entry, and the button's help zone and cursor afresh.
  void EnterButtonGlow(CElement* element);
  // Whether the element's value 0 is its state (a memory dot, a toggle) rather than a hover zone.
  bool KeepsStateInValue(const CElement* element) const;
  // The glow starts over from unlit after a press.
  void ResetGlow() { SetLevel(0, kHoverStep); }
  int32_t ShowHoverLines(const CElement* element);
  // The region code under a canvas point of a camera control (0 outside or without a map).
  int32_t RegionAt(const CElement* control, QPoint where) const;
  int32_t SendToDocument(const char* name, intptr_t data, int32_t kind = 0, int32_t variant = 0);
  int32_t SendToSelf(const char* name, int32_t kind);
  void AskPreviewRestart();
  void ShowViewIndex(uint32_t index, bool redraw);
  // Shows the standard camera the document views through (the director as 0, slot i as i + 1);
  // false when it views through none of them.
  bool ShowDocumentViewIndex();
  C3dBaseCamera* TrackballCamera() const;
  // The palette's wireframe view over the current document's edit buffer (made anew when a new
  // document window came), or null without a document.
  CWireframeView* WireView();
  int32_t LoadMenu(int32_t number, std::unique_ptr<CMenuTable>& out);
  void LoadState(const CPrefsFile& prefs);
  void SaveState(CPrefsFile& prefs);

  CUIController* controller_;
  CNullPalettePeers nullPeers_;
  CPalettePeers* peers_ = &nullPeers_;
  uint32_t viewIndex_ = 0;
  FourCC previewMode_;
  FourCC previewCamera_;
  FourCC trackballMode_;
  FourCC projection_;
  FourCC antiAliasing_;
  FourCC spo_;
  uint8_t autoUpdate_ = 1;
  uint8_t report_ = 1;
  uint32_t deferTick_ = 0;
  uint32_t lastPulse_ = 0;

  CImElement* viewControl_ = nullptr;
  std::array<CImElement*, kDotCount> dots_{};
  CTxElement* topText_ = nullptr;
  CTxElement* bottomText_ = nullptr;
  CTxElement* smpte_ = nullptr;
  CImElement* nanoPreview_ = nullptr;
  QRect previewRect_{};
  std::array<CImElement*, kCameraControls> cameraControls_{};  // trackball, XY, XZ, YZ, bank, fov
  // The region maps of the controls (their first pictures' alpha); the pictures show opaque.
  std::array<std::unique_ptr<CImage>, kCameraControls> regionMaps_;
  CImElement* texturesButton_ = nullptr;
  CImElement* previewModeButton_ = nullptr;
  std::array<CImElement*, 3> renderButtons_{};
  CImElement* flyThrough_ = nullptr;
  CImElement* perspective_ = nullptr;

  std::unique_ptr<CImage> picture_;
  CPreviewRenderer renderer_;
  CRenderJob job_;
  CRenderTarget target_{nullptr, {}};
  std::unique_ptr<CWireframeView> wire_;
  const CDocumentView* wireDocument_ = nullptr;
  std::unique_ptr<C3dBaseCamera> skyCamera_;
  C3dBaseCamera* previewCam_ = nullptr;
  std::unique_ptr<C3dBaseSky> previewSky_;
  std::unique_ptr<CObjectTable> skyObjects_;
  std::unique_ptr<CObjectTable> skyLights_;
  bool pulsing_ = false;
  bool progressSubscribed_ = false;

  // The help zone (value 0) of the hovered element when its help was shown.
  int32_t helpValue_ = 0;
  CImElement* currentDot_ = nullptr;
  bool renderButtonsPressed_ = false;

  // Progress display.
  uint32_t progressTick_ = 0;
  int32_t progressPercent_ = 0;
};

// Shows the hover help of an element: the text list named after it in the canvas's resource
// file, lines `first` and `second`, as a kind-4 message through the bus. 0, or 6 without a list.
int32_t ShowHoverHelp(CPaletteCanvas* canvas, const char* element, int32_t first, int32_t second);
