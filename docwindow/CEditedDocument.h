#pragma once
// The open document as the palettes, the time room and the editors see it: its record (model,
// cameras, sky, sun, selection, settings), the changes they make to it (undo, keys, names, the
// selection commands) and the announcements that follow. The document window implements it; the
// folders above the window reach the document through this and never include the window.
#include <cstdint>
#include <memory>
#include <string>

#include "quorl/QGeometry.h"
#include "quorl/QuorlTypes.h"
#include "scene/CDocumentServices.h"

class C3dBaseCamera;
class C3dBaseMaterial;
class C3dBaseSky;
class C3dObject;
class C3dSunLight;
class CDocSettings;
class CDocumentModel;
class CEditBuffer;
class CKindCycler;
class CObjectTable;
struct CRenderSettings;
class CSelection;
class CUIController;
class CUndoAction;
struct CReplicateParams;

class CEditedDocument : public CDocumentServices {
 public:
  // The canvas that shows the document, by the name its messages are sent to.
  static constexpr const char* kCanvasName = "doc window";
  // The variant of the "doc setup" message sent when a new document waited for the save prompt:
  // the dialog opens for a new document (a revert's message, variant 0, only readies it).
  static constexpr int32_t kDocSetupForNewDocument = 1;

  // The standard views, then the memory-dot views.
  enum : int32_t {
    kMainCamera = 0,
    kTopCamera = 1,
    kRightCamera = 2,
    kFrontCamera = 3,
    kLeftCamera = 4,
    kBackCamera = 5,
    kBottomCamera = 6,
    kDirectorCamera = 7,
    kStandardViews = 8,
    kCameraCount = 16,
  };
  // View flags (the document flags word) beyond the shell's own.
  enum : uint32_t {
    kNanoEditMode = 0x80,
    kNanoShown = 0x100,
    kWirePreview = 0x200,
    kPalettesHidden = 0x1000,
  };

  // The program's open document as the controller keeps it now (null without a controller or a
  // document). Ask each time: a new document replaces the window that holds it.
  static CEditedDocument* Of(const CUIController* controller);
  static CEditedDocument* Of(const CUIController& controller) { return Of(&controller); }

  // --- the record -------------------------------------------------------------------------------
  virtual CDocumentModel& Model() = 0;
  virtual CDocSettings& Settings() = 0;
  virtual CEditBuffer& EditBuffer() = 0;
  virtual CSelection& Selection() = 0;
  virtual CKindCycler& KindCycler() = 0;
  virtual CObjectTable& LightTable() = 0;
  // A standard or memory-dot view by its index (null out of range).
  virtual C3dBaseCamera* Camera(int32_t index) const = 0;
  virtual C3dBaseCamera* ViewCamera() const = 0;
  virtual void SetViewCamera(C3dBaseCamera* camera) = 0;
  virtual C3dBaseSky* Sky() const = 0;
  virtual C3dSunLight* Sun() const = 0;
  virtual C3dBaseMaterial* CurrentMaterial() const = 0;
  virtual CRenderSettings& RenderSettings() = 0;
  // The document flags, with kPalettesHidden read from the palette layout.
  virtual uint32_t DocumentFlags() const = 0;
  virtual void SetDocumentFlags(uint32_t flags) = 0;
  virtual const std::string& Title() const = 0;
  // The document's file ("" for a new document).
  virtual const std::string& FilePath() const = 0;
  // The program's data folder (the shell's, else the one found beside the program).
  virtual std::string DataFolder() const = 0;
  // Sizes: document (view image) and render image, as width and height.
  virtual QPoint DocumentSize() const = 0;
  virtual QPoint RenderSize() const = 0;
  // Held state of a key by its virtual-key code, as the document's window has the input.
  virtual bool IsKeyDown(int32_t virtualKey) = 0;

  // --- changes and their announcements ------------------------------------------------------------
  // Puts an action on the undo ring: 0, or out of memory (the action freed) when refused.
  virtual int32_t PushUndo(std::unique_ptr<CUndoAction> action) = 0;
  virtual int32_t ForgetUndo() = 0;
  virtual int32_t AddedKey() = 0;
  // Evaluates the scene at the document time; `changed` tells whether anything moved.
  virtual int32_t EvaluateScene(bool& changed) = 0;
  virtual int32_t RebuildObjectLists(bool rebuildAccelerator) = 0;
  virtual int32_t UpdateViewProjection() = 0;
  // Draws what is marked for drawing now (`force`: into the nano editor in nano edit mode).
  virtual int32_t UpdateView(bool force) = 0;
  // While a drag runs in the view: objects and the drawing read it.
  virtual void SetDragging(bool on) = 0;
  virtual void SetInteractive(bool on) = 0;
  virtual void SetRenderDefaults() = 0;
  // An empty picture list of the document takes the default picture of the window's resources.
  virtual int32_t LoadDefaultPicture() = 0;
  // The sky's two cloud layers take the textures a new document's sky has. 0 or the error of
  // reading them.
  virtual int32_t LoadDefaultCloudTextures() = 0;

  // --- names ------------------------------------------------------------------------------------
  virtual int32_t AssignDefaultName(C3dObject* object) = 0;
  // Entry `index` of the "Special object names" list (0 the main camera's); not found otherwise.
  virtual int32_t SpecialObjectName(int32_t index, std::string& out) = 0;

  // --- selection commands -------------------------------------------------------------------------
  // By family, kind or stones: exclusive unless Shift is held.
  virtual int32_t SelectFamily(int32_t family) = 0;
  virtual int32_t SelectKind(FourCC family, FourCC kind) = 0;
  virtual int32_t SelectStones() = 0;
  virtual int32_t SelectAll() = 0;
  virtual int32_t DeselectAll() = 0;
  virtual int32_t InvertSelection() = 0;
  virtual int32_t HideUnselected() = 0;
  virtual int32_t ShowHidden() = 0;
  // The replicate dialog's copies: `count` passes of the step.
  virtual int32_t MultiReplicateCommand(uint32_t count, const CReplicateParams& step,
                                        bool scaleTranslation) = 0;

 protected:
  ~CEditedDocument() = default;
};
