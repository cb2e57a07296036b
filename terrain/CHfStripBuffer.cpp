/*
 * Allocates the vertex and index arrays for one grid side as a unit: the constructor runs Build,
 * which clears old arrays through Release and sets valid_ only once every allocation has
 * succeeded.
 */
#include "terrain/CHfStripBuffer.h"

#include <new>

#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"

CHfStripBuffer::CHfStripBuffer(CContextBase* context, int32_t n) : context_(context), side_(n) {
  if (Build() != kResultOK)
    if (CAppl* appl = CAppl::Appl()) appl->Tell(kResultOutOfMemory);
}

int32_t CHfStripBuffer::Build() {
  Release();
  if (side_ < 1) return kResultOutOfMemory;
  const size_t n = size_t(side_);
  // Three rows of n + 1 vertices, and two entries for each of a strip's n + 1 columns: n = 4 gives
  // 15 and 10.
  const size_t vertices = 3 * n + 3, strip = 2 * n + 2;
  columns_.reset(new (std::nothrow) int32_t[n + 2]);
  positions_.reset(new (std::nothrow) CPosition[vertices]);
  normals_.reset(new (std::nothrow) CVector[vertices]);
  strips_[0].reset(new (std::nothrow) int32_t[strip]);
  strips_[1].reset(new (std::nothrow) int32_t[strip]);
  stripPositions_.reset(new (std::nothrow) CPosition[strip]);
  stripNormals_.reset(new (std::nothrow) CVector[strip]);
  if (!columns_ || !positions_ || !normals_ || !strips_[0] || !strips_[1] || !stripPositions_ ||
      !stripNormals_) {
    // One failed array releases them all.
    Release();
    return kResultOutOfMemory;
  }
  valid_ = true;
  return kResultOK;
}

void CHfStripBuffer::Release() {
  columns_.reset();
  positions_.reset();
  normals_.reset();
  strips_[0].reset();
  strips_[1].reset();
  stripPositions_.reset();
  stripNormals_.reset();
  valid_ = false;
}
