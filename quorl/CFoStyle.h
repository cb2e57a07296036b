#pragma once
// A text style: font family, pixel size, weight, colour and horizontal alignment.
#include <cstdint>
#include <string>
#include <string_view>

#include "quorl/CImage.h"

class CCanvasResources;
class CResourceEnv;

class CFoStyle {
 public:
  enum Align : int32_t { kLeft = 0, kCentre = 1, kRight = 2 };

  std::string family = "sans-serif";
  int32_t size = 12;  // pixels
  bool bold = false;
  uint32_t color = 0xFF000000u;
  int32_t align = kLeft;

  // The style with that number from a resource file: 0, or 6 when it has none.
  int32_t SetupFromRes(const CCanvasResources& res, int32_t number);
  int32_t SetupFromRes(CResourceEnv& env, int32_t number);

  // Width and height (ascent + descent) of the text; top-left at (0, 0).
  QRect Bounds(std::string_view text) const;
  int32_t Ascent() const;
  // Draws the text inside `box` by the alignment, centred vertically, clipped to `clip`.
  int32_t Draw(CImage& image, std::string_view text, const QRect& box, const QRect& clip) const;
  // Draws with the baseline's left end at `baseline`.
  int32_t DrawAt(CImage& image, std::string_view text, QPoint baseline) const;
};
