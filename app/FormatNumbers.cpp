/*
 * Walks the format once, copying plain text and giving snprintf only conversions rebuilt from
 * checked characters, so a "%s" in the text cannot make it read an argument that was not passed.
 */
#include "app/FormatNumbers.h"

#include <cstdio>
#include <cstring>

std::string FormatNumbers(const char* format, std::initializer_list<int64_t> numbers) {
  std::string out;
  const int64_t* next = numbers.begin();
  for (const char* p = format ? format : ""; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    const char* q = p + 1;
    // Length letters are dropped because the 64-bit "ll" is added below: "%05ld" with 42 becomes
    // "%05lld" and gives "00042".
    std::string conversion = "%";
    while (*q && std::strchr("-+ 0#", *q)) conversion += *q++;
    while (*q >= '0' && *q <= '9' && conversion.size() < 8) conversion += *q++;
    while (*q == 'l') ++q;
    if (next != numbers.end() && (*q == 'd' || *q == 'i' || *q == 'u')) {
      char text[48];
      if (*q == 'u') {
        conversion += "llu";
        std::snprintf(text, sizeof text, conversion.c_str(), static_cast<unsigned long long>(*next));
      } else {
        conversion += "lld";
        std::snprintf(text, sizeof text, conversion.c_str(), static_cast<long long>(*next));
      }
      out += text;
      ++next;
      p = q + 1;
    } else {
      // Only the percent sign is copied here; the rest of the conversion follows as plain text in
      // later turns.
      out += *p++;
    }
  }
  return out;
}
