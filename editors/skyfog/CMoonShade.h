#pragma once
// The lit part of the moon phase control: a phase mask over a disc, computed with integers only
// (a square-root table and a shade ramp) because it is redrawn on every step of a drag. The
// phase direction is a unit vector with x and y in the picture plane and z towards the viewer.
#include <array>
#include <cstddef>
#include <cstdint>

#include "math/C3dVector.h"

class CImage;

class CMoonShade {
 public:
  static constexpr int32_t kTableSize = 1024;
  static constexpr int32_t kRadiusSquare = 1048000;  // 1024 x 1024 less a rim

  // The disc's radius (half the control's width) and the shade ramp's softness 1..100.
  void Init(int32_t controlWidth, int32_t softness);
  // Softness 100 gives the linear ramp; small values a sharp terminator.
  void BuildRamp(int32_t softness);
  // The mask's alpha (top byte) over the disc centred in `mask`; pixels outside it are kept.
  void DrawMask(CImage& mask, const C3dVector& phase) const;
  // The moon picture through the mask, its dark part kept at `earthshine` percent.
  static void BlendThroughMask(CImage& out, const CImage& moon, const CImage& mask, int32_t earthshine);

  int32_t Radius() const { return radius_; }
  uint32_t Ramp(int32_t k) const { return ramp_[size_t(k)]; }
  // How far across its disc the mask takes a phase direction's reach: (r - 8) / r.
  static double Reach(int32_t radius) { return radius > 8 ? double(radius - 8) / double(radius) : 1.0; }
  int32_t Root(int32_t i) const { return roots_[size_t(i)]; }

  // The blend scale of the unlit part: 0 at earthshine 100, 255 at 0.
  static int32_t EarthshineScale(int32_t earthshine);
  // The direction after a pointer movement (dy downwards); past the rim it goes to the other
  // hemisphere.
  static C3dVector MovePhaseVector(const C3dVector& phase, int32_t dx, int32_t dy);
  // Whether a press (in the control's coordinates) lies on the disc of a control this wide.
  static bool PressOnDisc(int32_t x, int32_t y, int32_t controlWidth);

 private:
  struct Light {
    int32_t x, y, z;
  };
  Light LightFor(const C3dVector& phase) const;

  int32_t radius_ = 1;
  int32_t rowStep_ = 1 << 18;
  int32_t offset_ = 0;
  std::array<int32_t, kTableSize> roots_{};
  std::array<uint32_t, 256> ramp_{};
};
