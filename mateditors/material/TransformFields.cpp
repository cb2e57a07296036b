/*
 * Reads, sets, nudges and formats the nine numbers of the transform panel. One table ties each
 * field's name to a texture parameter and an axis, and the other functions find their way through
 * it by index. Scales and offsets are stored as fractions and shown as percentages; rotations go
 * through CTransformAngles in degrees. Typed and nudged values are held to the same limits.
 */
#include "mateditors/material/TransformFields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "materials/C3dBaseTexture.h"
#include "mateditors/material/CTransformAngles.h"
#include "math/C3dVector.h"
#include "quorl/QuorlResults.h"

namespace {

// The order matters: ControlPartFields returns positions in this table, and NextTransformField
// steps through it.
constexpr TransformField kTransformFields[kTransformFieldCount] = {
    {"scale x", 2, kTextureScaleParameter, 0},     {"scale y", 3, kTextureScaleParameter, 1},
    {"scale z", 4, kTextureScaleParameter, 2},     {"rotate x", 5, kTextureRotationParameter, 0},
    {"rotate y", 6, kTextureRotationParameter, 1}, {"rotate z", 7, kTextureRotationParameter, 2},
    {"offset x", 8, kTextureOffsetParameter, 0},   {"offset y", 9, kTextureOffsetParameter, 1},
    {"offset z", 10, kTextureOffsetParameter, 2},
};

// The number held to the field's range; not a number gives none.
bool HeldToRange(const TransformField& field, double& number) {
  // NaN has to be caught first, because fmin and fmax would drop it and return a limit as if it
  // had been typed.
  if (std::isnan(number)) return false;
  const double limit =
      field.parameter == kTextureRotationParameter ? kRotationLimitDegrees : kTransformFieldLimit;
  number = std::fmax(-limit, std::fmin(limit, number));
  return true;
}

}  // namespace

// The index is not checked; it must lie from 0 to kTransformFieldCount - 1.
const TransformField& TransformFieldAt(int32_t index) { return kTransformFields[index]; }

int32_t FindTransformField(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < kTransformFieldCount; ++i)
    if (std::strcmp(kTransformFields[i].name, name) == 0) return i;
  return -1;
}

const char* NextTransformField(const char* name) {
  const int32_t i = FindTransformField(name);
  // The last field and an unknown name both give null.
  return i >= 0 && i + 1 < kTransformFieldCount ? kTransformFields[i + 1].name : nullptr;
}

double TransformFieldNumber(const C3dBaseTexture& texture, const CTransformAngles& angles, int32_t index) {
  const TransformField& field = kTransformFields[index];
  switch (field.parameter) {
    case kTextureScaleParameter:
      // A stored scale of 0.25 reads 25; SetTransformFieldNumber multiplies by 0.01 to go back.
      return texture.Scale()[field.axis] * 100.0;
    case kTextureOffsetParameter:
      return texture.Offset()[field.axis] * 100.0;
    default:
      return angles.Degrees(texture)[field.axis];
  }
}

void SetTransformFieldNumber(C3dBaseTexture& texture, CTransformAngles& angles, int32_t index, double typed) {
  const TransformField& field = kTransformFields[index];
  if (!HeldToRange(field, typed)) return;
  if (field.parameter == kTextureRotationParameter) {
    // All three angles are fetched and set together, so changing one axis leaves the other two as
    // the panel showed them.
    C3dVector degrees = angles.Degrees(texture);
    degrees[field.axis] = typed;
    angles.Set(texture, degrees);
    return;
  }
  C3dVector v = field.parameter == kTextureScaleParameter ? texture.Scale() : texture.Offset();
  v[field.axis] = typed * 0.01;
  if (field.parameter == kTextureScaleParameter)
    texture.SetScale(v);
  else
    texture.SetOffset(v);
}

int32_t NudgeTransformValue(C3dBaseTexture& texture, CTransformAngles& angles, const char* name, int32_t dx,
                            bool fine, double& shown, bool& changed) {
  const int32_t index = FindTransformField(name);
  // An unknown name returns before shown and changed are written.
  if (index < 0) return kResultNotFound;
  const TransformField& field = kTransformFields[index];
  changed = false;
  if (field.parameter == kTextureRotationParameter) {
    // Held as a float, so that a step back from the limit lands on a whole degree again.
    C3dVector degrees = angles.Degrees(texture);
    const float a = float(degrees[field.axis]);
    const float t =
        std::fmax(float(-kRotationLimitDegrees), std::fmin(float(kRotationLimitDegrees), a + float(dx)));
    shown = a;
    // At the limit a further step outward changes nothing, so the texture is left alone and
    // changed stays false.
    if (t == a) return kResultOK;
    degrees[field.axis] = t;
    angles.Set(texture, degrees);
    shown = t;
    changed = true;
    return kResultOK;
  }
  // In stored units: from 0.25 a dx of 3 gives 0.28, shown as 28, or 0.253 when fine, shown as
  // 25.3.
  const double step = fine ? 0.001 : 0.01;
  C3dVector v = field.parameter == kTextureScaleParameter ? texture.Scale() : texture.Offset();
  const double before = v[field.axis];
  v[field.axis] += step * dx;
  double number = v[field.axis] * 100.0;
  // Written back only when the limit moved the number, so a value within range is not rounded
  // again by the trip through percent.
  if (HeldToRange(field, number) && number != v[field.axis] * 100.0) v[field.axis] = number * 0.01;
  if (field.parameter == kTextureScaleParameter)
    texture.SetScale(v);
  else
    texture.SetOffset(v);
  shown = v[field.axis] * 100.0;
  changed = v[field.axis] != before;
  return kResultOK;
}

void FormatShownNumber(double value, char* out, int32_t size) {
  // To the one decimal shown, so that 29.99999 reads 30 and -0.00001 reads 0.
  double shown = std::round(value * 10.0) / 10.0;
  // Rounding can leave a negative zero, which equals 0.0 but would print with a minus sign.
  if (shown == 0.0) shown = 0.0;
  // 12.34 prints as 12.3, while 12.04 has rounded to 12 and prints without a decimal.
  std::snprintf(out, size_t(size), shown != std::trunc(shown) ? "%.1f" : "%.0f", shown);
}
