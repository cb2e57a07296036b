/*
 * Pairs an owning pointer to the root with a flat list of borrowed pointers, scanned in order, so
 * the first of equal names wins.
 */
#include "quorl/CElSystem.h"

#include "quorl/QuorlTypes.h"

void CElSystem::SetRoot(CElement* root) {
  Clear();
  root_.reset(root);
  if (root) all_.push_back(root);
}

int32_t CElSystem::FindByName(const std::string& name, CElement** out, int32_t) const {
  for (CElement* e : all_)
    if (e->Name() == name) {
      if (out) *out = e;
      return kResultOK;
    }
  if (out) *out = nullptr;
  return kResultNotFound;
}

int32_t CElSystem::Element(int32_t index, CElement** out) const {
  if (index < 0 || index >= Count()) {
    if (out) *out = nullptr;
    return kResultOutOfRange;
  }
  if (out) *out = all_[size_t(index)];
  return kResultOK;
}

void CElSystem::Clear() {
  // Emptied first, so no listed pointer dangles while the tree is deleted.
  all_.clear();
  root_.reset();
}
