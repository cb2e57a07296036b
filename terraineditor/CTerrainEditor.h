#pragma once
// The modal editor of a height field ("terrain editor"). It never touches the document's object
// until "ok": it works on its own copies (live, undo, work, preview), shows the live copy as an
// 8-bit top view and a turning 3D view, runs the elevation operations, keys the live copy through
// its time controls strip, and on "ok" exchanges the live copy's heights into the object.
#include <cstdint>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "quorl/CIxImage.h"
#include "quorl/CSpoolGrid.h"
#include "terrain/CFilterProfile.h"
#include "terrain/CTerrainBrush.h"
#include "terrain/CTerrainPreview.h"
#include "timeroom/timecontrols/CTimeControls.h"

class C3dHeightField;
class CElement;
class CEditorPeers;
class CEvent;
class CImage;
class CIndexedImageGrid;
class CTimeContext;
class CUIController;
namespace elevationops {
struct OperationRow;
}
namespace terrainpreview {
struct PreviewView;
}

class CTerrainEditor : public CPaletteCanvas, public CTimeControlsOwner {
 public:
  static constexpr const char* kCanvasName = "terrain editor";
  // The parameters of a height field that the strip keys: gradient shift, height map, gradient,
  // clip low, clip high.
  static constexpr int32_t kFirstKeyedParam = 7, kLastKeyedParam = 11;
  static constexpr int32_t kHeightMapParam = 8, kGradientParam = 9;
  // The colour table: entry 0, the 256 colour-map entries, then white.
  static constexpr int32_t kColourTableSize = 258;
  // Colour maps of the previews: 0..14 strips of "gradients" (14 grey), 15 the terrain's own.
  static constexpr int32_t kGreyColourMap = 14, kOwnGradientColourMap = 15;
  // The 3D preview's drawn copy while a drag asks for speed.
  static constexpr int32_t kFastPreviewSide = 128;
  // Clip heights written back for a range that reaches the ends.
  static constexpr double kDefaultClipLow = -0.00001, kDefaultClipHigh = 1.00001;
  static constexpr int32_t kDefaultBrushRadiusPx = 40, kDefaultBlendAmount = 128;
  // The opening spin: steps, and the tick interval of the self-turning.
  static constexpr int32_t kIntroSpinSteps = 38, kSpinTickStep = 5;

  CTerrainEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                 CEditorPeers& peers);
  ~CTerrainEditor() override;

  bool IsValid() const { return valid_; }
  int32_t SetupFromResource(CResourceEnv* env) override;
  CTimeControls& TimeControls() override { return m_timeControls; }

  // --- canvas: opening, messages, writing back -------------------------------------------------
  int32_t Open(C3dHeightField* target);
  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t Apply();
  // Closes for "ok" (apply) or "cancel"; 26, or the failed write-back's error with the editor
  // left open.
  int32_t Close(bool apply);
  int32_t ShowElevationPanel();
  int32_t ShowFilteringPanel();
  int32_t ShowPicturesPanel();
  int32_t SwitchElevationSet();
  bool LoadPicture(CElement* imageElement);
  bool LoadPictureIntoHeights(C3dHeightField* field, bool show);
  int32_t LoadColourMap();
  // The height range of operations in samples: lo and hi of 0..65535.
  int32_t RangeLow() const;
  int32_t RangeHigh() const;
  bool LivePreviewWanted() const;

  // --- elevation operations --------------------------------------------------------------------
  int32_t HandleElevationButton(CElementMessage& message);
  int32_t ElevationCommand(CElementMessage& message);
  int32_t KernelToWork(int32_t kind, C3dHeightField* destination);
  int32_t EffectToWork(int32_t kind, int32_t amount);
  int32_t DragBlendStep(int32_t weight, QPoint press, QPoint current);
  int32_t CopyHeights(C3dHeightField* source, C3dHeightField* destination);
  // Undo: the undo and live copies exchange their heights; the colours and the range stay with
  // the live copy, since the editor shows them and "ok" writes them back.
  int32_t ExchangeUndoHeights();
  void ResetOperationFlags();

  // --- filter and pictures panels --------------------------------------------------------------
  // The filtering panel: the curve drawn, smoothed, loaded from the presets and applied; the
  // options run the curve across the grid; the filtered preview is the 2D picture seen through
  // the curve.
  int32_t HandleFilterPanel(CElementMessage& message);
  int32_t FilterOptions(QPoint desktop);
  int32_t RefreshFilterPreview();
  static int32_t DrawFilterPreview(CElement* element, void* unused, CImage& image);
  // The pictures panel: two sources mixed by a mode and an amount into the terrain's heights.
  int32_t HandlePicturesPanel(CElementMessage& message);
  int32_t ChooseBlendMode(QPoint desktop);
  bool BlendPreview(CImage& dest, const CImage& source1, const CImage& source0, int32_t amount) const;
  bool BlendInPlace(CImage& source1, const CImage& source0, int32_t amount) const;
  bool RenderBlend(CImage& result);
  const CFilterProfile& FilterProfile() const { return m_filterProfile; }
  int32_t BlendMode() const { return m_blendMode; }
  int32_t BlendAmount() const { return m_blendAmount; }
  void SetBlendAmount(int32_t amount) { m_blendAmount = amount; }

  // --- previews --------------------------------------------------------------------------------
  int32_t Redraw(bool render3d, bool fullQuality, bool overlay, const QPoint* point, C3dHeightField* shown);
  bool Render3D(C3dHeightField* shown, CImage* output, const QPoint* dragStart, const QPoint* dragEnd,
                bool fullQuality, bool keepYaw, bool keepPitch, CImage* target, const CiRect* area);
  void DrawOverlay(const QPoint* brushPoint, const CiRect* crop, CIndexedImageGrid& grid, QPoint origin);
  bool IntroSpin();
  CiRect CropRectToGrid(const CiRect& crop, int32_t n) const;
  int32_t PaintPreview(QPoint press);
  void ConstrainStroke(QPoint start, QPoint last, QPoint& current) const;
  int32_t Drag3D(CElementMessage& message);
  static int32_t PreviewHover2D(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TerrainIdleProc(void* editor, CCFEntryParms* parms);

  // --- brush, colour map and brackets ----------------------------------------------------------
  // Stepped sliders: one step per 6 pixels of sideways travel while the button is down.
  static int32_t BrushSizeDrag(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t BrushHardDrag(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t BrushFlowDrag(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t LevelDrag(CElement* element, CElement** out, QPoint where, const CEvent& event);
  int32_t DrawLevelMarker(CImage& picture) const;
  int32_t ChooseBrushBehavior(QPoint pressed);
  // Shows the behaviour's icon and the level marker when either differs from what they show.
  void UpdateBehaviorIcon(bool modifier);
  // The brush takes the values the three sliders show.
  void BrushFromSliders();
  // Gives the sliders, the level control and the bracket area their procedures.
  void SetupBrushAndColourControls();
  // Turns colour-map entries 1..256 over, gives the live copy the map and keys it.
  int32_t ReverseColourMap();
  bool UpdateColourStrip(bool render, bool refresh);
  int32_t PickColourMap(QPoint pressed);
  // The strip picker: shown over the 3D preview with the current strip framed, moved by sideways
  // travel, and closed with the framed strip as the choice.
  bool BeginStripPicker();
  void StepStripPicker(int32_t dx);
  void EndStripPicker();
  int32_t PickerStrip() const { return m_pickerStrip; }
  static int32_t BracketAreaPress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t DrawBracketArea(CElement* element, CImage& dest, const QRect& area);
  const CImage* StripImage() const { return m_stripImage.get(); }
  void SetGradientShift(int32_t shift);

  // --- keys and hooks --------------------------------------------------------------------------
  int32_t AutoKey(int32_t parameter);
  int32_t EvaluateAtTime(double seconds);
  int32_t KeyCommand(int32_t command);
  void BringUp();
  bool Repaint(const CiRect* area);

  // --- crop, fit, options and keys ---------------------------------------------------------------
  // A press on the 2D preview: drags the crop frame when it took the frame, else paints.
  int32_t PressOn2dPreview(QPoint press);
  // Drags or resizes the crop frame from a press (preview pixels); false when the press was not
  // on the frame (result 0: the caller paints) or a redraw failed (result its error).
  bool DragCropFrame(QPoint press, int32_t previewSize, int32_t& result);
  // Inverts every other pixel of the picture's border; 1 for a picture too small to frame.
  static int32_t DrawCropFrame(CImage& picture);
  static int32_t CropFrameDrawProc(CElement* element, CImage& dest, const QRect& area);
  // "crop" blows the framed square up to the whole terrain, "fit" shrinks the terrain into it.
  int32_t CropOrFit(bool fit);
  int32_t HfOptions(QPoint pressed);
  int32_t ResolutionPopup(QPoint pressed);
  int32_t TerrainOptions(QPoint pressed);
  // The full-canvas 3D preview, shown until a key or a click.
  int32_t ShowBigPreview();
  // Resamples every height-map key of the live copy to n x n.
  int32_t ResizeHeightKeys(int32_t n);
  int32_t HandleKeyDown(const CEvent& event) override;
  bool Spinning() const { return m_spin; }
  bool LivePreviewOn() const { return m_livePreview; }
  bool BrushCircleShown() const { return m_showBrushCircle; }
  bool KeepsGradient() const { return m_keepGradient; }
  // The frames the last full-canvas preview rendered.
  int32_t BigPreviewFrames() const { return m_bigPreviewFrames; }

  // --- element procedures ----------------------------------------------------------------------
  static int32_t ElevationButtonPress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ElevationButtonHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t BracketHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // The pointer over no control of its own (the canvas's root): a cursor set by a hover goes back
  // to the arrow.
  static int32_t BareHover(CElement* element, CElement** out, QPoint where, const CEvent& event);

  // --- what tests and the panels read ----------------------------------------------------------
  C3dHeightField* Target() const { return m_target; }
  C3dHeightField* LiveCopy() const { return m_liveCopy.get(); }
  // The side of the grid the 3D view was last drawn from: the terrain's own, or the smaller copy
  // of a fast render.
  int32_t PreviewSide() const { return m_previewCopy ? m_previewCopy->Side() : 0; }
  C3dHeightField* UndoCopy() const { return m_undoCopy.get(); }
  C3dHeightField* WorkCopy() const { return m_workCopy.get(); }
  CIndexedImageGrid* Grid2d() const { return m_grid2d.get(); }
  uint32_t ColourTableEntry(int32_t index) const;
  int32_t ColourMapChoice() const { return m_colorMapChoice; }
  int32_t GradientShift() const { return m_gradientShift; }
  double ClipLow() const { return m_clipLow; }
  double ClipHigh() const { return m_clipHigh; }
  void SetClipRange(double low, double high) { m_clipLow = low, m_clipHigh = high; }
  void SetRangeOn(bool on) { m_rangeOn = on; }
  bool Edited() const { return m_edited; }
  int32_t Panel() const { return m_panel; }
  int32_t BrushRadiusPx() const { return m_brushRadiusPx; }
  CElement* PressedButton() const { return m_pressedButton; }
  CTerrainPreview& Preview() { return m_preview; }
  CTerrainBrush& Brush() { return m_brush; }
  // The document clock the editor keys against (the document window's).
  CTimeContext* Clock() const;

 private:
  CElement* Named(const char* name) const;
  int32_t SetupPanels();
  int32_t SetupPreviews();
  int32_t SetupControls();
  int32_t HandleCanvasMessage(CElementMessage& message, bool& handled);
  int32_t HandleOtherMessage(CElementMessage& message);
  void DeleteHeldPictures();
  int32_t DrawLiveTo2d();

  // --- brush, colour map and brackets ---
  enum class SliderKind { kSize, kHardness, kFlow };
  int32_t SliderDrag(CElement* element, SliderKind kind);
  int32_t LevelControlDrag(CElement* element);
  int32_t StripShiftDrag(bool alt);
  int32_t BracketDrag(QPoint where, bool alt);
  int32_t KeyChangedClips(double low, double high);
  int32_t TakeChosenColourMap();
  void DrawBracketPicture(CImage& picture) const;
  std::unique_ptr<CImage> m_pickerStrips;
  int32_t m_pickerStrip = 0;
  int32_t m_pickerPosition = 0;
  int32_t m_shownBehaviorIcon = -1;
  bool m_markerShown = false;

  CUIController& controller_;
  CEditorPeers& peers_;
  bool valid_ = false;
  bool subscribed_ = false;

  C3dHeightField* m_target = nullptr;
  std::unique_ptr<C3dHeightField> m_undoCopy;
  std::unique_ptr<C3dHeightField> m_workCopy;
  std::unique_ptr<C3dHeightField> m_liveCopy;
  std::unique_ptr<C3dHeightField> m_previewCopy;
  CTerrainPreview m_preview;
  CTerrainBrush m_brush;
  CFilterProfile m_filterProfile;
  bool m_previewReady = false;
  uint8_t m_panel = 0;
  bool m_edited = false;
  int32_t m_blendAmount = kDefaultBlendAmount;
  double m_clipLow = 0.0, m_clipHigh = 1.0;
  bool m_spin = false;
  bool m_livePreview = false;
  int32_t m_colorMapChoice = kGreyColourMap;
  int32_t m_blendMode = 1;
  bool m_rangeOn = false;
  bool m_keepGradient = false;
  bool m_resizeKeys = false;
  bool m_showBrushCircle = false;
  int32_t m_brushRadiusPx = kDefaultBrushRadiusPx;

  // The mode of the current elevation operation; reset before each (ResetOperationFlags).
  bool m_opEffect = false;
  bool m_opDragAdjusts = true;
  bool m_opShowWork = false;
  bool m_opImmediate = false;
  bool m_opRefreshBrush = true;
  bool m_opBlend = false;
  bool m_opDampen = false;
  bool m_opCommitCopy = true;
  bool m_brushMode = false;
  int32_t m_weightSign = 0;
  bool m_weightClamped = false;
  int32_t m_weightMin = 0;
  int32_t m_weightMax = 256;
  int32_t m_effectKind = 0;

  bool m_colorMapLoaded = false;
  CTimeControls m_timeControls;

  CElement* m_elevationPanel = nullptr;
  CElement* m_elevBackground = nullptr;
  CElement* m_filteringPanel = nullptr;
  CElement* m_picturesPanel = nullptr;
  CElement* m_gradientsPanel = nullptr;
  CElement* m_gradients = nullptr;
  CElement* m_filterSrcImage = nullptr;
  CElement* m_filterDestImage = nullptr;
  CElement* m_imageSrc0 = nullptr;
  CElement* m_imageSrc1 = nullptr;
  CElement* m_imageDest = nullptr;
  CElement* m_levelControl = nullptr;
  CElement* m_bracketArea = nullptr;
  CElement* m_preview2d = nullptr;
  CElement* m_preview3d = nullptr;
  CElement* m_brushSize = nullptr;
  CElement* m_brushHard = nullptr;
  CElement* m_brushFlow = nullptr;
  CElement* m_terrainOptions = nullptr;
  CElement* m_brushBehaviorPopup = nullptr;
  CElement* m_brushBehaviorText = nullptr;
  CElement* m_on = nullptr;
  CElement* m_off = nullptr;
  CElement* m_crop = nullptr;
  CElement* m_fit = nullptr;
  CElement* m_cropItem = nullptr;
  CElement* m_colorMapIcon = nullptr;

  CIxImage m_brackets;
  CIxImage m_ramps;
  std::unique_ptr<CIndexedImageGrid> m_grid2d;
  std::unique_ptr<CIndexedImageGrid> m_grid3d;
  std::unique_ptr<CImage> m_image3d;
  std::unique_ptr<CImage> m_background3d;
  std::unique_ptr<CIndexedImageGrid> m_gridFilter;
  std::unique_ptr<CImage> m_stripImage;

  // What the element procedures share with the editor (one editor exists; each procedure reaches
  // it through its element's canvas).
  uint32_t m_colourTable[kColourTableSize] = {};
  CiRect m_rect2d, m_rect3d;
  int32_t m_gradientShift = 0;
  std::unique_ptr<CImage> m_exchangedPicture;
  CElement* m_hoverElement = nullptr;
  QPoint m_lastPoint2d{-1, -1};
  bool m_levelPicked = false;
  bool m_altRemembered = false;
  CElement* m_pressedButton = nullptr;
  int32_t m_pressedButtonPictures = 0;
  uint32_t m_lastSpinTick = 0;
  bool m_spinTickTaken = false;
  // --- crop, fit, options and keys ---
  int32_t TakeUndoCopy();
  int32_t RefreshShownPanel();
  int32_t FinishHeightCommand(bool refreshBrush);
  int32_t RunKeyCommand(const CEvent& event, bool& passOn);
  int32_t CopyHeightsToClipboard();
  int32_t PasteHeightsFromClipboard();
  int32_t LowerOrRaise(bool raise);
  int32_t CycleToNextPanel();
  int32_t ChangeResolution(int32_t side);
  // What follows the live copy's side: the brush circle's radius, and no picture colours.
  void SideChanged();
  bool BigPreviewAnimated();
  int32_t LoadAnimatedLook(double seconds);
  int32_t m_bigPreviewFrames = 0;
  // --- elevation and preview helpers -----------------------------------------------------------
  int32_t RunOperation(const elevationops::OperationRow& row, bool alt, bool control);
  int32_t CommitWork();
  int32_t RefreshBrushSnapshots();
  int32_t DragOperation(QPoint press);
  terrainpreview::PreviewView PreviewViewValues() const;
  void SetPreviewViewValues(const terrainpreview::PreviewView& view);
  bool CropShown() const;
  CiRect CropRect() const;
  int32_t Preview2dWidth() const;
  QPoint PointerIn2d() const;
  int32_t HoverOver2d(CElement* element, QPoint where);
  uint32_t m_lastIdleTick = 0;
  bool m_idleTickTaken = false;
  // --- filter and pictures panel helpers -------------------------------------------------------
  int32_t DrawCurveByDragging(QPoint press);
  int32_t ShowFilteredWhilePressed();
  int32_t SmoothCurveWhileHeld();
  int32_t ApplyFilterCurve();
  int32_t LoadPresetCurve(int32_t preset);
  int32_t ResetCurve();
  int32_t DrawCurvePicture();
  bool FilterWorkCopyForPreview(bool& workMade);
  uint32_t ColourMapEntry(int32_t level) const;
  int32_t PasteIntoSource(CElement* source);
  int32_t CopySourceToClipboard(CElement* source);
  int32_t LoadIntoSource(CElement* source);
  int32_t DragBlendAmount();
  int32_t ApplyPictures();
  bool UpdateBlendPreview();
  void InvalidatePictureElements();
};
