// The use counting of a channel's texture slots.
#include "materials/C3dBaseTexture.h"
#include "materials/C3dBaseMaterial.h"

namespace {

void Retain(C3dBaseTexture* texture) {
  if (texture) texture->AddUse();
}

void Drop(C3dBaseTexture* texture) {
  // A result of 0 or less from DropUse means the last use is gone, so the texture is deleted here.
  if (texture && texture->DropUse() <= 0) delete texture;
}

}  // namespace

CMatChannel::CMatChannel(const CMatChannel& other) : driver(other.driver) {
  for (int32_t k = 0; k < 3; ++k) {
    slot[k] = other.slot[k];
    Retain(slot[k]);
  }
}

CMatChannel::CMatChannel(CMatChannel&& other) noexcept : driver(other.driver) {
  for (int32_t k = 0; k < 3; ++k) {
    // The use moves with the pointer, so no count changes; emptying the source keeps its
    // destructor from dropping a use it gave away.
    slot[k] = other.slot[k];
    other.slot[k] = nullptr;
  }
}

CMatChannel& CMatChannel::operator=(const CMatChannel& other) {
  // Self-assignment needs no test, because SetTexture counts the new use before it drops the old
  // one.
  for (int32_t k = 0; k < 3; ++k) SetTexture(other.slot[k], k);
  driver = other.driver;
  return *this;
}

CMatChannel& CMatChannel::operator=(CMatChannel&& other) noexcept {
  // Without this test, moving a channel onto itself would null each slot and then drop its
  // texture.
  if (this == &other) return *this;
  for (int32_t k = 0; k < 3; ++k) {
    C3dBaseTexture* old = slot[k];
    slot[k] = other.slot[k];
    other.slot[k] = nullptr;
    Drop(old);
  }
  driver = other.driver;
  return *this;
}

CMatChannel::~CMatChannel() {
  for (C3dBaseTexture*& texture : slot) {
    C3dBaseTexture* old = texture;
    texture = nullptr;
    Drop(old);
  }
}

C3dBaseTexture* CMatChannel::SetTexture(C3dBaseTexture* texture, int32_t index) {
  // An index outside 0 to 2 changes nothing and takes no use.
  if (index < 0 || index > 2) return texture;
  // The new use first: when the slot already holds the texture its only use must not go.
  Retain(texture);
  C3dBaseTexture* old = slot[index];
  slot[index] = texture;
  Drop(old);
  return texture;
}

void CMatChannel::ReleaseTextures() {
  for (int32_t k = 0; k < 3; ++k) SetTexture(nullptr, k);
  SetMode(0);
}
