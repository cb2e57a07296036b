#pragma once
// A texture stand-in for the shading tests: it answers fixed results (or, when asked, its
// texture-space point as the colour), counts its evaluations, and is the same as another only
// when both carry the same group number.
#include "materials/C3dBaseTexture.h"
#include "materials/CTextureQuery.h"
#include "quorl/QuorlResults.h"

class FakeTexture : public C3dBaseTexture {
 public:
  explicit FakeTexture(int group) : group_(group) { SetDefaults(); }

  static FakeTexture* Make(int group, float r, float g, float b, double value) {
    auto* texture = new FakeTexture(group);
    texture->SetResult(r, g, b, value);
    return texture;
  }

  FourCC GetKind() const override { return kind; }
  const char* GetClassName() const override { return "FakeTexture"; }
  int32_t Evaluate(CTextureQuery& query, const double hit[3], CTxtContext&) const override {
    ++evaluations;
    for (int i = 0; i < 3; ++i) {
      lastPoint[i] = query.point[i];
      lastHit[i] = hit[i];
    }
    lastMode = query.mode;
    if (silent) return kResultOutOfRange;
    for (int i = 0; i < 3; ++i) {
      query.color[i] = pointAsColour ? float(query.point[i]) : color[i];
      query.gradient[i] = gradient[i];
    }
    query.value = value;
    return kResultOK;
  }
  int32_t Clone(C3dBaseTexture*& out) const override {
    out = nullptr;
    return kResultOutOfMemory;
  }
  bool IsSameAs(const C3dBaseTexture& other) const override {
    const auto* fake = dynamic_cast<const FakeTexture*>(&other);
    return fake && fake->group_ == group_;
  }

  void SetResult(float r, float g, float b, double v) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
    value = v;
  }
  void SetGradient(double x, double y, double z) {
    gradient[0] = x;
    gradient[1] = y;
    gradient[2] = z;
  }

  FourCC kind = MakeFourCC("fake");
  float color[3] = {0.0f, 0.0f, 0.0f};
  double value = 0.0;
  double gradient[3] = {0.0, 0.0, 0.0};
  bool pointAsColour = false;
  bool silent = false;  // answers nothing, as a texture that cannot evaluate
  // What the evaluations saw: a test's record, written through the const interface.
  mutable int evaluations = 0;
  mutable double lastPoint[3] = {0.0, 0.0, 0.0};
  mutable double lastHit[3] = {0.0, 0.0, 0.0};
  mutable uint8_t lastMode = 0;

 private:
  int group_;
};
