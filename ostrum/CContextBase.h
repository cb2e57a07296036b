#pragma once
// A kernel drawing context: the settings, matrices and lights with which lines, points and
// triangles are drawn. The settings live here, so that every kind of context treats them alike;
// a concrete context only draws.
//
// Coordinates: points are given in model space; the model stack's top takes them to world space,
// the view matrix to camera space (x right, y up, z forward) and the projection stack's top to
// clip space. Matrices apply to row vectors (see CMatrix).
//
// Colour: lines, points and surfaces drawn with the lights off take the current colour, which
// SetLineColor sets and SetEmission sets as well (an unlit thing shows its glow). Lit surfaces are
// shaded from the material and the lights.
//
// The model stack's top is always the model transform in force: there is no separate step to
// apply it. Every setting reads back.
#include <cstdint>
#include <memory>
#include <vector>

#include "ostrum/CMatrix.h"
#include "ostrum/COstrumDrawState.h"
#include "ostrum/COstrumLight.h"
#include "ostrum/COstrumMaterial.h"
#include "ostrum/CPosition.h"
#include "ostrum/CRGBAColor.h"
#include "ostrum/CTStack.h"
#include "ostrum/CVector.h"

class COptGeometry;
class COptNode;
class COptVertexSet;

class CContextBase {
 public:
  static constexpr uint32_t kDepthNever = 512;
  static constexpr uint32_t kDepthLessOrEqual = 515;
  static constexpr uint32_t kDepthAlways = 519;
  static constexpr int32_t kOutlines = 1;
  static constexpr int32_t kFilled = 2;
  static constexpr int kLightCount = 8;
  enum MatrixKind : int32_t { kProjectionMatrix = 0, kViewMatrix = 1, kModelMatrix = 2 };
  // Options of SetOption.
  static constexpr int32_t kOptionRoundPoints = 1;  // points are drawn as discs
  static constexpr int32_t kOptionDither = 2;       // colours are dithered
  static constexpr int32_t kMaxVertexSet = 65536;
  static constexpr int32_t kMaxMaterials = 1024;

  CContextBase() = default;
  CContextBase(const CContextBase&) = delete;
  CContextBase& operator=(const CContextBase&) = delete;
  virtual ~CContextBase();

  // The kernel's context type (COstrum); 0 for a context made directly.
  int32_t ContextType() const { return type_; }
  // Makes this the context that draws; false when it cannot.
  virtual bool Activate() { return true; }

  // The picture's size; Resize gives a new one (false, and the old kept, when it cannot).
  int Width() const { return width_; }
  int Height() const { return height_; }
  virtual bool Resize(int width, int height);
  // RGBA bytes, 4 per pixel, top row first, width * 4 bytes a row, drawing finished first; null
  // for a context without a picture.
  virtual const uint8_t* Pixels() { return nullptr; }

  // Options (kOption...); false for an option it does not know.
  bool SetOption(int32_t option, bool on);
  bool Option(int32_t option) const;
  // A value of the context's own that its window may ask for (type 2 keeps 3 after a move or
  // resize).
  void SetModeValue(int32_t value) { modeValue_ = value; }
  int32_t ModeValue() const { return modeValue_; }

  // Material. Changes take effect with the next drawing; committing is a point where a caller
  // says its colours are complete.
  void SetAmbient(const CRGBAColor& c) { state_.material.ambient = c; }
  void SetDiffuse(const CRGBAColor& c) { state_.material.diffuse = c; }
  void SetSpecular(const CRGBAColor& c) { state_.material.specular = c; }
  void SetEmission(const CRGBAColor& c);
  void SetShininess(float s) { state_.material.shininess = s; }
  void SetMaterial(const COstrumMaterial& m);
  const COstrumMaterial& Material() const { return state_.material; }
  virtual void CommitMaterial() {}
  // A material that lives as long as the context; null when memory runs out or the context has
  // kMaxMaterials.
  COstrumMaterial* CreateMaterial();
  int32_t MaterialCount() const { return int32_t(materials_.size()); }

  // Kernel objects drawn with this context. Null when memory runs out; CreateFixedGeo also for a
  // shape the kernel does not know (COptGeometry), CreateVertexSet for a count outside
  // 1..kMaxVertexSet. They must not outlive the context.
  std::unique_ptr<COptNode> CreateNode();
  std::unique_ptr<COptGeometry> CreateFixedGeo(int32_t shape, int32_t count, const float sizes[3]);
  std::unique_ptr<COptVertexSet> CreateVertexSet(int32_t count);

  // Lines and points.
  void SetLineColor(const CRGBAColor& c) { state_.color = c; }
  const CRGBAColor& LineColor() const { return state_.color; }
  void SetLineStipple(int32_t factor, uint16_t pattern);  // factor 1..256; 0xFFFF is solid
  void SetLineWidth(float width) { state_.lineWidth = width > 0 ? width : 1; }
  void SetLineSmoothing(bool on, int32_t hint) {
    state_.lineSmooth = on;
    state_.lineSmoothHint = hint >= kLineHintDontCare && hint <= kLineHintNicest ? hint : kLineHintDontCare;
  }
  void SetPointSize(float size) { state_.pointSize = size > 0 ? size : 1; }

  // Depth comparison by its code, 512 (never) to 519 (always); false and no change for another.
  bool SetDepthFunction(uint32_t code);
  void SetDepthTest(bool on) { state_.depthTest = on; }
  void SetBlending(bool on) { state_.blending = on; }
  void UseLights(bool on) { state_.lightsOn = on; }
  void SetSmoothShading(bool on) { state_.smoothShading = on; }
  // mode 1 outlines, any other filled; face 1 front, 0 back.
  void SetPolygonMode(int32_t mode, int32_t face);
  int32_t FillMode() const { return state_.polygonMode[1]; }
  void SetWindingFlag(bool counterClockwise) { state_.windingFlag = counterClockwise; }
  bool WindingFlag() const { return state_.windingFlag; }
  const COstrumDrawState& State() const { return state_; }

  void SetClearColor(const CRGBAColor& c) { clearColor_ = c; }
  const CRGBAColor& ClearColor() const { return clearColor_; }

  // Matrices.
  CTStack& ModelStack() { return model_; }
  const CTStack& ModelStack() const { return model_; }
  CTStack& ProjectionStack() { return projection_; }
  // Back to one entry holding m.
  void ResetProjection(const CMatrix& m) {
    projection_.Reset();
    projection_.Load(m);
  }
  // Moves the projected picture by (x, y) pixels, x right and y down.
  void SetProjectionOffset(float x, float y) {
    offsetX_ = x;
    offsetY_ = y;
  }
  float ProjectionOffsetX() const { return offsetX_; }
  float ProjectionOffsetY() const { return offsetY_; }
  // The projection stack's top followed by the projection offset.
  CMatrix EffectiveProjection() const;
  const CTStack& ProjectionStack() const { return projection_; }
  void SetViewMatrix(const CMatrix& worldToCamera) { view_ = worldToCamera; }
  const CMatrix& ViewMatrix() const { return view_; }
  // The current matrix of a kind (MatrixKind); false, with out untouched, for another kind.
  bool GetMatrix(int32_t kind, CMatrix& out) const;

  // Lights 0 to 7 and the ambient light.
  bool SetLight(int index, const COstrumLight& light);
  const COstrumLight& Light(int index) const;  // index clamped into 0..7
  void SetAmbientLight(const CRGBAColor& c) { ambientLight_ = c; }
  const CRGBAColor& AmbientLight() const { return ambientLight_; }

  // Drawing, in model space.
  virtual void DrawLine(const CPosition& from, const CPosition& to) = 0;
  virtual void DrawPoint(const CPosition& at) = 0;
  // count vertices, three per triangle; null normals give every triangle its face normal.
  virtual void DrawTriangles(const CPosition* positions, const CVector* normals, int count) = 0;
  // The same with an edge flag per vertex: in outlines only the edges starting at a vertex whose
  // flag is set are drawn (a quad's diagonal is not an edge of the shape).
  virtual void DrawTrianglesWithEdges(const CPosition* positions, const CVector* normals,
                                      const uint8_t* edges, int count) {
    (void)edges;
    DrawTriangles(positions, normals, count);
  }
  virtual void DrawTriangleStrip(const CPosition* positions, const CVector* normals, int count) = 0;
  void DrawTriangle(const CPosition corners[3], const CVector normals[3]) {
    DrawTriangles(corners, normals, 3);
  }
  virtual void EndLines() = 0;  // the lines drawn so far are complete
  virtual void Clear() = 0;     // colour and depth, to the clear colour
  virtual void EndFrame() = 0;  // the frame is complete and can be shown or read

  // The unit normal (b - a) x (c - a) of the triangle a, b, c; zero for a degenerate one.
  static CVector FaceNormal(const CPosition& a, const CPosition& b, const CPosition& c);

 protected:
  void SetContextType(int32_t type) { type_ = type; }

  COstrumDrawState state_;
  CTStack model_;
  CTStack projection_;
  CMatrix view_;
  COstrumLight lights_[kLightCount];
  CRGBAColor ambientLight_{0.2f, 0.2f, 0.2f, 1};
  CRGBAColor clearColor_ = blackC;
  int width_ = 0;
  int height_ = 0;
  float offsetX_ = 0;
  float offsetY_ = 0;
  int32_t type_ = 0;
  int32_t modeValue_ = 0;
  std::vector<std::unique_ptr<COstrumMaterial>> materials_;
};
