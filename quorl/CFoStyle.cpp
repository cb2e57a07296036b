/*
 * Turns a style's fields into calls on the shared font engine, which does the measuring and
 * drawing. Styles are copied from canvas resources by number, and a failed look-up leaves the
 * style as it was. Drawing in a box measures first, since alignment and baseline both depend on
 * the metrics.
 */
#include "quorl/CFoStyle.h"

#include "quorl/CCanvasResources.h"
#include "quorl/CFontEngine.h"
#include "quorl/QuorlTypes.h"

int32_t CFoStyle::SetupFromRes(const CCanvasResources& res, int32_t number) {
  const CFoStyle* found = res.Style(number);
  if (!found) return kResultNotFound;
  *this = *found;
  return kResultOK;
}

int32_t CFoStyle::SetupFromRes(CResourceEnv& env, int32_t number) {
  CCanvasResources res;
  if (int32_t err = res.ReadFrom(env)) return err;
  return SetupFromRes(res, number);
}

QRect CFoStyle::Bounds(std::string_view text) const {
  CFontEngine::Metrics m;
  CFontEngine::Engine().Measure(family, bold, size, text, m);
  return {0, 0, m.width, m.ascent + m.descent};
}

int32_t CFoStyle::Ascent() const {
  CFontEngine::Metrics m;
  CFontEngine::Engine().Measure(family, bold, size, "", m);
  return m.ascent;
}

int32_t CFoStyle::Draw(CImage& image, std::string_view text, const QRect& box, const QRect& clip) const {
  CFontEngine::Metrics m;
  if (int32_t err = CFontEngine::Engine().Measure(family, bold, size, text, m)) return err;
  int32_t x = box.left;
  if (align == kCentre) x = box.left + (box.Width() - m.width) / 2;
  if (align == kRight) x = box.right - m.width;
  // The engine wants a baseline, so half the spare height and then the ascent are added: a box 20
  // high with ascent 11 and descent 3 puts it 3 + 11 = 14 below the top.
  const int32_t y = box.top + (box.Height() - (m.ascent + m.descent)) / 2 + m.ascent;
  return CFontEngine::Engine().Draw(image, family, bold, size, text, {x, y}, color, QIntersect(clip, box));
}

int32_t CFoStyle::DrawAt(CImage& image, std::string_view text, QPoint baseline) const {
  return CFontEngine::Engine().Draw(image, family, bold, size, text, baseline, color, image.Bounds());
}
