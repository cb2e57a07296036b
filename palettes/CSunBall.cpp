/*
 * Shades a ball in integer arithmetic and turns pointer drags into new sun directions. Init
 * derives the size-dependent factors and the height table, BuildRamps fills the colour tables, and
 * Draw turns the sun direction into one reflection vector, then gets each pixel's colour from
 * Shade. Distances are scaled so that the radius is about 1024 units. BuildRamps must run before
 * Draw: until then both ramps hold zeros and the ball comes out black.
 */
#include "palettes/CSunBall.h"

#include <algorithm>
#include <cmath>

#include "quorl/CImage.h"

namespace {
constexpr uint32_t kBallOpaque = 0xFF000000u;

int32_t BallChannel(uint32_t colour, int32_t shift) { return int32_t((colour >> shift) & 0xFF); }

uint32_t BallPack(int32_t r, int32_t g, int32_t b) {
  return (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

// Each channel raised towards white by raise/256.
uint32_t BallWhiten(uint32_t colour, int32_t raise) {
  auto up = [raise](int32_t c) { return c + (((255 - c) * raise) >> 8); };
  return BallPack(up(BallChannel(colour, 16)), up(BallChannel(colour, 8)), up(BallChannel(colour, 0)));
}
}  // namespace

CSunBall::CSunBall() { Init(2, 2); }

int32_t CSunBall::IntegerSqrt(int64_t value) {
  if (value <= 0) return 0;
  // The floating-point root is only a first guess; the two loops settle it on the rounded-down
  // root, so 1048000 gives 1023.
  auto root = int64_t(std::sqrt(double(value)));
  while (root * root > value) --root;
  while ((root + 1) * (root + 1) <= value) ++root;
  return int32_t(root);
}

void CSunBall::Init(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  centre_ = {(width >> 1) + 1, (height >> 1) + 1};
  // A ball under 3 pixels across would divide by zero below.
  radius_ = std::max(width >> 1, 3);
  step_ = 0x40000 / radius_;
  // Dimming starts near the last two pixels. At radius 32 the threshold is 983040 and the factor
  // 4, so k in Shade reaches 256 at area 1048576, where the colour is black.
  rimThreshold_ = ((radius_ - 2) << 20) / radius_;
  rimFactor_ = 0x40000 / (0x100000 - rimThreshold_);
  // Indexed by squared distance over 1024, which spares Shade a root per pixel: entry 0 is 1023,
  // the last one 21.
  for (int32_t i = 0; i < kSphereEntries; ++i) sphere_[size_t(i)] = IntegerSqrt(kSphereSquare - 1024 * i);
  bias_ = (1536 - sphere_[0]) << 6;
}

void CSunBall::BuildRamps(uint32_t discColour) {
  auto held = [discColour](int32_t shift) {
    return std::clamp(BallChannel(discColour, shift), kLowestChannel, kHighestChannel);
  };
  const int32_t r = held(16), g = held(8), b = held(0);
  sunRamp_.fill(0);
  darkRamp_.fill(0);
  for (int32_t i = 0; i < 256; ++i) {
    // Two thirds of the index: entry 255 has f = 170, so a channel of 232 becomes 154 and leaves
    // room for the whitened entries after it.
    const auto f = int32_t(i * 0.6666666666666666);
    sunRamp_[size_t(i)] = BallPack((r * f) >> 8, (g * f) >> 8, (b * f) >> 8);
    const int32_t grey = (64 * f) >> 8;
    darkRamp_[size_t(i)] = BallPack(grey, grey, grey);
  }
  for (int32_t j = 0; j < 16; ++j) sunRamp_[size_t(256 + j)] = BallWhiten(sunRamp_[255], 16 * j);
  // The top of the dark ramp fades to white instead of growing past 255.
  const uint32_t top = darkRamp_[255];
  for (int32_t j = 0; j < 12; ++j) darkRamp_[size_t(244 + j)] = BallWhiten(top, 256 * j / 12);
}

bool CSunBall::Contains(QPoint local) const {
  const int64_t dx = local.x - centre_.x, dy = local.y - centre_.y;
  // The distance is rounded down, so this reaches slightly past the drawn edge: at radius 32 an
  // offset of (32, 7) counts as inside, though Draw skips it.
  return IntegerSqrt(dx * dx + dy * dy) <= radius_;
}

CSunBall::Reflection CSunBall::ReflectionOf(const C3dVector& sun) const {
  const auto a = int32_t(100.0 * sun.x), b = int32_t(100.0 * sun.z);
  // The single-precision hundredth, just under 0.01.
  const double hundredth = double(0.01f);
  // Truncation matters here: at radius 58, x = 1.0 gives 49 pixels, not 50.
  const auto px = int32_t(a * (radius_ - 8) * hundredth);
  const auto pz = int32_t(b * (radius_ - 8) * hundredth);
  int64_t c = (int64_t(px) << 10) / radius_, d = (int64_t(pz) << 10) / radius_;
  if (c * c + d * d > kSphereSquare) {
    const int64_t s = IntegerSqrt(c * c + d * d);
    c = c * 1000 / s, d = d * 1000 / s;
  }
  const int64_t e = kSphereSquare - c * c - d * d;
  const int64_t f = IntegerSqrt(e);
  Reflection r{};
  r.x = int32_t((c * f) >> 9);
  r.y = int32_t((d * f) >> 9);
  r.z = sun.y >= 0.0 ? int32_t((e >> 9) - 1024) : int32_t(((c * c + d * d - 1048001) >> 9) + 1025);
  return r;
}

uint32_t CSunBall::Shade(int32_t u, int32_t w, const Reflection& r) const {
  const int32_t su = (u * step_) >> 8, sw = (w * step_) >> 8;
  const int32_t area = su * su + sw * sw;
  // The rim pixel itself (exactly 1024 squared) reads the last entry.
  const int32_t nz = sphere_[size_t(std::min(area >> 10, kSphereEntries - 1))];
  // At the middle of the ball with the sun straight above, this is 32832 + 1023 * 1022 = 1078338,
  // sun ramp entry 263; straight below it is -1012674, dark ramp entry 247.
  const int32_t intensity = bias_ + nz * r.z + su * r.x + sw * r.y;
  uint32_t colour = intensity >= 0 ? sunRamp_[size_t(std::min(intensity >> 12, kRampTop))]
                                   : darkRamp_[size_t(std::min((-intensity) >> 12, kRampTop))];
  if (area > rimThreshold_) {
    const int32_t k = ((area - rimThreshold_) * rimFactor_) >> 10;
    auto dim = [k](int32_t c) { return c - ((c * k) >> 8); };
    colour = BallPack(dim(BallChannel(colour, 16)), dim(BallChannel(colour, 8)), dim(BallChannel(colour, 0)));
  }
  return colour;
}

void CSunBall::Draw(CImage& picture, const C3dVector& sun) const {
  const Reflection r = ReflectionOf(sun);
  // The loop covers the picture but the centre comes from Init, so the ball is centred only in a
  // picture of the size given there.
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      // Right and up are positive, so the highlight lies toward +x and +z.
      const int32_t u = x - centre_.x, w = centre_.y - y;
      const int32_t su = (u * step_) >> 8, sw = (w * step_) >> 8;
      if (su * su + sw * sw > 0x100000) continue;
      picture.SetPixel(x, y, kBallOpaque | Shade(u, w, r));
    }
}

C3dVector CSunBall::Move(const C3dVector& sun, int32_t dx, int32_t dy) {
  double a = kMovePerPixel * dx, b = -kMovePerPixel * dy;
  // Below the horizon the ball is seen from beneath: the same drag moves the same way on screen.
  if (sun.y < 0.0) a = -a, b = -b;
  double x = sun.x + a, z = sun.z + b, y = 0.0;
  const double q = std::sqrt(x * x + z * z);
  if (q > 1.0) {
    // The overshoot is folded back inside the rim, then the drag is applied inwards. From x = 0.99
    // above the horizon, 4 pixels give 1.01, folded to 0.99, then 0.97, with y about -0.243.
    x *= (2.0 - q) / q, z *= (2.0 - q) / q;
    x -= a, z -= b;
    const double rest = 1.0 - x * x - z * z;
    y = rest > 0.0 ? std::sqrt(rest) : 0.0;
    if (sun.y > 0.0) y = -y;
  } else {
    y = std::sqrt(1.0 - q * q);
    if (sun.y < 0.0) y = -y;
  }
  return {x, y, z};
}
