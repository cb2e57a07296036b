#pragma once
// The transfer curve of the terrain editor's filter panel: 128 output heights, point i for the
// input height i x 65535 / 127. A new profile is the identity ramp.
#include <cstddef>
#include <cstdint>

class CImage;

// One column's entry of the colours the curve is drawn with (the editor keeps 8 bytes a column).
struct CFilterColumn {
  uint32_t colour = 0;  // packed colour word
  uint32_t spare = 0;
};

class CFilterProfile {
 public:
  static constexpr int32_t kPoints = 128;
  // Drawing mode that leaves the area under the curve black instead of coloured.
  static constexpr int32_t kModeBlack = 14;

  CFilterProfile() { Reset(); }
  virtual ~CFilterProfile() = default;

  uint16_t Point(int32_t i) const { return points_[i]; }
  void SetPoint(int32_t i, uint16_t value) { points_[i] = value; }
  const uint16_t* Points() const { return points_; }

  void Reset();
  // One pass of (1 2 1) / 4 over the inner points; the end points stay.
  void Smooth();
  // Each sample of the band becomes the point of its height (no interpolation).
  void Apply(uint16_t* grid, int32_t n, int32_t lo, int32_t hi) const;
  // The curve as columns of the picture: grey 0x7F7F7F above it, the column's colour (black in
  // mode 14) below. False for a missing or empty picture, or (outside mode 14) fewer colours
  // than columns.
  bool Draw(CImage* picture, const CFilterColumn* columns, size_t count, int32_t mode) const;
  // Points 127 down to 0 from the red of the picture's first row; pixels from 128 on all land on
  // point 0, the last one winning. False for a missing or empty picture.
  bool SetFromImage(const CImage* picture);

 private:
  uint16_t points_[kPoints];
};
