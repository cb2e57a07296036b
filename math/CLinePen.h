#pragma once
// The line raster of the wireframe views, handles, markers, the time room and editor previews:
// clips a segment given in float pixel coordinates to a 32-bit pixel buffer, then steps along it
// in 16.16 fixed point, writing solid pixels or antialiased pairs blended with the pen colour,
// optionally dashed. The clip keeps one pixel of margin on every side, so the antialiased pairs
// may touch the neighbouring pixel and the spans need no bounds tests per pixel.
#include <cstdint>

class CNavigator;

class CLinePen {
 public:
  CLinePen();
  explicit CLinePen(CNavigator* target);

  // Clips the segment in place to 1 ≤ x ≤ W − 2, 1 ≤ y ≤ H − 2; false when nothing remains.
  // The endpoints may come back exchanged.
  bool ClipLine(float* x0, float* y0, float* x1, float* y1) const;
  // Draw a clipped segment. A segment reaching outside the image is not drawn.
  void DrawLine(float x0, float y0, float x1, float y1);
  void DrawLineAA(float x0, float y0, float x1, float y1);
  // Runs in 16.16 fixed point. Each checks once that its whole run lies in the image and draws
  // nothing otherwise.
  void SpanXMajor(int32_t slope, int32_t xStart, int32_t yStart, int32_t xEnd);
  void SpanXMajorAA(int32_t slope, int32_t xStart, int32_t yStart, int32_t xEnd);
  void SpanYMajorAA(int32_t slope, int32_t xStart, int32_t yStart, int32_t yEnd);
  // x0, y0, x1, y1: clipped, then drawn antialiased.
  void DrawClippedLineAA(const int32_t segment[4]);

  CNavigator* image;
  uint32_t colour;
  uint32_t dashMask;  // antialiased runs skip a step when (dashMask & remaining steps) != 0
  uint32_t pixelsPerRow;

 private:
  void SpanYMajor(int32_t slope, int32_t xStart, int32_t yStart, int32_t yEnd);
  template <bool kAntialiased>
  void DrawSegment(float x0, float y0, float x1, float y1);
  template <bool kXMajor>
  void SpanAA(int32_t slope, int32_t majorStart, int32_t minorStart, int32_t majorEnd);
  bool Drawable() const;
  bool Inside(int64_t colMin, int64_t colMax, int64_t rowMin, int64_t rowMax) const;
  uint8_t* Pixel(int32_t col, int32_t row) const;
  void Blend(int32_t col, int32_t row, uint32_t alpha) const;
};
