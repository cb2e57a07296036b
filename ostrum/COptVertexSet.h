#pragma once
// A fixed number of kernel vertices in model space. Submitting hands the vertices as they stand
// to the context: points drawn afterwards from a point list go through the model matrix in force
// when they are drawn. Point lists are 16-bit indices or 32-bit indices; an index out of range
// is skipped.
#include <cstdint>
#include <vector>

#include "ostrum/CPosition.h"

class CContextBase;

class COptVertexSet {
 public:
  COptVertexSet(const COptVertexSet&) = delete;
  COptVertexSet& operator=(const COptVertexSet&) = delete;
  ~COptVertexSet();

  int32_t Count() const { return int32_t(vertices_.size()); }
  // False for an index out of range.
  bool SetVertex(int32_t index, const CPosition& p);
  const CPosition& Vertex(int32_t index) const;  // index clamped into range
  void Submit();
  int32_t Submits() const { return submits_; }
  const CPosition& SubmittedVertex(int32_t index) const;  // index clamped into range

  void DrawPoints(const uint16_t* list, int32_t count);
  void DrawPoints(const uint32_t* list, int32_t count);
  // 16 or 32: the width of the point list last drawn; 0 before any.
  int32_t LastListBits() const { return lastListBits_; }

 private:
  friend class CContextBase;
  COptVertexSet(CContextBase& context, int32_t count);

  CContextBase& context_;
  std::vector<CPosition> vertices_;
  std::vector<CPosition> submitted_;
  int32_t submits_ = 0;
  int32_t lastListBits_ = 0;
};
