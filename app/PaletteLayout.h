#pragma once
// Placing a canvas inside a frame by an alignment code: 0x1 its top on the frame's top, 0x2 its
// left on the frame's left, 0x100 its bottom on the frame's bottom, 0x200 its right on the
// frame's right; 0x40/0x80 also put the other edge at the frame's start (0xC1: top and left,
// 0xC2: left and top). The size is kept.
#include <cstdint>

#include "quorl/QGeometry.h"

enum : int32_t {
  kPlaceAbove = 0xC1,   // create, edit and sky & fog palettes
  kPlaceLeft = 0xC2,    // control palette
  kPlaceBelow = 0x101,  // time palette
  kPlaceRight = 0x202,  // display palette
};

QRect AlignInFrame(const QRect& canvas, const QRect& frame, int32_t code);
// A rectangle of `size` centred on the pointer, then kept inside the desktop (left and top
// first, then right and bottom).
QRect CenterOnPointer(QPoint size, QPoint pointer, const QRect& desktop);

// The palettes that frame the document area, by their sizes (zero for a missing one; the create,
// edit and sky & fog palettes share one place), and where a layout puts them.
struct PaletteSizes {
  QPoint control, tabbed, time, display;
};
struct PalettePlaces {
  QRect frame, control, tabbed, time, display;
  QRect viewArea;  // desktop coordinates
};
// The normal layout centres a frame of the document size (at least 480 x 360) with the palettes
// around it in the desktop, its top below the menu bar's strip; the desktop-wide one spreads them
// over the whole desktop.
PalettePlaces PlacePalettes(const QRect& desktop, QPoint documentSize, const PaletteSizes& sizes,
                            bool desktopWide);
