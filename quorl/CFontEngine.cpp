/*
 * Measures and draws single-byte text with FreeType, using the font files that fontconfig picks.
 * Measuring and drawing both get a sized face first, then take each character's glyph from it, so
 * a glyph is loaded once and served from memory afterwards. One open face serves every pixel size
 * of its family and weight, while line metrics and glyphs are kept per size. The caches are
 * changed without a lock, so calls must not overlap between threads.
 */
#include "quorl/CFontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "quorl/QuorlTypes.h"

namespace {
// 0x80..0x9F of the Windows character set; the rest of the upper half is Latin-1.
constexpr char16_t kWindows80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                     0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

const char* kFallbackFamily = "sans-serif";
}  // namespace

CFontEngine& CFontEngine::Engine() {
  static CFontEngine engine;
  return engine;
}

CFontEngine::CFontEngine() {
  FT_Library lib = nullptr;
  // A failed start leaves library_ null; Face then returns null, and measuring and drawing report
  // kResultNotFound.
  if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

CFontEngine::~CFontEngine() {
  // Faces belong to the library, so they are released before it.
  for (auto& [key, face] : faces_) FT_Done_Face(static_cast<FT_Face>(face));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
  // The engine lives until the process ends: fontconfig's configuration goes with it.
  if (fontconfigReady_) FcFini();
}

char32_t CFontEngine::WindowsToUnicode(uint8_t c) {
  // Byte 0x85 takes entry 5, U+2026, while 0xE9 lies outside the range and passes through as
  // U+00E9.
  if (c >= 0x80 && c < 0xA0) return kWindows80[c - 0x80];
  return c;
}

std::string CFontEngine::FontFile(std::string_view family, bool bold) {
  std::string result;
  if (!fontconfigReady_) fontconfigReady_ = FcInit() == FcTrue;
  if (!fontconfigReady_) return result;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return result;
  std::string fam(family.empty() ? kFallbackFamily : family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Matching needs both substitutions first: this one applies the configuration's rules, such as
  // aliases for generic families, and the next fills in what the pattern leaves unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &res);
  if (match) {
    FcChar8* file = nullptr;
    // The string belongs to the match, so it is copied into the result before the match is
    // destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      result = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return result;
}

void* CFontEngine::Face(std::string_view family, bool bold, int32_t pixelSize) {
  if (!library_) return nullptr;
  std::string key = std::string(family) + (bold ? ":bold" : ":regular");
  FT_Face face = nullptr;
  if (auto it = faces_.find(key); it != faces_.end()) {
    face = static_cast<FT_Face>(it->second);
  } else {
    std::string file = FontFile(family, bold);
    if (file.empty() && family != kFallbackFamily) file = FontFile(kFallbackFamily, bold);
    if (file.empty() || FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), 0, &face) != 0)
      face = nullptr;
    faces_[key] = face;  // a failed look-up is remembered too
  }
  // An earlier caller may have left another size on this shared face, so it is set on every fetch,
  // before metrics or glyphs are read.
  if (face) FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::clamp(pixelSize, 1, 512)));
  return face;
}

CFontEngine::SizedFace* CFontEngine::Sized(std::string_view family, bool bold, int32_t pixelSize) {
  // Clamped just as Face does, so sizes beyond the range share an entry: 600 and 512 both get a
  // key ending in 512.
  const int32_t size = std::clamp(pixelSize, 1, 512);
  const std::string key = std::string(family) + (bold ? ":bold:" : ":regular:") + std::to_string(size);
  if (auto it = sized_.find(key); it != sized_.end()) return it->second.get();
  FT_Face face = static_cast<FT_Face>(Face(family, bold, size));
  if (!face) return nullptr;
  auto sized = std::make_unique<SizedFace>();
  // Metrics come in 1/64 pixel, and adding 63 rounds them up: 705 gives 768 >> 6 = 12. The
  // descender is negative below the baseline, hence the changed sign on the next line.
  sized->ascent = int32_t((face->size->metrics.ascender + 63) >> 6);
  sized->descent = int32_t((-face->size->metrics.descender + 63) >> 6);
  return (sized_[key] = std::move(sized)).get();
}

const CFontEngine::Glyph& CFontEngine::GlyphOf(SizedFace& sized, std::string_view family, bool bold,
                                               int32_t pixelSize, uint8_t c) {
  std::unique_ptr<Glyph>& slot = sized.glyphs[c];
  if (slot) return *slot;
  // The slot is filled before loading, so a character that fails stays as a blank glyph and is not
  // tried again.
  slot = std::make_unique<Glyph>();
  FT_Face face = static_cast<FT_Face>(Face(family, bold, pixelSize));
  if (!face) return *slot;
  if (FT_Load_Char(face, WindowsToUnicode(c), FT_LOAD_RENDER) != 0) {
    if (FT_Load_Char(face, WindowsToUnicode(c), FT_LOAD_DEFAULT) == 0) {
      slot->measured = true;
      slot->advance = face->glyph->advance.x;
    }
    return *slot;
  }
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  slot->rendered = slot->measured = true;
  slot->advance = g->advance.x;
  slot->left = g->bitmap_left;
  slot->top = g->bitmap_top;
  // Other bitmap formats leave width and rows at 0, so such a glyph draws nothing but still moves
  // the pen.
  if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
    slot->width = int32_t(bm.width);
    slot->rows = int32_t(bm.rows);
    slot->cover.resize(size_t(bm.width) * bm.rows);
    // FreeType's rows lie pitch bytes apart, which can be more than the width; the copy packs them
    // so that Draw can index by row * width + col.
    for (uint32_t row = 0; row < bm.rows; ++row)
      std::copy_n(bm.buffer + int64_t(row) * bm.pitch, bm.width,
                  slot->cover.begin() + int64_t(row) * bm.width);
  }
  return *slot;
}

int32_t CFontEngine::Measure(std::string_view family, bool bold, int32_t pixelSize, std::string_view text,
                             Metrics& out) {
  out = {};
  SizedFace* sized = Sized(family, bold, pixelSize);
  if (!sized) return kResultNotFound;
  out.ascent = sized->ascent;
  out.descent = sized->descent;
  int64_t advance = 0;
  for (char c : text) {
    const Glyph& glyph = GlyphOf(*sized, family, bold, pixelSize, uint8_t(c));
    if (glyph.measured) advance += glyph.advance;
  }
  // Rounding up once at the end keeps the width tight: three advances of 460 make 1380, so 22
  // pixels, where rounding each one first would give 24.
  out.width = int32_t((advance + 63) >> 6);
  return kResultOK;
}

int32_t CFontEngine::Draw(CImage& image, std::string_view family, bool bold, int32_t pixelSize,
                          std::string_view text, QPoint origin, uint32_t color, const QRect& clip) {
  SizedFace* sized = Sized(family, bold, pixelSize);
  if (!sized) return kResultNotFound;
  const QRect area = QIntersect(clip, image.Bounds());
  const CImVector ink(color);
  // The pen keeps its 1/64 pixel fraction from glyph to glyph; the fraction is dropped only where
  // a glyph is placed.
  int64_t penX = int64_t(origin.x) << 6;
  for (char c : text) {
    const Glyph& glyph = GlyphOf(*sized, family, bold, pixelSize, uint8_t(c));
    if (!glyph.rendered) continue;
    const int32_t left = int32_t(penX >> 6) + glyph.left;
    const int32_t top = origin.y - glyph.top;
    for (int32_t row = 0; row < glyph.rows; ++row) {
      for (int32_t col = 0; col < glyph.width; ++col) {
        const QPoint p{left + col, top + row};
        if (!QContains(area, p)) continue;
        const int32_t cover = glyph.cover[size_t(row) * size_t(glyph.width) + size_t(col)];
        if (!cover) continue;
        CImVector px(image.Pixel(p.x, p.y));
        // Coverage scales the ink's alpha, and 1 is added only when both are full: 128 with 255
        // gives 128, but 255 with 255 gives 256.
        px.BlendRGB_(cover * ink.Alpha() / 255 + (cover * ink.Alpha() >= 255 * 255 ? 1 : 0), ink);
        image.SetPixel(p.x, p.y, px.v);
      }
    }
    penX += glyph.advance;
  }
  return kResultOK;
}
