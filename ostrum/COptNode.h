#pragma once
// A kernel node: one fixed shape placed by two matrices. Drawing pushes the object matrix and
// then the second matrix on the context's model stack (points go through the second first) and,
// when the draw byte is set, draws the shape; the placement stays in effect until AfterDraw, so
// lines and points drawn in between lie in the node's coordinates.
#include <memory>

#include "ostrum/CMatrix.h"
#include "ostrum/COptGeometry.h"

class CContextBase;
class CRender;

class COptNode {
 public:
  COptNode() = default;
  COptNode(const COptNode&) = delete;
  COptNode& operator=(const COptNode&) = delete;
  ~COptNode();

  void SetOptGeo(std::unique_ptr<COptGeometry> geometry);
  COptGeometry* OptGeo() const { return geometry_.get(); }

  CMatrix& ObjectMatrix() { return object_; }
  CMatrix& SecondMatrix() { return second_; }
  const CMatrix& ObjectMatrix() const { return object_; }
  const CMatrix& SecondMatrix() const { return second_; }
  void SetDraw(bool on) { draw_ = on; }
  bool Draw() const { return draw_; }

  // Ready to draw once its geometry is prepared; a node that is not draws nothing.
  void Prepare();
  bool IsPrepared() const { return prepared_; }

  // Draws the node with the render's material and fill settings (see above).
  void Draw(CRender& render, CContextBase& context);
  // Takes the node's placement off the model stack again.
  void AfterDraw(CRender& render, CContextBase& context);

 private:
  std::unique_ptr<COptGeometry> geometry_;
  CMatrix object_;
  CMatrix second_;
  bool draw_ = true;
  bool prepared_ = false;
  int pushed_ = 0;  // entries Draw pushed that AfterDraw pops
};
