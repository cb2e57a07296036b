#include "editors/PlaceAtPointer.h"

#include <algorithm>

#include "app/CPaletteCanvas.h"
#include "quorl/CConsole.h"

void PlaceAtPointer(CPaletteCanvas& dialog, QPoint pointer, bool show) {
  const QRect at = dialog.Location();
  const int32_t width = at.Width(), height = at.Height();
  int32_t left = pointer.x + kPlaceRightOfPointer, top = pointer.y + kPlaceBelowPointer;
  if (const CConsole* console = dialog.Console()) {
    // The right and bottom edges first, so a dialog larger than the area keeps its top-left in.
    left = std::max(std::min(left, console->Width() - width), 0);
    top = std::max(std::min(top, console->Height() - height), 0);
  }
  dialog.SetLocation({left, top, left + width, top + height});
  if (!show) return;
  dialog.Show();
  dialog.ToFront();
  dialog.UpdateIfVisible();
}
