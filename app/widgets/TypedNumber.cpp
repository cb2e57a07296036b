/*
 * Text passes when strtod consumes something and the result is not NaN.
 */
#include "app/widgets/TypedNumber.h"

#include <cmath>
#include <cstdlib>

bool ReadsAsNumber(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  return end != start && !std::isnan(value);
}
