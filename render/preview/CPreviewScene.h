#pragma once
// The small fixed scene in which the editors show what they edit: a ground plane, one shown
// object chosen by a preview-object code, a sun, a camera, an own sky (or the document's), a
// picture and the preview renderer with its job. It is built once; afterwards only the shown
// object, its material, the sky and the camera change, and every change ends with a ray-tree
// reset and a restarted frame that the owner's next Render continues.
#include <cstdint>
#include <memory>
#include <vector>

#include "quorl/QGeometry.h"
#include "quorl/QuorlTypes.h"
#include "render/CRenderJob.h"
#include "render/CRenderTarget.h"
#include "render/preview/CPreviewRenderer.h"
#include "scene/CObjectTable.h"

class C3dBaseCamera;
class C3dBaseMaterial;
class C3dBaseSky;
class C3dElement;
class C3dObject;
class C3dSunLight;
class C3dTexture;
class CDeviceContext;
class CElementTable;
class CImage;
class CPreviewWireframe;

// What the preview scene takes from the open document; the owner keeps it up to date. Null
// fields: the document has none.
struct CPreviewDocument {
  uint32_t renderOptions = CRenderSettings::kDefaultOptions;
  C3dSunLight* sun = nullptr;
  C3dBaseSky* sky = nullptr;
  CObjectTable* objects = nullptr;  // its selection gives the 'pcur' shape
};

// A new sun with its defaults, added to the table when one is given. 0; 9 when memory fails, 13
// when the light is not valid, or the table's error (no light then).
int32_t CreateSunLight(C3dSunLight*& out, CElementTable* table);

class CPreviewScene {
 public:
  // Preview-object codes, options and menu commands.
  static constexpr FourCC kSphere = MakeFourCC("psph");
  static constexpr FourCC kBox = MakeFourCC("pbox");
  static constexpr FourCC kCylinder = MakeFourCC("pcyl");
  static constexpr FourCC kCone = MakeFourCC("pcon");
  static constexpr FourCC kSquare = MakeFourCC("psqu");
  static constexpr FourCC kDisk = MakeFourCC("pcir");
  static constexpr FourCC kTerrain = MakeFourCC("pter");
  static constexpr FourCC kTorus = MakeFourCC("ptor");
  static constexpr FourCC kPyramid = MakeFourCC("ppyr");
  static constexpr FourCC kGround = MakeFourCC("pgro");
  static constexpr FourCC kCurrent = MakeFourCC("pcur");
  static constexpr FourCC kLight = MakeFourCC("plit");
  static constexpr FourCC kNeutralGround = MakeFourCC("prng");
  static constexpr FourCC kOwnSkyAndSun = MakeFourCC("prns");
  static constexpr FourCC kNormalView = MakeFourCC("pnrm");
  static constexpr FourCC kCloseUp = MakeFourCC("pupc");
  static constexpr int32_t kShapeCount = 9;

  CPreviewScene();
  ~CPreviewScene();
  CPreviewScene(const CPreviewScene&) = delete;
  CPreviewScene& operator=(const CPreviewScene&) = delete;

  bool IsValid() const { return valid_ != 0; }
  CPreviewRenderer& Renderer() { return renderer_; }
  CRenderJob& Job() { return job_; }
  CObjectTable& Objects() { return objects_; }
  CObjectTable& Lights() { return lights_; }

  // The document the scene reads its sky, sun, render options and selection from (not owned;
  // null: none).
  void SetDocument(const CPreviewDocument* document) { document_ = document; }
  // The wireframe view drawn while the camera is dragged; without one the scene has no wireframe.
  void SetWireframeView(std::unique_ptr<CPreviewWireframe> view);

  // Builds the scene for a picture of the given size showing the object of the code; with
  // useObject the job renders the scene's own objects, else the list the owner set. 0 or the
  // first error (the scene then partly built).
  int32_t Build(int32_t width, int32_t height, bool useObject, bool groundShown, FourCC code);
  // Renders on into the picture, copying finished rows to the destination rectangle, until the
  // frame is complete (0), the user stops it (24) or the picture cannot be reached (9). Without
  // interruptible the user cannot stop it and the job's workers share the frame.
  int32_t Render(CDeviceContext* destination, const QRect& rect, bool interruptible = true);

  // Shows a copy of a document's object as it stands (its place, its group's members), which the
  // scene owns, so that the object may go at any time afterwards. Null: no object. 0, or the
  // copy's error (no object shown then).
  int32_t ShowCopyOf(C3dObject* object);
  // Shows the object of the code (the scene object for 'pcur' and 'plit'); the result of
  // making a shape, else 0.
  int32_t SetPreviewObject(FourCC code, C3dObject* object);
  int32_t UseSelectedObjectShape();
  // The code of a preview-object menu chosen by the user: shapes, 'pcur', the two views and the
  // two options. 0, or the shape's error.
  int32_t ChooseMenuCode(FourCC code);
  // Whether the menu item of the code carries a check mark.
  bool MenuItemChecked(FourCC code) const;
  void SetMaterial(C3dBaseMaterial* material);
  int32_t CopyCameraFrom(const C3dElement& camera);
  int32_t UpdateCamera(int32_t width, int32_t height);
  void ResetView();
  int32_t SetupLightPreview();
  int32_t SetupSkyPreview();
  // The camera follows the pointer while the button is held (Alt: back to the start; Ctrl: in
  // and out and turn; space: pan), drawn as wires; the frame restarts when it is released.
  int32_t DragCamera(QPoint press, CDeviceContext* destination, const QRect& rect);
  int32_t DrawWireframe(CDeviceContext* destination, const QRect& rect);
  void FreeCachedObjects();

  C3dObject* ShownObject() const { return shown_; }
  C3dObject* Ground() const;
  C3dSunLight* Sun() const { return sun_.get(); }
  C3dBaseCamera* Camera() const { return camera_.get(); }
  C3dBaseSky* SkyInUse() const { return skyInUse_; }
  C3dBaseSky* OwnSky() const { return ownSky_.get(); }
  void SetSkyInUse(C3dBaseSky* sky) { skyInUse_ = sky; }
  C3dBaseMaterial* GroundMaterial() const { return groundMaterial_; }
  CImage* Picture() const { return picture_.get(); }
  C3dObject* Clone() const { return clone_.get(); }
  FourCC CurrentCode() const { return currentCode_; }
  bool CloseUp() const { return closeUp_ != 0; }
  bool OwnSkyAndSun() const { return ownSkyAndSun_ != 0; }
  bool NeutralGround() const { return neutralGround_ != 0; }
  // Prepares the sky in use for the light table and the job's camera.
  int32_t PrepareSky();

 private:
  int32_t MakeGround(bool shown);
  int32_t MakeShape(int32_t slot);
  // Shows one of the scene's own objects (a shape, the ground, a clone or the copy).
  void ShowObject(C3dObject* object);
  int32_t ShowCloneOf(C3dObject* object, bool fresh);
  void SetupLight();
  void PlaceCamera();
  // The camera's eye from its orbit point turned with the camera's rotation, so that the camera
  // always looks at the shown object.
  void PlaceEye();
  // Pitch 0 and the start yaw, the eye at its start point.
  void TurnToStart();
  int32_t MakeOwnSky(bool forLights);
  void RestartFrame();
  void DropPreviewedLight();
  int32_t ResetCameraAndDraw(CDeviceContext* destination, const QRect& rect);
  static void DeleteObject(std::unique_ptr<C3dObject>& object);

  uint8_t valid_ = 0;
  std::unique_ptr<CImage> picture_;
  CPreviewRenderer renderer_;
  CRenderJob job_;
  CRenderTarget target_;
  CObjectTable objects_;
  CObjectTable lights_;
  std::unique_ptr<C3dObject> ground_;
  C3dObject* shown_ = nullptr;
  std::unique_ptr<C3dSunLight> sun_;
  std::unique_ptr<C3dBaseCamera> camera_;
  C3dBaseSky* skyInUse_ = nullptr;
  std::unique_ptr<C3dBaseSky> ownSky_;
  C3dBaseMaterial* groundMaterial_ = nullptr;
  std::unique_ptr<C3dObject> shapes_[kShapeCount];
  std::unique_ptr<C3dObject> clone_;
  // The copy ShowCopyOf shows, first, then the copies of its group's members.
  std::vector<std::unique_ptr<C3dObject>> copy_;
  std::unique_ptr<CPreviewWireframe> view_;
  const CPreviewDocument* document_ = nullptr;
  C3dVector orbitEye_{0.0, 1.25, -4.596194077713};
  uint8_t closeUp_ = 0;
  uint8_t ownSkyAndSun_ = 1;
  uint8_t neutralGround_ = 1;
  FourCC currentCode_ = 0;
};
