#pragma once
// The pointer's shape by kind or by cursor name, remembered so that repeated requests cost
// nothing; the locale set at start-up. The application's cursors 107-124 are pictures of its
// resource file (application.dat): picture set "cursors" and the text list "cursors" with each
// one's hot spot and name.
#include <cstdint>
#include <string>

#include "quorl/CImage.h"

enum : int32_t { kCursorArrow = 0, kCursorWait = 1, kCursorIBeam = 2 };

class CElement;
// The cursor an element asks for by its value 1; the arrow when it asks for none.
int32_t ElementCursor(const CElement* element);
enum : int32_t { kFirstAppCursor = 107, kLastAppCursor = 124 };
inline constexpr const char* kCursorPictureSet = "cursors";

// Kind 0 arrow, 1 wait, 2 I-beam, any other value the number of an application cursor.
void SetCursorKind(int32_t kind, bool showHidden);
// A named application cursor; null or empty means the arrow.
void SetCursorNamed(const char* name, bool showHidden);
int32_t RememberedCursorKind();
const std::string& RememberedCursorName();
// Forgets what was set (a new console starts with the arrow).
void ForgetCursor();
// An application cursor's picture, hot spot and name; null, (-1, -1) and "" when it has none.
const CImage* CursorImage(int32_t kind);
QPoint CursorHotSpot(int32_t kind);
const std::string& CursorName(int32_t kind);
void MoveCursorTo(int32_t x, int32_t y);
// Character type and collation from the user's environment; numbers keep the '.' of the C locale.
void SetDefaultLocale();
