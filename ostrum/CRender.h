#pragma once
// A camera's render settings, bound to the context the camera draws into: whether materials
// show (lit surfaces) or only their glow, fill and shading, the ambient light, the eight lights
// and line smoothing. Settings go to the context at once and read back here.
#include <array>
#include <cstdint>
#include <memory>

#include "ostrum/COptLight.h"
#include "ostrum/COstrumDrawState.h"
#include "ostrum/CRGBAColor.h"

class CContextBase;

class CRender {
 public:
  static constexpr int32_t kFlat = 0;
  static constexpr int32_t kSmooth = 1;
  static constexpr int32_t kSmoothLines = 1;  // what SetSmoothing smooths
  static constexpr int32_t kHintFastest = kLineHintFastest;
  static constexpr int32_t kHintNicest = kLineHintNicest;

  explicit CRender(CContextBase& context);
  CRender(const CRender&) = delete;
  CRender& operator=(const CRender&) = delete;

  CContextBase& Context() const { return context_; }

  // 1: surfaces are shaded from their material and the lights; 0: they show their emission only.
  void SetShowMaterial(int32_t on) { showMaterial_ = on != 0; }
  bool ShowMaterial() const { return showMaterial_; }
  // 1 outlines, any other value filled (both faces).
  void SetPolyFill(int32_t mode);
  int32_t PolyFill() const { return polyFill_; }
  void SetPolyShading(int32_t shading);  // kFlat or kSmooth
  int32_t PolyShading() const { return polyShading_; }
  void SetAmbientLight(const CRGBAColor& c);
  const CRGBAColor& AmbientLight() const;
  // Light 0 to 7; null for another index.
  COptLight* GetLight(int index);
  // what kSmoothLines: antialiased lines on or off, with the quality hint.
  void SetSmoothing(int32_t what, bool on, int32_t hint);

 private:
  CContextBase& context_;
  bool showMaterial_ = false;
  int32_t polyFill_ = 2;
  int32_t polyShading_ = kSmooth;
  std::array<std::unique_ptr<COptLight>, 8> lights_;
};
