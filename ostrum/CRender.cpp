/*
 * Passes render settings on to the bound context as they are set, keeping its own copies of fill
 * and shading, while the ambient light is stored by the context alone. The constructor makes the
 * light objects once and fills each from the context's current light. The context is held by
 * reference, so it must outlive this object.
 */
#include "ostrum/CRender.h"

#include "ostrum/CContextBase.h"

CRender::CRender(CContextBase& context) : context_(context) {
  for (int i = 0; i < CContextBase::kLightCount; ++i) {
    lights_[size_t(i)] = std::make_unique<COptLight>(context, i);
    // Start from what the context holds, so reading back before a change tells the truth.
    const COstrumLight& held = context.Light(i);
    COptLight& l = *lights_[size_t(i)];
    l.Enable(held.enabled);
    l.SetDiffuse(held.diffuse);
    l.SetSpecular(held.specular);
    l.SetPosition(held.position);
    l.SetDirection(held.direction);
    l.SetPositional(held.positional);
    l.SetCutoff(held.cutoff);
    l.SetExponent(held.exponent);
    l.SetAttenuation(held.attenuation[0], held.attenuation[1], held.attenuation[2]);
  }
  polyShading_ = context.State().smoothShading ? kSmooth : kFlat;
}

void CRender::SetPolyFill(int32_t mode) {
  polyFill_ = mode;
  context_.SetPolygonMode(mode, 0);
  context_.SetPolygonMode(mode, 1);
}

void CRender::SetPolyShading(int32_t shading) {
  // Values other than kFlat count as smooth: 7 is stored and read back as 1.
  polyShading_ = shading == kFlat ? kFlat : kSmooth;
  context_.SetSmoothShading(polyShading_ == kSmooth);
}

void CRender::SetAmbientLight(const CRGBAColor& c) { context_.SetAmbientLight(c); }

const CRGBAColor& CRender::AmbientLight() const { return context_.AmbientLight(); }

COptLight* CRender::GetLight(int index) {
  if (index < 0 || index >= CContextBase::kLightCount) return nullptr;
  // The light stays owned by this object; callers must not delete it or keep it longer.
  return lights_[size_t(index)].get();
}

void CRender::SetSmoothing(int32_t what, bool on, int32_t hint) {
  // Other values of what are ignored.
  if (what == kSmoothLines) context_.SetLineSmoothing(on, hint);
}
