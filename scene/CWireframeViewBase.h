#pragma once
// What the scene objects need of the wireframe view they draw into: lines in the current object's
// space, projection of world points to pixels, the pen colour, the matrix that places the object
// being drawn, and the view's drawing settings. The document window's view implements it; tests
// record the lines.
#include <cstdint>

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "math/C3dVector.h"

class CLinePen;

class CWireframeViewBase {
 public:
  virtual ~CWireframeViewBase() = default;

  // One segment, clipped at the near plane, projected and depth-cued with the pen colour. The
  // points are in the current object's space (CurrentMatrix), or in world space when inWorld.
  virtual void DrawLine(const C3dVector& from, const C3dVector& to, bool inWorld) = 0;
  // The pixel of a world point.
  virtual void ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) = 0;
  // True when the world point lies more than 0.01 in front of the view camera.
  virtual bool IsInFront(const C3dVector& world) = 0;

  // The twelve edges of a box through the current matrix.
  void DrawBox(const C3dBox& box);

  // Maps the object being drawn into the view's space (the top of the view's matrix stack).
  C3dMatrix& CurrentMatrix() { return current_; }
  uint32_t PenColor() const { return penColor_; }  // 0x00RRGGBB
  void SetPenColor(uint32_t color) { penColor_ = color; }
  // The views turn handles off for some drawings.
  bool DrawsHandles() const { return drawsHandles_; }
  void SetDrawsHandles(bool on) { drawsHandles_ = on; }
  // The colour of lines drawn in perspective (0x00RRGGBB); a drawing that changes it puts it back.
  uint32_t PerspectiveLineColor() const { return perspectiveLineColor_; }
  void SetPerspectiveLineColor(uint32_t color) { perspectiveLineColor_ = color; }
  // With overlays off the objects draw no markers and store no screen positions.
  bool NoOverlay() const { return noOverlay_; }
  void SetNoOverlay(bool on) { noOverlay_ = on; }
  // Ground cueing: a marker below the ground is drawn hollow.
  bool GroundCueing() const { return groundCueing_; }
  void SetGroundCueing(bool on) { groundCueing_ = on; }
  // The pen that draws into the view's picture (markers, and the dash mask of its lines); null
  // when the view has none.
  CLinePen* LinePen() const { return linePen_; }
  void SetLinePen(CLinePen* pen) { linePen_ = pen; }

 protected:
  CWireframeViewBase() { current_.SetIdentity(); }

 private:
  C3dMatrix current_;
  uint32_t penColor_ = 0;
  bool drawsHandles_ = true;
  uint32_t perspectiveLineColor_ = 0;
  bool noOverlay_ = false;
  bool groundCueing_ = false;
  CLinePen* linePen_ = nullptr;
};
