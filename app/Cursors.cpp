#include "app/Cursors.h"

#include <clocale>

#include "quorl/CAppl.h"
#include "quorl/CConsole.h"

namespace {
int32_t gKind = 0;
std::string gName;

// The console's shapes for our kinds and cursor numbers: the application cursors are the
// console's own shapes (crosshair for the placing tools, the hand for dragging, the four-way
// arrow for moving).
int32_t ConsoleShape(int32_t kind) {
  switch (kind) {
    case kCursorArrow:
      return CConsole::kArrow;
    case kCursorWait:
      return CConsole::kBusy;
    case kCursorIBeam:
      return CConsole::kText;
    default:
      break;
  }
  if (kind >= 107 && kind <= 112) return CConsole::kCross;
  if (kind >= 113 && kind <= 118) return CConsole::kHand;
  if (kind >= 119 && kind <= 124) return CConsole::kSizeAll;
  return CConsole::kArrow;
}

int32_t NamedShape(const std::string& name) {
  if (name.find("hand") != std::string::npos || name.find("grab") != std::string::npos)
    return CConsole::kHand;
  if (name.find("move") != std::string::npos) return CConsole::kSizeAll;
  if (name.find("text") != std::string::npos) return CConsole::kText;
  return CConsole::kCross;
}

void PlatformSet(int32_t shape) {
  if (CConsole* c = CConsole::Console()) c->SetCursorKind(shape);
}

void ShowIfHidden(bool show) {
  CAppl* appl = CAppl::Appl();
  if (show && appl && appl->PointerHidden()) appl->ShowPointer();
}

// Kind 0 (and the null name): the arrow, when anything else is in force.
void ToArrow() {
  CAppl* appl = CAppl::Appl();
  if ((appl && appl->PointerBusy()) || gKind != 0 || !gName.empty()) {
    if (appl) appl->SetPointerReady();
    PlatformSet(CConsole::kArrow);
  }
  gKind = 0;
  gName.clear();
}

// A busy pointer gives way to the shape asked for.
void LeaveBusy() {
  CAppl* appl = CAppl::Appl();
  if (appl && appl->PointerBusy()) {
    gKind = 0;
    gName.clear();
    appl->SetPointerReady();
  }
}
}  // namespace

void SetCursorKind(int32_t kind, bool showHidden) {
  if (kind == 0) {
    ToArrow();
    return;
  }
  LeaveBusy();
  if (kind == gKind) return;
  gKind = kind;
  gName.clear();
  PlatformSet(ConsoleShape(kind));
  ShowIfHidden(showHidden);
}

void SetCursorNamed(const char* name, bool showHidden) {
  if (!name || !*name) {
    ToArrow();
    return;
  }
  LeaveBusy();
  if (gName == name) return;
  gName = name;
  gKind = 0;
  PlatformSet(NamedShape(gName));
  ShowIfHidden(showHidden);
}

int32_t RememberedCursorKind() { return gKind; }
const std::string& RememberedCursorName() { return gName; }
void ForgetCursor() {
  gKind = 0;
  gName.clear();
}

void MoveCursorTo(int32_t x, int32_t y) {
  if (CAppl* appl = CAppl::Appl()) appl->MoveCursorTo({x, y});
}

void SetDefaultLocale() {
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_COLLATE, "");
}
