/*
 * Maps a point on a control's picture to a part code, and that code to the transform fields to
 * drag and the picture to show while pressed. The functions keep no state; the code from
 * ControlPartAt is what links them.
 */
#include "mateditors/material/TransformControls.h"

#include <cstring>

#include "quorl/CImage.h"

uint32_t ControlPartAt(const CImage& picture, int32_t x, int32_t y) {
  // The bounds are tested before the pixel is read; the code returned outside names no field in
  // ControlPartFields.
  if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return kNoControlPart;
  return picture.Pixel(x, y) >> 24;
}

int32_t ControlPartFields(TransformControl control, uint32_t code, int32_t fields[3]) {
  // Field indices: scale 0-2, rotate 3-5, offset 6-8 (x, y, z).
  switch (control) {
    case TransformControl::kScale:
      switch (code) {
        case 1:
          fields[0] = 0, fields[1] = 1, fields[2] = 2;
          return 3;
        case 2:
          fields[0] = 0;
          return 1;
        case 3:
          fields[0] = 2;
          return 1;
        case 4:
          fields[0] = 1;
          return 1;
        default:
          return 0;
      }
    case TransformControl::kRotate:
      if (code < 1 || code > 3) return 0;
      // Code 3 gives field 5, rotate z.
      fields[0] = 3 + int32_t(code) - 1;
      return 1;
    case TransformControl::kOffset:
      if (code < 1 || code > 6) return 0;
      // Two codes share each axis: 1 and 2 move y, 3 and 4 move x, 5 and 6 move z.
      fields[0] = code <= 2 ? 7 : (code <= 4 ? 6 : 8);
      return 1;
  }
  return 0;
}

// The code is not checked here, so pass one that ControlPartFields accepts.
int32_t PressedControlPicture(TransformControl control, uint32_t code) {
  switch (control) {
    case TransformControl::kScale:
      return int32_t(code) + 4;
    case TransformControl::kRotate:
      return int32_t(code) + 3;
    case TransformControl::kOffset:
      return int32_t(code) + 6;
  }
  return 0;
}

bool TransformControlNamed(const char* name, TransformControl& control) {
  if (!name) return false;
  if (std::strcmp(name, "scale control") == 0)
    control = TransformControl::kScale;
  else if (std::strcmp(name, "rotate control") == 0)
    control = TransformControl::kRotate;
  else if (std::strcmp(name, "offset control") == 0)
    control = TransformControl::kOffset;
  else
    return false;
  return true;
}
