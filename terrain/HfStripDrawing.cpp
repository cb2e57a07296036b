/*
 * Cuts the triangles of height field strips at horizontal planes and draws what remains through a
 * kernel context. Both drawing functions take one triangle at a time, clip it into a convex
 * polygon and hand that to DrawFan, which splits it into triangles again. With a colour table,
 * each polygon first sets the context's diffuse colour from its mean height. The polygons live on
 * the stack and nothing is gathered across a strip, so every visible piece is a draw call of its
 * own.
 */
#include "terrain/HfStripDrawing.h"

#include <algorithm>
#include <cmath>

#include "ostrum/CContextBase.h"

const CRGBAColor& HfHeightColours::At(float y) const {
  const float t = (y * scale + offset) * float(kEntries - 1);
  // Rounds to the nearest entry: h = 0.5 gives 127.5 and so entry 128. Heights out of range take
  // the end entries, and a value that is not finite takes entry 0, since converting it to int
  // would be undefined.
  const int i = std::isfinite(t) ? int(std::clamp(t + 0.5f, 0.0f, float(kEntries - 1))) : 0;
  return table[i];
}

namespace {

// A convex polygon of at most a triangle cut by two planes.
struct ClipPolygon {
  // Each cut adds at most one corner to a convex polygon, so a triangle cut twice has at most
  // five.
  static constexpr int kMax = 8;
  CPosition p[kMax];
  CVector n[kMax];
  int count = 0;
};

// Keeps the part where sign * (y - height) >= 0.
void ClipAt(const ClipPolygon& in, ClipPolygon& out, float height, float sign) {
  // Emptied before in is read, so in and out must be different polygons.
  out.count = 0;
  for (int i = 0; i < in.count; ++i) {
    const int j = (i + 1) % in.count;
    const float di = sign * (in.p[i].y - height), dj = sign * (in.p[j].y - height);
    if (di >= 0) {
      out.p[out.count] = in.p[i];
      out.n[out.count++] = in.n[i];
    }
    if ((di >= 0) != (dj >= 0)) {
      // The ends lie on different sides, so the divisor is not zero: di = 3 and dj = -1 cut at t =
      // 0.75. The new corner takes the plane's height itself, leaving no rounding gap along the
      // cut.
      const float t = di / (di - dj);
      CPosition& p = out.p[out.count];
      CVector& n = out.n[out.count++];
      p.Set(in.p[i].x + t * (in.p[j].x - in.p[i].x), height, in.p[i].z + t * (in.p[j].z - in.p[i].z));
      n.Set(in.n[i].x + t * (in.n[j].x - in.n[i].x), in.n[i].y + t * (in.n[j].y - in.n[i].y),
            in.n[i].z + t * (in.n[j].z - in.n[i].z));
    }
  }
}

void DrawFan(CContextBase& context, const ClipPolygon& poly, const HfHeightColours* colours) {
  if (poly.count < 3) return;
  if (colours) {
    float y = 0;
    for (int i = 0; i < poly.count; ++i) y += poly.p[i].y;
    context.SetDiffuse(colours->At(y / float(poly.count)));
  }
  CPosition p[3 * (ClipPolygon::kMax - 2)];
  CVector n[3 * (ClipPolygon::kMax - 2)];
  int k = 0;
  // Fans out from corner 0: five corners make three triangles, or nine vertices.
  for (int i = 1; i + 1 < poly.count; ++i) {
    p[k] = poly.p[0], n[k++] = poly.n[0];
    p[k] = poly.p[i], n[k++] = poly.n[i];
    p[k] = poly.p[i + 1], n[k++] = poly.n[i + 1];
  }
  context.DrawTriangles(p, n, k);
}

// Triangle k of the strip with the strip's winding.
void StripTriangle(const CPosition* positions, const CVector* normals, const int32_t* indices, int32_t k,
                   ClipPolygon& out) {
  // Odd triangles swap their first two entries: k = 3 uses entries 4, 3 and 5.
  const int32_t a = indices[k + (k & 1)], b = indices[k + 1 - (k & 1)], c = indices[k + 2];
  out.count = 3;
  out.p[0] = positions[a], out.p[1] = positions[b], out.p[2] = positions[c];
  if (normals) {
    out.n[0] = normals[a], out.n[1] = normals[b], out.n[2] = normals[c];
  } else {
    for (CVector& n : out.n) n.Set(0, 1, 0);
  }
}

}  // namespace

void DrawClippedTriStrip(CContextBase& context, const CPosition* positions, const CVector* normals,
                         const int32_t* indices, int32_t count, float upper, float lower,
                         const HfHeightColours* colours) {
  ClipPolygon tri, low, both;
  for (int32_t k = 0; k + 2 < count; ++k) {
    StripTriangle(positions, normals, indices, k, tri);
    ClipAt(tri, low, lower, 1.0f);
    // The negative sign turns the test round, keeping what lies at or below upper. A triangle
    // wholly outside the band ends with no corners and DrawFan skips it.
    ClipAt(low, both, upper, -1.0f);
    DrawFan(context, both, colours);
  }
}

void DrawTriStripCap(CContextBase& context, const CPosition* positions, const int32_t* indices, int32_t count,
                     float height, bool up, const HfHeightColours* colours) {
  ClipPolygon tri, cut;
  for (int32_t k = 0; k + 2 < count; ++k) {
    StripTriangle(positions, nullptr, indices, k, tri);
    ClipAt(tri, cut, height, up ? 1.0f : -1.0f);
    for (int i = 0; i < cut.count; ++i) {
      // Dropping the cut-off part straight onto the plane covers the opening that clipping leaves
      // there.
      cut.p[i].y = height;
      cut.n[i].Set(0, up ? 1.0f : -1.0f, 0);
    }
    DrawFan(context, cut, colours);
  }
}
