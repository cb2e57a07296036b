#pragma once
// Scopes that every preset write and read keeps: the unique entry ids switch, on for one write and
// put back afterwards (a document save needs it off), and a picture list of the presets' own, so
// that pictures loaded by preset materials never join the document's pictures.
#include "materials/C3dCImageList.h"
#include "scene/animation/ElementIds.h"

class CUniqueEntryIdsOn {
 public:
  CUniqueEntryIdsOn() : was_(ElementIds::UniqueEntryIds()) { ElementIds::SetUniqueEntryIds(true); }
  ~CUniqueEntryIdsOn() { ElementIds::SetUniqueEntryIds(was_); }
  CUniqueEntryIdsOn(const CUniqueEntryIdsOn&) = delete;
  CUniqueEntryIdsOn& operator=(const CUniqueEntryIdsOn&) = delete;

 private:
  bool was_;
};

// While it lasts, the shared picture list is an empty one of its own; afterwards every picture in
// it loses that list's use and the document's list is back.
class CPresetPictureScope {
 public:
  CPresetPictureScope() : swapped_(C3dCImageList::BeginReplacingShared() == 0) {}
  ~CPresetPictureScope() {
    if (swapped_) C3dCImageList::FinishReplacingShared(false);
  }
  CPresetPictureScope(const CPresetPictureScope&) = delete;
  CPresetPictureScope& operator=(const CPresetPictureScope&) = delete;

 private:
  bool swapped_;
};
