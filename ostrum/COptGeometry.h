#pragma once
// A fixed kernel shape: a unit primitive tessellated once (CContextBase::CreateFixedGeo) and
// drawn as triangles, or, when a draw hook is set, only a carrier whose hook draws instead.
//
// Shapes (the number `geoTypeEnum`, the count, the three sizes), each centred on its own origin
// with y up, as the scene's primitives are:
//   3  a flat grid in xz, count x count cells over sizes[0] (x) by sizes[1] (z)
//   4, 18  a box of sizes x, y, z (count unused)
//   5, 19  a pyramid with its base at y = -sizes[1]/2 and apex at +sizes[1]/2
//   6, 20  a sphere of radius sizes[0], count rings and 2 x count sides
//   8, 22  a cone of radius sizes[0] and height sizes[1], apex up, count sides
//   9, 23  a closed cylinder of radius sizes[0] and height sizes[1], count sides
//   15  a disc of radius sizes[0] in xz over the angle sizes[1], count sides
//   16  a square of sizes[0] by sizes[1] in xz
//   25  a torus about y, major radius sizes[0], minor sizes[1], count rings and count sides
// A count below 3 draws round shapes with 3 sides; above kMaxCount with kMaxCount.
#include <cstdint>
#include <vector>

#include "ostrum/COptVertexArray.h"
#include "ostrum/CPosition.h"
#include "ostrum/CVector.h"

class CContextBase;

using COptDrawHook = void (*)(void* reference);

class COptGeometry {
 public:
  static constexpr int32_t kMaxCount = 256;

  // The kernel knows the shape number (above).
  static bool IsKnownShape(int32_t shape);

  COptGeometry(const COptGeometry&) = delete;
  COptGeometry& operator=(const COptGeometry&) = delete;
  ~COptGeometry();

  int32_t Shape() const { return shape_; }
  int32_t Count() const { return count_; }
  const float* Sizes() const { return sizes_; }

  // The shape's vertices; a caller may change them (a torus's radii) and then Prepare.
  COptVertexArray& Vertices() { return vertices_; }
  const COptVertexArray& Vertices() const { return vertices_; }
  // Triangles as three indices into Vertices() each.
  const std::vector<uint32_t>& Indices() const { return indices_; }
  // Per index: whether the triangle's edge from that corner to the next is an edge of the shape
  // (drawn in outlines), not a diagonal inside one of its faces.
  const std::vector<uint8_t>& Edges() const { return edges_; }

  // Gathers the triangles for drawing from the vertices (after they changed).
  void Prepare();
  bool IsPrepared() const { return prepared_; }
  // The prepared triangles, three vertices each.
  int32_t TriangleVertexCount() const { return int32_t(drawPositions_.size()); }

  // While a hook is set, drawing calls it with its reference instead of drawing the triangles.
  void SetDrawHook(COptDrawHook hook, void* reference) {
    hook_ = hook;
    hookReference_ = reference;
  }
  COptDrawHook DrawHook() const { return hook_; }
  void* HookReference() const { return hookReference_; }

  // Draws into the context in model space (the hook, or the prepared triangles).
  void Draw(CContextBase& context);

 private:
  friend class CContextBase;
  COptGeometry(int32_t shape, int32_t count, const float sizes[3]);
  bool Build();  // false when memory runs out

  int32_t shape_;
  int32_t count_;
  float sizes_[3];
  COptVertexArray vertices_;
  std::vector<uint32_t> indices_;
  std::vector<uint8_t> edges_;
  std::vector<CPosition> drawPositions_;
  std::vector<CVector> drawNormals_;
  std::vector<uint8_t> drawEdges_;
  bool prepared_ = false;
  COptDrawHook hook_ = nullptr;
  void* hookReference_ = nullptr;
};
