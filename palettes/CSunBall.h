#pragma once
// The shaded ball of the sun and moon control: its sizes, the sphere's height table, the two
// colour ramps tinted by the sun's disc colour, the drawing of the ball with the sun's
// reflection where the sun stands, and the roll of the sun direction under a pointer movement.
// Integer arithmetic throughout, so that the ball looks the same at every size it is drawn.
#include <array>
#include <cstdint>

#include "math/C3dVector.h"
#include "quorl/QGeometry.h"

class CImage;

class CSunBall {
 public:
  static constexpr int32_t kRampEntries = 275;
  // The brightest entry a pixel may take.
  static constexpr int32_t kRampTop = 270;
  static constexpr int32_t kSphereEntries = 1024;
  // A squared radius just under 1024 squared: the sphere's edge in 1/1024 units.
  static constexpr int32_t kSphereSquare = 1048000;
  // Disc colour channels are held within these so the ball never goes black or white.
  static constexpr int32_t kLowestChannel = 32;
  static constexpr int32_t kHighestChannel = 232;
  // Sun direction change per pixel of pointer movement.
  static constexpr double kMovePerPixel = 0.005;
  using Ramp = std::array<uint32_t, kRampEntries>;

  CSunBall();
  // Sizes of the control (its element's width and height).
  void Init(int32_t width, int32_t height);
  void BuildRamps(uint32_t discColour);
  // Draws every pixel of the ball into the picture (opaque 0xFFRRGGBB); the corners stay.
  void Draw(CImage& picture, const C3dVector& sun) const;
  // Whether a point of the element (its own coordinates) lies on the ball.
  bool Contains(QPoint local) const;

  QPoint Centre() const { return centre_; }
  int32_t Radius() const { return radius_; }
  const Ramp& SunRamp() const { return sunRamp_; }
  const Ramp& DarkRamp() const { return darkRamp_; }

  // The direction after a pointer movement: x follows the pointer across, z up; past the rim the
  // sun rolls over the horizon onto the far side.
  static C3dVector Move(const C3dVector& sun, int32_t dx, int32_t dy);
  static int32_t IntegerSqrt(int64_t value);

 private:
  // (Rx, Ry, Rz): the view direction reflected about the sun, in 1/1024 units.
  struct Reflection {
    int32_t x, y, z;
  };
  Reflection ReflectionOf(const C3dVector& sun) const;
  uint32_t Shade(int32_t u, int32_t w, const Reflection& r) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  QPoint centre_{};
  int32_t radius_ = 1;
  int32_t step_ = 0;
  int32_t rimThreshold_ = 0;
  int32_t rimFactor_ = 0;
  int32_t bias_ = 0;
  std::array<int32_t, kSphereEntries> sphere_{};
  Ramp sunRamp_{};
  Ramp darkRamp_{};
};
