/*
 * Computes rectangles only and moves no canvas. PlacePalettes first fixes the frame, then cuts it
 * up in order: the control palette takes the left column, the tabbed and time palettes the top and
 * bottom of what is left, and the display palette the right side between those two. The view area
 * is what remains, so each step depends on the ones before it.
 */
#include "app/PaletteLayout.h"

#include <algorithm>

#include "quorl/CConsoleMenuBar.h"

QRect AlignInFrame(const QRect& r, const QRect& frame, int32_t code) {
  int32_t left = r.left, top = r.top;
  const int32_t w = r.Width(), h = r.Height();
  if (code & 0x1) top = frame.top;
  if (code & 0x2) left = frame.left;
  // Tested after 0x1, so kPlaceBelow (0x101), which has both bits, ends on the frame's bottom
  // while its left stays as passed in.
  if (code & 0x100) top = frame.bottom - h;
  if (code & 0x200) left = frame.right - w;
  if (code & 0xC0) {
    if (code & 0x1) left = frame.left;
    if (code & 0x2) top = frame.top;
  }
  return {left, top, left + w, top + h};
}

QRect CenterOnPointer(QPoint size, QPoint pointer, const QRect& desktop) {
  int32_t left = pointer.x - size.x / 2, top = pointer.y - size.y / 2;
  if (left < desktop.left) left = desktop.left;
  if (top < desktop.top) top = desktop.top;
  // These tests come last and win: a rectangle wider than the desktop keeps its right edge inside
  // and hangs out on the left.
  if (left + size.x > desktop.right) left = desktop.right - size.x;
  if (top + size.y > desktop.bottom) top = desktop.bottom - size.y;
  return {left, top, left + size.x, top + size.y};
}

PalettePlaces PlacePalettes(const QRect& desktop, QPoint documentSize, const PaletteSizes& sizes,
                            bool desktopWide) {
  auto present = [](QPoint size) { return size.x > 0 && size.y > 0; };
  auto at = [](QPoint size) { return QRect{0, 0, size.x, size.y}; };
  PalettePlaces out;
  QRect frame = desktop;
  if (!desktopWide) {
    // A 320 x 200 document counts as 480 x 360. With a control palette 60 wide and a display
    // palette 100 wide, w is 640, and on a desktop from 0 to 1920 the frame's left is 640.
    const QPoint size{std::max(documentSize.x, 480), std::max(documentSize.y, 360)};
    const int32_t w = size.x + sizes.control.x + sizes.display.x;
    const int32_t h = size.y + sizes.tabbed.y + sizes.time.y;
    // The menu bar comes up over the strip at the desktop's top while the pointer is there: no
    // palette may lie under it, or its controls could not be reached.
    const int32_t top =
        std::max(desktop.top + (desktop.Height() >> 1) - (h >> 1), desktop.top + CConsoleMenuBar::kHeight);
    const int32_t left = desktop.left + (desktop.Width() - w) / 2;
    frame = QIntersect({left, top, left + w, top + h}, desktop);
  }
  out.frame = frame;
  QRect rest = frame;
  if (present(sizes.control)) {
    out.control = AlignInFrame(at(sizes.control), frame, kPlaceLeft);
    rest.left = out.control.right;
  }
  if (present(sizes.tabbed)) out.tabbed = AlignInFrame(at(sizes.tabbed), rest, kPlaceAbove);
  if (present(sizes.time))
    out.time = AlignInFrame({rest.left, 0, rest.left + sizes.time.x, sizes.time.y}, rest, kPlaceBelow);
  const int32_t areaTop = present(sizes.tabbed) ? out.tabbed.bottom : rest.top;
  const int32_t areaBottom = present(sizes.time) ? out.time.top : rest.bottom;
  // The display palette's own height is not used: it is stretched from areaTop to areaBottom, and
  // stays at least one pixel high when the other palettes leave no room.
  if (present(sizes.display))
    out.display =
        AlignInFrame({0, areaTop, sizes.display.x, std::max(areaBottom, areaTop + 1)}, rest, kPlaceRight);
  QRect area{0, areaTop, 0, areaBottom};
  if (!desktopWide) {
    area.left = present(sizes.control) ? out.control.right : frame.left;
    area.right = present(sizes.display) ? out.display.left : frame.right;
  } else {
    area.left = sizes.control.x;
    area.right = desktop.right - sizes.display.x;
  }
  out.viewArea = area;
  return out;
}
