#pragma once
// The real-time view: the document's scene shaded by the kernel, shown in a canvas of its own
// that lies exactly over the document window's view image (no frame, no shadow). It exists once,
// from start-up to shut-down. The display gives it a kernel context and starts it; while it is
// shown the document window draws its view through RenderFrame, which copies the context's
// picture into the canvas. Presses go to the document window's scene handling, keys to the
// document window, and the heartbeat hands the pointer to the window's hover.
//
// Life cycle: no view -> without context (type kNoContext, hidden) -> SwitchContext -> with
// context, not ready -> Start -> ready and shown (active) -> Stop -> with context, not ready.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "docwindow/realtime/CRealtimeDrawState.h"
#include "ostrum/CMatrix.h"
#include "ostrum/COptCamera.h"
#include "ostrum/COptNode.h"
#include "ostrum/COptVertexSet.h"
#include "ostrum/COstrumMaterial.h"
#include "quorl/CCanvas.h"
#include "quorl/QGeometry.h"
#include "scene/CRealtimeViewBase.h"

class C3dBaseCamera;
class C3dObject;
class CConsole;
class CContextBase;
class CDocWindow;
class CRender;
struct CCFEntryParms;

class CRealtimeView : public CCanvas, public CRealtimeViewBase {
 public:
  static constexpr const char* kCanvasName = "realtime view";
  static constexpr int32_t kNoContext = 0xFFFF;
  static constexpr int32_t kOutlines = 1;
  static constexpr int32_t kFilled = 2;
  static constexpr int32_t kLevels = 3;  // geometry sets: selected, interactive, full
  static constexpr int32_t kNodesPerLevel = 18;
  static constexpr int32_t kLightShapes = 5;  // sphere, cone, cylinder, cube, pyramid
  static constexpr int32_t kBoxVertices = 14;
  static constexpr int32_t kWindowMarksModeValue = 3;  // type 2 after a move or resize
  static constexpr float kDefaultNear = 0.5f;
  static constexpr float kDefaultFar = 2000.0f;
  static constexpr float kFovShare = 0.8f;  // of the camera's field of view the kernel shows

  // Where the view finds the document window (null while there is none).
  using DocWindowSource = std::function<CDocWindow*()>;

  // --- the single view ------------------------------------------------------------------------
  static int32_t ClearInstance();
  // Builds the view in the console (hidden) when there is none and subscribes its heartbeat;
  // 0, or 9 when it cannot be made. An existing view is kept.
  static int32_t CreateInstance(CConsole* console, DocWindowSource source);
  static int32_t DeleteInstance();
  static CRealtimeView* Instance();

  static int32_t SetArea(const QRect& area);  // desktop pixels; 6 without a view
  static int32_t Start();                     // 0, 9 scene set-up failed, 6 without a view
  static int32_t Stop();
  static int32_t SwitchContext(int32_t type);  // 0, 6 not available, 9 not made or no view
  static int32_t CurrentContext();
  static bool IsActive();
  static bool IsSuspended();
  static void SetSuspended(bool on);
  static int32_t SetFillMode(int32_t mode);  // kOutlines, else filled; 6 without a view
  static int32_t SetPlaybackMode(bool on);   // 9 without a view
  static bool PlaybackMode();
  static int32_t UpdateProjection();  // 6 without a view camera
  static int32_t RenderFrame(bool interactive);
  // The heartbeat procedure: hands the pointer over the picture to the window's hover.
  static int32_t Heartbeat(void* view, CCFEntryParms* parms);

  // --- what the frame is drawn with (for the parts that build and draw the scene) ---------------
  CDocWindow* DocWindow() const { return source_ ? source_() : nullptr; }
  CContextBase* Context() const { return context_; }
  int32_t ContextType() const { return contextType_; }
  COptCamera* KernelCamera() const { return camera_.get(); }
  CRender* Render() const { return render_; }
  CRealtimeDrawState& DrawState() { return draw_; }
  COstrumMaterial* LitMaterial() const { return litMaterial_; }
  COstrumMaterial* UnlitMaterial() const { return unlitMaterial_; }
  COptVertexSet* BoxVertexSet() const { return boxVertices_.get(); }
  std::unique_ptr<COptNode>& Node(int32_t level, int32_t index) {
    return nodes_[size_t(level)][size_t(index)];
  }
  std::unique_ptr<COptNode>& LightShape(int32_t index) { return lightShapes_[size_t(index)]; }
  C3dBaseCamera* ViewCamera() const { return viewCamera_; }
  const QRect& Area() const { return area_; }
  uint32_t Background() const { return background_; }

  bool Ready() const { return ready_; }
  void SetReady(bool on) { ready_ = on; }
  bool RebuildRequested() const { return rebuildRequested_; }
  void SetRebuildRequested(bool on) { rebuildRequested_ = on; }
  bool TransparentSeen() const { return transparentSeen_; }
  void SetTransparentSeen(bool on) { transparentSeen_ = on; }
  bool BoxMode() const { return boxMode_; }
  void SetBoxMode(bool on) { boxMode_ = on; }
  bool SavedBoxMode() const { return savedBoxMode_; }
  void SetSavedBoxMode(bool on) { savedBoxMode_ = on; }
  C3dObject* LastSelected() const { return lastSelected_; }
  void SetLastSelected(C3dObject* object) { lastSelected_ = object; }
  uint32_t SelectedCount() const { return selectedCount_; }
  void SetSelectedCount(uint32_t n) { selectedCount_ = n; }
  // The details the geometry sets were last built with.
  int32_t BuiltFullDetail() const { return builtFull_; }
  int32_t BuiltInteractiveDetail() const { return builtInteractive_; }
  int32_t BuiltSelectedDetail() const { return builtSelected_; }
  void SetBuiltDetails(int32_t full, int32_t interactive, int32_t selected);
  bool Subscribed() const { return subscribed_; }

  // The kernel's near and far planes of the last frame.
  float NearPlane() const;
  float FarPlane() const;

  // CRealtimeViewBase: the wireframe view's projection serves the kernel picture.
  void ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) override;
  bool IsInFront(const C3dVector& world) override;

  // --- canvas ---------------------------------------------------------------------------------
  int32_t HandleButtonDown(const CEvent& event) override;
  int32_t HandleKeyDown(const CEvent& event) override;
  void Show() override;
  ~CRealtimeView() override;

 protected:
  // Asks the document window to draw the next frame instead of painting the background.
  void Draw(const QRect& area) override;

 private:
  CRealtimeView(CConsole* console, DocWindowSource source);

  int32_t CreateContext(int32_t type);
  void CloseContext();
  int32_t InitScene();
  void ReleaseScene();
  void DropObjectsRealtimeState();
  void MarkSceneDirty();
  void SetClearColour(uint32_t rgb);
  int32_t DoSetArea(const QRect& area);
  int32_t DoSwitchContext(int32_t type);
  int32_t DoSetFillMode(int32_t mode);
  int32_t DoUpdateProjection();
  int32_t DoRenderFrame(bool interactive);
  void SetDepthRange();
  void PlaceCamera();
  // The context's finished picture into the canvas.
  void CopyPicture();

  DocWindowSource source_;
  bool subscribed_ = false;
  bool rebuildRequested_ = false;
  bool transparentSeen_ = false;
  bool boxMode_ = false;
  bool ready_ = false;
  bool savedBoxMode_ = false;
  bool suspended_ = false;
  int32_t contextType_ = kNoContext;
  QRect area_{};
  CContextBase* context_ = nullptr;  // the kernel's, destroyed through COstrum
  std::array<std::array<std::unique_ptr<COptNode>, kNodesPerLevel>, kLevels> nodes_;
  std::array<std::unique_ptr<COptNode>, kLightShapes> lightShapes_;
  std::unique_ptr<COptCamera> camera_;
  COstrumMaterial* litMaterial_ = nullptr;  // the context's
  COstrumMaterial* unlitMaterial_ = nullptr;
  C3dObject* lastSelected_ = nullptr;
  std::unique_ptr<COptVertexSet> boxVertices_;
  C3dBaseCamera* viewCamera_ = nullptr;
  uint32_t selectedCount_ = 0;
  uint32_t background_ = 0;
  int32_t builtFull_ = 8;
  int32_t builtInteractive_ = 8;
  int32_t builtSelected_ = 8;
  CRealtimeDrawState draw_;
  CRender* render_ = nullptr;  // the kernel camera's
};
