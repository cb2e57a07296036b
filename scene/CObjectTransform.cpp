/*
 * Converts placements between matrices and editable parameters, and derives an object's world
 * matrices from its own matrices and its parent's placement. The products are computed on demand:
 * a request climbs the parent chain through LocalToWorld, and each result is kept under its own
 * cache bit. Clearing the cache word affects this object alone, so cached products of its
 * descendants need their own invalidation after a move. The returned references point into members
 * and change with the next recomputation.
 */
#include "scene/CObjectTransform.h"

#include <cmath>

#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"

void CTransformParams::Reset() {
  position.x = position.y = position.z = 0.0;
  position.ClearSpline();
  orientation.SetIdentity();
  scale = C3dVector(1.0, 1.0, 1.0);
  shear = C3dVector(0.0, 0.0, 0.0);
}

namespace {

// Works on the three linear columns only; the two rows must differ, because the source is read
// while the target is written.
void AddScaledRow(C3dMatrix& m, int to, int from, double factor) {
  for (int c = 0; c < 3; ++c) m.m[to][c] += factor * m.m[from][c];
}

void ScaleRow(C3dMatrix& m, int row, double factor) {
  for (int c = 0; c < 3; ++c) m.m[row][c] *= factor;
}

double RowDot(const C3dMatrix& m, int a, int b) {
  return m.m[a][0] * m.m[b][0] + m.m[a][1] * m.m[b][1] + m.m[a][2] * m.m[b][2];
}

double RowLength(const C3dMatrix& m, int row) { return std::sqrt(RowDot(m, row, row)); }

bool Finite(const C3dVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Scaling comes after shearing, so each factor also multiplies the shear already added to its row.
// With identity rotation, shear.x = 1/3 and scale.y = 3, row 1 goes from (0, 1, 0) to (1/3, 1, 0)
// and then to (1, 3, 0).
void ComposeMatrix(const CTransformParams& params, C3dMatrix& out, const C3dMatrix* rotation) {
  out.SetIdentity();
  if (rotation) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) out.m[r][c] = rotation->m[r][c];
  } else {
    out.SetRotation(params.orientation);
  }
  // Shear with the rows as they stand: row 2 first, so that it sees the unsheared row 1.
  AddScaledRow(out, 2, 0, params.shear.y);
  AddScaledRow(out, 2, 1, params.shear.z);
  AddScaledRow(out, 1, 0, params.shear.x);
  ScaleRow(out, 0, params.scale.x);
  ScaleRow(out, 1, params.scale.y);
  ScaleRow(out, 2, params.scale.z);
  out.m[3][0] = params.position.x;
  out.m[3][1] = params.position.y;
  out.m[3][2] = params.position.z;
}

// Works on a copy and writes the parameters only after the checks have passed. Only x, y and z of
// the position are replaced, so its spline settings survive.
bool DecomposeMatrix(const C3dMatrix& matrix, CTransformParams& params, C3dMatrix* rotation) {
  C3dMatrix m = matrix;
  C3dVector scale, shear;
  scale.x = RowLength(m, 0);
  ScaleRow(m, 0, 1.0 / scale.x);
  const double d01 = RowDot(m, 0, 1);
  AddScaledRow(m, 1, 0, -d01);
  scale.y = RowLength(m, 1);
  ScaleRow(m, 1, 1.0 / scale.y);
  // The dot product was measured before row 1 was normalized, while composing scales after
  // shearing, so the row's scale is divided out. Rows (2, 0, 0) and (1, 3, 0) give scale.x = 2, a
  // dot product of 1, scale.y = 3 and shear.x = 1/3.
  shear.x = d01 / scale.y;
  const double d02 = RowDot(m, 0, 2);
  AddScaledRow(m, 2, 0, -d02);
  const double d12 = RowDot(m, 1, 2);
  AddScaledRow(m, 2, 1, -d12);
  scale.z = RowLength(m, 2);
  ScaleRow(m, 2, 1.0 / scale.z);
  shear.y = d02 / scale.z;
  shear.z = d12 / scale.z;
  // A zero length has already been divided by at this point; the infinities or NaNs this produced
  // are caught here, before they can reach the parameters.
  if (!Finite(scale) || !Finite(shear) || scale.x == 0.0 || scale.y == 0.0 || scale.z == 0.0) return false;
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0;
  // Negating three rows flips the sign of the determinant, and negating the three scales cancels
  // it in the product, so the shear stays valid. A mirror in x alone therefore comes out as scale
  // (-1, -1, -1) with a half turn about x.
  if (m.Determinant() < 0.0) {
    for (int r = 0; r < 3; ++r) ScaleRow(m, r, -1.0);
    scale = -scale;
  }
  params.position.x = matrix.m[3][0];
  params.position.y = matrix.m[3][1];
  params.position.z = matrix.m[3][2];
  params.scale = scale;
  params.shear = shear;
  if (rotation) {
    *rotation = m;
  } else {
    m.GetRotation(params.orientation);
  }
  return true;
}

CObjectTransform::CObjectTransform(C3dObject* owner) : owner_(owner) {
  originLocal_.SetIdentity();
  world_.SetIdentity();
  inverseWorld_.SetIdentity();
  localToWorld_.SetIdentity();
  inverseLocalToWorld_.SetIdentity();
  decomposedLocalToWorld_.Reset();
  Reset();
}

// The derived matrices keep their old contents, which is harmless as their bits are cleared; the
// last interactive step is not reset.
void CObjectTransform::Reset() {
  origin_.SetIdentity();
  local_.SetIdentity();
  originParams_.Reset();
  objectParams_.Reset();
  cache_ = 0;
}

void CObjectTransform::UpdateMatrix() {
  ComposeMatrix(objectParams_, local_);
  cache_ = 0;
}

// A degenerate local matrix leaves the object parameters at their previous values.
void CObjectTransform::UpdateParams() {
  cache_ = 0;
  DecomposeMatrix(local_, objectParams_);
}

void CObjectTransform::UpdateOriginMatrix() {
  ComposeMatrix(originParams_, origin_);
  cache_ = 0;
}

void CObjectTransform::UpdateOriginParams() {
  cache_ = 0;
  DecomposeMatrix(origin_, originParams_);
}

const C3dMatrix& CObjectTransform::OriginTimesLocal() {
  if (!(cache_ & kOriginLocal)) {
    C3dMatrix::Multiply(origin_, local_, originLocal_);
    cache_ |= kOriginLocal;
  }
  return originLocal_;
}

const C3dMatrix& CObjectTransform::WorldMatrix() {
  if (cache_ & kWorld) return world_;
  // With a parent, the origin is applied to the pivot placement, which includes the inheritance
  // filter. Without one, origin x local is already the world matrix and LocalToWorld is not
  // consulted.
  if (owner_ && owner_->Parent()) {
    const C3dMatrix& placement = LocalToWorld();
    C3dMatrix::Multiply(origin_, placement, world_);
  } else {
    world_ = OriginTimesLocal();
  }
  cache_ |= kWorld;
  return world_;
}

const C3dMatrix& CObjectTransform::InverseWorldMatrix() {
  if (!(cache_ & kInverseWorld)) {
    WorldMatrix().Inverse(inverseWorld_);
    cache_ |= kInverseWorld;
  }
  return inverseWorld_;
}

const C3dMatrix& CObjectTransform::LocalToWorld() {
  if (cache_ & kLocalToWorld) return localToWorld_;
  // The view camera being dragged keeps the placement it had when the drag began.
  if (const CDocumentModel* document = owner_ ? owner_->Document() : nullptr)
    if (document->InteractiveDrag() && document->TransformToolInUse() &&
        document->CurrentViewCamera() == owner_)
      return localToWorld_;
  // The return above leaves the cache bit clear, so the first request after the drag computes the
  // placement afresh.
  C3dObject* parent = owner_ ? owner_->Parent() : nullptr;
  if (!parent) {
    localToWorld_ = local_;
  } else {
    const uint32_t flags = owner_->Flags();
    // With no filter bit set the parent's matrix is used directly, which spares the decomposition
    // and its rounding.
    if (!(flags & C3dObject::kInheritanceFilterBits)) {
      C3dMatrix::Multiply(local_, parent->Transform().LocalToWorld(), localToWorld_);
    } else {
      // A copy, because the parent's cached parameters also serve its other children, which may
      // filter differently.
      CTransformParams filtered = parent->Transform().DecomposedLocalToWorld();
      if (flags & C3dObject::kNoInheritSize) filtered.scale = C3dVector(1.0, 1.0, 1.0);
      if (flags & C3dObject::kNoInheritRotation) filtered.orientation.SetIdentity();
      if (flags & C3dObject::kNoInheritOffset) filtered.position.SetPosition(C3dVector(0.0, 0.0, 0.0));
      if (flags & C3dObject::kNoInheritShear) filtered.shear = C3dVector(0.0, 0.0, 0.0);
      // Drops both the scale and the position of the parent, while its rotation and shear still
      // pass unless their own bits are set.
      if (flags & C3dObject::kNoInheritDistance) {
        filtered.scale = C3dVector(1.0, 1.0, 1.0);
        filtered.position.SetPosition(C3dVector(0.0, 0.0, 0.0));
      }
      C3dMatrix parentPlacement;
      ComposeMatrix(filtered, parentPlacement);
      C3dMatrix::Multiply(local_, parentPlacement, localToWorld_);
    }
  }
  cache_ |= kLocalToWorld;
  return localToWorld_;
}

const C3dMatrix& CObjectTransform::InverseLocalToWorld() {
  if (!(cache_ & kInverseLocalToWorld)) {
    LocalToWorld().Inverse(inverseLocalToWorld_);
    cache_ |= kInverseLocalToWorld;
  }
  return inverseLocalToWorld_;
}

// Children with inheritance filters read this, so a parent's placement is taken apart once and
// shared until its cache is cleared.
const CTransformParams& CObjectTransform::DecomposedLocalToWorld() {
  if (!(cache_ & kDecomposedLocalToWorld)) {
    DecomposeMatrix(LocalToWorld(), decomposedLocalToWorld_);
    cache_ |= kDecomposedLocalToWorld;
  }
  return decomposedLocalToWorld_;
}
