/*
 * Attenuation factors are only stored here; the context sees them with the light's other settings
 * at Apply.
 */
#include "ostrum/COptLight.h"

#include "ostrum/CContextBase.h"

void COptLight::SetAttenuation(float constant, float linear, float quadratic) {
  light_.attenuation[0] = constant;
  light_.attenuation[1] = linear;
  light_.attenuation[2] = quadratic;
}

void COptLight::Apply() { context_.SetLight(index_, light_); }
