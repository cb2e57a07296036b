#pragma once
// The set-up editor's cube preview without the canvas: three faces of a cube around a centre,
// shaded by a noise seen through the set-up's frequencies and angles. The exact preview evaluates
// the pattern; the fast one, used while dragging, shows only direction and scale as stripes.
#include <array>
#include <cstdint>

#include "materials/texture/CTxtData.h"

class CImage;

// The values a preview reads, as the panel shows them (whole numbers).
struct SetupPreviewInput {
  int32_t frequency[3] = {0, 0, 0};
  int32_t angle1 = 0;  // degrees, XY
  int32_t angle2 = 0;  // degrees, YZ
  int32_t code = 0;    // the code word the pattern, dims and octaves come from
};

// The code word parts.
inline int32_t SetupCodeDims(int32_t code) { return code & 3; }
inline int32_t SetupCodeKind(int32_t code) { return (code >> 2) & 63; }
inline int32_t SetupCodeMode(int32_t code) { return (code >> 8) / 10; }
inline int32_t SetupCodeOctaves(int32_t code) { return (code >> 8) % 10; }
inline int32_t SetupCode(int32_t dims, int32_t kind, int32_t mode, int32_t octaves) {
  return dims + 4 * kind + 256 * (10 * mode + octaves);
}

// The set-up's matrix, every entry times `scale`.
std::array<double, 9> SetupPreviewMatrix(const SetupPreviewInput& input, double scale);

// Pixels are 0x00GGGGGG greys; 9 when the image has no pixels.
int32_t DrawSetupPreviewInto(CImage& image, const SetupPreviewInput& input);
int32_t DrawSetupPreviewFastInto(CImage& image, const SetupPreviewInput& input,
                                 const std::array<int32_t, 8>& table);
