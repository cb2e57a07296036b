#pragma once
// The command codes that carry the anti-aliasing choice in the render options menu, the
// document setup dialog's message and the preferences record.
#include <optional>

#include "quorl/QuorlTypes.h"
#include "render/SamplingPlan.h"

inline constexpr FourCC kAntiAliasOffCode = MakeFourCC("anti");
inline constexpr FourCC kAntiAliasNormalCode = MakeFourCC("anl0");
inline constexpr FourCC kAntiAliasFineCode = MakeFourCC("anl1");

// The code of a choice; 0 for the one no menu offers.
constexpr FourCC AntiAliasCommandCode(AntiAliasing choice) {
  switch (choice) {
    case AntiAliasing::kOff:
      return kAntiAliasOffCode;
    case AntiAliasing::kNormal:
      return kAntiAliasNormalCode;
    case AntiAliasing::kFine:
      return kAntiAliasFineCode;
    case AntiAliasing::kAccumulated:
      return 0;
  }
  return 0;
}

// The code of a stored number; 0 when it names no choice a menu offers.
constexpr FourCC AntiAliasCommandCode(int32_t stored) {
  const std::optional<AntiAliasing> choice = AntiAliasingOf(stored);
  return choice ? AntiAliasCommandCode(*choice) : 0;
}

// The choice a code names, or none.
constexpr std::optional<AntiAliasing> AntiAliasingOfCode(FourCC code) {
  if (code == kAntiAliasOffCode) return AntiAliasing::kOff;
  if (code == kAntiAliasNormalCode) return AntiAliasing::kNormal;
  if (code == kAntiAliasFineCode) return AntiAliasing::kFine;
  return std::nullopt;
}
