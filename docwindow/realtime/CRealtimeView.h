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
#include <cstdint>
#include <functional>
#include <memory>

#include "docwindow/realtime/CRealtimeDrawState.h"
#include "docwindow/realtime/CRealtimeFrame.h"
#include "docwindow/realtime/CRealtimeGeometry.h"
#include "docwindow/realtime/CRealtimeObjectDrawer.h"
#include "docwindow/realtime/CRealtimeSelectionMarks.h"
#include "ostrum/CContextBase.h"
#include "ostrum/COptCamera.h"
#include "ostrum/COstrum.h"
#include "ostrum/COptVertexSet.h"
#include "ostrum/COstrumMaterial.h"
#include "quorl/CCanvas.h"
#include "quorl/QGeometry.h"
#include "scene/CRealtimeViewBase.h"

class C3dBaseCamera;
class C3dObject;
class CConsole;
class CDocWindow;
class CRender;
struct CCFEntryParms;

class CRealtimeView : public CCanvas, public CRealtimeViewBase {
 public:
  static constexpr const char* kCanvasName = "realtime view";
  static constexpr int32_t kNoContext = COstrum::kNoContext;
  static constexpr int32_t kOutlines = CContextBase::kOutlines;
  static constexpr int32_t kFilled = CContextBase::kFilled;
  static constexpr int32_t kBoxVertices = CRealtimeSelectionMarks::kBoxVertices;
  static constexpr int32_t kWindowMarksModeValue = 3;  // type 2 after a move or resize
  static constexpr float kDefaultNear = 0.5f;
  static constexpr float kDefaultFar = 2000.0f;
  static constexpr float kFovShare = 0.8f;  // of the camera's field of view the kernel shows
  static constexpr float kPointSize = 4.0f;
  static constexpr float kOutlineWidth = 0.5f;

  // Where the view finds the document window (null while there is none).
  using DocWindowSource = std::function<CDocWindow*()>;

  // --- the single view ------------------------------------------------------------------------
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
  // Shown with filled surfaces: only the front object under a pixel is seen.
  static bool ShowsFilledSurfaces();
  static bool IsSuspended();
  static void SetSuspended(bool on);
  static int32_t SetFillMode(int32_t mode);  // kOutlines, else filled; 6 without a view
  static int32_t SetPlaybackMode(bool on);   // 9 without a view
  static bool PlaybackMode();
  static int32_t UpdateProjection();  // 6 without a view camera
  static int32_t RenderFrame(bool interactive);
  // Whether the last frame stopped half way for input that was waiting (it is to be drawn again).
  static bool LastFrameCutShort();
  // The view's picture (its last frame) into the image, as far as both reach; nothing without a
  // view. Movies of the editing view take their frames so.
  static void CopyPictureInto(CImage& image);
  // A rebuild of the geometry with the wireframe view's details (after a detail change); 0
  // without a view.
  static int32_t RebuildFromDocument();
  // The heartbeat procedure: hands the pointer over the picture to the window's hover.
  static int32_t Heartbeat(void* view, CCFEntryParms* parms);

  // --- what the frame is drawn with ----------------------------------------------------------
  CDocWindow* DocWindow() const { return source_ ? source_() : nullptr; }
  CContextBase* Context() const { return context_; }
  int32_t ContextType() const { return contextType_; }
  COptCamera* KernelCamera() const { return camera_.get(); }
  CRender* Render() const { return frame_.render; }
  CRealtimeDrawState& DrawState() { return draw_; }
  CRealtimeGeometry& Geometry() { return geometry_; }
  CRealtimeObjectDrawer& Drawer() { return drawer_; }
  CRealtimeSelectionMarks& Marks() { return marks_; }
  COstrumMaterial* LitMaterial() const { return litMaterial_; }
  COstrumMaterial* UnlitMaterial() const { return unlitMaterial_; }
  COptVertexSet* BoxVertexSet() const { return boxVertices_.get(); }
  C3dBaseCamera* ViewCamera() const { return viewCamera_; }
  const QRect& Area() const { return area_; }
  uint32_t Background() const { return background_; }
  bool Ready() const { return geometry_.Ready(); }
  bool Subscribed() const { return subscribed_; }

  // CRealtimeViewBase: the wireframe view's projection serves the kernel picture.
  void ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) override;
  bool IsInFront(const C3dVector& world) override;

  // --- canvas ---------------------------------------------------------------------------------
  int32_t HandleButtonDown(const CEvent& event) override;
  int32_t HandleKeyDown(const CEvent& event) override;
  // Shows the window right above the document window.
  void Show() override;
  ~CRealtimeView() override;

 protected:
  // The picture is the last frame's: a repaint asks the document window for a new frame.
  void Draw(const QRect& area) override;

 private:
  CRealtimeView(CConsole* console, DocWindowSource source);

  int32_t CreateContext(int32_t type);
  void CloseContext();
  int32_t InitScene();
  // The geometry, the objects' real-time state, the box vertex set and the strip buffer go.
  void ReleaseScene();
  void MarkSceneDirty();
  void SetClearColour(uint32_t rgb);
  int32_t DoSetArea(const QRect& area);
  int32_t DoSwitchContext(int32_t type);
  int32_t DoSetFillMode(int32_t mode);
  int32_t DoUpdateProjection();
  int32_t DoRenderFrame(bool interactive);
  void SetDepthRange(CDocWindow& window);
  void PlaceCamera(CDocWindow& window);
  // The context's finished picture into the canvas.
  void CopyPicture();

  DocWindowSource source_;
  bool subscribed_ = false;
  bool suspended_ = false;
  int32_t contextType_ = kNoContext;
  QRect area_{};
  CContextBase* context_ = nullptr;  // the kernel's, destroyed through COstrum
  std::unique_ptr<COptCamera> camera_;
  COstrumMaterial* litMaterial_ = nullptr;  // the context's
  COstrumMaterial* unlitMaterial_ = nullptr;
  std::unique_ptr<COptVertexSet> boxVertices_;
  C3dBaseCamera* viewCamera_ = nullptr;
  uint32_t background_ = 0;
  CRealtimeDrawState draw_;
  CRealtimeFrame frame_;
  CRealtimeGeometry geometry_{draw_, frame_};
  CRealtimeObjectDrawer drawer_{draw_, frame_, geometry_};
  CRealtimeSelectionMarks marks_{draw_, frame_, drawer_};
};
