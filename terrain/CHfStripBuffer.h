#pragma once
// The vertex rows and strip index lists with which the real-time view draws height fields: one
// buffer for every terrain drawn, made for the largest grid side so far. Three rows of vertices
// rotate, so each strip of two rows needs one new row; two strips alternate.
#include <cstdint>
#include <memory>

#include "ostrum/CPosition.h"
#include "ostrum/CVector.h"

class CContextBase;

class CHfStripBuffer {
 public:
  // Builds everything for grids up to side n; a failure is told to the user (9) and leaves the
  // buffer not valid.
  CHfStripBuffer(CContextBase* context, int32_t n);
  CHfStripBuffer(const CHfStripBuffer&) = delete;
  CHfStripBuffer& operator=(const CHfStripBuffer&) = delete;
  ~CHfStripBuffer() = default;

  // 0, or 9 (with everything released) when memory runs out or the side is below 1.
  int32_t Build();
  // Frees everything; the buffer is no longer valid.
  void Release();

  int32_t Side() const { return side_; }
  bool IsValid() const { return valid_; }
  CContextBase* Context() const { return context_; }

  // Vertex k of the three rows of n + 1 vertices.
  CPosition* Positions() const { return positions_.get(); }
  CVector* Normals() const { return normals_.get(); }
  int32_t RowLength() const { return side_ + 1; }
  // The sample columns (or rows) of one thinned row: n + 2 entries.
  int32_t* Columns() const { return columns_.get(); }
  // Strip s (0 or 1): 2n + 2 vertex indices.
  int32_t* Strip(int32_t s) const { return strips_[s & 1].get(); }
  // Room for one strip's gathered vertices, 2n + 2 of each.
  CPosition* StripPositions() const { return stripPositions_.get(); }
  CVector* StripNormals() const { return stripNormals_.get(); }

 private:
  CContextBase* context_;
  int32_t side_;
  bool valid_ = false;
  std::unique_ptr<int32_t[]> columns_;
  std::unique_ptr<CPosition[]> positions_;
  std::unique_ptr<CVector[]> normals_;
  std::unique_ptr<int32_t[]> strips_[2];
  std::unique_ptr<CPosition[]> stripPositions_;
  std::unique_ptr<CVector[]> stripNormals_;
};
