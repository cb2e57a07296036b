#pragma once
// The five drop-shadow pictures of the application's resources that the shadowed palettes draw
// their strips from, as alpha masks. The UI controller keeps the program's one set.
#include <array>
#include <cstdint>
#include <memory>

#include "quorl/CImage.h"

class CResourceEnv;

class CPaletteShadows {
 public:
  enum Which : int32_t { kLeftShadow = 0, kTopShadow, kCornerShadow, kRightShadow, kBottomShadow, kCount };

  // Reads "left shadow", "top shadow", "corner shadow", "right shadow" and "bottom shadow": 0;
  // 15 for a resource file that is not open, 16 or 14 when its canvas resources cannot be read,
  // 13 for a missing picture, 9.
  int32_t Load(CResourceEnv& appEnv);
  void Free();
  // Black, as opaque as the picture is dark; null when not loaded.
  const CImage* Image(int32_t which) const;

 private:
  std::array<std::unique_ptr<CImage>, kCount> images_;
};
