// The colour of the sky for a ray that leaves the scene, built in layers: the gradient, the sun's
// glow, rings and disc, the moon's glow, rings and disc, the two cloud layers, stars and comets.
// Everything that does not depend on the direction was prepared before the render.
#include <algorithm>
#include <cmath>
#include <memory>
#include <limits>

#include "materials/C3dTexture.h"
#include "materials/texture/TxtEvaluate.h"
#include "math/CMath.h"
#include "quorl/CImage.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CStarTable.h"
#include "render/sky/SkyAngles.h"
#include "render/sky/SkyColorOps.h"

namespace {

constexpr double kDiscBoost = 0.3051804379339;
// These are the ring radii in radians, while kRingRadius holds the same angles in degrees.
constexpr double kRingPeak[2] = {0.38397243543868, 0.8028514559172399};  // 22 and 46 degrees
constexpr double kRingRadius[2] = {22.0, 46.0};
constexpr double kRingWeight[2] = {0.9, 0.06};

double Square(double v) { return v * v; }

double MaxChannel(const CRGBColor& c) { return std::max({double(c.r), double(c.g), double(c.b)}); }

// Bilinear sample of channel `shift` (16 red, 8 green, 0 blue) of a picture at (s, t) in 0..1.
double SampleChannel(const CImage& picture, double s, double t, int shift) {
  // A coordinate that is not finite reads the middle of the picture, so the integer conversion
  // below never gets NaN or infinity.
  const double x = (std::isfinite(s) ? Clamp01(s) : 0.5) * (picture.Width() - 1);
  const double y = (std::isfinite(t) ? Clamp01(t) : 0.5) * (picture.Height() - 1);
  const int32_t x0 = int32_t(x), y0 = int32_t(y);
  // At the last column or row the neighbour is the pixel itself, which keeps a coordinate of 1
  // inside the picture.
  const int32_t x1 = std::min(x0 + 1, picture.Width() - 1), y1 = std::min(y0 + 1, picture.Height() - 1);
  const double fx = x - x0, fy = y - y0;
  auto at = [&](int32_t px, int32_t py) { return double((picture.Pixel(px, py) >> shift) & 0xFF); };
  const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
  const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
  return top + (bottom - top) * fy;
}

// Halo rings of 22 and 46 degrees around a body (the sun or the moon).
void AddRings(const C3dVector& d, const C3dVector& body, const CRGBColor& glow, double intensity,
              const CSkyPrepared& p, bool outerRing, CRGBColor& col) {
  const double c = Dot(d, body);
  const double widths[2] = {p.Copied(Sky_eRingPriWid), p.Copied(Sky_eRingSecWid)};
  for (int i = 0; i < (outerRing ? 2 : 1); ++i) {
    // A ring reaches 0.2 of its width inwards and 0.8 outwards: a width of 5 spans 21 to 26
    // degrees around the 22-degree radius.
    const double cIn = std::cos((kRingRadius[i] - 0.2 * widths[i]) * kSkyDegree);
    const double cPeak = std::cos(kRingPeak[i]);
    const double cOut = std::cos((kRingRadius[i] + 0.8 * widths[i]) * kSkyDegree);
    // Cosines shrink as angles grow, hence the outer bound is the smaller one. A width of 0 makes
    // both bounds equal and is skipped here, before it could divide by zero.
    if (!(cOut < c && c < cIn)) continue;
    const double t = (c - cOut) / (cIn - cOut);
    const CRGBColor ring = Lerped(HLSColor(t, 0.5, 0.5), glow, 0.95);
    // The strength is 1 at the ring's nominal radius and falls to 0 at both edges, linearly in the
    // cosine.
    const double f = c < cPeak ? 1.0 - (cPeak - c) / (cPeak - cOut) : 1.0 - (c - cPeak) / (cIn - cPeak);
    LerpColor(col, ring, f * p.Copied(Sky_eRingInt) * kRingWeight[i] * intensity);
  }
}

}  // namespace

CRGBColor C3dBaseSky::GetSkyColor(const CSkyRay& ray) const {
  const CSkyPrepared& p = prepared_;
  const C3dVector& d = ray.direction;
  CRGBColor col;
  if (!(flags_ & kComputedSky) || (flags_ & kSkyOff)) {
    col = params_.flat;
  } else {
    const C3dVector& s = p.sunDirection;
    const C3dVector& m = p.moonDirection;
    const bool starsOn = (flags_ & kStars) && (starCount_ != 0 || cometCount_ != 0);
    // w is how much of the stars remains visible. The layers below lower it as they cover or
    // outshine the sky, and AddStars takes what is left.
    double w = 1.0;
    double sunSize = p.Copied(Sky_eBaseIllScl), moonSize = sunSize;
    if (flags_ & kGrowAtHorizon) {
      const double grow = p.Copied(Sky_eMaxIllScl) - sunSize;
      // The cube keeps the growth close to the horizon: with a base of 1, a maximum of 3 and the
      // sun at y 0.5, the size is 1 + 2 * 0.125 = 1.25.
      sunSize += grow * std::pow(1.0 - std::fabs(s.y), 3.0);
      moonSize += grow * std::pow(1.0 - std::fabs(m.y), 3.0);
    }
    // a is 1 towards the sun, 0.5 at a right angle to it and 0 opposite; the clouds use it as
    // well.
    const double a = (1.0 + Dot(d, s)) / 2.0;
    const double h2 = Square(1.0 - std::fabs(d.y));

    col = Lerped(p.zenith, p.horizon, std::min(1.0, p.horizonFactor * h2));
    if (starsOn) {
      // e is 0 from 45 degrees of elevation upwards and 1 at the horizon, so haze hides low stars
      // first. The limit of 1 keeps acos from giving NaN when rounding pushes y slightly past it.
      const double e =
          std::max(0.0, (std::acos(std::min(std::fabs(d.y), 1.0)) - CMath::pi_ / 4.0) * 4.0 / CMath::pi_);
      w = 1.0 - Clamp01(1.2 * e * (1.0 - std::exp(-20.0 * params_.hazeAmount)));
    }
    LerpColor(col, p.sunGlow, p.sunIntensity * std::pow(a, p.sunGlowExponent));
    if (flags_ & kRings) AddRings(d, s, p.sunGlow, p.sunIntensity, p, (flags_ & kOuterRings) != 0, col);

    // The sun's disc, with at least a 1.98-degree radius, and its bright core.
    const double r = std::cos(1.22 * sunSize * kSkyDegree);
    const double c = Dot(d, s);
    if (c >= std::min(r, 0.999402948355)) {
      LerpColor(col, p.sunDisc, p.sunIntensity);
      if (c >= r) AddColors(col, CRGBColor(float(kDiscBoost), float(kDiscBoost), float(kDiscBoost)));
      w = 0.0;
    } else {
      LerpColor(col, p.sunDisc, std::pow(a * a, 85.0) * p.sunIntensity);
    }
    // The sky is scaled from 0.7 opposite the sun to 1.2 towards it. This comes before the moon's
    // layers, which are therefore not scaled.
    ScaleColor(col, 0.7 + 0.5 * a);

    const double b = (1.0 + Dot(d, m)) / 2.0;
    LerpColor(col, p.moonGlow, p.moonIntensity * Square(std::pow(b, p.moonGlowExponent)));
    if (flags_ & kRings) AddRings(d, m, p.moonGlow, p.moonIntensity, p, (flags_ & kOuterRings) != 0, col);
    CRGBColor glow = p.moonGlow;
    // The offset leaves the moon a faint halo even when its prepared glow is black.
    AddColors(glow, CRGBColor(0.05468833447776f, 0.06640726329442f, 0.12500190737777f));
    AddColors(col, ScaleColor(glow, std::pow(b, 120.0) * p.moonIntensity));
    DrawMoonDisc(d, moonSize, w, col);
    // A brightest channel of 0.1 leaves 0.62 of the stars, and from about 0.26 none remain.
    if (starsOn) w *= 1.0 - Clamp01(3.8 * MaxChannel(col));

    std::unique_ptr<CTxtContext[]> own;
    // Null for rays that do not point upwards, with clouds off, or when memory runs out; the sky
    // is then drawn without clouds.
    CTxtContext* contexts = d.y > 0.0 && (flags_ & kClouds) ? CloudContexts(ray, own) : nullptr;
    if (contexts) {
      double x, z;
      if (flags_ & kHighClouds) {
        const double density = Clamp01(LayerDensity(0, ray.origin, d, x, z, contexts[0]));
        const CRGBColor cloud = Lerped(p.highCloud, p.horizon, std::pow(1.0 - std::fabs(d.y), 4.0));
        LerpColor(col, cloud, density);
        if (starsOn) w *= Clamp01(std::exp(-10.0 * density));
      }
      if (flags_ & kLowClouds) {
        // The density stays unclamped here because DrawLowClouds darkens the cloud further for
        // values above 1.
        const double density = LayerDensity(1, ray.origin, d, x, z, contexts[1]);
        if (density > 0.0) DrawLowClouds(density, x, z, a, w, starsOn, col, contexts[1]);
      }
    }
    if (starsOn && stars_ && stars_->IsBuilt()) AddStars(d, Clamp01(w), col);
  }
  if ((flags_ & kAtmosphere) && !(flags_ & (kOrthographicView | kSkyOff))) {
    // A path that ends at half the low cloud height stands in for the endless one; ApplyFogAndHaze
    // copes with the infinite value.
    const double t =
        d.y == 0.0 ? std::numeric_limits<double>::infinity() : std::fabs(p.lowCloudHeight / (2.0 * d.y));
    ApplyFogAndHaze(ray, t, col);
  }
  return col;
}

void C3dBaseSky::DrawMoonDisc(const C3dVector& d, double moonSize, double& w, CRGBColor& col) const {
  const CSkyPrepared& p = prepared_;
  const C3dVector& m = p.moonDirection;
  const double radius = 1.8 * moonSize * kSkyDegree;
  const double cR = std::cos(radius), tR = std::tan(radius);
  const double c = Dot(d, m);
  if (c < cR) return;
  w = 0.0;
  double phase = 1.0;
  CRGBColor dc = col;
  const CRGBColor bg = col;
  double u = 0.0, v = 0.0;
  if (flags_ & (kMoonPicture | kMoonPhase)) {
    // The direction's place on the disc, whose edge is u^2 + v^2 = 1: u to the right, v up.
    const C3dVector q = d / c;
    u = Dot(q, p.moonRight) / tR;
    v = Dot(q, p.moonUp) / tR;
  }
  if (flags_ & kMoonPhase) {
    // This is a unit normal of a ball seen from the front: z is -1 at the centre of the disc and 0
    // at its edge.
    C3dVector n(u, v, -std::cos(std::sqrt(u * u + v * v) * CMath::pi_ / 2.0));
    n = n * (1.0 / std::sqrt(Dot(n, n)));
    const double A = p.moonPhaseAngle * kSkyDegree, B = p.moonTilt * kSkyDegree;
    // At phase angle 0 and the centre of the disc lit is 1; at 180 degrees it is 0 over the whole
    // disc.
    const double lit = std::max(
        0.0, -(std::sin(A) * std::cos(B) * n.x + std::sin(A) * std::sin(B) * n.y + std::cos(A) * n.z));
    // Earthshine is the floor of the brightness: at 0.1 the unlit side still gets a phase of 0.1.
    phase = p.moonEarthshine + (1.0 - p.moonEarthshine) * std::pow(lit, p.moonHardness);
  }
  if (!(flags_ & kMoonPicture)) {
    // A rim that is bluer on the outside.
    dc.b += float(kDiscBoost);
    if (c >= cR + 0.000041909048) dc.g += float(kDiscBoost);
    if (c >= cR + 0.0000866138315) dc.r += float(kDiscBoost);
  } else {
    CRGBColor tint(1.0f, 1.0f, 1.0f);
    LerpColor(tint, p.horizon, std::pow(1.0 - std::fabs(d.y), 3.0));
    AddColors(dc, ScaleColor(tint, kDiscBoost));
    if (moonPicture_ && moonPicture_->IsValid()) {
      // The factor 0.49 keeps the disc between 0.01 and 0.99 of the picture, and t is reversed
      // because v points up.
      const double s = 0.49 * u + 0.5, t = 1.0 - (0.49 * v + 0.5);
      auto shade = [&](int shift) {
        // The picture's contrast is compressed: a channel of 28 gives a factor of about 0.58, and
        // 255 about 1.07.
        return ((SampleChannel(*moonPicture_, s, t, shift) - 28.0) * 0.55 + 148.3) / 255.0;
      };
      dc.r = float(dc.r * shade(16));
      dc.g = float(dc.g * shade(8));
      dc.b = float(dc.b * shade(0));
    }
  }
  // Where phase is low the sky behind the disc shows through instead of black.
  col = Lerped(bg, dc, phase);
}

void C3dBaseSky::DrawLowClouds(double d, double x, double z, double a, double& w, bool starsOn,
                               CRGBColor& col, CTxtContext& context) const {
  const CSkyPrepared& p = prepared_;
  const C3dTexture* texture = clouds_[1];
  CRGBColor shaded = p.cloudShade;
  CRGBColor lit = p.lowCloud;
  if (texture) {
    const CTxtData& data = texture->TextureData();
    EvaluateTxtData(x / 2.0, z / 2.0, p.lowCloudDepth, data, context);
    // Each evaluation reuses the same context, so its result must be read before the next call.
    LerpColor(shaded, p.cloudLight, Clamp01(a * a + context.result.value - 0.5));
    EvaluateTxtData(x, z, p.lowCloudDepth / 2.0, data, context);
    // Texture values up to 0.3 keep the lit colour, and from 0.8 the cloud is fully shaded.
    LerpColor(lit, shaded, Clamp01(2.0 * context.result.value - 0.6));
    if (data.gradientFlags != 0) {
      const double* g = context.result.gradient;
      const C3dVector& l = p.cloudLightDirection;
      // The gradient comes from the second evaluation and gives the cloud relief along the light
      // direction; the limits stop it from turning black or glaring.
      ScaleColor(lit, std::clamp(1.0 + 2.0 * (g[0] * l.x + g[1] * l.y + g[2] * l.z), 0.125, 1.5));
    }
  }
  d = std::min(d, 4.0);
  ScaleColor(lit, 1.0 - 0.15 * d - 0.5 * a);
  // Thin cloud towards the sun lights up: at a = 1 a density of 0.2 gives a weight of 0.8, and
  // from a density of 1 there is none.
  LerpColor(lit, p.cloudLight, Clamp01((1.0 - d) * a * a));
  LerpColor(col, lit, std::min(d, 1.0));
  if (starsOn) w *= Clamp01(std::exp(-10.0 * std::min(d, 1.0)));
}

void C3dBaseSky::AddStars(const C3dVector& d, double w, CRGBColor& col) const {
  const CSkyPrepared& p = prepared_;
  const C3dVector& s = p.sunDirection;
  const double scale = stars_->CosineScale();
  const int32_t cell = CStarTable::CellOf(d);
  // Only the entries listed for the direction's cell are tested, not the whole table.
  for (const int32_t* i = stars_->CellBegin(cell); i != stars_->CellEnd(cell); ++i) {
    const CStarEntry& e = stars_->Entry(uint32_t(*i));
    const double c = Dot(d, e.direction);
    const double outer = e.outerCosine * scale, inner = e.innerCosine * scale;
    if (c < outer) continue;
    CRGBColor bright = e.color;
    ScaleColor(bright, e.brightness);
    if (e.kind == CStarTable::kComet) {
      // The tail points away from the sun and narrows away from the head.
      C3dVector q = d;
      if (std::fabs(c) >= 1e-7) {
        // q is the direction from the comet's head to the ray, across the line of sight.
        q = d / c - e.direction;
        q = q * (1.0 / std::sqrt(Dot(q, q)));
      }
      const double sc = Dot(s, e.direction);
      C3dVector t = -s;
      if (std::fabs(sc) >= 1e-7) {
        t = e.direction - s / sc;
        t = t * (1.0 / std::sqrt(Dot(t, t)));
        // With the sun more than 90 degrees from the head, dividing by the negative cosine
        // reverses the vector, so it is turned back.
        if (sc < 0.0) t = -t;
      }
      const double k = Dot(t, q);
      // A ray exactly through the head makes q NaN; the comparison then fails and the tail is
      // skipped.
      if (k > -1.0) {
        const double rr = (1.0 - c) / (1.0 - outer);
        // The angular term is 0 along the tail and 1 opposite it. Its factor grows from 1 at the
        // head to about 46 at the outer radius, which narrows the tail.
        const double g = std::min(1.0, (1.0 + 150.0 * std::pow(0.2 * rr, 0.75)) * (1.0 - k) / 2.0);
        CRGBColor tail = bright;
        LerpColor(col, ScaleColor(tail, 0.75), (1.0 - std::min(1.0, g + (1.0 - g) * std::sqrt(rr))) * w);
      }
    }
    if (c > inner) {
      // A star's core is even, while a comet's head fades to exp(-4), about 0.02, at the inner
      // radius.
      const double f = e.kind == CStarTable::kComet ? std::exp(-4.0 * (1.0 - c) / (1.0 - inner)) * w : w;
      LerpColor(col, bright, f);
    } else if (e.kind == CStarTable::kStar) {
      // The small exponent makes the halo drop steeply: halfway out 1 - q is only about 0.03.
      // Without haze m is 0 and there is no halo.
      const double q = std::pow((inner - c) / (inner - outer), 0.05);
      const double hz = 0.2 * params_.hazeAmount;
      const double m = hz < 1e-10 ? 0.0 : std::pow(hz, 0.78173006742585);
      CRGBColor halo = bright;
      MultiplyColors(MultiplyColors(halo, p.haze), p.hazeExtinction);
      LerpColor(col, ScaleColor(halo, w), m * (1.0 - q) * w);
    }
  }
}
