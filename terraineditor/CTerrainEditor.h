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
struct CEvent;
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
  CTimeControls& TimeControls() override { return timeControls_; }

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
  const CFilterProfile& FilterProfile() const { return filterProfile_; }
  int32_t BlendMode() const { return blendMode_; }
  int32_t BlendAmount() const { return blendAmount_; }
  void SetBlendAmount(int32_t amount) { blendAmount_ = amount; }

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
  int32_t PickerStrip() const { return pickerStrip_; }
  static int32_t BracketAreaPress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t DrawBracketArea(CElement* element, CImage& dest, const QRect& area);
  const CImage* StripImage() const { return stripImage_.get(); }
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
  // A press and whatever drag it starts; an Escape pressed while the button was held goes with it.
  int32_t HandleButtonDown(const CEvent& event) override;
  bool Spinning() const { return spin_; }
  bool LivePreviewOn() const { return livePreview_; }
  bool BrushCircleShown() const { return showBrushCircle_; }
  bool KeepsGradient() const { return keepGradient_; }
  // The frames the last full-canvas preview rendered.
  int32_t BigPreviewFrames() const { return bigPreviewFrames_; }

  // --- element procedures ----------------------------------------------------------------------
  static int32_t ElevationButtonPress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ElevationButtonHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // The help line's text for the elevation button under the pointer (none: empty).
  void ShowElevationHelp(const CElement* button);
  static int32_t BracketHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // The pointer over no control of its own (the canvas's root): a cursor set by a hover goes back
  // to the arrow.
  static int32_t BareHover(CElement* element, CElement** out, QPoint where, const CEvent& event);

  // --- what tests and the panels read ----------------------------------------------------------
  C3dHeightField* Target() const { return target_; }
  C3dHeightField* LiveCopy() const { return liveCopy_.get(); }
  // The side of the grid the 3D view was last drawn from: the terrain's own, or the smaller copy
  // of a fast render.
  int32_t PreviewSide() const;
  C3dHeightField* UndoCopy() const { return undoCopy_.get(); }
  C3dHeightField* WorkCopy() const { return workCopy_.get(); }
  CIndexedImageGrid* Grid2d() const { return grid2d_.get(); }
  uint32_t ColourTableEntry(int32_t index) const;
  int32_t ColourMapChoice() const { return colorMapChoice_; }
  int32_t GradientShift() const { return gradientShift_; }
  double ClipLow() const { return clipLow_; }
  double ClipHigh() const { return clipHigh_; }
  void SetClipRange(double low, double high) { clipLow_ = low, clipHigh_ = high; }
  void SetRangeOn(bool on) { rangeOn_ = on; }
  bool Edited() const { return edited_; }
  int32_t Panel() const { return panel_; }
  int32_t BrushRadiusPx() const { return brushRadiusPx_; }
  CElement* PressedButton() const { return pressedButton_; }
  CTerrainPreview& Preview() { return preview_; }
  CTerrainBrush& Brush() { return brush_; }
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
  std::unique_ptr<CImage> pickerStrips_;
  int32_t pickerStrip_ = 0;
  int32_t pickerPosition_ = 0;
  int32_t shownBehaviorIcon_ = -1;
  bool markerShown_ = false;

  CUIController& controller_;
  CEditorPeers& peers_;
  bool valid_ = false;
  bool subscribed_ = false;

  C3dHeightField* target_ = nullptr;
  std::unique_ptr<C3dHeightField> undoCopy_;
  std::unique_ptr<C3dHeightField> workCopy_;
  std::unique_ptr<C3dHeightField> liveCopy_;
  std::unique_ptr<C3dHeightField> previewCopy_;
  CTerrainPreview preview_;
  CTerrainBrush brush_;
  CFilterProfile filterProfile_;
  bool previewReady_ = false;
  uint8_t panel_ = 0;
  bool edited_ = false;
  int32_t blendAmount_ = kDefaultBlendAmount;
  double clipLow_ = 0.0, clipHigh_ = 1.0;
  bool spin_ = false;
  bool livePreview_ = false;
  int32_t colorMapChoice_ = kGreyColourMap;
  int32_t blendMode_ = 1;
  bool rangeOn_ = false;
  bool keepGradient_ = false;
  bool resizeKeys_ = false;
  bool showBrushCircle_ = false;
  int32_t brushRadiusPx_ = kDefaultBrushRadiusPx;

  // The mode of the current elevation operation; reset before each (ResetOperationFlags).
  bool opEffect_ = false;
  bool opDragAdjusts_ = true;
  bool opShowWork_ = false;
  bool opImmediate_ = false;
  bool opRefreshBrush_ = true;
  bool opBlend_ = false;
  bool opDampen_ = false;
  bool opCommitCopy_ = true;
  bool brushMode_ = false;
  int32_t weightSign_ = 0;
  bool weightClamped_ = false;
  int32_t weightMin_ = 0;
  int32_t weightMax_ = 256;
  int32_t effectKind_ = 0;

  bool colorMapLoaded_ = false;
  CTimeControls timeControls_;

  CElement* elevationPanel_ = nullptr;
  CElement* elevBackground_ = nullptr;
  CElement* filteringPanel_ = nullptr;
  CElement* picturesPanel_ = nullptr;
  CElement* gradientsPanel_ = nullptr;
  CElement* gradients_ = nullptr;
  CElement* filterSrcImage_ = nullptr;
  CElement* filterDestImage_ = nullptr;
  CElement* imageSrc0_ = nullptr;
  CElement* imageSrc1_ = nullptr;
  CElement* imageDest_ = nullptr;
  CElement* levelControl_ = nullptr;
  CElement* bracketArea_ = nullptr;
  CElement* preview2d_ = nullptr;
  CElement* preview3d_ = nullptr;
  CElement* brushSize_ = nullptr;
  CElement* brushHard_ = nullptr;
  CElement* brushFlow_ = nullptr;
  CElement* terrainOptions_ = nullptr;
  CElement* brushBehaviorPopup_ = nullptr;
  CElement* brushBehaviorText_ = nullptr;
  CElement* on_ = nullptr;
  CElement* off_ = nullptr;
  CElement* crop_ = nullptr;
  CElement* fit_ = nullptr;
  CElement* cropItem_ = nullptr;
  CElement* colorMapIcon_ = nullptr;

  CIxImage brackets_;
  CIxImage ramps_;
  std::unique_ptr<CIndexedImageGrid> grid2d_;
  std::unique_ptr<CIndexedImageGrid> grid3d_;
  std::unique_ptr<CImage> image3d_;
  std::unique_ptr<CImage> background3d_;
  std::unique_ptr<CIndexedImageGrid> gridFilter_;
  std::unique_ptr<CImage> stripImage_;

  // What the element procedures share with the editor (one editor exists; each procedure reaches
  // it through its element's canvas).
  uint32_t colourTable_[kColourTableSize] = {};
  CiRect rect2d_, rect3d_;
  int32_t gradientShift_ = 0;
  std::unique_ptr<CImage> exchangedPicture_;
  CElement* hoverElement_ = nullptr;
  QPoint lastPoint2d_{-1, -1};
  bool levelPicked_ = false;
  bool altRemembered_ = false;
  CElement* pressedButton_ = nullptr;
  int32_t pressedButtonPictures_ = 0;
  uint32_t lastSpinTick_ = 0;
  bool spinTickTaken_ = false;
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
  // Redraw's drawing, without putting it on the screen.
  int32_t DrawPreviews(bool render3d, bool fullQuality, bool overlay, const QPoint* point,
                       C3dHeightField* shown);
  int32_t bigPreviewFrames_ = 0;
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
  uint32_t lastIdleTick_ = 0;
  bool idleTickTaken_ = false;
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
