#pragma once
// The elements of one canvas: the root and every element in resource order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorl/CElement.h"

class CElSystem {
 public:
  CElement* Root() const { return root_.get(); }
  void SetRoot(CElement* root);  // takes ownership
  // Registers an element (owned by its parent) in resource order.
  void Register(CElement* element) { all_.push_back(element); }
  // 0 and the element, or 6 (out set to null).
  int32_t FindByName(const std::string& name, CElement** out, int32_t flags = 0) const;
  // 0 and the i-th element in resource order, or 16.
  int32_t Element(int32_t index, CElement** out) const;
  int32_t Count() const { return int32_t(all_.size()); }
  void Clear();

 private:
  std::unique_ptr<CElement> root_;
  std::vector<CElement*> all_;
};
