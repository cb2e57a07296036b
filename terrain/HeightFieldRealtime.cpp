// The terrain in the real-time view: triangle strips built on the fly from the height map,
// thinned to the view's detail and cut at the clip heights.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ostrum/CContextBase.h"
#include "quorl/CSpoolMem.h"
#include "quorl/QuorlResults.h"
#include "scene/RealtimeDrawing.h"
#include "terrain/C3dHeightField.h"
#include "terrain/CHfStripBuffer.h"
#include "terrain/HfStripDrawing.h"

// The clip heights in vertex units: lo and hi bound the surface, mirrorTop (D) the mirrored
// surface from below, and twiceMirror (2c) mirrors a height: y' = 2c - y.
struct RealtimeHeights {
  // In a symmetric terrain with clipMin 0.25 and clipMax 0.75, lo is 16383.75, hi 49151.25,
  // twiceMirror 32767.5 and mirrorTop -16383.75. The mirrored slab then runs from mirrorTop up to
  // twiceMirror - lo = 16383.75, which is lo again, so the halves meet there. Only the mirrored
  // pass reads the last two values.
  float lo, hi, mirrorTop, twiceMirror;
  const HfHeightColours* colours;  // null: the material's colour
};

// Fills columns with rising sample indices that end at the edge, and returns how many there are,
// at most n. For n = 10 and detail 4 the step is 2 and the result is 0, 2, 4, 6, 9; the last gap
// takes up the remainder. DrawRealtimeSurface uses the same list for rows, since the map is
// square.
int32_t C3dHeightField::RealtimeColumns(int32_t n, int32_t detail, int32_t* columns) {
  if (n < 1) return 0;
  const int32_t count = std::clamp(detail, 1, n);
  const int32_t step = std::max(1, n / count);
  // Below full detail, count cells need count + 1 points; at full detail each sample is its own
  // point.
  const int32_t v = count == n ? n : count + 1;
  // The last column is always the edge, so that sides that are not a multiple of the step are
  // covered whole and the walls meet the surface.
  for (int32_t i = 0; i + 1 < v; ++i) columns[i] = i * step;
  columns[v - 1] = n - 1;
  return v;
}

// Writes one position and normal at index. With useGiven the height is taken as it stands and is
// never mirrored, which is how walls get their flat edge. It reads samples_, so the samples must
// be held, as DrawRealtime does before any drawing.
void C3dHeightField::SetRealtimeVertex(CHfStripBuffer& buffer, int32_t x, int32_t z, int32_t index,
                                       bool mirror, bool useGiven, float given) const {
  const int32_t n = Side(), h = n / 2;
  // Neighbours beyond the edge clamp to the edge sample, so border normals come from a one-sided
  // difference. A terrain that is not symmetric is centred on zero, so its heights run from
  // -32767.5 to 32767.5.
  auto height = [&](int32_t cx, int32_t cz) {
    cx = std::clamp(cx, 0, n - 1);
    cz = std::clamp(cz, 0, n - 1);
    const double s = samples_[size_t(cx) + size_t(cz) * size_t(n)];
    return symmetric_ ? s : s - 32767.5;
  };
  double y = useGiven ? double(given) : height(x, z);
  // This takes the unshifted heights of a symmetric terrain, the only kind that gets a mirrored
  // pass.
  if (mirror && !useGiven) y = double(clipMin_) * 131070.0 - y;
  buffer.Positions()[index].Set(float(x - h), float(y), float(z - h));
  // The surface's normal in object space from the neighbouring samples (one sample apart).
  const double dx = (height(x + 1, z) - height(x - 1, z)) * 0.5;
  const double dz = (height(x, z + 1) - height(x, z - 1)) * 0.5;
  // The 1 under the root is the normal's own y part, so the divisor can't be zero even on level
  // ground.
  const double inv = 1.0 / std::sqrt(dx * dx + 1.0 + dz * dz);
  buffer.Normals()[index].Set(float(-dx * inv), float(mirror ? -inv : inv), float(-dz * inv));
}

namespace {

// Copies the indexed vertices into consecutive arrays, because DrawTriangleStrip is given
// positions and normals in drawing order and no indices.
void DrawStrip(CContextBase& context, CHfStripBuffer& buffer, const int32_t* indices, int32_t count) {
  CPosition* p = buffer.StripPositions();
  CVector* nrm = buffer.StripNormals();
  for (int32_t k = 0; k < count; ++k) {
    p[k] = buffer.Positions()[indices[k]];
    nrm[k] = buffer.Normals()[indices[k]];
  }
  context.DrawTriangleStrip(p, nrm, count);
}

}  // namespace

// Builds one wall as pairs of vertices along an edge, one at the flat end and one on the surface.
// It fills the vertex buffer from index 0 and uses strip 0, the same storage as the surface rows,
// so each wall must be drawn before anything else is built.
void C3dHeightField::DrawRealtimeWall(CHfStripBuffer& buffer, uint32_t side, int32_t count, bool upper,
                                      const RealtimeHeights& heights) const {
  auto& context = *buffer.Context();
  const int32_t n = Side();
  const int32_t* columns = buffer.Columns();
  int32_t* strip = buffer.Strip(0);
  // Walking along the edge with the lower vertex first faces the walls at x = N - 1 and z = 0
  // outward; the other two take the surface vertex first.
  const bool lowerFirst = side == kWallRight || side == kWallFront;
  const float bottom = upper ? heights.lo : heights.mirrorTop;
  float nx = 0, nz = 0;
  if (side == kWallRight) nx = 1;
  if (side == kWallLeft) nx = -1;
  if (side == kWallFront) nz = -1;
  if (side == kWallBack) nz = 1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t along = columns[i];
    int32_t x = along, z = along;
    if (side == kWallRight) x = n - 1;
    if (side == kWallLeft) x = 0;
    if (side == kWallFront) z = 0;
    if (side == kWallBack) z = n - 1;
    const int32_t low = 2 * i + (lowerFirst ? 0 : 1), high = 2 * i + (lowerFirst ? 1 : 0);
    SetRealtimeVertex(buffer, x, z, low, false, true, bottom);
    SetRealtimeVertex(buffer, x, z, high, !upper, false, 0.0f);
    // Replaces the terrain normals that SetRealtimeVertex has just stored, so that the wall is lit
    // as an upright plane.
    buffer.Normals()[low].Set(nx, 0, nz);
    buffer.Normals()[high].Set(nx, 0, nz);
    strip[2 * i] = 2 * i;
    strip[2 * i + 1] = 2 * i + 1;
  }
  // Walls are cut whether or not the surface is clipped; the mirrored wall ends at the mirror
  // image of lo.
  const float top = upper ? heights.hi : heights.twiceMirror - heights.lo;
  DrawClippedTriStrip(context, buffer.Positions(), buffer.Normals(), strip, 2 * count, top, bottom,
                      heights.colours);
}

// Works row by row, keeping the last rows in three rotating slots and drawing a strip between each
// row and the one before it. A strip has to be drawn before its slots come round again.
void C3dHeightField::DrawRealtimeSurface(CHfStripBuffer& buffer, int32_t count, bool clipped, bool mirror,
                                         const RealtimeHeights& heights) const {
  auto& context = *buffer.Context();
  const int32_t* rows = buffer.Columns();
  const int32_t rowLength = buffer.RowLength();
  const bool solid = (solidSides_ & kTopCap) != 0;
  const float upper = mirror ? heights.twiceMirror - heights.lo : heights.hi;
  const float lower = mirror ? heights.mirrorTop : heights.lo;
  for (int32_t r = 0; r < count; ++r) {
    // Row 4 goes to slot 1 and joins row 3 in slot 0, so neighbouring rows never overwrite each
    // other.
    const int32_t slot = r % 3;
    for (int32_t i = 0; i < count; ++i)
      SetRealtimeVertex(buffer, rows[i], rows[r], slot * rowLength + i, mirror, false, 0.0f);
    if (r == 0) continue;
    int32_t* strip = buffer.Strip(r - 1);
    const int32_t previous = (r - 1) % 3;
    for (int32_t i = 0; i < count; ++i) {
      strip[2 * i] = previous * rowLength + i;
      strip[2 * i + 1] = slot * rowLength + i;
    }
    if (!clipped && !heights.colours) {
      DrawStrip(context, buffer, strip, 2 * count);
      continue;
    }
    if (!clipped) {
      // Coloured triangles go one by one, uncut.
      DrawClippedTriStrip(context, buffer.Positions(), buffer.Normals(), strip, 2 * count, FLT_MAX, -FLT_MAX,
                          heights.colours);
      continue;
    }
    DrawClippedTriStrip(context, buffer.Positions(), buffer.Normals(), strip, 2 * count, upper, lower,
                        heights.colours);
    // The cap closes the opening left by the cut: at hi for the upper surface, at mirrorTop for
    // the mirrored one.
    if (solid)
      DrawTriStripCap(context, buffer.Positions(), strip, 2 * count, mirror ? lower : upper, !mirror,
                      heights.colours);
  }
}

// Returns 1 when drawn, 0 when there is nothing to draw here, and otherwise an error code. Once
// HoldSamples succeeds, each way out must release the samples.
int32_t C3dHeightField::DrawRealtime(CHfStripBuffer* buffer, int32_t detail, bool clipped, bool coloured) {
  if (!RealtimeReady() || (Flags() & kShowAsBox)) return 0;
  const int32_t n = Side();
  if (!HoldSamples()) return HoldError();
  CSpoolMem* block = heightMap_.Block();
  if (n < 1 || block->Length() < 2 * uint64_t(n) * uint64_t(n)) {
    ReleaseSamples(false);
    return kResultBadFormat;
  }
  auto* context = static_cast<CContextBase*>(RealtimeContext());
  // The buffer must have room for this side and belong to the very context being drawn into.
  if (!buffer || !buffer->IsValid() || buffer->Side() < n || !context || buffer->Context() != context) {
    ReleaseSamples(false);
    return kResultOutOfMemory;
  }
  const CRGBAColor diffuse = context->Material().diffuse;
  HfHeightColours colours;
  const bool useColours = coloured && HasGradient();
  if (useColours) {
    // The renderer's height within the box: y / (box height) + 0.5.
    const C3dBox& box = GetLocalBounds();
    const double range = box.max.y - box.min.y;
    // A box 200 high gives 0.005, so y = -100 maps to 0 and y = 100 to 1. A box without height
    // gets scale 0, which puts every height at 0.5.
    colours.scale = range > 0.0 ? float(1.0 / range) : 0.0f;
    colours.offset = 0.5f;
    for (int i = 0; i < HfHeightColours::kEntries; ++i) {
      colours.table[i] = OpaqueColor(GradientColor(double(i) / double(HfHeightColours::kEntries - 1)));
      colours.table[i].a = diffuse.a;  // the material's transparency stays
    }
  }
  const HfHeightColours* used = useColours ? &colours : nullptr;
  const RealtimeHeights heights =
      symmetric_
          ? RealtimeHeights{float(clipMin_ * 65535.0), float(clipMax_ * 65535.0),
                            float(clipMin_ * 131070.0 - clipMax_ * 65535.0), float(clipMin_ * 131070.0), used}
          : RealtimeHeights{float((clipMin_ - 0.5) * 65535.0), float((clipMax_ - 0.5) * 65535.0),
                            float(clipMin_ * 131070.0 - clipMax_ * 65535.0), float(clipMin_ * 131070.0),
                            used};
  const bool flat = !smoothNormals_;
  if (flat) context->SetSmoothShading(false);
  CTStack& model = context->ModelStack();
  // Pop is called only if this push succeeded; otherwise it would remove an entry that belongs to
  // the caller.
  const bool pushed = model.Push();
  model.Load(ToKernelMatrix(Transform().WorldMatrix()));

  const int32_t count = RealtimeColumns(n, detail, buffer->Columns());
  const bool solid = (solidSides_ & kTopCap) != 0;
  for (int pass = 0; pass < (symmetric_ ? 2 : 1); ++pass) {
    const bool mirror = pass == 1;
    if (solid)
      for (uint32_t side : {kWallBack, kWallFront, kWallLeft, kWallRight})
        DrawRealtimeWall(*buffer, side, count, !mirror, heights);
    DrawRealtimeSurface(*buffer, count, clipped, mirror, heights);
  }

  if (pushed) model.Pop();
  // Smooth shading is switched back on without asking for its earlier state, so callers are
  // expected to arrive with it on.
  if (flat) context->SetSmoothShading(true);
  if (used) context->SetDiffuse(diffuse);
  ReleaseSamples(false);
  return 1;
}
