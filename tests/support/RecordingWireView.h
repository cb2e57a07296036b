#pragma once
// A stand-in of the wireframe view for tests: it records every line with the matrix and pen
// colour it was drawn with, projects by a fixed orthographic rule and treats points with z below
// a limit as in front.
#include <vector>

#include "math/C3dMatrix.h"
#include "scene/CWireframeViewBase.h"

class RecordingWireView : public CWireframeViewBase {
 public:
  struct Line {
    C3dVector from, to;
    bool inWorld;
    C3dMatrix matrix;
    uint32_t color;
  };

  void DrawLine(const C3dVector& from, const C3dVector& to, bool inWorld) override {
    lines.push_back({from, to, inWorld, CurrentMatrix(), PenColor()});
  }
  // Pixel = (100 + 10 x, 100 - 10 y), truncated.
  void ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) override {
    x = int32_t(100 + 10 * world.x);
    y = int32_t(100 - 10 * world.y);
  }
  bool IsInFront(const C3dVector& world) override { return world.z < frontLimit; }

  std::vector<Line> lines;
  double frontLimit = 1e9;
};
