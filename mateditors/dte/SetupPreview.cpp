/*
 * Draws the cube preview in two ways that share the same geometry: each pixel becomes a point on a
 * cube face, a matrix built from the frequencies and angles carries it into pattern space, and the
 * result is shaded by the face's weight. The exact path evaluates the noise there, while the fast
 * one looks up stripes with integer arithmetic.
 */
#include "mateditors/dte/SetupPreview.h"

#include <algorithm>
#include <cmath>

#include "materials/texture/TxtOctaves.h"
#include "quorl/CImNavigator.h"

namespace {
constexpr int32_t kCubeColumn = 34;
constexpr int32_t kCubeRow = 26;
constexpr double kSetupRadiansPerDegree = 0.01745329252;
constexpr double kExactScale = 0.00625;
constexpr double kFastScale = 11;

// The face point of a pixel and its shading weight (exact; the fast weights are a tenth).
struct CubeFace {
  int32_t p[3];
  int32_t weight;
};

// Offsets from the centre, with e pointing up, choose the face, and one coordinate of the point is
// always 0. Column 44, row 20 gives g = 10, e = 6, so the point is (0, -4, 10) with weight 100.
CubeFace FaceAt(int32_t column, int32_t row) {
  const int32_t g = column - kCubeColumn, e = kCubeRow - row;
  if (g < 0 && e < 0) return {{g, e, 0}, 160};
  if (e < g) return {{0, e - g, g}, 100};
  return {{g - e, 0, e}, 255};
}

uint32_t Grey(double shade) {
  // A shade of 0 is white and 255 or more is black.
  const int32_t g = std::clamp(int32_t(255 - shade), 0, 255);
  return uint32_t(g) << 16 | uint32_t(g) << 8 | uint32_t(g);
}
}  // namespace

std::array<double, 9> SetupPreviewMatrix(const SetupPreviewInput& in, double scale) {
  const double a1 = in.angle1 * kSetupRadiansPerDegree, a2 = in.angle2 * kSetupRadiansPerDegree;
  const double x = in.frequency[0], y = in.frequency[1], z = in.frequency[2];
  const double s1 = std::sin(a1), c1 = std::cos(a1), s2 = std::sin(a2), c2 = std::cos(a2);
  // Each row belongs to one frequency. With both angles 0 the matrix is diagonal, with x, y and z
  // times the scale.
  std::array<double, 9> m = {x * c1,      x * s1 * c2, -x * s1 * s2, -y * s1, y * c1 * c2,
                             y * c1 * s2, 0,           z * s2,       z * c2};
  for (double& v : m) v *= scale;
  return m;
}

int32_t DrawSetupPreviewInto(CImage& image, const SetupPreviewInput& input) {
  CImNavigator navigator(image);
  if (!navigator.IsValid()) return 9;
  const std::array<double, 9> m = SetupPreviewMatrix(input, kExactScale);
  CTxtNoiseState state;
  const int32_t octaves = std::clamp(SetupCodeOctaves(input.code), 0, 8);
  SetupTxtNoise(
      SetupCode(SetupCodeDims(input.code), SetupCodeKind(input.code), SetupCodeMode(input.code), octaves),
      state);
  for (int32_t r = 0; r < navigator.Height(); ++r) {
    uint32_t* row = navigator.PixelRow(r);
    for (int32_t c = 0; c < navigator.Width(); ++c) {
      const CubeFace f = FaceAt(c, r);
      TxtPoint q;
      q.x = m[0] * f.p[0] + m[1] * f.p[1] + m[2] * f.p[2];
      q.y = m[3] * f.p[0] + m[4] * f.p[1] + m[5] * f.p[2];
      q.z = m[6] * f.p[0] + m[7] * f.p[1] + m[8] * f.p[2];
      row[c] = Grey(EvaluateNoiseState(state, q) * f.weight);
    }
  }
  return 0;
}

int32_t DrawSetupPreviewFastInto(CImage& image, const SetupPreviewInput& input,
                                 const std::array<int32_t, 8>& table) {
  CImNavigator navigator(image);
  if (!navigator.IsValid()) return 9;
  const std::array<double, 9> exact = SetupPreviewMatrix(input, kFastScale);
  std::array<int32_t, 9> m{};
  for (size_t i = 0; i < m.size(); ++i) m[i] = int32_t(exact[i]);
  const int32_t dims = SetupCodeDims(input.code);
  for (int32_t r = 0; r < navigator.Height(); ++r) {
    uint32_t* row = navigator.PixelRow(r);
    for (int32_t c = 0; c < navigator.Width(); ++c) {
      const CubeFace f = FaceAt(c, r);
      int32_t value = 0;
      // 1D uses the first matrix row alone, 2D two and 3D three, and the largest stripe value
      // wins.
      for (int32_t k = 0; k <= std::min(dims, 2); ++k) {
        const int64_t dot = int64_t(m[size_t(3 * k)]) * f.p[0] + int64_t(m[size_t(3 * k + 1)]) * f.p[1] +
                            int64_t(m[size_t(3 * k + 2)]) * f.p[2];
        const int64_t u = (dot >> 12) + 131072;
        // The double remainder keeps the index within 0 to 7 for negative u as well: -3 gives 5.
        value = std::max(value, table[size_t(((u % 8) + 8) % 8)]);
      }
      row[c] = Grey(double(value * (f.weight / 10)));
    }
  }
  return 0;
}
