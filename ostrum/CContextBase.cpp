/*
 * Keeps the drawing settings that concrete contexts read when they draw, and creates the objects
 * drawn with them. Setters only store values, so a change shows in later drawing and their order
 * matters just where two of them write the same field. Unusable arguments are either clamped or
 * refused with the old value kept, depending on the method. The creating methods report a refused
 * request or a failed allocation as null.
 */
#include "ostrum/CContextBase.h"

#include "ostrum/COptGeometry.h"
#include "ostrum/COptNode.h"
#include "ostrum/COptVertexSet.h"

#include <algorithm>
#include <cmath>
#include <new>

void CContextBase::SetEmission(const CRGBAColor& c) {
  state_.material.emission = c;
  state_.color = c;
}

// Replaces the current colour too, so a line colour meant to differ from the emission has to be
// set after this call.
void CContextBase::SetMaterial(const COstrumMaterial& m) {
  state_.material = m;
  state_.color = m.emission;
}

void CContextBase::SetLineStipple(int32_t factor, uint16_t pattern) {
  state_.stippleFactor = std::clamp(factor, 1, 256);
  state_.stipplePattern = pattern;
}

bool CContextBase::SetDepthFunction(uint32_t code) {
  if (code < kDepthNever || code > kDepthAlways) return false;
  state_.depthFunction = code;
  return true;
}

void CContextBase::SetPolygonMode(int32_t mode, int32_t face) {
  // Slot 0 is the back and slot 1 the front; any face other than 0 selects the front.
  state_.polygonMode[face == 0 ? 0 : 1] = mode == kOutlines ? kOutlines : kFilled;
}

bool CContextBase::GetMatrix(int32_t kind, CMatrix& out) const {
  switch (kind) {
    case kProjectionMatrix:
      out = projection_.Top();
      return true;
    case kViewMatrix:
      out = view_;
      return true;
    case kModelMatrix:
      out = model_.Top();
      return true;
    default:
      return false;
  }
}

bool CContextBase::SetLight(int index, const COstrumLight& light) {
  if (index < 0 || index >= kLightCount) return false;
  lights_[index] = light;
  return true;
}

const COstrumLight& CContextBase::Light(int index) const {
  // Reading clamps where SetLight refuses: index 9 returns light 7 here, but changes nothing
  // there.
  return lights_[std::clamp(index, 0, kLightCount - 1)];
}

// The corner order decides the side: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1), and swapping
// the last two gives (0, 0, -1).
CVector CContextBase::FaceNormal(const CPosition& a, const CPosition& b, const CPosition& c) {
  const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length > 0) {
    nx /= length;
    ny /= length;
    nz /= length;
  }
  return {nx, ny, nz};
}

CContextBase::~CContextBase() = default;

bool CContextBase::Resize(int width, int height) {
  if (width < 1 || height < 1) return false;
  width_ = width;
  height_ = height;
  return true;
}

bool CContextBase::SetOption(int32_t option, bool on) {
  switch (option) {
    case kOptionRoundPoints:
      state_.roundPoints = on;
      return true;
    case kOptionDither:
      state_.dither = on;
      return true;
    default:
      return false;
  }
}

bool CContextBase::Option(int32_t option) const {
  switch (option) {
    case kOptionRoundPoints:
      return state_.roundPoints;
    case kOptionDither:
      return state_.dither;
    default:
      return false;
  }
}

COstrumMaterial* CContextBase::CreateMaterial() {
  if (int32_t(materials_.size()) >= kMaxMaterials) return nullptr;
  std::unique_ptr<COstrumMaterial> m(new (std::nothrow) COstrumMaterial());
  if (!m) return nullptr;
  try {
    // The vector holds pointers, so its growth leaves earlier materials where they are and the
    // addresses handed out stay valid.
    materials_.push_back(std::move(m));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return materials_.back().get();
}

std::unique_ptr<COptNode> CContextBase::CreateNode() {
  return std::unique_ptr<COptNode>(new (std::nothrow) COptNode());
}

std::unique_ptr<COptGeometry> CContextBase::CreateFixedGeo(int32_t shape, int32_t count,
                                                           const float sizes[3]) {
  if (!sizes || !COptGeometry::IsKnownShape(shape)) return nullptr;
  std::unique_ptr<COptGeometry> g(new (std::nothrow) COptGeometry(shape, count, sizes));
  if (!g || !g->Build()) return nullptr;
  return g;
}

std::unique_ptr<COptVertexSet> CContextBase::CreateVertexSet(int32_t count) {
  if (count < 1 || count > kMaxVertexSet) return nullptr;
  try {
    // A plain new inside the try also turns a bad_alloc thrown by the constructor into null.
    return std::unique_ptr<COptVertexSet>(new COptVertexSet(*this, count));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CMatrix CContextBase::EffectiveProjection() const {
  // The size test also prevents a division by zero before the first Resize. Clip space spans 2
  // units across the picture, so 10 pixels right at width 200 is a shift of 0.1; y is negated
  // because clip space points up.
  if ((offsetX_ == 0 && offsetY_ == 0) || width_ < 1 || height_ < 1) return projection_.Top();
  // A shift in clip space after the projection: pixels right and down.
  return CMatrix::Product(projection_.Top(), CMatrix::Translation(2.0f * offsetX_ / float(width_),
                                                                  -2.0f * offsetY_ / float(height_), 0));
}
