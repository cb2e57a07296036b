/*
 * Turns each drawing call into a stored entry instead of pixels. The draw methods filter or trim
 * their input and pass it to Record, which adds the current settings and model matrix; entries
 * keep the order of the calls until Forget.
 */
#include "ostrum/CRecordingContext.h"

#include <algorithm>

CPosition CRecordedDraw::WorldPosition(size_t i) const {
  float v[3] = {positions[i].x, positions[i].y, positions[i].z};
  model.ApplyTo(v, 1);
  return {v[0], v[1], v[2]};
}

void CRecordingContext::Record(CRecordedDraw::Kind kind, const CPosition* positions, const CVector* normals,
                               int count) {
  // State and matrix are held by value, so later changes to the context leave earlier entries as
  // they were.
  CRecordedDraw d{kind, {}, {}, state_, model_.Top()};
  d.positions.assign(positions, positions + count);
  if (normals) d.normals.assign(normals, normals + count);
  draws_.push_back(std::move(d));
}

void CRecordingContext::DrawLine(const CPosition& from, const CPosition& to) {
  const CPosition ends[2] = {from, to};
  Record(CRecordedDraw::kLine, ends, nullptr, 2);
}

void CRecordingContext::DrawPoint(const CPosition& at) { Record(CRecordedDraw::kPoint, &at, nullptr, 1); }

void CRecordingContext::DrawTriangles(const CPosition* positions, const CVector* normals, int count) {
  if (!positions || count < 3) return;
  // Positions left over from an incomplete triangle are dropped: 8 given, 8 - 2 = 6 recorded.
  Record(CRecordedDraw::kTriangles, positions, normals, count - count % 3);
}

void CRecordingContext::DrawTriangleStrip(const CPosition* positions, const CVector* normals, int count) {
  if (!positions || count < 3) return;
  // A strip is kept whole, since each position after the second adds a triangle: 5 positions make
  // 3.
  Record(CRecordedDraw::kTriangleStrip, positions, normals, count);
}

size_t CRecordingContext::CountOf(CRecordedDraw::Kind kind) const {
  return size_t(
      std::count_if(draws_.begin(), draws_.end(), [kind](const CRecordedDraw& d) { return d.kind == kind; }));
}

void CRecordingContext::Forget() {
  draws_.clear();
  commits_ = lineBatches_ = clears_ = frames_ = 0;
}
