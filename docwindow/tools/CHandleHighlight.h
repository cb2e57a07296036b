#pragma once
// The frame drawn around the handle under the pointer, straight into the document window over
// the finished view image. At most one handle is highlighted at a time; the frame is erased by
// copying its area back from the view image.
#include <cstdint>

#include "quorl/QGeometry.h"
#include "scene/CHandle.h"

class CCanvas;
class CDeviceContext;
class CImage;

class CHandleHighlight {
 public:
  // Where the frame is drawn: the window's drawing destination, the view image it shows, and
  // the view image's position in the window.
  struct Target {
    CDeviceContext* window = nullptr;
    const CImage* viewImage = nullptr;
    QPoint viewOrigin{};
    // Told of every area drawn, so that the screen shows it (null: nothing to tell).
    CCanvas* canvas = nullptr;
  };

  // On: frames the handle's rectangle (nothing drawn when the same frame is up already, the old
  // frame erased when another is). Off: erases the frame. Returns 0.
  int32_t Hilite(const CHandleRect& rect, bool on, const Target& target);
  // Window pixels; all zero while nothing is highlighted.
  const QRect& Frame() const { return frame_; }

 private:
  void Erase(const Target& target);

  QRect frame_{};
};
