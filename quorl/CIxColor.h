#pragma once
// A colour table from a resource file: entry type "QColorTable", found by table number (entry id)
// or name. A missing or damaged table has no colours (Color answers 0) and says why in Error().
#include <cstdint>
#include <vector>

#include "quorl/CImVector.h"
#include "quorl/CMemPool.h"

class CResourceEnv;

class CIxColor : public CBaseObject {
 public:
  static constexpr const char* kEntryType = "QColorTable";

  CIxColor(CResourceEnv* env, int32_t tableNumber);
  CIxColor(CResourceEnv* env, const char* tableName);

  bool IsValid() const { return error_ == 0; }
  int32_t Error() const { return error_; }
  int32_t Count() const { return int32_t(colors_.size()); }
  // Colour i; 0 when i is out of range.
  CImVector Color(int32_t index) const;

  static int32_t Store(CResourceEnv* env, int32_t tableNumber, const char* tableName,
                       const std::vector<CImVector>& colors);

 private:
  void Load(CResourceEnv* env, int32_t id);
  std::vector<CImVector> colors_;
  int32_t error_ = 0;
};
