#pragma once
// Text drawing for every canvas: faces found through fontconfig, glyphs rendered by FreeType and
// blended into 32-bit pictures. Texts arrive in the Windows character set (what the system's
// conversion of its resource texts gives) and are turned into Unicode here.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "quorl/CImage.h"

class CFontEngine {
 public:
  static CFontEngine& Engine();

  struct Metrics {
    int32_t width = 0;    // advance of the whole text in pixels
    int32_t ascent = 0;   // above the baseline
    int32_t descent = 0;  // below the baseline (positive)
  };

  // 0, or 6 when no face of that family (nor any fallback) can be found.
  int32_t Measure(std::string_view family, bool bold, int32_t pixelSize, std::string_view text, Metrics& out);
  // Draws with the baseline's left end at `origin`, clipped to `clip` and the picture.
  int32_t Draw(CImage& image, std::string_view family, bool bold, int32_t pixelSize, std::string_view text,
               QPoint origin, uint32_t color, const QRect& clip);
  // The file fontconfig chose for a family (empty when none); the README tells users about it.
  std::string FontFile(std::string_view family, bool bold);

  static char32_t WindowsToUnicode(uint8_t c);

  ~CFontEngine();

 private:
  CFontEngine();
  void* Face(std::string_view family, bool bold, int32_t pixelSize);  // FT_Face

  void* library_ = nullptr;  // FT_Library
  bool fontconfigReady_ = false;
  std::map<std::string, void*> faces_;
};
