#pragma once
// The placement of a scene object: the origin matrix (its geometry relative to its pivot) and the
// local matrix (the pivot in the parent's space), the two parameter sets they are built from and
// taken apart into, and the products the rest of the system asks for, each cached under a bit of
// one cache word that every change clears whole.
//
// The local matrix is the authoritative placement: the parameters are taken from it
// (UpdateParams) before they are read or keyed, and it is rebuilt from them (UpdateMatrix) after
// they change.
#include <cstdint>

#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"
#include "scene/CLastStep.h"
#include "scene/animation/CSplinePoint.h"

class C3dObject;

struct CTransformParams {
  CSplinePoint position;  // x, y, z and the spline settings of a position key
  C3dQuaternion orientation;
  C3dVector scale;
  C3dVector shear;  // row 1 on row 0, row 2 on row 0, row 2 on row 1

  // Position 0 with its settings cleared, identity orientation, scale 1, shear 0.
  void Reset();
};

// Linear part = scale x shear x rotation (row vectors): a point is scaled, sheared, rotated and
// then moved by the position. With `rotation` given its linear part replaces the orientation's.
void ComposeMatrix(const CTransformParams& params, C3dMatrix& out, const C3dMatrix* rotation = nullptr);
// The inverse of ComposeMatrix by Gram-Schmidt on the rows; a mirrored matrix gives negative
// scales and a proper rotation. With `rotation` given it receives the unit rows and the
// orientation is left alone. A degenerate matrix (a zero-length row, rows in one plane) would
// give non-finite factors: the parameters are then left as they were and the answer is false.
bool DecomposeMatrix(const C3dMatrix& matrix, CTransformParams& params, C3dMatrix* rotation = nullptr);

class CObjectTransform {
 public:
  enum CacheBits : uint32_t {
    kOriginLocal = 0x1,
    kWorld = 0x2,
    kInverseWorld = 0x4,
    kLocalToWorld = 0x8,
    kInverseLocalToWorld = 0x10,
    kDecomposedLocalToWorld = 0x20,
  };

  explicit CObjectTransform(C3dObject* owner);
  CObjectTransform(const CObjectTransform&) = delete;
  CObjectTransform& operator=(const CObjectTransform&) = delete;

  // Both matrices identity, both parameter sets reset, every cache stale.
  void Reset();
  void UpdateMatrix();        // local matrix from the object parameters
  void UpdateParams();        // object parameters from the local matrix
  void UpdateOriginMatrix();  // origin matrix from the origin parameters
  void UpdateOriginParams();  // origin parameters from the origin matrix
  void Invalidate() { cache_ = 0; }
  uint32_t CacheBits() const { return cache_; }

  // Origin x local-to-world: what rendering, bounds and picking use.
  const C3dMatrix& WorldMatrix();
  const C3dMatrix& InverseWorldMatrix();
  // The pivot's placement in world space, through the parent's pivot placement filtered by the
  // owner's inheritance flags. The parent's origin matrix never enters it.
  const C3dMatrix& LocalToWorld();
  const C3dMatrix& InverseLocalToWorld();
  const CTransformParams& DecomposedLocalToWorld();
  // Origin x local, cached under kOriginLocal (the hierarchy walker's step).
  const C3dMatrix& OriginTimesLocal();

  C3dObject* Owner() const { return owner_; }
  const C3dMatrix& OriginMatrix() const { return origin_; }
  const C3dMatrix& LocalMatrix() const { return local_; }
  // Writers of the matrices: every cache goes stale.
  void SetOriginMatrix(const C3dMatrix& m) {
    origin_ = m;
    cache_ = 0;
  }
  void SetLocalMatrix(const C3dMatrix& m) {
    local_ = m;
    cache_ = 0;
  }
  C3dMatrix& MutableOriginMatrix() {
    cache_ = 0;
    return origin_;
  }
  C3dMatrix& MutableLocalMatrix() {
    cache_ = 0;
    return local_;
  }
  CTransformParams& OriginParams() { return originParams_; }
  CTransformParams& ObjectParams() { return objectParams_; }
  const CTransformParams& OriginParams() const { return originParams_; }
  const CTransformParams& ObjectParams() const { return objectParams_; }
  // The last interactive step, for repeating it on a copy.
  CLastStep& LastStep() { return lastStep_; }
  const CLastStep& LastStep() const { return lastStep_; }

 private:
  uint32_t cache_ = 0;
  C3dObject* owner_;
  C3dMatrix origin_;
  C3dMatrix local_;
  C3dMatrix originLocal_;
  C3dMatrix world_;
  C3dMatrix inverseWorld_;
  C3dMatrix localToWorld_;
  C3dMatrix inverseLocalToWorld_;
  CTransformParams decomposedLocalToWorld_;
  CTransformParams originParams_;
  CTransformParams objectParams_;
  CLastStep lastStep_;
};
