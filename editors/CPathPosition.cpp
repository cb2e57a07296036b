/*
 * Turns horizontal pointer motion into a position on a path and shows it as a percentage. The drag
 * loop changes the position and redraws the field on each step, so both functions work on the same
 * path object.
 */
#include "editors/CPathPosition.h"

#include <algorithm>
#include <cstdio>

#include "app/ButtonBehaviours.h"
#include "app/widgets/CEditField.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"

void DragPathPosition(CPathPosition& path, CImElement* value, QPoint press) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return;
  const double opacity = value ? value->ImOpacity() : 0;
  if (value) value->SetImOpacity(1.0);
  const bool wasHidden = appl->PointerHidden();
  if (!wasHidden) appl->HidePointer();
  while (ButtonStillHeld(CConsole::Console())) {
    const int32_t dx = appl->PointerLoc().x - press.x;
    if (dx == 0) continue;
    const double segments = path.Segments();
    // The share is of the whole path: 25 pixels on 4 segments move it 25 * 0.001 * 4 = 0.1
    // segment, or 2.5 percent.
    path.SetPosition(std::clamp(path.Position() + dx * CPathPosition::kSharePerPixel * segments, 0.0,
                                std::max(segments, 0.0)));
    ShowPathPosition(path, true);
    // The offset is measured from the press point, so without this the next pass would add the
    // same motion again.
    appl->MoveCursorTo(press);
  }
  appl->MoveCursorTo(press);
  if (value) value->SetImOpacity(opacity);
  if (!wasHidden) appl->ShowPointer();
}

void ShowPathPosition(CPathPosition& path, bool select) {
  // A single knot has no segment to measure along.
  double percent = path.Segments() > 0 ? path.Position() / path.Segments() * 100.0 : 0.0;
  if (percent < 0.1) percent = 0;
  if (percent > 100) percent = 100;
  char text[32];
  std::snprintf(text, sizeof text, "%#.1f", percent);
  CEditField* field = path.Field();
  if (!field) return;
  field->SetText(text);
  if (select) field->Redraw(true);
}
