/*
 * Gives access to a height field's samples while their spool block is held. held_ guards both
 * Samples and Release, so a failed hold yields null and a second Release does nothing.
 */
#include "terraineditor/CHeightGridHolder.h"

#include "quorl/CSpoolMem.h"
#include "scene/animation/CSharedSpool.h"
#include "terrain/C3dHeightField.h"

CHeightGridHolder::CHeightGridHolder(C3dHeightField* field) : field_(field) {
  block_ = field_ ? field_->HeightMap().Block() : nullptr;
  held_ = block_ && block_->Hold();
}

CHeightGridHolder::~CHeightGridHolder() { Release(); }

void CHeightGridHolder::Release() {
  if (!held_) return;
  block_->Release(true, false);
  held_ = false;
}

uint16_t* CHeightGridHolder::Samples() const {
  if (!held_) return nullptr;
  return reinterpret_cast<uint16_t*>(block_->Data());
}

int32_t CHeightGridHolder::Side() const { return field_ ? field_->Side() : 0; }
