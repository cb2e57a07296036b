/*
 * Exits through std::exit, so atexit handlers and static destructors still run.
 */
#include "quorl/QuorlFatality.h"

#include <cstdio>
#include <cstdlib>

void Fatality_(const char* text) {
  std::fprintf(stderr, "tarnvale: %s\n", text ? text : "fatal error");
  std::fflush(stderr);
  std::exit(1);
}
