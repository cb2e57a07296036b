#include "editing/CLightUndo.h"

#include "scene/C3dLight.h"

CLightUndo::CLightUndo(int32_t tag)
    : CUndoAction(tag), saved_(CDynParms(0, kGrowth)), after_(CDynParms(0, kGrowth)) {}

CLightUndo::~CLightUndo() {
  for (uint32_t i = 0; i < saved_.Count(); ++i) delete saved_[i].copy;
  for (uint32_t i = 0; i < after_.Count(); ++i) delete after_[i].copy;
}

bool CLightUndo::Restorable(const C3dLight* copy) {
  if (!copy || !copy->IsValid()) return false;
  const FourCC kind = copy->GetKind();
  return kind == MakeFourCC("cone") || kind == MakeFourCC("cube") || kind == MakeFourCC("cyln") ||
         kind == MakeFourCC("pyrm") || kind == MakeFourCC("sphr");
}

int32_t CLightUndo::AddLight(C3dLight* light, C3dLight* copy) {
  const Pair pair{light, copy};
  if (!saved_.Append(&pair, 1)) {
    delete copy;
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CLightUndo::Undo() {
  if (IsUndone()) return kResultOK;
  if (!afterCaptured_) {
    // Every light as the edit left it, in a fresh light of its own class, before any is changed.
    for (uint32_t i = 0; i < saved_.Count(); ++i) {
      C3dLight* light = saved_[i].light;
      if (!light) continue;
      C3dObject* made = light->GetCreator() ? light->GetCreator()() : nullptr;
      auto* after = dynamic_cast<C3dLight*>(made);
      const Pair pair{light, after};
      if (!after || light->CopyTo(after) != kResultOK || !after_.Append(&pair, 1)) {
        delete made;
        for (uint32_t j = 0; j < after_.Count(); ++j) delete after_[j].copy;
        after_.Remove(0, after_.Count());
        return kResultOutOfMemory;
      }
    }
    afterCaptured_ = true;
  }
  for (uint32_t i = 0; i < saved_.Count(); ++i)
    if (saved_[i].light && Restorable(saved_[i].copy))
      if (const int32_t error = saved_[i].copy->CopyTo(saved_[i].light)) return error;
  return kResultOK;
}

int32_t CLightUndo::Redo() {
  if (!IsUndone() || !afterCaptured_) return kResultOK;
  for (uint32_t i = 0; i < after_.Count(); ++i)
    if (Restorable(after_[i].copy))
      if (const int32_t error = after_[i].copy->CopyTo(after_[i].light)) return error;
  return kResultOK;
}
