/*
 * Expands a PackBits stream in one pass, ending when the packed bytes or the output room runs out.
 */
#include "files/pictures/PackBits.h"

#include <algorithm>
#include <cstring>

size_t UnpackBits(const uint8_t* packed, size_t length, uint8_t* out, size_t capacity, bool skipMinus128) {
  size_t in = 0, written = 0;
  while (in < length && written < capacity) {
    int8_t c = int8_t(packed[in++]);
    if (c >= 0) {
      // A literal cut short by the input leaves `in` past `length`, which ends the loop.
      size_t n = std::min({size_t(c) + 1, length - in, capacity - written});
      std::memcpy(out + written, packed + in, n);
      in += size_t(c) + 1;
      written += n;
    } else if (c == -128 && skipMinus128) {
      continue;
    } else {
      if (in >= length) break;
      // For c = -3 this is 4 copies.
      size_t n = std::min(size_t(1 - int(c)), capacity - written);
      std::memset(out + written, packed[in++], n);
      written += n;
    }
  }
  return written;
}
