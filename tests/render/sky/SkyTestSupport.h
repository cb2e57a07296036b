#pragma once
// Shared helpers of the sky tests: a new sky, a scene with a sun, and colour comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "math/CRGBColor.h"
#include "objects/C3dSunLight.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CObjectTable.h"

inline std::unique_ptr<C3dBaseSky> MakeSky() { return std::unique_ptr<C3dBaseSky>(C3dBaseSky::Create()); }

inline CRGBColor Hls(double h, double l, double s) {
  CRGBColor c(0.0f, 0.0f, 0.0f);
  c.SetHLS(float(h), float(l), float(s));
  return c;
}

inline ::testing::AssertionResult ColorNear(const CRGBColor& a, const CRGBColor& b, double tolerance) {
  if (std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
      std::fabs(a.b - b.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.r << ", " << a.g << ", " << a.b << ") vs (" << b.r << ", " << b.g << ", " << b.b << ")";
}

// A light table holding one sun whose vector is given (made unit length).
struct SunScene {
  explicit SunScene(const C3dVector& towardsSun) : sun(static_cast<C3dSunLight*>(C3dSunLight::Create())) {
    const double k = 1.0 / std::sqrt(Dot(towardsSun, towardsSun));
    sun->SetSunVector(towardsSun * k);
    lights.Append(sun, 1);
  }
  ~SunScene() { delete sun; }
  C3dSunLight* sun;
  CObjectTable lights;
};
