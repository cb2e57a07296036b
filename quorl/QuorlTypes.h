#pragma once
// Basic types shared by every layer: four-character codes and result codes.
#include <cstdint>

#include "quorl/QuorlResults.h"

using FourCC = uint32_t;

// 'abcd' read as four characters, first character in the most significant byte.
constexpr FourCC MakeFourCC(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}
