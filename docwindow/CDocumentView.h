#pragma once
// The document's window as the display, control and edit palettes and the output dialogs drive
// it: the wireframe view and its transform tool, the view and render pictures, image mode, the
// real-time display, the render options and the renders to disk. The document window implements
// it; what only reads or changes the document is CEditedDocument.
#include <cstdint>
#include <string>
#include <vector>

#include "docwindow/CEditedDocument.h"

class CPluginServices;
class CElement;
class CElementMessage;
class CImage;
class CTransformTool;
class CWireframeView;

class CDocumentView : public CEditedDocument {
 public:
  // Display mode word.
  enum : uint32_t { kSceneView = 0x1, kRenderDisplay = 0x2, kRenderUnderWire = 0x4 };
  // View dirty bits: what the next drawing redoes.
  enum : uint32_t {
    kDirtyRedraw = 0x1,
    kDirtyCamera = 0x4,
    kDirtyMeshes = 0x8,
    kDirtyScene = 0x10,
    kDirtyBlit = 0x20,
    kDirtyAll = 0xFFFFFFFFu,
  };

  // The window's document as a view (null without a controller or a document).
  static CDocumentView* Of(const CUIController* controller);
  static CDocumentView* Of(const CUIController& controller) { return Of(&controller); }

  // --- the wireframe view ---------------------------------------------------------------------
  virtual CWireframeView* WireframeView() const = 0;
  virtual CTransformTool* TransformTool() const = 0;
  // 0 world, 1 object, 2 camera.
  virtual int32_t EditSpace() const = 0;
  virtual uint32_t DirtyBits() const = 0;
  virtual void SetDirtyBits(uint32_t bits) = 0;
  // That background picture of the window's resource file becomes the view's tiled background.
  virtual int32_t LoadViewBackground(int32_t id) = 0;

  // --- the pictures and image mode ----------------------------------------------------------------
  virtual uint32_t DisplayMode() const = 0;
  virtual int32_t ToggleImageMode() = 0;
  // The rendered image under the wireframes (display mode bit kRenderUnderWire).
  virtual void SetRenderUnderWire(bool on) = 0;
  // The view image's element and the patch frame over it.
  virtual CElement* DocImage() const = 0;
  virtual CElement* PatchFrame() const = 0;
  virtual CImage* RenderImage() const = 0;
  // The shown part of the rendered picture follows the pointer while the button is down.
  virtual int32_t PanImageDrag() = 0;
  // The real-time view of the context type over the view image, with the fill mode (1 outlines,
  // else filled), started; 0 or the first error.
  virtual int32_t StartRealtimeDisplay(int32_t contextType, int32_t fillMode) = 0;

  // --- render options and output ------------------------------------------------------------------
  virtual uint32_t RenderState() const = 0;
  // Group 0 anti-aliasing, 1 partition quality, 2 the render report, 3 the projection, 4 the size
  // preset the document has: the code the palettes show, or 0.
  virtual int32_t GetRenderOption(int32_t group) const = 0;
  // A "render options menu" choice by its value word.
  virtual int32_t SetRenderOption(const CElementMessage& message) = 0;
  virtual int32_t SetTexturesOff(bool off) = 0;
  // The view camera's picture at the size into a file an image plug-in writes (asking for it).
  virtual int32_t RenderToDisk(QPoint size, bool rotate, int32_t resolution) = 0;
  // Where the renders to disk and movies look for plug-ins (empty: the default folders).
  virtual const std::vector<std::string>& PluginFolders() const = 0;
  // The window's plug-in services (the tries of new plug-in files and the refusals' messages);
  // null where there are none.
  virtual CPluginServices* PluginServices() { return nullptr; }

 protected:
  ~CDocumentView() = default;
};
