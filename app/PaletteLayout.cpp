#include "app/PaletteLayout.h"

QRect AlignInFrame(const QRect& r, const QRect& frame, int32_t code) {
  int32_t left = r.left, top = r.top;
  const int32_t w = r.Width(), h = r.Height();
  if (code & 0x1) top = frame.top;
  if (code & 0x2) left = frame.left;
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
  if (left + size.x > desktop.right) left = desktop.right - size.x;
  if (top + size.y > desktop.bottom) top = desktop.bottom - size.y;
  return {left, top, left + size.x, top + size.y};
}
