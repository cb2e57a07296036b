/*
 * Beeps through the current console's backend; without a console, nothing happens.
 */
#include "quorl/QuorlBeep.h"

#include "quorl/CConsole.h"

void QuorlBeep_() {
  if (CConsole* c = CConsole::Console()) c->Backend().Beep();
}
