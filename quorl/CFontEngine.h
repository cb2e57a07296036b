#pragma once
// Text drawing for every canvas: faces found through fontconfig, glyphs rendered by FreeType and
// blended into 32-bit pictures. Texts arrive in the Windows character set (what the system's
// conversion of its resource texts gives) and are turned into Unicode here.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  // One glyph as FreeType hinted and rendered it: its advance (26.6 pixels), where its coverage
  // lies from the pen and the baseline, and the coverage rows (empty when it has none in grey).
  struct Glyph {
    bool rendered = false;  // drawn and advanced over by Draw
    bool measured = false;  // counted by Measure (hinted, even where rendering failed)
    int64_t advance = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> cover;
  };
  // A face at one pixel size: its line metrics and the glyphs of the 256 characters, each made
  // on first use. Hinting runs the font's own programs, the most of what drawing text costs.
  struct SizedFace {
    int32_t ascent = 0;
    int32_t descent = 0;
    std::array<std::unique_ptr<Glyph>, 256> glyphs;
  };

  void* Face(std::string_view family, bool bold, int32_t pixelSize);  // FT_Face
  // Null when no face of the family (nor the fallback) can be found.
  SizedFace* Sized(std::string_view family, bool bold, int32_t pixelSize);
  const Glyph& GlyphOf(SizedFace& sized, std::string_view family, bool bold, int32_t pixelSize, uint8_t c);

  void* library_ = nullptr;  // FT_Library
  bool fontconfigReady_ = false;
  std::map<std::string, void*> faces_;
  std::map<std::string, std::unique_ptr<SizedFace>, std::less<>> sized_;
};
