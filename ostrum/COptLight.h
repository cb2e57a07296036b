#pragma once
// One of a render's eight lights: its settings change here and take effect on the context when
// applied. Every setting reads back (Settings()); the context reads back what was applied.
#include "ostrum/COstrumLight.h"

class CContextBase;

class COptLight {
 public:
  COptLight(CContextBase& context, int index) : context_(context), index_(index) {}
  COptLight(const COptLight&) = delete;
  COptLight& operator=(const COptLight&) = delete;

  int Index() const { return index_; }
  void Enable(bool on) { light_.enabled = on; }
  void SetDiffuse(const CRGBAColor& c) { light_.diffuse = c; }
  void SetSpecular(const CRGBAColor& c) { light_.specular = c; }
  void SetPosition(const CPosition& p) { light_.position = p; }
  void SetDirection(const CVector& d) { light_.direction = d; }
  void SetPositional(bool on) { light_.positional = on; }
  void SetCutoff(float radians) { light_.cutoff = radians; }
  void SetExponent(float exponent) { light_.exponent = exponent; }
  void SetAttenuation(float constant, float linear, float quadratic);
  // Hands the settings to the context.
  void Apply();

  const COstrumLight& Settings() const { return light_; }

 private:
  CContextBase& context_;
  int index_;
  COstrumLight light_;
};
