/*
 * Gives each picture its identity, name and use count, and inverts a picture's alpha in place.
 */
#include "materials/C3dCImage.h"

#include <cstring>

#include "scene/animation/ElementIds.h"

C3dCImage::C3dCImage() : identity_(ElementIds::Allocate()) { resourceId_ = identity_; }

C3dCImage::~C3dCImage() { ElementIds::Release(identity_); }

void C3dCImage::SetName(const char* text) {
  std::memset(name_, 0, sizeof name_);
  // Copying at most 31 bytes into the zeroed buffer keeps a terminator.
  if (text) std::memcpy(name_, text, strnlen(text, kNameSize - 1));
}

void C3dCImage::DropUse(C3dCImage* picture) {
  if (picture && --picture->useCount_ <= 0) delete picture;
}

bool InvertImageAlpha(CImage& image) {
  if (image.Width() <= 0 || image.Height() <= 0) return true;
  uint32_t* pixels = image.Pixels();
  if (!pixels) return false;
  const size_t count = size_t(image.Width()) * size_t(image.Height());
  // For a byte, xor with 255 equals 255 minus it: alpha 0x40 becomes 0xbf.
  for (size_t i = 0; i < count; ++i) pixels[i] ^= 0xff000000u;
  return true;
}
