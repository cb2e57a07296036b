#pragma once
// The pointer's shape by kind or by cursor name, remembered so that repeated requests cost
// nothing; the locale set at start-up.
#include <cstdint>
#include <string>

enum : int32_t { kCursorArrow = 0, kCursorWait = 1, kCursorIBeam = 2 };

// Kind 0 arrow, 1 wait, 2 I-beam, any other value the number of an application cursor.
void SetCursorKind(int32_t kind, bool showHidden);
// A named application cursor; null or empty means the arrow.
void SetCursorNamed(const char* name, bool showHidden);
int32_t RememberedCursorKind();
const std::string& RememberedCursorName();
// Forgets what was set (a new console starts with the arrow).
void ForgetCursor();
void MoveCursorTo(int32_t x, int32_t y);
// Character type and collation from the user's environment; numbers keep the '.' of the C locale.
void SetDefaultLocale();
