#pragma once
// The three picture controls of the texture transform panel: each codes its parts in the top
// byte of the pixels of its picture 0; a part names the axis fields a horizontal drag moves.
#include <cstdint>

class CImage;

enum class TransformControl { kScale, kRotate, kOffset };

inline constexpr uint32_t kNoControlPart = 0xFF;

// The part code under the point of a control's picture 0: the pixel's top byte, or 0xFF
// outside the picture.
uint32_t ControlPartAt(const CImage& picture, int32_t x, int32_t y);

// The fields (indices of TransformFieldAt) that the part drags, in order: 0 when the code is
// no part of that control. The scale control's part 1 moves all three scales.
int32_t ControlPartFields(TransformControl control, uint32_t code, int32_t fields[3]);

// The picture a control shows while its part is pressed.
int32_t PressedControlPicture(TransformControl control, uint32_t code);

// The control that an element name stands for; false for another name.
bool TransformControlNamed(const char* name, TransformControl& control);
