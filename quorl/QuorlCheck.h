#pragma once
// Checks of preconditions that callers must keep and that nothing else tests (a key index inside
// its track, an item index inside its table). Built with TARNVALE_CHECKS a broken one stops the
// program and says where; otherwise the condition is not even evaluated and costs nothing.
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void TnCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

#ifdef TARNVALE_CHECKS
inline constexpr bool kTnChecksOn = true;
#define TN_CHECK(cond) ((cond) ? void(0) : TnCheckFailed(#cond, __FILE__, __LINE__))
#else
inline constexpr bool kTnChecksOn = false;
// sizeof keeps the names in the condition used without evaluating it.
#define TN_CHECK(cond) ((void)sizeof(!(cond)))
#endif
