#include "app/CenterOnConsole.h"

#include <algorithm>

#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"

void CenterOnConsole(CCanvas& canvas) {
  CConsole* console = canvas.Console();
  if (!console) return;
  const QRect r = canvas.Location();
  // A dialog larger than the console keeps its top left corner on screen.
  canvas.MoveTo(std::max(0, (console->Width() - r.Width()) / 2),
                std::max(0, (console->Height() - r.Height()) / 2));
}
