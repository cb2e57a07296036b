/*
 * Moves a canvas so that it sits centred on its console; without a console it stays put.
 */
#include "editors/CenterOnConsole.h"

#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"

void CenterOnConsole(CCanvas& canvas) {
  CConsole* console = canvas.Console();
  if (!console) return;
  const QRect r = canvas.Location();
  canvas.MoveTo((console->Width() - r.Width()) / 2, (console->Height() - r.Height()) / 2);
}
