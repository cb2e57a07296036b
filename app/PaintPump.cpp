#include "app/PaintPump.h"

#include "quorl/CConsole.h"

int32_t PumpPaintMessages() {
  CConsole* console = CConsole::Console();
  if (!console) return 0;
  // The window system's own requests (an exposed window) come in with the input, which stays
  // queued; then everything marked is drawn and shown.
  console->Poll();
  console->Update();
  return 0;
}
