#pragma once
// The document window: at once the program's main window and the open document. It owns the
// document model (element and object tables, selection list, clock) and makes it current, adds
// the camera and light tables, the sixteen standard cameras, the sky and the sun, the selection,
// the edit buffer, the document settings, the view and render pictures, the wireframe view and
// the render job, and announces every change the rest of the program makes.
//
// Views are drawn lazily: Redraw only marks them, and the heartbeat draws once (UpdateView). The
// render commands only set the render-state word; the heartbeat runs a whole render pass.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/CPaletteCanvas.h"
#include "app/CUIController.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CDocClipboards.h"
#include "docwindow/CDocDiskRender.h"
#include "docwindow/CDocHelp.h"
#include "docwindow/CDocMovieMaker.h"
#include "docwindow/CDocPluginServices.h"
#include "docwindow/CDocPrinting.h"
#include "docwindow/CKindCycler.h"
#include "docwindow/CWireframeDocument.h"
#include "editing/CCameraUndo.h"
#include "editing/CEditBuffer.h"
#include "editing/CSelection.h"
#include "files/FileStamp.h"
#include "files/documents/CDocSettings.h"
#include "quorl/CTimer.h"
#include "render/CBspTree.h"
#include "render/CCameraProjection.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "scene/CDocumentModel.h"
#include "scene/CDocumentServices.h"
#include "scene/CEditServices.h"
#include "scene/CObjectTable.h"

class C3dBaseCamera;
class C3dBaseMaterial;
class C3dBaseSky;
class C3dObject;
class C3dSunLight;
class CDocWindowPeers;
class CElement;
class CElementTable;
struct CReplicateParams;
class CUndoAction;
class CDocHandleActions;
class CDocToolHost;
class CTrackball;
class CTransformTool;
class CViewTool;
class CFileSp;
class CResourceEnv;
class CImage;
class CImElement;
class CIxText;
class CMenuBar;
class CUIController;
class CWireframeView;

class CDocWindow : public CPaletteCanvas,
                   public CDocumentView,
                   public CEditServices,
                   public CWireframeDocument,
                   private CDocPluginServices::Host,
                   private CDocDiskRender::Host,
                   private CDocMovieMaker::Host,
                   private CDocHelp::Host,
                   private CDocClipboards::Host {
 public:
  // The view image element; its chiclets send their messages in this group.
  static constexpr const char* kDocImageName = "doc image";
  static constexpr uint32_t kCanvasOptions = 0x40000000;

  // Render-state word.
  enum : uint32_t { kRenderRequested = 0x1, kRenderCopy = 0x2 };
  static constexpr int32_t kNameCounters = 21;
  static constexpr int32_t kChicletCount = 10;
  // The family chiclet's values: the wire colour the selection shares, and whether it shares one.
  static constexpr int32_t kSwatchColourValue = 0;
  static constexpr int32_t kSwatchSharedValue = 1;
  static constexpr int32_t kMinZoomLevel = -5;
  static constexpr int32_t kMaxZoomLevel = 3;
  static constexpr int32_t kMinDisplayedSide = 80;
  static constexpr uint32_t kFrameColor = 0x808080;
  static constexpr uint32_t kPatchBorderColor = 0x787878;
  // Family of the standard views.
  static constexpr int32_t kViewFamily = 16;
  // Text lists and texts of the window's resource file.
  static constexpr int32_t kPresetFolderText = 100;
  static constexpr int32_t kCategoryList = 101;
  static constexpr int32_t kPatchMenu = 150;
  // The help of the patch frame's handle buttons, top to bottom (text lists of the resource file).
  static constexpr const char* kPatchButtonHelp[3] = {"patch restart", "patch resume", "patch menu"};
  // Dots per inch of a picture rendered to disk when nobody chose another.
  static constexpr int32_t kDefaultDiskResolution = 72;

  // `controller` (optional) answers whether the palettes are hidden and keeps the print settings.
  CDocWindow(CUICommandFunction& function, CResourceEnv* env, CDocWindowPeers* peers,
             CUIController* controller = nullptr);
  ~CDocWindow() override;

  // The program's document window as the controller keeps it now (null without a controller or
  // window). The canvases above ask each time: a new document replaces the window.
  static CDocWindow* Of(const CUIController* controller);
  static CDocWindow* Of(const CUIController& controller) { return Of(&controller); }

  // The canvas "doc window" of the resource file, spread over the whole console.
  int32_t SetupFromResource(CResourceEnv* env) override;
  // Builds the document: pictures, element table, sky, cameras, ground and sun, heartbeat. 0, 9,
  // 13, a resource error, or 1 when the transform tool cannot be made.
  int32_t Initialize(QPoint documentSize, QPoint renderSize);
  bool IsDocumentSetUp() const { return setUp_; }

  // --- the record -------------------------------------------------------------------------------
  CDocumentModel& Model() override { return model_; }
  CDocSettings& Settings() override { return settings_; }
  CEditBuffer& EditBuffer() override { return editBuffer_; }
  CSelection& Selection() override { return selection_; }
  CKindCycler& KindCycler() override { return cycler_; }
  CObjectTable& CameraTable() { return cameras_; }
  CObjectTable& ObjectTable() { return model_.Objects(); }
  CObjectTable& LightTable() override { return lights_; }
  C3dBaseCamera* Camera(int32_t index) const override;
  C3dBaseCamera* ViewCamera() const override;
  void SetViewCamera(C3dBaseCamera* camera) override;
  C3dBaseSky* Sky() const override { return sky_; }
  C3dSunLight* Sun() const override { return sun_; }
  C3dBaseMaterial* CurrentMaterial() const override { return currentMaterial_; }
  CWireframeView* WireframeView() const override { return wire_.get(); }
  CDocWindowPeers* Peers() const { return peers_; }
  CRenderJob& Job() { return job_; }
  CRenderSettings& RenderSettings() override { return renderSettings_; }
  CCameraProjection& Projection() { return projection_; }
  uint32_t ProjectionFlags() const { return projectionFlags_; }
  CBspTree& BspTree() { return bsp_; }
  CImage* ViewImage() const override { return viewImage_.get(); }
  CImage* RenderImage() const override { return renderImage_.get(); }
  const std::string& Title() const override { return title_; }
  const std::string& PresetFolder() const { return presetFolder_; }
  // The program's data folder (the shell's, else the one found beside the program).
  std::string DataFolder() const override;
  CElement* DocImage() const override { return docImage_; }
  CElement* Chiclet(int32_t i) const { return i >= 0 && i < kChicletCount ? chiclets_[size_t(i)] : nullptr; }
  CElement* PatchFrame() const override { return patch_; }

  uint32_t DisplayMode() const override { return displayMode_; }
  uint32_t DirtyBits() const override { return dirty_; }
  void SetDirtyBits(uint32_t bits) override { dirty_ = bits; }
  uint32_t RenderState() const override { return renderState_; }
  void SetRenderState(uint32_t bits) { renderState_ = bits; }
  // The document flags, with 0x1000 read from the palette layout.
  uint32_t DocumentFlags() const override;
  void SetDocumentFlags(uint32_t flags) override { docFlags_ = flags & ~kPalettesHidden; }
  bool Interactive() const { return interactive_; }
  void SetInteractive(bool on) override { interactive_ = on; }
  uint32_t NameCounter(int32_t entry) const {
    return entry >= 0 && entry < kNameCounters ? nameCounters_[size_t(entry)] : 0;
  }

  // Sizes: document (view image) and render image, as width and height.
  QPoint DocumentSize() const override;
  QPoint RenderSize() const override;
  // The render region of the record (top, left, bottom, right in render pixels).
  QRect RenderRegion() const;
  int32_t ZoomLevel() const { return zoomLevel_; }
  QPoint DisplayedSize() const { return displayed_; }
  // The shown part of the render image (left, top, right, bottom).
  QRect SourceRect() const { return source_; }
  QRect ViewArea() const { return viewArea_; }

  // --- set-up ---------------------------------------------------------------------------------
  void SetRenderDefaults() override;
  int32_t CreateStandardCameras(CElementTable& table);
  int32_t CreateNamedCamera(C3dBaseCamera*& out, const char* name, CElementTable& table);
  int32_t SetStandardView(int32_t view);
  // The director's view on the current view camera, named "director".
  int32_t ResetDirectorCamera();
  // Moves an orthographic view to look at the point (the other cameras keep their place); every
  // camera given loses its pan.
  int32_t CentreOrthoViewOn(C3dBaseCamera* camera, const C3dVector& point);
  // With auto-key on, keys the pending transforms of the selection at the document time.
  int32_t KeySelection();
  int32_t CreateGroundPlane(bool rebuild);
  int32_t CreateSun();
  // Adds a newly made element to the document's table: 9 when it was not made, 13 when it is not
  // valid, else the table's answer; a refused element is freed.
  int32_t AddMadeElement(C3dElement* made);
  void RecordSizes(QPoint documentSize, QPoint renderSize);
  int32_t LoadDefaultSky();
  int32_t LoadCloudTextures(bool wholeSky);
  int32_t RebuildObjectLists(bool rebuildAccelerator) override;
  int32_t UpdateViewProjection() override;
  // How the palettes answer a new size: laid out afresh around it, or (a size chosen from a
  // palette's menu) left where they stand as far as the new size allows.
  enum class PaletteFraming { kLayOutAfresh, kFromWhereTheyStand };
  int32_t SetDocumentSize(QPoint documentSize, QPoint renderSize,
                          PaletteFraming framing = PaletteFraming::kLayOutAfresh);

  // --- announcements --------------------------------------------------------------------------
  void ObjInfoChanged(int32_t how) override;
  // The same, answering the bus's result.
  int32_t AnnounceChange(int32_t how);
  int32_t AddedKey() override;
  int32_t AutoKeyMainCamera(int32_t parameter);
  // The entries of the "warnings_" text list that ShowWarning shows.
  enum Warning : int32_t {
    kWarningRenderMemory = 0,
    kWarningNoEditor = 5,
    kWarningNothingToEdit = 6,
  };
  void ShowWarning(int32_t n) override;
  void ShowHelpWarning(int32_t n, const std::string& page) override;

  // --- naming ---------------------------------------------------------------------------------
  int32_t FormatObjectName(C3dObject* object, int32_t entry);
  int32_t AssignDefaultName(C3dObject* object) override;
  // The "object names" entry of an object's family and kind; -1 when it has none.
  static int32_t NameEntryOf(const C3dObject& object);
  int32_t GetStandardCameraName(const C3dObject* camera, std::string& out);
  // Entry `index` of the "Special object names" list (0 the main camera's); not found otherwise.
  int32_t SpecialObjectName(int32_t index, std::string& out) override;
  int32_t PickPresetMaterial(int32_t category, C3dBaseMaterial*& out);

  // --- object creation ------------------------------------------------------------------------
  using ObjectCreator = C3dObject* (*)();
  // Makes, checks and defaults an object, gives it a new material (copying the default one with
  // copyDefault) and adds it to the element table: 0, 9, 13 or the table's error; nothing is left
  // behind on failure.
  int32_t CreateObject(C3dObject*& out, ObjectCreator creator, bool copyDefault);
  // With "new objects in view": in front of the main camera, or the director when another view is
  // shown; 0 when placed, 1 when the position was left alone.
  int32_t PlaceInView(C3dVector& position);
  // Lists, announcement, the object as the only selection, redraw and (auto-key) its keys.
  int32_t FinishCreation(C3dObject* object);
  // A creation name of the create palette: the object is made and its creation pushed on the undo
  // ring (26), its error, or 0 for another name.
  int32_t HandleCreateMessage(const CElementMessage& message);
  // The creation commands: 0 or the error of the failing step (an object already made stays).
  int32_t CreateWaterPlane();
  int32_t CreateWaterSlab();
  int32_t CreateCloudPlane();
  int32_t CreateCloudSlab();
  int32_t CreateGroundPlaneCommand();
  int32_t CreateGroundSlab();
  int32_t CreateTerrain();
  int32_t CreateStone();
  int32_t CreateSymLattice();
  int32_t CreateSphere();
  int32_t CreateEllipsoid();
  int32_t CreateSquashedSphere();
  int32_t CreateTorus();
  int32_t CreateTuboid();
  int32_t CreateCylinder();
  int32_t CreateSquashedCylinder();
  int32_t CreateStretchedCylinder();
  int32_t CreateCube();
  int32_t CreateBrickoid();
  int32_t CreateStretchedCube();
  int32_t CreatePyramid();
  int32_t CreateSquashedPyramid();
  int32_t CreateStretchedPyramid();
  int32_t CreateCone();
  int32_t CreateStretchedCone();
  int32_t CreateSquashedCone();
  int32_t CreateHorizontalDisk();
  int32_t CreateVerticalDisk();
  int32_t CreateHorizontalFace();
  // A face of width / height `aspect`, standing upright.
  int32_t CreateVerticalFace(double aspect);
  int32_t CreateRadialLight();
  int32_t CreateSpotlight();
  int32_t CreateSquareSpotlight();
  int32_t CreateParallelLight();
  int32_t CreateCylinderLight();
  struct CreationKind;
  int32_t CreateKind(const CreationKind& kind, double aspect = 1.0);
  // 'crep': paths from the position keys of the selected objects that have more than one, else a
  // new default path; what was made is selected and undone in one step.
  int32_t CreatePathCommand();
  int32_t CreatePath();
  int32_t CreatePathsFromKeys();

  // --- view area and zoom ---------------------------------------------------------------------
  void SetViewArea(const QRect& area);
  int32_t CenterImage(bool resetScroll);
  int32_t ToggleImageMode() override;
  int32_t ZoomView(bool zoomIn, bool reset);
  void Repaint();
  void HideChiclets();

  // --- view update and time -------------------------------------------------------------------
  void Redraw(bool withCameraSetup) override { RedrawView(withCameraSetup); }
  uint32_t RedrawView(bool withCameraSetup);
  // Draws what the dirty bits ask for; while the nano editor shows for a camera drag (or with
  // `force` in nano edit mode) into the nano editor's picture instead of the view's.
  int32_t UpdateView(bool force) override;
  int32_t SetTime(double documentTime) override;
  int32_t EvaluateScene(bool& changed) override;
  // Rectangle in view pixels: left, top, right, bottom.
  int32_t ZoomDirectorToRect(const QRect& rect, bool zoom);
  int32_t ForgetUndo() override;
  // Puts an action on the undo ring: 0, or out of memory (the action freed) when refused.
  int32_t PushUndo(std::unique_ptr<CUndoAction> action) override;

  // --- heartbeat and render -------------------------------------------------------------------
  int32_t Heartbeat(const CCFEntryParms* parms);
  int32_t RenderPass() override;
  // What every render does before its passes, on the calling thread: the groups, the scene's
  // bounds, the accelerator, the workers' contexts, the materials and the sky. 0 or an error.
  int32_t PrepareRender() override;
  // Drains the input queue while a pass runs (keys other than the render's stay queued): true
  // when the user asks to stop.
  bool PollRenderInterrupt();
  // Whether input that stops a render waits in the queue, without dispatching anything: a stop
  // key, which is taken, or a press while the program is in front, which stays for what was
  // pressed.
  bool LookForRenderStop();
  // Whether the second press of a double click on what asked for the render comes within the
  // double-click time of the first (a render that ended first waits out the rest): the press
  // stays queued for what was clicked twice.
  bool SecondPressComes();
  // The render buttons and the other tool elements; 26 handled, 0 not this window's.
  int32_t HandleToolElement(CElementMessage& message);
  int32_t HandleElementMessage(CElementMessage& message) override;
  // Whether the last render pass ran interactively (Shift was up when it started).
  bool LastPassInteractive() const { return lastPassInteractive_; }
  bool RenderImageFilled() const { return renderImageFilled_; }

  // --- edit services --------------------------------------------------------------------------
  void Beep() override;
  int32_t RebuildObjectLists() override { return RebuildObjectLists(true); }
  // A key undo's track changes go on to the time room through the peers.
  void TrackListChanged(C3dAnimElement* element) override;
  void RedisplayTrack(C3dAnimElement* element) override;
  bool IsKeyDown(int32_t virtualKey) override;
  // Through the object's part edit (an item lock without a scope); the unlock commits.
  CSplinePoint* LockItem(C3dObject* element, const uint32_t reference[2], int32_t& kind) override;
  void UnlockItem(C3dObject* element, const uint32_t reference[2]) override;
  int32_t CopyCommonAttributes(C3dObject* from, C3dObject* to) override;
  const char* ResourceText(const char* name) override;

  // --- what the wireframe view reads and writes ------------------------------------------------
  bool LinkDragActive() const override { return linkDrag_; }
  int32_t EditSpace() const override { return editSpace_; }
  void SetSelectionBox(const C3dBox& box) override { selectionBox_ = box; }
  const C3dBox& SelectionBox() const { return selectionBox_; }

  // --- fly-around, hover information and cursors ------------------------------------------------
  // 'flya': the fly-around camera's own frame loop, until Enter accepts its view or Esc or a click
  // leave it.
  int32_t FlyAround();
  // A desktop point in the view's pixels (those of the drawn scene).
  QPoint ViewPointer(QPoint desktop) const;
  // The cursor over the scene and, once per resting spell, the selection's lines in the help line;
  // without a point the pointer is read, and nothing happens over another canvas. 0, or 9.
  int32_t SceneHover(const QPoint* viewPoint = nullptr);
  // The same over the rendered image: its cursor, the document's name and the image's size.
  int32_t ImageHover();
  // Over a shown chiclet (a point in the window's pixels): what it does, in the help line; true
  // while the pointer is on one.
  bool ChicletHover(QPoint local);
  // The two lines of a button's help (the text list of that name) in the help line.
  void SendButtonHelp(const char* list);
  // Set once the hover lines of this resting spell have gone out (or could not be made).
  bool HoverInfoShown() const { return hoverInfoShown_; }
  void ClearHoverInfo() { hoverInfoShown_ = false; }
  // Two lines (each after its two-digit text size) as a help-line message to every palette; empty
  // lines clear the help line.
  void SendHoverLines(const std::string& first, const std::string& second);

  // --- handles and view tools ------------------------------------------------------------------
  // What the scene's point handles do when pressed and dragged (the document model holds it).
  CDocHandleActions* HandleActions() const { return handleActions_.get(); }
  CDocToolHost* ToolHost() const { return toolHost_.get(); }
  // Makes the transform tool and the trackball when missing and makes the transform tool
  // current: 0, or 9 when either cannot be made whole.
  int32_t CreateViewTools();
  CTransformTool* TransformTool() const override { return transformTool_.get(); }
  CTrackball* Trackball() const { return trackball_.get(); }
  // The tool that takes the view's pointer (hovers included); not owned, null for none.
  CViewTool* CurrentTool() const { return currentTool_; }
  void SetCurrentTool(CViewTool* tool) { currentTool_ = tool; }
  // A press in the view: the current tool picks, drags and releases (handled, 26), 1 when it took
  // no press, or the error.
  int32_t ToolButtonDown(QPoint viewPoint);
  // The pointer over the view with no button down: the current tool highlights what is under it.
  int32_t ToolHover(QPoint viewPoint);
  // Input of the window (desktop coordinates): presses and moves over the scene go to the tool.
  int32_t HandleButtonDown(const CEvent& event) override;
  int32_t HandlePointer(const CEvent& event) override;

  // --- pointer input and the selection commands of the pointer ----------------------------------
  // A press while the rendered picture shows (window point): Space pans the picture, the patch
  // frame takes presses on its handle, else a band marks the patch to render. 26 or 0.
  virtual int32_t ImageButtonDown(const CEvent& event, QPoint point);
  // A press in the scene (window point): Space's camera tools, the main camera's aim line, the
  // current tool, then the rubber band or a click. 26, 0 or an error.
  virtual int32_t SceneButtonDown(const CEvent& event, QPoint point);
  // The Space drags, each until the button is released: the view camera's pan; the trackball
  // as the window's own camera-control messages; the shown part of the rendered picture.
  // `press`: where the press was (desktop); the drag measures from there, so moves that came
  // before the drag began count too.
  int32_t PanViewDrag(QPoint press);
  int32_t TrackballDrag();
  int32_t PanImageDrag() override;
  // The dotted rubber band from a window point while the button is down; out the rectangle in
  // view pixels (left, top, right, bottom) clipped to the view, true when it is not empty. A band
  // wholly outside the view comes out unclipped (false).
  bool TrackSelectionRect(QPoint start, QRect& out);
  // The pointer relative to the view picture's top-left corner.
  void PointerInView(QPoint& out);
  // The nearest object under the pointer and its hit point, or null.
  C3dObject* ObjectUnderPointer(C3dVector& hit);
  // While a drag runs in the view: objects and the drawing read it.
  void SetDragging(bool on) override;
  // The selected object's own editor: 26 handled, 1 no selection, 0 nothing to edit, an error.
  int32_t EditSelection();
  // The replicate dialog's copies: `count` passes of the step; the flag is accepted, not used.
  int32_t MultiReplicateCommand(uint32_t count, const CReplicateParams& step, bool scaleTranslation) override;
  // From the link (mode 0) or target (1) chiclet while the button is down: the object under the
  // pointer at the release becomes the selection's parent or tracked target (none over nothing).
  // Shift links to a path without putting the objects on it. 26 or the first error.
  int32_t LinkOrTrackDrag(int32_t mode);
  // The selection by family, kind or stones: exclusive unless Shift is held.
  int32_t SelectFamily(int32_t family) override;
  int32_t SelectKind(FourCC family, FourCC kind) override;
  int32_t SelectStones() override;

 private:
  int32_t AimLineDrag(QPoint viewPoint);
  int32_t BandSelect(const QRect& band, bool shift);
  int32_t HitPatchFrame(QPoint viewPoint);
  // The patch frame's handle button (0 to 2, top to bottom) at a point of the view, or -1.
  int32_t PatchButtonAt(QPoint viewPoint) const;
  int32_t ImagePopupMenu();
  bool PatchFrameShown() const;
  // A patch smaller than the whole picture is marked.
  bool PatchMarked() const;
  // Where the frame over the marked patch stands in the view, as the picture is shown now.
  QRect PatchFrameRect() const;
  // Plop Render switched: off puts the frame away, on frames the marked patch (if any).
  void FollowPlopMode();
  // The display turns from the rendered picture to the scene, and the patch frame goes with the
  // picture: drawn over the scene it would stand for a patch the next render does not cover.
  void TurnToScene();
  // The wire preview is on or F10 is held: drag steps announce their changes as they go.
  bool LiveChanges();

 public:
  // Deletes every element of the document (the shell's shut-down).
  void ClearDocument();

  // --- open, merge, revert, save ----------------------------------------------------------------
  // A null file asks with the file dialog (24 when cancelled). Any failure after the dialog puts
  // the document back as it was and answers the error.
  int32_t OpenDocument(bool merge, const CFileSp* file, bool option);
  int32_t Revert(CFileSp file);
  int32_t ReadDocument(CResourceEnv& file, bool merge, CElementTable& table, int32_t mode);
  int32_t ReadOlderDocument(CResourceEnv& file, bool merge, CElementTable& table, int32_t mode);
  int32_t LoadImageWithScene(const CFileSp& file);
  // `shownView`: the standard view to show (-1: the one the cameras' flags give, else the director's).
  int32_t PrepareLoadedDocument(bool flat, int32_t shownView = -1);
  int32_t LoadDefaultPicture() override;
  int32_t LoadDefaultCloudTextures() override;
  // On a new window: the old one's views, (with "copy sky") sky and sun, and clipboards.
  int32_t CarryOverFrom(CDocWindow& old);
  // Asks for a file when the document has none or `ask`; 24 when cancelled (also when the
  // document's own file changed on disk since this copy read or wrote it, and the user chose not
  // to replace it).
  int32_t Save(bool ask);
  // Whether the document's file may be replaced: yes when it is as this copy last read or wrote
  // it (or gone); else the user is asked.
  bool MayReplaceOwnFile(const std::string& path);
  // Whether the file the document ending leads to (a name with another ending, or a document
  // opened from a file of another ending), which nobody chose, may be replaced: the user is asked.
  bool MayReplaceFileTheEndingLeadsTo(const std::string& path);
  // Takes the live values into the settings record and writes its entry.
  int32_t WriteDocSettings(CResourceEnv& file);
  // The revert prompt's answers: 26 handled, 0 not this window's, else the error.
  int32_t HandleFileMessage(CElementMessage& message);
  // --- import, picture, page set-up and print -------------------------------------------------
  int32_t ImportObjects();
  int32_t OpenPicture();
  // Both do nothing without a controller, which keeps the print settings.
  int32_t PageSetup();
  int32_t Print();
  // The application's progress of long file and plug-in work, through the controller; null
  // without one.
  CIOProgress* IOProgress() const override { return controller_ ? controller_->IOProgress() : nullptr; }
  bool StopAfterKey() override;
  // --- render to disk ----------------------------------------------------------------------------
  // The view camera's picture at the size (see CDocDiskRender).
  int32_t RenderToDisk(QPoint size, bool rotate, int32_t resolution) override {
    return diskRender_->Render(size, rotate, resolution);
  }
  // Where plug-ins are looked for: a folder of the program's option, then the default ones.
  void SetPluginFolders(std::vector<std::string> folders) { pluginServices_->SetFolders(std::move(folders)); }
  const std::vector<std::string>& PluginFolders() const override { return pluginServices_->Folders(); }
  CPluginServices* PluginServices() override;

  // --- keys, edit commands and help -------------------------------------------------------------
  // The window's keys at its own modal level: 26 handled, 0 not, else an error.
  int32_t HandleKeyDown(const CEvent& event) override;
  // The Edit menu's commands ('cut ', 'copy', 'pste', 'cler', 'undo', 'cpma', 'pama', 'cpmt',
  // 'pamt', 'sela', 'desa', 'invs'); 0 for others.
  int32_t EditCommand(FourCC code);
  // Enables the menu bar's commands by what is selected; 0.
  int32_t UpdateEditMenu();
  void EnableEditCommands(uint32_t group, bool enabled);
  // A valid selected object of the object table is a camera (with firstOnly: the first one).
  bool SelectionHasCamera(bool firstOnly);
  int32_t DeleteSelection();
  // The help page of the "help file" text, or of a page name (see CDocHelp).
  int32_t OpenHelp() { return help_->Open(); }
  int32_t OpenHelpFile(const std::string& name) { return help_->OpenFile(name); }
  int32_t SelectAll() override;
  int32_t DeselectAll() override;
  int32_t InvertSelection() override;

  int32_t ViewToolMode() const { return viewToolMode_; }
  const CMatrixClipboard& MatrixClipboard() const { return clipboards_->Matrix(); }
  C3dBaseMaterial* MaterialClipboard() const { return clipboards_->Material(); }
  using HelpOpener = CDocHelp::Opener;
  void SetHelpOpener(HelpOpener opener) { help_->SetOpener(std::move(opener)); }
  // The menu bar whose commands UpdateEditMenu enables (the controller's).
  void SetMenuBar(CMenuBar* bar) { menuBar_ = bar; }

  // The document's file ("" for a new document).
  const std::string& FilePath() const override { return filePath_; }

  // --- selection commands -------------------------------------------------------------------
  // 'dupl' and 'repl': copies of the selection (replicas repeat their original's last step),
  // selected, through one creation undo. 0 or the error.
  int32_t DuplicateCommand();
  int32_t ReplicateCommand();
  // Drops every unlocked selected object along y onto the first surface below it (or rises from
  // below ground to the first one above, else to y = 0) as one undoable edit. 0 or the error.
  int32_t LandSelection();
  // Two or more selected objects become the members of a new group, selected alone; `out` gets
  // the group (null when none was made). 0 or the error.
  int32_t GroupSelection(C3dObject** out = nullptr) override;
  // With one selected group its members stand free (under its parent) and selected; the group
  // goes, and so does the undo ring's action. 0 or the error.
  int32_t UngroupSelection();
  // The camera looks at (turn) or moves to the centre of the selection's box (the camera left
  // out), or of every object but cameras; an orthographic view slides over it. 0.
  int32_t CentreOnSelection(C3dBaseCamera* camera, bool turn);
  int32_t CentreOnObjects(C3dBaseCamera* camera, bool turn);
  // The main camera takes the director's place, turn and view (from: the other way round; from
  // the director's view the roles swap). The view update's result.
  int32_t MatchCamera(bool from);
  // The one textures switch: render option 0x200 set means textures on; the sky goes with it. 26.
  int32_t SetTexturesOff(bool off) override;
  // Hides every object that is neither selected, in a selected group nor a camera (marked as
  // hidden by isolation); ShowHidden shows those again. The select-by-kind list's refresh result.
  int32_t HideUnselected() override;
  int32_t ShowHidden() override;

  // --- display options of the display palette ---------------------------------------------------
  // The picture set of a background number in the window's resource file.
  static std::string BackgroundPictureName(int32_t id);
  // That picture becomes the tiled background of the wireframe view; a picture that cannot be
  // found or read leaves the background as it was. 0.
  int32_t LoadViewBackground(int32_t id) override;
  // The rendered image under the wireframes (display mode bit 0x4).
  void SetRenderUnderWire(bool on) override;

  // --- the real-time view ----------------------------------------------------------------------
  // What the display palette does to show the real-time view: the view's context of the type,
  // placed over the view image, the fill mode (1 outlines, else filled), started. 0, or the
  // first error (6 the type is not available, 9 no view or the scene cannot be set up).
  int32_t StartRealtimeDisplay(int32_t contextType, int32_t fillMode) override;
  // The view image's place on the desktop (where the real-time view lies).
  QRect DocImageDesktopRect() const;
  // Showing something other than the scene stops an active real-time view (suspended); the
  // scene view coming back starts a suspended one again.
  void SuspendRealtimeView();
  void ResumeRealtimeView();

  // --- movie output ---------------------------------------------------------------------------
  // The make-movie dialog's request, ray-traced or (viewFrames) from the editing view, and the
  // cancel-render dialog (see CDocMovieMaker).
  int32_t RenderMovie(bool viewFrames);
  int32_t AskCancelRender() { return movieMaker_->AskCancelRender(); }

  // --- element messages, chiclets, camera controls and tool elements ----------------------------
  // The kind-0 messages: tool elements, chiclets, display switches, prompt answers, option menus,
  // creation names and the movie request. 26 handled, 0 not this window's, else the error.
  int32_t HandleNamedElement(CElementMessage& message);
  // Each chiclet's button-down procedure: its kind-0 message of group "doc image", broadcast.
  static int32_t ChicletButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // Shows the chiclets of the mask in a column from the point (view pixels), kept inside the view.
  void PlaceChiclets(QPoint point, int32_t count, uint32_t mask);
  // The family chiclet's picture procedure: its middle square takes the colour the selection
  // shares (kept in the element's values by PlaceChiclets).
  static int32_t DrawFamilyChiclet(CElement* element, void* arg, CImage& image);
  // Group 0 anti-aliasing, 1 partition quality, 2 the render report (0 or 1), 3 the projection:
  // the code the palettes show, or 0.
  int32_t GetRenderOption(int32_t group) const override;
  // A "render options menu" choice by its value word: 26, 0 for 'rprt' and unknown codes, or the
  // document size's error.
  int32_t SetRenderOption(const CElementMessage& message) override;
  // 'trak', 'cnts', 'trpd', 'free' on the view's camera (the director's, else the main one).
  int32_t SetTrackballMode(FourCC code);
  int32_t TrackballMode() const { return trackballMode_; }
  // Set from a camera control's press to its release.
  bool CameraDragging() const { return cameraDragging_; }
  // Render option 0x4000 (the adaptive main pass). 26.
  int32_t SetPreviewMode(bool on);
  // Selected objects other than cameras drawn as their boxes (or as themselves again). 0.
  int32_t ShowSelectionAsBox(bool box);
  // The standard view a memory dot (0-7) was stored from, -1 when none.
  int32_t DotSource(int32_t dot) const;

 private:
  void ShowSharedColour(CElement& chiclet);
  // Kinds 1-3 of the six camera controls; group "doc window" names they do not use go to the
  // tool elements. 26, 0, or the error.
  int32_t CameraControl(CElementMessage& message);
  int32_t CameraPress(CElementMessage& message, C3dBaseCamera& camera);
  int32_t CameraStep(const CElementMessage& message, C3dBaseCamera& camera);
  int32_t CameraRelease();
  int32_t ChicletMessage(CElementMessage& message);
  int32_t SaveChangesAnswer(const CElementMessage& message);
  int32_t RunPendingAction();
  int32_t CameraOptionsMenu(FourCC code);
  int32_t PictureAnswer(const CElementMessage& message);
  int32_t TransformOptions(const CElementMessage& message);
  int32_t AlignOptions(FourCC code);
  int32_t ViewDot(const CElementMessage& message);
  int32_t ViewControl(int32_t view);
  // The view camera's change seen by the wireframe view, projection, drawing and palettes.
  void TakeViewCamera(C3dBaseCamera* camera);

  std::unique_ptr<CCameraUndo> cameraUndo_;
  // The standard view each memory dot was stored from; the document file carries them.
  CDocSettings::DotSources dotSources_{-1, -1, -1, -1, -1, -1, -1, -1};
  // The standard view the document just read was saved in, -1 when its file does not say.
  int32_t savedView_ = -1;
  int32_t trackballMode_ = 0;
  bool cameraDragging_ = false;

 protected:
  void Draw(const QRect& area) override;

 private:
  static int32_t HeartbeatProc(void* window, CCFEntryParms* parms);
  // The print job, made on first use: false without a controller.
  // The nano editor's picture element when UpdateView draws into it, else null.
  CImElement* NanoTarget(bool force) const;
  // The nano editor shows for a drag and the modal level is its own.
  bool AtNanoEditorLevel() const;
  static int32_t DrawDocImage(CElement* element, CImage& dest, const QRect& area);
  // The patch frame's outline in the frame colour around the patch to render, over the picture
  // (its handle is the element's own picture, at the top-left corner).
  static int32_t DrawPatchFrame(CElement* element, CImage& dest, const QRect& area);
  int32_t MakePicture(std::unique_ptr<CImage>& out, QPoint size, bool fill);
  bool IsOrthographicView(const C3dObject* camera) const;
  void SetSkyOrthographicFlag();
  void ApplyViewFamily(C3dObject& object, int32_t family);
  void ApplyStandardView(C3dBaseCamera& camera, int32_t view);
  int32_t RunPasses();
  int32_t RenderButton(const CElementMessage& message);
  void PaintAround(CImage& dest, const QRect& area);
  int32_t ZoomImage(bool zoomIn, bool reset);
  int32_t ZoomCamera(bool zoomIn, bool reset);
  struct OpenState;
  int32_t ReadFileInto(const CFileSp& file, bool merge, int32_t mode, CElementTable& table, bool& flat,
                       bool withImage);
  int32_t LoadFile(const CFileSp& file, bool merge, int32_t mode, bool keepDisplay);
  void RestoreAfterFailedOpen(OpenState& kept);
  void TakeSettingsFromDocument();
  // What a movie's frames ask of the view.
  void ShowMovieSource(bool viewFrames) override;
  void DrawMovieFrame(bool viewFrames) override;
  void RequestRenderPass() override;
  // Keys, edit commands and help.
  void ViewUpdate();
  int32_t CameraKeys(int32_t key, double lx, double ly, double yaw, double pitch);
  int32_t NudgeSelection(int32_t key, int32_t axis, double step);
  int32_t ResizeSelectionBy(double factor);
  int32_t ResetSelectionTransform();
  int32_t SetBooleanMode(uint32_t renderFlags);
  int32_t ToggleShowOrigin();
  int32_t BakePathTransforms();
  int32_t CommonEditEnd();
  int32_t SelectWholeRenderImage();
  // The render region becomes the whole picture again (the patch frame hidden).
  void RenderWholeImage();
  int32_t AfterSelectionCommand(int32_t result);

  CDocWindowPeers* peers_;
  CUIController* controller_;
  CDocumentModel model_;
  CDocSettings settings_;
  CEditBuffer editBuffer_;
  CObjectTable cameras_;
  CObjectTable lights_;
  ::CSelection selection_;
  CKindCycler cycler_{selection_};
  std::unique_ptr<CWireframeView> wire_;
  CCameraProjection projection_;
  uint32_t projectionFlags_ = 0;
  CRenderSettings renderSettings_{CRenderSettings::kDefaultOptions};
  CRenderJob job_{SamplingPlan{}, 6, 0};
  CBspTree bsp_{5, 5};
  std::unique_ptr<CImage> viewImage_;
  std::unique_ptr<CImage> renderImage_;
  std::unique_ptr<CImage> nanoPicture_;  // what the nano editor's element shows, drawn here
  // The render image holds a picture of the document (rendered, read beside the document or
  // brought in), not the blank one a new size gives: only such a picture is saved beside it.
  bool renderImageFilled_ = false;
  std::array<C3dBaseCamera*, kCameraCount> standard_{};
  C3dBaseSky* sky_ = nullptr;
  C3dSunLight* sun_ = nullptr;
  C3dBaseMaterial* currentMaterial_ = nullptr;
  std::string title_;
  std::string resourceText_;  // the last text ResourceText answered
  std::string filePath_;
  // The file at filePath_ as this copy last read or wrote it.
  FileStamp fileStamp_;
  std::string presetFolder_;
  std::unique_ptr<CIxText> categories_;
  std::array<uint32_t, kNameCounters> nameCounters_{};
  bool setUp_ = false;
  bool joinedHeartbeat_ = false;
  bool interactive_ = false;
  bool hoverInfoShown_ = false;
  // The chiclet whose help the help line shows; null over the scene.
  const CElement* hoveredChiclet_ = nullptr;
  // The patch frame's handle button whose help the help line shows; -1 off them.
  int32_t hoveredPatchButton_ = -1;
  bool lastPassInteractive_ = true;
  // The part of the picture the last pass rendered (empty before the first; after an open, the
  // stored region): the job's resume place lies in it.
  QRect passPart_{};
  uint32_t displayMode_ = 0;
  uint32_t dirty_ = kDirtyAll;
  uint32_t renderState_ = 0;
  uint32_t docFlags_ = 0;
  QRect viewArea_{};
  int32_t zoomLevel_ = 0;
  QPoint displayed_{};
  QRect source_{};
  CElement* docImage_ = nullptr;
  std::array<CElement*, kChicletCount> chiclets_{};
  CElement* patch_ = nullptr;
  CTimer elapsed_;
  // While a movie runs, any key stops its frame (the movie then asks), also one typed between frames.
  bool movieRunning_ = false;
  bool linkDrag_ = false;
  int32_t editSpace_ = 0;
  C3dBox selectionBox_{C3dVector(0.0), C3dVector(0.0)};
  int32_t viewToolMode_ = 0;
  CMenuBar* menuBar_ = nullptr;
  std::unique_ptr<CDocToolHost> toolHost_;
  std::unique_ptr<CDocHandleActions> handleActions_;
  std::unique_ptr<CTransformTool> transformTool_;
  std::unique_ptr<CTrackball> trackball_;
  CViewTool* currentTool_ = nullptr;
  // The side jobs: plug-in services first, for the renders use them.
  std::unique_ptr<CDocPluginServices> pluginServices_;
  std::unique_ptr<CDocDiskRender> diskRender_;
  std::unique_ptr<CDocMovieMaker> movieMaker_;
  std::unique_ptr<CDocPrinting> printing_;
  std::unique_ptr<CDocHelp> help_;
  std::unique_ptr<CDocClipboards> clipboards_;
};
