#include "editing/CLightUndo.h"

#include <new>

CLightUndo::CLightUndo(int32_t tag) : CUndoAction(tag) {}

CLightUndo::~CLightUndo() = default;

bool CLightUndo::Append(std::vector<Pair>& list, Pair pair) {
  try {
    if (list.size() == list.capacity()) list.reserve(list.size() + kGrowth);
    list.push_back(std::move(pair));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CLightUndo::Restorable(const C3dLight* copy) {
  if (!copy || !copy->IsValid()) return false;
  const FourCC kind = copy->GetKind();
  return kind == MakeFourCC("cone") || kind == MakeFourCC("cube") || kind == MakeFourCC("cyln") ||
         kind == MakeFourCC("pyrm") || kind == MakeFourCC("sphr");
}

int32_t CLightUndo::AddLight(C3dLight* light, std::unique_ptr<C3dLight> copy) {
  return Append(saved_, Pair{light, std::move(copy)}) ? kResultOK : kResultOutOfMemory;
}

int32_t CLightUndo::Undo() {
  if (IsUndone()) return kResultOK;
  if (!afterCaptured_) {
    // Every light as the edit left it, in a fresh light of its own class, before any is changed.
    for (const Pair& saved : saved_) {
      C3dLight* light = saved.light;
      if (!light) continue;
      std::unique_ptr<C3dObject> made(light->GetCreator() ? light->GetCreator()() : nullptr);
      std::unique_ptr<C3dLight> after(dynamic_cast<C3dLight*>(made.get()));
      if (after) made.release();
      if (!after || light->CopyTo(after.get()) != kResultOK ||
          light->CopyTracksTo(after.get()) != kResultOK || !Append(after_, Pair{light, std::move(after)})) {
        after_.clear();
        return kResultOutOfMemory;
      }
    }
    afterCaptured_ = true;
  }
  for (const Pair& saved : saved_)
    if (saved.light && Restorable(saved.copy.get()))
      if (const int32_t error = PutBack(*saved.copy, *saved.light)) return error;
  return kResultOK;
}

int32_t CLightUndo::Redo() {
  if (!IsUndone() || !afterCaptured_) return kResultOK;
  for (const Pair& after : after_)
    if (Restorable(after.copy.get()))
      if (const int32_t error = PutBack(*after.copy, *after.light)) return error;
  return kResultOK;
}

int32_t CLightUndo::PutBack(const C3dLight& copy, C3dLight& light) {
  // The keys go back too: a key the edit made would otherwise give the light its new value again
  // at the next change of time.
  if (const int32_t error = copy.CopyTo(&light)) return error;
  return copy.CopyTracksTo(&light);
}
