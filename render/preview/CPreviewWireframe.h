#pragma once
// What the preview scene asks of the wireframe view that gives quick feedback while its camera is
// dragged: the document window's view implements it, tests use a stand-in. The scene owns it.
#include <cstdint>

#include "scene/CWireframeViewBase.h"

class C3dBaseCamera;
class CImage;
class CObjectTable;

class CPreviewWireframe : public CWireframeViewBase {
 public:
  // The objects drawn, the picture drawn into and the camera seen through; not owned.
  virtual void SetObjectList(CObjectTable* objects) = 0;
  virtual void SetDestination(CImage* picture) = 0;
  virtual void SetViewCamera(C3dBaseCamera* camera) = 0;
  // Readies the projection from the view camera for the destination's size; 0 or an error.
  virtual int32_t SetupCamera() = 0;
  virtual void ClearBackground() = 0;
  // Draws every listed object; 0 or an error.
  virtual int32_t DrawScene(int32_t mode) = 0;
};
