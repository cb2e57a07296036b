#pragma once
// The projection and line-drawing context of every editing view (the document window's main
// view, the control palette's preview, the torus editor, the editors' preview scenes): it looks
// through a view camera into a destination picture, draws the scene as wires (each object draws
// itself through DrawLine), projects points for handles and markers, turns pixels into rays and
// picks the object under a pixel through a render job's accelerator.
//
// Spaces: the world is Y-up with the ground at y = 0. Camera space has its origin at the
// projection's eye (the point the rendered rays start from), +z forward, +x right, +y up. Pixels
// count from the top-left corner, y downward. Colours are 0x00RRGGBB.
//
// Redraw order: SetDestination, SetupCamera, ClearBackground (or FillBackground), DrawScene;
// ProjectPoint and IsInFront use the matrices of the last DrawScene.
#include <cstdint>
#include <memory>

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "math/C3dVector.h"
#include "math/CDynArray.h"
#include "math/CLinePen.h"
#include "quorl/CImNavigator.h"
#include "quorl/CTimer.h"
#include "render/preview/CPreviewWireframe.h"
#include "scene/CPickRaySource.h"

class C3dBaseCamera;
class C3dObject;
class CEditBuffer;
class CImage;
class CObjectTable;
class CRenderJob;
class CWireframeDocument;

class CWireframeView final : public CPreviewWireframe, public CPickRaySource {
 public:
  // Details: the divisions of an object's wire grid; 0 draws only the bounding box.
  static constexpr int32_t kFullDetail = 32;          // unselected objects and selected cameras
  static constexpr int32_t kSelectedDetail = 16;      // selected objects other than cameras
  static constexpr int32_t kInteractiveDetail = 8;    // every object while drawn interactively
  static constexpr int32_t kHurriedDetail = 2;        // after a slow drawing or a waiting press
  static constexpr uint32_t kSlowDrawingMs = 100;     // a drawing slower than this hurries the run
  static constexpr uint32_t kTooSlowDrawingMs = 200;  // ... slower than this draws boxes only
  static constexpr uint32_t kPressPollTicks = 20;     // how often an interruptible drawing looks

  static constexpr uint32_t kDefaultWireColor = 0x555555;
  static constexpr uint32_t kDefaultShadowColor = 0xB0B0B0;
  static constexpr uint32_t kDefaultBackgroundColor = 0xCACACA;
  static constexpr uint32_t kSelectedWireColor = 0xFF0000;
  static constexpr uint32_t kSelectedShadowColor = 0xB09090;
  static constexpr uint32_t kLinkColor = 0x0000FF;  // link line to a found target, highlighted target
  static constexpr uint32_t kHorizonColor = 0x007FFF;
  static constexpr float kDefaultDepthCueStrength = 0.5f;

  static constexpr double kGroundCut = -0.01;  // lines are cut here while underground is hidden
  static constexpr double kNearPlane = 0.5;    // camera-space z below which lines are cut
  static constexpr double kFrontLimit = 0.01;  // IsInFront: farther than this in front

  // The edit buffer of the document the view serves; a creator treats a view without one as not
  // made.
  explicit CWireframeView(CEditBuffer* editBuffer);
  ~CWireframeView() override;
  CWireframeView(const CWireframeView&) = delete;
  CWireframeView& operator=(const CWireframeView&) = delete;

  CEditBuffer* EditBuffer() const { return editBuffer_; }

  // Colours, pen dash, antialiasing, perspective, shadows, ground cut, depth cue and its strength,
  // preview drawing and the three details back to their defaults; the background picture, the
  // plain-background flag and the projection (focal distance included) stay.
  void ResetDisplayOptions();

  // --- what the owner sets ---------------------------------------------------------------------
  void SetObjectList(CObjectTable* objects) override { objects_ = objects; }
  CObjectTable* ObjectList() const { return objects_; }
  void SetViewCamera(C3dBaseCamera* camera) override { camera_ = camera; }
  C3dBaseCamera* ViewCamera() const { return camera_; }
  // Binds the pen to the picture and takes its size; a null or invalid picture changes nothing.
  void SetDestination(CImage* picture) override;
  CImage* Destination() const { return destination_; }
  // The document window the view draws for (link line, edit space, its selection box); null for
  // none.
  void SetDocument(CWireframeDocument* document) { document_ = document; }

  // --- projection ------------------------------------------------------------------------------
  // Derives the projection from the view camera for the destination's size; 0, or 13 without a
  // camera.
  int32_t SetupCamera() override;
  // The ray from the projection's eye through the centre of a pixel; the direction is not unit.
  void PixelToRay(int32_t x, int32_t y, C3dVector& origin, C3dVector& direction) override;
  // The pixel of a world point through the matrix of the last DrawScene, truncated; callers test
  // IsInFront first.
  void ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) override;
  // True when the point lies more than 0.01 in front of the view camera (as of the last
  // DrawScene).
  bool IsInFront(const C3dVector& world) override;

  // --- picking ---------------------------------------------------------------------------------
  // Which object a press answers where several lie under the pixel. Through wires every object
  // shows, so the selected ones come first (one behind another can still be taken); over filled
  // surfaces only the front one shows, and it is the one the press means.
  enum class PickOrder { kSelectedFirst, kFrontmost };
  // The nearest object under a pixel, traced through the job's accelerator, in the given order;
  // point = the hit in world space. Null for an empty list or no hit. Into groups (Ctrl held), a
  // group's box does not stop the ray: its members are picked.
  C3dObject* PickObject(CRenderJob& job, int32_t x, int32_t y, C3dVector& point, bool intoGroups = false,
                        PickOrder order = PickOrder::kSelectedFirst);
  // Every object of the job's list that the pixel's ray hits (shape or trajectory ribbon) into
  // hits (emptied first); answers the nearest with its point, or null.
  C3dObject* PickAllObjects(CRenderJob& job, int32_t x, int32_t y, C3dVector& point,
                            CDynArray<C3dObject*>& hits, bool intoGroups = false);

  // --- drawing ---------------------------------------------------------------------------------
  // One segment: a and b in the space of CurrentMatrix(), or in world space when inWorld. Cut at
  // the ground and the near plane, flattened in the shadow pass, depth-cued, clipped, drawn.
  void DrawLine(const C3dVector& a, const C3dVector& b, bool inWorld) override;
  // Draws every listed object (shadows first), the horizon and the link line; the background is
  // not touched. interactive: nonzero while dragging, flying or playing. Always 0.
  int32_t DrawScene(int32_t interactive) override;
  // The background colour, or the tiled background picture, over the whole destination.
  void ClearBackground() override;
  // The background colour over width x height pixels of the destination.
  void FillBackground();
  // A copy of the picture becomes the tiled background; null, invalid or unmakeable keeps the
  // old one.
  void SetBackgroundImage(const CImage* image);

  // --- display options -------------------------------------------------------------------------
  // The wire colour of the object being drawn is the base's pen colour.
  uint32_t ShadowColor() const { return shadowColor_; }
  void SetShadowColor(uint32_t color) { shadowColor_ = color; }
  uint32_t BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(uint32_t color) { backgroundColor_ = color; }
  bool PlainBackground() const { return plainBackground_; }
  void SetPlainBackground(bool on) { plainBackground_ = on; }
  const CImage* BackgroundImage() const { return backgroundImage_.get(); }
  bool AntialiasedLines() const { return antialiased_; }
  void SetAntialiasedLines(bool on) { antialiased_ = on; }
  bool HideUnderground() const { return hideUnderground_; }
  void SetHideUnderground(bool on) { hideUnderground_ = on; }
  bool Shadows() const { return shadows_; }
  void SetShadows(bool on) { shadows_ = on; }
  bool DepthCue() const { return depthCue_; }
  void SetDepthCue(bool on) { depthCue_ = on; }
  float DepthCueStrength() const { return depthCueStrength_; }
  void SetDepthCueStrength(float strength) { depthCueStrength_ = strength; }
  bool Perspective() const { return perspective_; }
  void SetPerspective(bool on) { perspective_ = on; }
  // Set around redraws that a mouse press may cut short; cleared by every DrawScene.
  bool Interruptible() const { return interruptible_; }
  void SetInterruptible(bool on) { interruptible_ = on; }
  // While a small preview is drawn the objects leave out handles and markers.
  bool PreviewDrawing() const { return NoOverlay(); }
  void SetPreviewDrawing(bool on);
  int32_t FullDetail() const { return fullDetail_; }
  int32_t SelectedDetail() const { return selectedDetail_; }
  int32_t InteractiveDetail() const { return interactiveDetail_; }
  void SetDetails(int32_t full, int32_t selected, int32_t interactive);
  CLinePen& Pen() { return pen_; }

  // --- the link line a link drag shows (pixels) -------------------------------------------------
  void SetLinkLine(int32_t startX, int32_t startY, int32_t endX, int32_t endY);
  void SetLinkTargetFound(bool found) { linkTargetFound_ = found; }
  bool LinkTargetFound() const { return linkTargetFound_; }

  // --- results of the last drawing --------------------------------------------------------------
  uint32_t LastDrawingTime() const { return lastDrawingTime_; }  // milliseconds
  // The selected objects' box in the selection frame, refreshed by non-interactive drawings.
  const C3dBox& SelectionBox() const { return selectionBox_; }
  const C3dMatrix& SelectionFrame() const { return selectionFrame_; }
  uint32_t SelectionCount() const { return selectionCount_; }
  bool SelectionFrameValid() const { return selectionFrameValid_; }
  // The real-time view measures the selection over its own picture and hands it here, so that
  // the tool places its handles as over a wireframe drawing.
  void SetSelection(const C3dBox& box, const C3dMatrix& frame, uint32_t count) {
    selectionBox_ = box;
    selectionFrame_ = frame;
    selectionCount_ = count;
    selectionFrameValid_ = true;
  }
  void SetSelectionBox(const C3dBox& box) { selectionBox_ = box; }
  void InvalidateSelectionFrame() { selectionFrameValid_ = false; }
  bool ShadowPass() const { return shadowPass_; }

  // --- the projection SetupCamera derived --------------------------------------------------------
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  double FocalDistance() const { return focal_; }
  const C3dVector& Right() const { return right_; }
  const C3dVector& Up() const { return up_; }
  const C3dVector& Forward() const { return forward_; }
  const C3dVector& CameraPosition() const { return position_; }
  // The eye the projection and the pick rays start from: the camera position less f along the
  // view direction.
  const C3dVector& Eye() const { return eye_; }
  const C3dMatrix& CameraToWorld() const { return cameraToWorld_; }
  const C3dMatrix& WorldToCamera() const { return cameraWorldToCamera_; }
  // The real-time view's frames project with the camera set-up's matrices (ProjectPoint,
  // IsInFront), as a DrawScene would.
  void UseCameraForProjection() {
    currentWorldToCamera_ = cameraWorldToCamera_;
    currentPosition_ = position_;
    currentForward_ = forward_;
  }
  float ViewPlaneWidth() const { return planeWidth_; }
  float ViewPlaneHeight() const { return planeHeight_; }
  float PanPixelsX() const { return panPixelsX_; }
  float PanPixelsY() const { return panPixelsY_; }

 private:
  void BindDestination();
  // Binds again when the picture changed size since SetDestination; false without a picture.
  bool DestinationReady();
  // Camera-space point to unrounded pixel.
  void Project(const C3dVector& camera, float& x, float& y) const;
  void DrawPixelSegment(float x0, float y0, float x1, float y1);
  void DrawHorizon();
  void ComputeDepthCueRange();
  void DrawObject(C3dObject& object);
  // The detail of an interactive drawing: the run's adaptive one, or 2 once a press waits.
  int32_t DetailFor();
  // Every 20 ticks of an interruptible drawing: asks whether a mouse press waits.
  void PollForPress();
  void UpdateSelectionBox();
  bool BeginPick(CRenderJob& job, int32_t x, int32_t y, C3dVector& origin, C3dVector& direction,
                 double& start);

  // A new run of interactive drawings starts when one follows a non-interactive drawing of any
  // view; the views share that memory.
  static bool previousDrawingInteractive_;

  int32_t fullDetail_ = kFullDetail;
  int32_t selectedDetail_ = kSelectedDetail;
  int32_t interactiveDetail_ = kInteractiveDetail;
  C3dMatrix selectionFrame_;
  C3dBox selectionBox_{C3dVector(0.0), C3dVector(0.0)};
  uint32_t lastDrawingTime_ = 0;
  bool interactiveDetailFixed_ = false;
  int32_t fixedInteractiveDetail_ = 0;
  uint32_t selectionCount_ = 0;
  int32_t linkStart_[2] = {0, 0};
  int32_t linkEnd_[2] = {0, 0};
  bool linkTargetFound_ = false;
  CEditBuffer* editBuffer_;
  CObjectTable* objects_ = nullptr;
  C3dBaseCamera* camera_ = nullptr;
  CImage* destination_ = nullptr;
  CImNavigator navigator_;
  const uint32_t* boundPixels_ = nullptr;
  CLinePen pen_;
  CWireframeDocument* document_ = nullptr;
  C3dMatrix currentWorldToCamera_;
  // The camera's place and view direction as of the last DrawScene, for IsInFront.
  C3dVector currentPosition_, currentForward_;
  uint32_t selectedDrawn_ = 0;
  bool interactive_ = false;
  bool aborted_ = false;
  CTimer redrawTimer_;
  uint32_t shadowColor_ = kDefaultShadowColor;
  uint32_t backgroundColor_ = kDefaultBackgroundColor;
  bool antialiased_ = true;
  bool hideUnderground_ = true;
  bool shadows_ = true;
  bool depthCue_ = true;
  bool interruptible_ = false;
  bool perspective_ = true;
  float depthCueStrength_ = kDefaultDepthCueStrength;
  float depthCueNear_ = 0.0f;
  float depthCueFar_ = 0.0f;
  float depthCueScale_ = 0.0f;
  bool shadowPass_ = false;
  float halfWidth_ = 0.0f;
  float halfHeight_ = 0.0f;
  int32_t width_ = 0;
  int32_t height_ = 0;
  C3dMatrix cameraWorldToCamera_;
  C3dMatrix cameraToWorld_;
  C3dVector right_, up_, forward_, position_, eye_;
  double focal_ = 1.0;
  float planeWidth_ = 0.0f;
  float planeHeight_ = 0.0f;
  float panWorldX_ = 0.0f;
  float panWorldY_ = 0.0f;
  float inversePlaneWidth_ = 0.0f;
  float inversePlaneHeight_ = 0.0f;
  float panPixelsX_ = 0.0f;
  float panPixelsY_ = 0.0f;
  bool selectionFrameValid_ = false;
  bool plainBackground_ = true;
  std::unique_ptr<CImage> backgroundImage_;
};
