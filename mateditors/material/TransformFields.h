#pragma once
// The nine number fields of the texture transform panel (scale, rotation and offset of a tray's
// texture, one field per axis) and the arithmetic of typing into and dragging them.
#include <cstdint>

class C3dBaseTexture;
class CTransformAngles;

struct TransformField {
  const char* name;   // the panel element's name, also the popup's tag
  int32_t entry;      // its entry among the panel's descendants
  int32_t parameter;  // the texture parameter keyed after a change
  int32_t axis;       // 0 x, 1 y, 2 z
};

inline constexpr int32_t kTransformFieldCount = 9;
inline constexpr int32_t kTextureScaleParameter = 1;
inline constexpr int32_t kTextureOffsetParameter = 2;
inline constexpr int32_t kTextureRotationParameter = 3;
// The rotation fields stop short of a half turn, where the Euler angles would flip.
inline constexpr double kRotationLimitDegrees = 179.9;
// The scale and offset fields (x 100) hold their numbers to -limit .. limit: a texture repeated a
// hundred times per unit, or moved a hundred repeats, still renders as a texture.
inline constexpr double kTransformFieldLimit = 10000.0;

// The fields in Tab order: scale x-z, rotate x-z, offset x-z.
const TransformField& TransformFieldAt(int32_t index);
// The index (0-8) of the field with that name, or -1.
int32_t FindTransformField(const char* name);
// The field after that one in Tab order, or null after the last (the value sliders follow).
const char* NextTransformField(const char* name);

// What the field shows: scale or offset x 100, the rotation axis's Euler angle in degrees.
double TransformFieldNumber(const C3dBaseTexture& texture, const CTransformAngles& angles, int32_t index);
// A typed number held to the field's range: scale or offset = v x 0.01, the rotation axis's
// angle = v degrees. Not a number changes nothing.
void SetTransformFieldNumber(C3dBaseTexture& texture, CTransformAngles& angles, int32_t index, double typed);

// A drag step of dx pixels on the named field: scale and offset move 0.01 (fine 0.001) per
// pixel, rotation one degree per pixel, each held to its range. 0 and the number the field shows
// now (changed false when the field was already at its limit), or 6 for another name.
int32_t NudgeTransformValue(C3dBaseTexture& texture, CTransformAngles& angles, const char* name, int32_t dx,
                            bool fine, double& shown, bool& changed);

// A number as the panel and the sliders print it: one decimal when it has a fractional part.
void FormatShownNumber(double value, char* out, int32_t size);
