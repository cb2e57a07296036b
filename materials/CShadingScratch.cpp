#include "materials/CShadingScratch.h"

#include <new>

bool CShadingScratch::ReserveTextures(uint32_t count) {
  // Kept cells stay right for any texture (they are used only where their key fits), so room
  // enough is kept as it is.
  if (count <= textureRoom_) return true;
  textures_.reset();
  textureRoom_ = 0;
  textures_.reset(new (std::nothrow) CTxtContext[count]);
  if (!textures_) return false;
  textureRoom_ = count;
  return true;
}
