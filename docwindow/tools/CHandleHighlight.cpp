/*
 * Keeps one highlight frame on the window and removes it by copying the view image back. Hilite
 * converts a handle rectangle from view to window pixels and calls Erase before showing a
 * different frame; frame_ carries the current one between calls.
 */
#include "docwindow/tools/CHandleHighlight.h"

#include "quorl/CCanvas.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"

void CHandleHighlight::Erase(const Target& target) {
  if (frame_.left < frame_.right && frame_.top < frame_.bottom && target.window && target.viewImage) {
    // The frame's outer pixels included, one more on every side.
    const QRect area{frame_.left - 1, frame_.top - 1, frame_.right + 1, frame_.bottom + 1};
    // Source is in view image pixels: with the view at x 100, window x 107 reads image x 7.
    const QRect source{area.left - target.viewOrigin.x, area.top - target.viewOrigin.y,
                       area.right - target.viewOrigin.x, area.bottom - target.viewOrigin.y};
    target.window->Blit(*target.viewImage, source, {area.left, area.top});
    if (target.canvas) target.canvas->Drawn(area);
  }
  // Forgotten even when the target lacks a window or image.
  frame_ = QRect{};
}

int32_t CHandleHighlight::Hilite(const CHandleRect& rect, bool on, const Target& target) {
  if (!on) {
    Erase(target);
    return 0;
  }
  const int32_t dx = target.viewOrigin.x, dy = target.viewOrigin.y;
  const QRect frame{rect.left + dx - 2, rect.top + dy - 3, rect.right + dx + 3, rect.bottom + dy + 3};
  if (frame_.left < frame_.right && frame_.top < frame_.bottom) {
    if (frame.left == frame_.left && frame.top == frame_.top && frame.right == frame_.right &&
        frame.bottom == frame_.bottom)
      return 0;
    Erase(target);
  }
  frame_ = frame;
  if (target.window) {
    QRect drawn = frame;
    // Drawn one pixel lower than frame_ records; Erase's extra pixel covers it. A frame bottom of
    // 69 is drawn and erased to 70.
    drawn.bottom += 1;
    target.window->FrameRect(drawn, CDeviceContext::Brush::Black());
    if (target.canvas) target.canvas->Drawn(drawn);
  }
  return 0;
}
