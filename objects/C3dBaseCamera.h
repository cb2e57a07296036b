#pragma once
// The scene's camera: the document's view and director cameras and every camera a user adds. It
// is a scene object like any other, with a small pyramid for a body, but its rotation is held as
// pitch and yaw (rebuilt into the local matrix by the camera itself) plus a bank applied in
// object space, and it carries the settings of a view: field of view, film scale, pan and zoom.
//
// Pitch, yaw and bank are the authority for the rotation: every evaluation, aim and rotation key
// goes back through them, and taking them from a matrix keeps the whole turns they had.
#include <cstdint>
#include <memory>

#include "math/C3dBox.h"
#include "math/C3dVector.h"
#include "scene/CLocalHit.h"
#include "scene/C3dObject.h"

class CMemBlock;
class CPreviewMesh;
class CRealtimeViewBase;
class CSpoolMem;

// The saved track ids of the camera's own parameters, between a record read and the element read.
struct CameraReadState {
  static constexpr int32_t kTrackCount = 7;
  uint32_t trackIds[kTrackCount] = {};
};

class C3dBaseCamera : public C3dObject {
 public:
  static constexpr FourCC kCameraFamily = MakeFourCC("camr");
  static constexpr FourCC kKind = MakeFourCC("base");
  static constexpr uint32_t kCameraRecordSize = 168;
  static constexpr uint32_t kReservedOffset = 36;
  static constexpr uint32_t kReservedSize = 40;
  static constexpr double kDefaultFieldOfView = 1.0471975511965976;  // 60 degrees
  static constexpr double kFilmHeight = 0.00001;                     // times the film scale
  static constexpr uint32_t kPendingRotation = 0x8;                  // an interactive turn still to be keyed
  static constexpr uint32_t kRenderReadFromFile = 0x400000;
  static constexpr uint32_t kMarkerColor = 0xAA0000;
  static constexpr uint32_t kHollowMarkerColor = 0xAA5555;
  static constexpr uint32_t kPyramidColor = 0x444444;
  static constexpr double kPyramidLength = 25.0;
  static constexpr uint16_t kPyramidStipple = 0xAAAA;

  // Trackball mode bits of the object flags; with C3dObject::kCameraMode (0x20000) a trackball
  // press first re-centres the camera, on all objects or on the selection.
  static constexpr uint32_t kRecentreOnObjects = 0x2000;
  static constexpr uint32_t kRecentreOnSelection = 0x4000;
  static constexpr uint32_t kTurnInPlace = 0x8000;      // about its own eye, slower; moves on its axes
  static constexpr uint32_t kMovesOnOwnAxes = 0x10000;  // moves follow its axes unless Alt is held

  enum Params : int32_t {
    kParamCraOrient = 7,  // pitch, yaw and the third angle
    kParamBank = 8,
    kParamFOV = 9,
    kParamPanX = 10,
    kParamPanY = 11,
    kParamZoomX = 12,
    kParamZoomY = 13,
    kCameraParamCount = 14,
  };

  C3dBaseCamera();
  ~C3dBaseCamera() override;

  static C3dObject* Create();

  FourCC GetFamily() const override { return kCameraFamily; }
  bool IsFamily(FourCC code) const override { return code == kCameraFamily || code == C3dObject::kFamily; }
  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return "C3dBaseCamera"; }
  void SetDefaults() override;
  int32_t CopyTo(C3dElement* destination) const override;
  void DiscardReadState() override;
  uint32_t GetRecordSize() const override { return C3dObject::GetRecordSize() + kCameraRecordSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kCameraParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override;
  // A pending rotation becomes pitch and yaw and a key of the camera's orientation; the rest of
  // what is pending is keyed as for any object.
  int32_t KeyPendingTransform(double time, bool& changed, bool updateHandles) override;
  // The object's orientation is keyed as the camera's angles; scale and shear have no keys.
  int32_t SetKey(double time, bool& changed, int32_t parameter) override;
  void TransformChanged(int32_t serial, int32_t how) override;
  bool IsTargetable() const override;
  int32_t SetTrackTarget(C3dObject* target) override;
  int32_t AimAtTarget() override;

  bool FirstHit(CRay& ray) override;
  // The camera's body is never part of a boolean group: it records no crossings.
  bool AllHits(CRay&, bool) override { return true; }
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsInside(const C3dVector& point) override;
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return false; }
  bool IsUnbounded() const override { return false; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 6; }
  const C3dBox& GetLocalBounds() const override;
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& matrix) override;
  Creator GetCreator() const override { return &Create; }

  // The body in object space: a pyramid with its apex at (0, 0, -1) and its base the square
  // |x|, |y| <= 1 at z = 1. Part 0 always; the normal is the base's or the side's.
  static bool BodyFirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                           CLocalHit& hit);
  static bool BodyContains(const C3dVector& p);
  // The class's preview mesh: the base square and the four edges to the apex, plus two loose
  // points that widen the bounds to the aim point. 9 when a point or an edge cannot be added.
  static int32_t BuildPreviewMesh(CPreviewMesh& mesh);
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static CPreviewMesh* PreviewMesh();

  // Orientation: the local matrix's rotation from pitch (about the camera's own x axis) and yaw
  // (about the world y axis); the translation stays.
  void UpdateOrientation();
  // Rolls the geometry about the camera's z axis through the origin matrix.
  void ApplyBank();
  void AddYaw(const double& delta);
  void AddPitch(const double& delta);
  // Pitch and yaw from the angles (x pitch, y yaw), keeping the whole turns they had.
  void SetAngles(const C3dVector& angles);
  // Pitch and yaw taken from the local matrix, keeping their whole turns.
  void TakeAnglesFromLocalMatrix();
  // Turns the camera towards the world point, first moving its origin there when asked.
  int32_t LookAt(const C3dVector& point, uint8_t moveOrigin);
  void SetLookAtPoint(const C3dVector& point);
  // The world point two units ahead.
  void GetAimPoint(C3dVector& out);
  // Turns the camera where it stands so that its aim line runs through the world point; the
  // origin (its pivot) stays, so the aim point is the point's direction two units ahead.
  int32_t SetAimPoint(const C3dVector& point);

  // What the renderer and the views take from the camera: unit axes, focal distance, film size
  // and film offset for a view of the given size in pixels.
  void GetViewParameters(const C3dVector& position, C3dVector& right, C3dVector& up, C3dVector& forward,
                         double& focal, float film[2], float offset[2], int32_t width, int32_t height);
  // The camera in a wireframe view: its aim line (or look-at marker), its dotted viewing pyramid
  // and its body. Nothing for a hidden camera, which still answers true.
  bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast) override;
  // The same content with the kernel, through the camera's real-time context; false without one.
  bool DrawRealtime(CRealtimeViewBase& view);
  // Whether the pixel lies within 3 pixels of the aim line drawn last.
  bool HitTestAimLine(int32_t x, int32_t y) const;

  double FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(double v) { fieldOfView_ = v; }
  double FilmScale() const { return filmScale_; }
  void SetFilmScale(double v) { filmScale_ = v; }
  double FilmWidthFactor() const { return filmWidthFactor_; }
  void SetFilmWidthFactor(double v) { filmWidthFactor_ = v; }
  double PanX() const { return panX_; }
  double PanY() const { return panY_; }
  void SetPan(double x, double y) {
    panX_ = x;
    panY_ = y;
  }
  double ZoomX() const { return zoomX_; }
  double ZoomY() const { return zoomY_; }
  void SetZoom(double x, double y) {
    zoomX_ = x;
    zoomY_ = y;
  }
  double Pitch() const { return angles_.x; }
  double Yaw() const { return angles_.y; }
  double ThirdAngle() const { return angles_.z; }
  void SetPitch(double v) { angles_.x = v; }
  void SetYaw(double v) { angles_.y = v; }
  void SetThirdAngle(double v) { angles_.z = v; }
  double Bank() const { return bank_; }
  void SetBank(double v) { bank_ = v; }
  bool HasLookAtPoint() const { return hasLookAtPoint_ != 0; }
  void SetHasLookAtPoint(bool on) { hasLookAtPoint_ = on ? 1 : 0; }
  const C3dVector& LookAtPoint() const { return lookAtPoint_; }
  bool ShowsViewPyramid() const { return showViewPyramid_ != 0; }
  void SetShowsViewPyramid(bool on) { showViewPyramid_ = on ? 1 : 0; }
  bool IsShown() const override { return shown_ != 0; }
  void SetShown(bool on) { shown_ = on ? 1 : 0; }
  void SetAimLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    aimStart_[0] = x1;
    aimStart_[1] = y1;
    aimEnd_[0] = x2;
    aimEnd_[1] = y2;
  }
  const int32_t* AimLineStart() const { return aimStart_; }
  const int32_t* AimLineEnd() const { return aimEnd_; }
  CameraReadState* GetCameraReadState() const { return readState_.get(); }

 private:
  void SetCameraReadState(std::unique_ptr<CameraReadState> state);
  // The four corners of the viewing pyramid and its apex in the camera's object space, for the
  // document view's size; false without a document view.
  bool ViewPyramid(C3dVector& apex, C3dVector corners[4]);
  // The field a parameter's track writes (pitch, yaw and the third angle for the orientation).
  void* TrackField(int32_t parameter);
  uint32_t StoredTrackId(int32_t parameter);

  double fieldOfView_ = kDefaultFieldOfView;
  double filmScale_ = 1.0;
  double filmWidthFactor_ = 1.0;
  double panX_ = 0.0;
  double panY_ = 0.0;
  double zoomX_ = 1.0;
  double zoomY_ = 1.0;
  C3dVector angles_{0.0, 0.0, 0.0};  // pitch, yaw and the third angle: the orientation track's value
  double bank_ = 0.0;
  int32_t aimStart_[2] = {0, 0};
  int32_t aimEnd_[2] = {0, 0};
  uint8_t hasLookAtPoint_ = 0;
  uint8_t showViewPyramid_ = 1;
  uint8_t shown_ = 1;
  C3dVector lookAtPoint_{0.0, 0.0, 0.0};
  std::unique_ptr<CameraReadState> readState_;
};
