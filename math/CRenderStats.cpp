#include "math/CRenderStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

void CRenderStats::Finish(uint32_t elapsedSeconds) {
  days = elapsedSeconds / 86400;
  hours = (elapsedSeconds % 86400) / 3600;
  minutes = (elapsedSeconds % 3600) / 60;
  seconds = elapsedSeconds % 60;
  tenths = 0;
}

void CRenderStats::FinishWithTenths(double elapsedSeconds) {
  // A clock that ran backwards or not at all gives no time; a week of seconds fits 32 bits.
  const double s =
      std::isfinite(elapsedSeconds) && elapsedSeconds > 0.0 ? std::min(elapsedSeconds, 4.0e9) : 0.0;
  Finish(uint32_t(s));
  tenths = std::min(uint32_t((s - std::floor(s)) * 10.0), 9u);
}

void CRenderStats::AppendTimeText(char* text, size_t capacity) const {
  if (!text || capacity == 0) return;
  const size_t used = strnlen(text, capacity);
  if (used >= capacity) return;  // no terminator within the buffer: nothing can be appended
  char piece[64];
  int n = 0;
  // Hours are written whenever days are, with two digits; alone only when there are some.
  if (days != 0)
    n = std::snprintf(piece, sizeof piece, "%ld:%s%ld:", long(days), hours < 10 ? "0" : "", long(hours));
  else if (hours != 0)
    n = std::snprintf(piece, sizeof piece, "%ld:", long(hours));
  n += std::snprintf(piece + n, sizeof piece - size_t(n), "%s%ld:%s%ld", minutes > 9 ? "" : "0",
                     long(minutes), seconds > 9 ? "" : "0", long(seconds));
  std::snprintf(text + used, capacity - used, "%s", piece);
}

void CRenderStats::AppendReportTimeText(char* text, size_t capacity) const {
  AppendTimeText(text, capacity);
  if (days != 0 || hours != 0 || minutes != 0 || !text || capacity == 0) return;
  const size_t used = strnlen(text, capacity);
  if (used < capacity) std::snprintf(text + used, capacity - used, ".%u", unsigned(tenths));
}
