#pragma once
// The kernel's process-wide objects: which context types are loaded and the contexts made with
// COstrum::CreateDefaultContext, which it owns until they are destroyed.
#include <cstdint>
#include <memory>
#include <vector>

#include "ostrum/CContextBase.h"

class COstrumEnv {
 public:
  bool IsLoaded(int32_t type) const;
  void SetLoaded(int32_t type, bool on);

  CContextBase* Adopt(std::unique_ptr<CContextBase> context);
  // False when the context is not one of the env's.
  bool Destroy(CContextBase* context);
  // Deletes every object of a kind (COstrum::kKindContext); answers how many were deleted.
  int32_t DeleteAll(int32_t kind);
  int32_t Count(int32_t kind) const;
  int32_t CountOfType(int32_t type) const;  // live contexts of a type

 private:
  uint32_t loaded_ = 0;  // bit per type
  std::vector<std::unique_ptr<CContextBase>> contexts_;
};
