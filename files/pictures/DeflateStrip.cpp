#include "files/pictures/DeflateStrip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "quorl/QuorlResults.h"

int32_t InflateStrip(const uint8_t* compressed, size_t length, uint8_t* out, size_t capacity,
                     size_t& written) {
  written = 0;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return kResultOutOfMemory;
  // zlib counts in unsigned ints: longer input or output goes through in parts.
  constexpr size_t kMostAtOnce = UINT_MAX;
  size_t fed = 0;
  int status = Z_OK;
  while (status == Z_OK && written < capacity) {
    if (stream.avail_in == 0 && fed < length) {
      const size_t part = std::min(length - fed, kMostAtOnce);
      stream.next_in = const_cast<Bytef*>(compressed + fed);
      stream.avail_in = uInt(part);
      fed += part;
    }
    const size_t room = std::min(capacity - written, kMostAtOnce);
    const uInt inBefore = stream.avail_in;
    stream.next_out = out + written;
    stream.avail_out = uInt(room);
    status = inflate(&stream, Z_NO_FLUSH);
    written += room - stream.avail_out;
    // Nothing taken and nothing given: the stream wants input that is not there (a short strip
    // ends here; the caller sees the rows it lacks).
    if (status == Z_BUF_ERROR ||
        (status == Z_OK && inBefore == stream.avail_in && stream.avail_out == room)) {
      status = Z_OK;
      break;
    }
  }
  inflateEnd(&stream);
  if (status == Z_MEM_ERROR) return kResultOutOfMemory;
  if (status != Z_OK && status != Z_STREAM_END) return kResultBadFormat;
  return kResultOK;
}
