/*
 * Keeps two equally long vertex arrays: SetVertex changes the working one, Submit copies it whole
 * into the submitted one, and DrawPoints reads the submitted one alone. An edit therefore shows in
 * drawn points only after the next Submit.
 */
#include "ostrum/COptVertexSet.h"

#include <algorithm>

#include "ostrum/CContextBase.h"

COptVertexSet::COptVertexSet(CContextBase& context, int32_t count)
    : context_(context), vertices_(size_t(count), CPosition{0, 0, 0}), submitted_(vertices_) {}

COptVertexSet::~COptVertexSet() = default;

bool COptVertexSet::SetVertex(int32_t index, const CPosition& p) {
  if (index < 0 || index >= Count()) return false;
  vertices_[size_t(index)] = p;
  return true;
}

const CPosition& COptVertexSet::Vertex(int32_t index) const {
  return vertices_[size_t(std::clamp(index, 0, Count() - 1))];
}

const CPosition& COptVertexSet::SubmittedVertex(int32_t index) const {
  return submitted_[size_t(std::clamp(index, 0, Count() - 1))];
}

void COptVertexSet::Submit() {
  // Both arrays get their length in the constructor and keep it, so the copy always fits.
  std::copy(vertices_.begin(), vertices_.end(), submitted_.begin());
  ++submits_;
}

void COptVertexSet::DrawPoints(const uint16_t* list, int32_t count) {
  // The width is noted even when the list is null or empty and nothing is drawn.
  lastListBits_ = 16;
  for (int32_t i = 0; list && i < count; ++i)
    if (list[i] < submitted_.size()) context_.DrawPoint(submitted_[list[i]]);
}

void COptVertexSet::DrawPoints(const uint32_t* list, int32_t count) {
  lastListBits_ = 32;
  for (int32_t i = 0; list && i < count; ++i)
    if (list[i] < submitted_.size()) context_.DrawPoint(submitted_[list[i]]);
}
