#pragma once
// The terrain editor's small 3D picture of the terrain being edited, drawn in software: a square
// plate is put in perspective under the view's yaw and pitch, its screen polygon is scanned from
// front to back, and each pixel of a scan row raises a coloured column above the plate by the
// height under it, hidden behind the columns drawn before it. Two darkened copies of the plate
// are painted first as drop shadows; the terrain pass may add cast shadows.
//
// The column buffers of the scan live here and grow with the picture's width, so any width works.
#include <cstddef>
#include <cstdint>
#include <memory>

// A corner of the scanned polygon: screen x and y in 16.16, a word the scan does not use, the two
// grid coordinates (as fractions of the grid side while the plate is set up, in samples while
// scanning) and a homogeneous weight.
struct PreviewVertex {
  int32_t x = 0;
  int32_t y = 0;
  int32_t unused = 0;
  double u = 0.0;
  double v = 0.0;
  double w = 1.0;
};

class CTerrainPreview {
 public:
  // The scan modes: the relief, the relief with cast shadows, a drop shadow.
  enum Mode : int32_t { kRelief = 0, kReliefShadowed = 1, kDropShadow = 2 };
  static constexpr int32_t kEmptyColumn = 30000;

  CTerrainPreview();
  CTerrainPreview(const CTerrainPreview&) = delete;
  CTerrainPreview& operator=(const CTerrainPreview&) = delete;
  virtual ~CTerrainPreview();

  // Entry index (0..255, others ignored) of the colour table by height byte; the colour map goes,
  // and colours come from the table from now on.
  void SetColor(int32_t index, uint32_t colour);
  // A private copy of a side x side picture whose pixel (column u, row side - 1 - v) colours grid
  // sample (u, v); none (or a side below 1) drops the map. Colours are used from now on. False
  // when the copy cannot be had (the map is then gone).
  bool SetColorMap(const uint32_t* pixels, int32_t side);

  // Draws the n x n grid into the area whose first pixel is pixels, rowPitch pixels a row, right -
  // left wide and bottom - top high. Samples whose height is below low height are left out,
  // those above high height flattened to it. False, nothing drawn, for an empty area, no pixels,
  // no grid or when the column buffers cannot grow.
  bool Draw(uint32_t* pixels, int32_t rowPitch, int32_t top, int32_t left, int32_t bottom, int32_t right,
            const uint16_t* grid, int32_t n, int32_t lowHeight, int32_t highHeight, bool castShadows);

  uint32_t Color(int32_t index) const { return colourTable_[index & 255]; }
  bool UsesColors() const { return colourState_; }
  double light = 1.5;    // relief strength
  double scale = 0.5;    // plate half-size as a fraction of the width
  double yaw = 0.0;      // about the vertical axis, radians
  double pitch = 0.2;    // tilt, radians
  double spare[2] = {};  // kept with the view, not used by the drawing

  // The relief slope of the last Draw (0 when the plate is seen from straight above).
  int32_t Slope() const { return slope_; }

 private:
  struct SpanEnd {
    int32_t x;
    double u;
    double v;
  };

  void DrawPlate(const double corners[4][3], double L, double cx, double cy, int32_t mode);
  bool SpanFillPolygon(const PreviewVertex* vertices, int32_t count, int32_t mode);
  void FillSpan(const SpanEnd& left, const SpanEnd& right, int64_t y, int32_t mode);
  void ShadowSpan(int32_t row, int32_t x0, int32_t x1, double u, double v, double du, double dv);
  void FlatSpan(int32_t row, int32_t x0, int32_t x1, double u, double v, double du, double dv);
  void ReliefSpan(int32_t row, int32_t x0, int32_t x1, double u, double v, double du, double dv,
                  bool castShadows);
  // The depth byte K (255 - height byte) at grid coordinates (u, v), bilinear in 16-bit fixed point.
  int32_t DepthAt(double u, double v) const;
  uint32_t ReliefColour(double u, double v, int32_t M, int32_t brightness, bool castShadows) const;
  bool EnsureColumns(int32_t width);

  uint32_t colourTable_[256];
  bool colourState_ = false;
  std::unique_ptr<uint32_t[]> colourMap_;
  int32_t colourMapSide_ = 0;

  // The target of one Draw.
  uint32_t* pixels_ = nullptr;
  int32_t pitch_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // The grid of one Draw.
  const uint16_t* grid_ = nullptr;
  int32_t side_ = 0;
  int32_t slope_ = 0;
  int32_t lowLevel_ = 0;
  int32_t highCap_ = 0;
  int32_t bottomLimit_ = 0;
  int32_t baseLift_ = 0;

  // Per picture column: the highest row drawn so far and the last height byte recorded. One
  // entry in front stands for the column left of the picture (never drawn, height 0).
  std::unique_ptr<int32_t[]> columnTop_;
  std::unique_ptr<int32_t[]> columnHeight_;
  size_t columnCapacity_ = 0;
};
