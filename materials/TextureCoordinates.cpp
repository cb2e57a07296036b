// The material's mapping step: a hit turned into a texture's own space (a point u, v, w and the
// two surface directions in which u and v grow) by the texture's mapping kind, scale, offset and
// rotation. The texture itself never transforms points.
#include <algorithm>
#include <cmath>

#include "materials/C3dBaseTexture.h"
#include "materials/CMaterialHit.h"
#include "materials/CTextureCache.h"
#include "materials/CTextureQuery.h"
#include "materials/texture/TxtPatterns.h"
#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"

namespace {

constexpr FourCC kSphereKind = MakeFourCC("sphr");

void Store(double out[3], double x, double y, double z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

void Store(double out[3], const C3dVector& v) { Store(out, v.x, v.y, v.z); }

// Unit length; a zero vector stays zero instead of turning into non-numbers.
C3dVector Normalized(const C3dVector& v) {
  const double lengthSq = v.LengthSq();
  return lengthSq > 0.0 ? v * CMath::sqrtinv_(lengthSq) : v;
}

// The world matrix's normal transform of a direction, to unit length.
C3dVector WorldDirection(const C3dMatrix& world, const C3dVector& v) {
  C3dVector out;
  world.TransformNormal(out, v);
  return Normalized(out);
}

// A box extent that divides: 0 counts as 1.
double Extent(double lo, double hi) {
  const double extent = hi - lo;
  return extent == 0.0 ? 1.0 : extent;
}

// Anything below 0 (a non-number too) gives 0, anything above 1 gives 1.

// The angle about y of the direction (x, z), measured so that +z gives 0. Along z = 0 the value
// is the one approached from z > 0 (pi/2 for x < 0, -pi/2 for x > 0), and 0 on the axis itself.
double Longitude(double x, double z) {
  if (z > 0.0) return std::atan(-x / z);
  if (z < 0.0) return std::atan(-x / z) + CMath::pi_;
  if (x < 0.0) return CMath::pi_ / 2.0;
  return x > 0.0 ? -CMath::pi_ / 2.0 : 0.0;
}

// Longitude and polar angle of a unit vector as u, v in 0..1.
C3dVector Spherical(const C3dVector& n) {
  double theta = CMath::pi_ / 2.0;
  if (n.y != 0.0) {
    // Rounding may leave |n.y| a hair above 1.
    theta = std::atan(std::sqrt(std::max(0.0, 1.0 - n.y * n.y)) / n.y);
    if (n.y < 0.0) theta += CMath::pi_;
  }
  return C3dVector(Longitude(n.x, n.z) / CMath::_2pi_, (CMath::pi_ - theta) / CMath::pi_, 1.0);
}

// The unturned quaternion, positive zeros included: its rotation matrix is the identity
// exactly, and so is the identity times it, so the product can be skipped per sample.
bool IsExactIdentity(const C3dQuaternion& q) {
  return q.w == 1.0 && q.x == 0.0 && q.y == 0.0 && q.z == 0.0 && !std::signbit(q.x) && !std::signbit(q.y) &&
         !std::signbit(q.z);
}

// The identity scaled and then offset, applied to p: the same products and sums, in the same
// order, as building that matrix and transforming p through it (0 times a scale is kept, as it
// is -0 for a negative scale and not a number for an infinite one), without the matrix.
C3dVector ScaleAndOffset(const C3dVector& p, const C3dVector& s, const C3dVector& o) {
  const double zx = 0.0 * s.x, zy = 0.0 * s.y, zz = 0.0 * s.z;
  return C3dVector(p.x * s.x + p.y * zx + p.z * zx + (0.0 + o.x),
                   p.x * zy + p.y * s.y + p.z * zy + (0.0 + o.y),
                   p.x * zz + p.y * zz + p.z * s.z + (0.0 + o.z));
}

}  // namespace

bool CTextureCache::ReadsSurfaceParameters() const {
  for (uint32_t i = 0; i < count_; ++i) {
    const int32_t kind = entries_[i].texture->MappingMode();
    if (kind == C3dBaseTexture::kMapSurface || kind == C3dBaseTexture::kMapSurfaceWorldScaled) return true;
  }
  return false;
}

void C3dBaseMaterial::ComputeTextureCoords(const CMaterialHit& hit, CTextureQuery& query,
                                           const C3dBaseTexture& texture) {
  Store(query.point, 0.0, 0.0, 0.0);
  Store(query.tangentU, 0.0, 0.0, 0.0);
  Store(query.tangentV, 0.0, 0.0, 0.0);
  const uint32_t mappingFlags = texture.MappingFlags();
  query.mirror = uint8_t(mappingFlags & 1u);
  const bool picture = texture.GetKind() == C3dBaseTexture::kPictureKind;
  const bool bumpQuery = query.mode == CTextureQuery::kBumpQuery;

  C3dVector s = texture.Scale();
  if (picture) {
    const auto pictureScale = [&](double x) { return (mappingFlags & 2u) ? 1.0 - x : 17.0 * x + 1.0; };
    s = C3dVector(pictureScale(s.x), pictureScale(s.y), pictureScale(s.z));
  }

  C3dObject* reference = hit.subObject ? hit.subObject : hit.object;
  static const C3dBox kNoBox(C3dVector(0.0, 0.0, 0.0), C3dVector(0.0, 0.0, 0.0));
  static const C3dMatrix kIdentity = [] {
    C3dMatrix m;
    m.SetIdentity();
    return m;
  }();
  const C3dBox& box = reference ? reference->GetLocalBounds() : kNoBox;
  const C3dMatrix& world = reference ? reference->Transform().WorldMatrix() : kIdentity;

  const int32_t kind = texture.MappingMode();
  C3dVector p(0.0, 0.0, 0.0);
  C3dVector scale = s;
  switch (kind) {
    case C3dBaseTexture::kMapObjectBox:
      p = hit.objectPoint;
      scale = C3dVector(s.x / Extent(box.min.x, box.max.x), s.y / Extent(box.min.y, box.max.y),
                        s.z / Extent(box.min.z, box.max.z));
      break;
    case C3dBaseTexture::kMapWorld:
    case C3dBaseTexture::kMapWorldFlat:
      p = hit.worldPoint;
      scale = s * 0.5;
      break;
    case C3dBaseTexture::kMapSurface:
      p = C3dVector(hit.u, hit.v, 1.0);
      break;
    case C3dBaseTexture::kMapSurfaceWorldScaled:
      p = C3dVector(hit.u, hit.v, 1.0);
      scale = C3dVector(s.x * (world.m[0][0] + world.m[0][1] + world.m[0][2]) / 2.0,
                        s.y * (world.m[1][0] + world.m[1][1] + world.m[1][2]) / 2.0,
                        s.z * (world.m[2][0] + world.m[2][1] + world.m[2][2]) / 2.0);
      break;
    case C3dBaseTexture::kMapSpherical:
      p = Spherical(Normalized(hit.objectPoint));
      break;
    case C3dBaseTexture::kMapCylindrical: {
      const C3dVector& o = hit.objectPoint;
      p = C3dVector(Longitude(o.x, o.z) / CMath::_2pi_, (o.y - box.min.y) / Extent(box.min.y, box.max.y),
                    1.0);
      break;
    }
    case C3dBaseTexture::kMapNormalSpherical:
      p = Spherical(Normalized(hit.normal));
      break;
    case C3dBaseTexture::kMapNoise: {
      const C3dVector& o = hit.objectPoint;
      p = C3dVector(FourOctaveNoise(10.0 * o.x, 10.0 * o.y, 10.0 * o.z, 2),
                    FourOctaveNoise(10.0 * o.y, 10.0 * o.x, -10.0 * o.z, 2), 1.0);
      break;
    }
    case C3dBaseTexture::kMapFromAbove:
    case C3dBaseTexture::kMapAlongZ: {
      const C3dVector& o = hit.objectPoint;
      const bool sphere = reference && reference->GetKind() == kSphereKind;
      // Points on the far side of the projection get the offset's fixed point and nothing else.
      const bool hidden = kind == C3dBaseTexture::kMapFromAbove
                              ? (sphere ? (box.min.y + box.max.y) / 2.0 : box.min.y) > o.y
                              : (sphere ? (box.min.z + box.max.z) / 2.0 : box.max.z) < o.z;
      if (hidden) {
        Store(query.point, texture.Offset().x, texture.Offset().y, 1.0);
        return;
      }
      p = kind == C3dBaseTexture::kMapFromAbove ? C3dVector(o.x, o.z, 1.0) : C3dVector(o.x, o.y, 1.0);
      break;
    }
    default:
      return;  // no such mapping: the point stays at the origin
  }

  const C3dQuaternion& rotation = texture.Rotation();
  const C3dVector& offset = texture.Offset();
  // The point goes straight into the query, where the kinds below adjust it: kept aside in a
  // vector it was written in parts and read back whole, which stalls.
  double* const point = query.point;
  if (rotation.w != 0.0 && !IsExactIdentity(rotation)) {
    C3dMatrix m;
    m.SetIdentity();
    C3dMatrix turn;
    turn.SetRotation(rotation);
    m *= turn;
    m.Scale(scale.x, scale.y, scale.z);
    m.Translate(offset.x, offset.y, offset.z);
    C3dVector turned;
    m.TransformPoint(p, turned);
    Store(point, turned);
  } else {
    Store(point, ScaleAndOffset(p, scale, offset));
  }

  bool wrap = true;
  switch (kind) {
    case C3dBaseTexture::kMapObjectBox:
      if (picture) {
        point[1] = point[2];
        Store(query.tangentU, 1.0, 0.0, 0.0);
        Store(query.tangentV, 0.0, 0.0, 1.0);
      }
      wrap = false;
      break;
    case C3dBaseTexture::kMapWorld:
      if (picture) {
        point[1] = -point[1];
        Store(query.tangentU, 1.0, 0.0, 0.0);
        Store(query.tangentV, 0.0, 1.0, 0.0);
      }
      wrap = picture;
      break;
    case C3dBaseTexture::kMapWorldFlat:
      point[1] = point[2];
      point[2] = 1.0;
      if (picture && bumpQuery) {
        Store(query.tangentU, 1.0, 0.0, 0.0);
        Store(query.tangentV, 0.0, 0.0, 1.0);
      }
      wrap = picture;
      break;
    case C3dBaseTexture::kMapSurface:
    case C3dBaseTexture::kMapSurfaceWorldScaled:
      point[2] = 1.0;
      if (bumpQuery) {
        Store(query.tangentU, WorldDirection(world, hit.dPdu));
        Store(query.tangentV, WorldDirection(world, hit.dPdv));
      }
      break;
    case C3dBaseTexture::kMapSpherical:
    case C3dBaseTexture::kMapCylindrical: {
      point[2] = 1.0;
      if (bumpQuery) {
        const C3dVector around =
            kind == C3dBaseTexture::kMapSpherical ? Normalized(hit.objectPoint) : C3dVector(hit.objectPoint);
        Store(query.tangentU, WorldDirection(world, C3dVector(-around.z, 0.0, around.x)));
        Store(query.tangentV, WorldDirection(world, C3dVector(0.0, 1.0, 0.0)));
      }
      break;
    }
    case C3dBaseTexture::kMapNormalSpherical:
      point[2] = 1.0;
      if (bumpQuery) {
        const C3dVector n = Normalized(hit.normal);
        Store(query.tangentU, -n.z, 0.0, n.x);
        Store(query.tangentV, -n.x, -1.0, -n.z);
      }
      break;
    case C3dBaseTexture::kMapNoise:
      point[2] = 1.0;
      if (bumpQuery) {
        Store(query.tangentU, 1.0, 0.0, 0.0);
        Store(query.tangentV, 0.0, 0.0, 1.0);
      }
      break;
    default: {  // the two projections
      // A box without extent divides by 0 here on purpose: a point above its minimum gives 1,
      // one at or below it 0.
      const double vMin = kind == C3dBaseTexture::kMapFromAbove ? box.min.z : box.min.y;
      const double vMax = kind == C3dBaseTexture::kMapFromAbove ? box.max.z : box.max.y;
      point[0] = Limit01((point[0] - box.min.x) / (box.max.x - box.min.x));
      point[1] = Limit01((point[1] - vMin) / (vMax - vMin));
      point[2] = 1.0;
      if (bumpQuery) {
        Store(query.tangentU, Normalized(world.Row(0)));
        Store(query.tangentV, Normalized(world.Row(kind == C3dBaseTexture::kMapFromAbove ? 2 : 1)));
      }
      wrap = false;
      break;
    }
  }
  if (wrap && query.mirror == 1) WrapMirrored(query);
}

void C3dBaseMaterial::WrapMirrored(CTextureQuery& query) {
  for (int i = 0; i < 2; ++i) {
    double x = query.point[i];
    const double a = x > 0.0 ? x - 2.0 * std::trunc(x / 2.0) : 2.0 - (-x - 2.0 * std::trunc(-x / 2.0));
    if (a > 1.0) {
      x = 2.0 - a;
      // Every other tile is mirrored, so the direction in which the coordinate grows turns.
      if (i == 0)
        query.tangentU[0] = -query.tangentU[0];
      else
        query.tangentV[1] = -query.tangentV[1];
    } else {
      x = a;
    }
    query.point[i] = std::min(x, 0.99);
  }
}
