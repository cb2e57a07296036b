/*
 * Converts between the red, green and blue members and two hue-based forms, and packs a colour
 * into a word. The getters derive lightness or value and saturation from the largest and smallest
 * component, and place the hue by which component is largest. The setters reverse this: the hue
 * picks a sextant, and its fraction moves one component between the two extremes.
 */
#include "math/CRGBColor.h"

#include "math/MathStaticBodies.h"

namespace {
float Max3(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
float Min3(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
}  // namespace

void CRGBColor::GetHLS(float& h, float& l, float& s) const {
  const float mx = Max3(r, g, b), mn = Min3(r, g, b);
  l = (mx + mn) / 2;
  if (!(l > 0)) return;
  const float d = mx - mn;
  s = d;
  if (!(d > 0)) return;
  s = l <= 0.5f ? d / (mx + mn) : d / (2 - mx - mn);
  const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
  float hh;
  // mx and mn are copies of components, so exact comparison finds them. (1, 0.5, 0) takes 1 - gc =
  // 0.5, giving h of about 0.083.
  if (r == mx)
    hh = g == mn ? 5 + bc : 1 - gc;
  else if (g == mx)
    hh = b == mn ? 1 + rc : 3 - bc;
  else
    hh = r == mn ? 3 + gc : 5 - rc;
  h = hh / 6;
}

void CRGBColor::SetHLS(float h, float l, float s) {
  // m2 becomes the largest component and m1 the smallest: l = 0.75 with s = 1 gives 1 and 0.5.
  const float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
  if (!(m2 > 0)) {
    r = g = b = 0;
    return;
  }
  const float m1 = 2 * l - m2;
  const float sv = (m2 - m1) / m2;
  const float h6 = 6 * h;
  if (!(h6 > -7 && h6 < 7)) return;  // far outside [0, 1], or not a number: left as it was
  const int whole = int(h6);
  // Hue 1 arrives as 6 with f = 0 and becomes sextant 0, so the pure red that GetHLS reports as
  // 1.0 comes back as red.
  const int sextant = whole == 6 ? 0 : whole;
  const float f = h6 - float(whole);
  const float vsf = m2 * sv * f;
  const float mid1 = m1 + vsf, mid2 = m2 - vsf;
  switch (sextant) {
    case 0:
      r = m2;
      g = mid1;
      b = m1;
      break;
    case 1:
      r = mid2;
      g = m2;
      b = m1;
      break;
    case 2:
      r = m1;
      g = m2;
      b = mid1;
      break;
    case 3:
      r = m1;
      g = mid2;
      b = m2;
      break;
    case 4:
      r = mid1;
      g = m1;
      b = m2;
      break;
    case 5:
      r = m2;
      g = m1;
      b = mid2;
      break;
    default:
      break;  // a hue outside [0, 1] leaves the colour as it was
  }
}

void CRGBColor::GetHSV(float& h, float& s, float& v) const {
  const float mx = Max3(r, g, b), mn = Min3(r, g, b);
  v = mx;
  s = v != 0 ? (v - mn) / v : 0;
  if (s == 0) {
    h = 0;
    return;
  }
  const float d = v - mn;
  const float rc = (v - r) / d, gc = (v - g) / d, bc = (v - b) / d;
  float hh = 0;
  // Each true test overwrites: on a tie green wins over red, blue over both.
  if (r == v) hh = bc - gc;
  if (g == v) hh = 2 + rc - bc;
  if (b == v) hh = 4 + gc - rc;
  hh *= 60;
  // (1, 0, 0.5) gives hh = 0.5 - 1 = -0.5, then -30 degrees, which wraps to 330.
  if (hh < 0) hh += 360;
  h = hh;
}

void CRGBColor::SetHSV(float h, float s, float v) {
  if (s == 0) {
    if (h == 0) {
      r = g = b = v;
    } else {
      r = g = b = 0;
    }
    return;
  }
  const float hh = h == 360 ? 0.0f : h * 0.016666666666666666f;
  if (!(hh > -7 && hh < 7)) return;  // far outside [0, 360], or not a number
  int i = int(hh);
  // int() truncates towards zero, so without this step -0.5 would count as sextant 0 instead of
  // falling to the default.
  if (hh < 0) --i;
  const float f = hh - float(i);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      r = v;
      g = t;
      b = p;
      break;
    case 1:
      r = q;
      g = v;
      b = p;
      break;
    case 2:
      r = p;
      g = v;
      b = t;
      break;
    case 3:
      r = p;
      g = q;
      b = v;
      break;
    case 4:
      r = t;
      g = p;
      b = v;
      break;
    case 5:
      r = v;
      g = p;
      b = q;
      break;
    default:
      break;  // hue outside [0, 360]
  }
}

uint32_t CRGBColor::Pack(const CRGBColor& c) {
  // Nothing is clamped: 1.01 gives 257, whose low eight bits are 1.
  auto channel = [](float v) { return uint32_t(mathbodies::TruncToInt32(v * 255.0f)) & 0xFF; };
  return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}
