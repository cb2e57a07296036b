#pragma once
// The lit part of the moon phase control: a phase mask over a disc, computed with integers only
// (tables of the disc's normals and of the shade) because it is redrawn on every step of a drag.
// The phase direction is a unit vector with x and y in the picture plane and z towards the viewer.
// The mask lights the disc as the render lights the moon: the same normals across the disc and
// max(0, n.L)^hardness, so that the control shows the phase the render draws.
#include <array>
#include <cstddef>
#include <cstdint>

#include "math/C3dVector.h"

class CImage;

class CMoonShade {
 public:
  static constexpr int32_t kTableSize = 1024;
  static constexpr int32_t kRadiusSquare = 1048000;  // 1024 x 1024 less a rim
  static constexpr int32_t kOne = 1024;              // 1 in the normal tables

  // The disc's radius (half the control's width) and the shade ramp's softness 1..100.
  void Init(int32_t controlWidth, int32_t softness);
  // The shade of each light n.L (0..1 in kTableSize steps): 255 x light^hardness, the hardness
  // the render takes from the softness. Softness 100 gives the linear ramp; small values a sharp
  // terminator.
  void BuildRamp(int32_t softness);
  // The mask's alpha (top byte) over the disc centred in `mask`; pixels outside it are kept.
  void DrawMask(CImage& mask, const C3dVector& phase) const;
  // The moon picture through the mask, its dark part kept at `earthshine` percent.
  static void BlendThroughMask(CImage& out, const CImage& moon, const CImage& mask, int32_t earthshine);

  int32_t Radius() const { return radius_; }
  uint32_t Ramp(int32_t k) const { return ramp_[size_t(k)]; }
  // The disc's normal at squared distance 1024 x i from the centre (1024 the radius): its depth
  // towards the viewer and the scale of its x and y, both with kOne as 1.
  int32_t NormalDepth(int32_t i) const { return depths_[size_t(i)]; }
  int32_t NormalScale(int32_t i) const { return scales_[size_t(i)]; }
  // How far across its disc the mask takes a phase direction's reach: (r - 8) / r.
  static double Reach(int32_t radius) { return radius > 8 ? double(radius - 8) / double(radius) : 1.0; }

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
  std::array<int32_t, kTableSize> depths_{};
  std::array<int32_t, kTableSize> scales_{};
  std::array<uint32_t, kTableSize> ramp_{};
};
