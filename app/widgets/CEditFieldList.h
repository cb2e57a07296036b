#pragma once
// The edit fields of one canvas: made, hidden, shown, repainted and deleted together.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/widgets/CEditField.h"

class CEditFieldList {
 public:
  CEditFieldList(int32_t capacity = 8, int32_t growth = 8);
  ~CEditFieldList();
  CEditFieldList(const CEditFieldList&) = delete;
  CEditFieldList& operator=(const CEditFieldList&) = delete;

  // A new field from the record, appended and given back: 0, or 9 when it cannot be made or the
  // list cannot grow (the field deleted and `out` cleared).
  int32_t Create(const CEditFieldParms& parms, CEditField** out);
  int32_t HideAll();
  int32_t ShowAll();
  int32_t DeleteAll();
  // Repaints every field meeting `rect` (every field without one), all text selected; false for
  // an empty list.
  bool RedrawInRect(const QRect* rect);

  int32_t Count() const { return int32_t(fields_.size()); }
  CEditField* Field(int32_t index) const {
    return index >= 0 && index < Count() ? fields_[size_t(index)].get() : nullptr;
  }
  int32_t Growth() const { return growth_; }

 private:
  std::vector<std::unique_ptr<CEditField>> fields_;
  int32_t growth_;
};
