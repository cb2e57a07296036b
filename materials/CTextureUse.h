#pragma once
// One counted use of a texture (C3dElement::AddUse), held by its owner's lifetime: it is given up
// when the holder takes another texture or goes, and the last use deletes the texture.
#include "materials/C3dBaseTexture.h"

class CTextureUse {
 public:
  CTextureUse() = default;
  ~CTextureUse() { Reset(nullptr); }
  CTextureUse(const CTextureUse&) = delete;
  CTextureUse& operator=(const CTextureUse&) = delete;

  C3dBaseTexture* Get() const { return texture_; }
  // Holds the texture (or nothing): the new use is taken before the old one goes, so holding the
  // same texture again never deletes it.
  void Reset(C3dBaseTexture* texture) {
    if (texture) texture->AddUse();
    C3dBaseTexture* old = texture_;
    texture_ = texture;
    if (old && old->DropUse() <= 0) delete old;
  }

 private:
  C3dBaseTexture* texture_ = nullptr;
};
