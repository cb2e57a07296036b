/*
 * Works on whole images of 32-bit pixels with alpha in the top byte, and on the rectangles they
 * are drawn in. AlphaToGrey and GreyToAlpha are inverses, so alpha can be shown as an ordinary
 * grey picture and written back without touching the colour. MakeChecker builds one small board
 * and TileChecker repeats it over a target. The image routines test validity before touching
 * pixels.
 */
#include "mateditors/pictures/PictureImageOps.h"

#include <algorithm>

#include "math/CMath.h"
#include "math/CRndSeed.h"
#include "quorl/QuorlResults.h"

namespace {
// One axis of FitRect: the near and far edges for a source extent within the target's.
void FitAxis(int32_t sourceExtent, double longest, int32_t targetNear, int32_t targetFar, int32_t& near,
             int32_t& far) {
  const int32_t d = targetFar - targetNear;
  // A 200 x 100 source in a 64 x 64 target gives n = 64 across (0 to 64) and n = 32 down (16 to
  // 48).
  const int32_t n = int32_t(double(sourceExtent) / longest * double(d));
  near = targetNear + d / 2 - n / 2;
  far = near + n;
}
}  // namespace

QRect FitRect(const QRect& target, const QRect& source) {
  const int32_t width = source.right - source.left, height = source.bottom - source.top;
  const double longest = double(std::max(width, height));
  // A source without extent has no share of anything: nothing is drawn.
  if (width <= 0 || height <= 0) return QRect{};
  QRect out{};
  FitAxis(width, longest, target.left, target.right, out.left, out.right);
  FitAxis(height, longest, target.top, target.bottom, out.top, out.bottom);
  return out;
}

int32_t AlphaToGrey(const CImage& source, CImage& target) {
  if (!source.IsValid()) return kResultOutOfMemory;
  // A target that already has the right size keeps its buffer.
  if (target.Width() != source.Width() || target.Height() != source.Height())
    if (target.Create(source.Width(), source.Height()) != 0) return kResultOutOfMemory;
  const size_t count = size_t(source.Width()) * size_t(source.Height());
  const uint32_t* in = source.Pixels();
  uint32_t* out = target.Pixels();
  // The multiplication copies one byte into red, green and blue: alpha 0x40 gives 0xBF, hence
  // 0x00BFBFBF.
  for (size_t i = 0; i < count; ++i) out[i] = (255u - (in[i] >> 24)) * 0x010101u;
  return 0;
}

int32_t GreyToAlpha(const CImage& source, CImage& target) {
  if (!source.IsValid() || source.Width() != target.Width() || source.Height() != target.Height())
    return kResultOutOfMemory;
  const size_t count = size_t(source.Width()) * size_t(source.Height());
  const uint32_t* in = source.Pixels();
  uint32_t* out = target.Pixels();
  for (size_t i = 0; i < count; ++i) {
    // Red stands for the whole grey, so 0xBF gives back alpha 0x40.
    const uint32_t alpha = 255u - ((in[i] >> 16) & 0xFFu);
    out[i] = (out[i] & 0x00FFFFFFu) | (alpha << 24);
  }
  return 0;
}

std::unique_ptr<CImage> MakeChecker() {
  auto checker = std::make_unique<CImage>();
  if (checker->Create(kCheckerSide, kCheckerSide) != 0) return nullptr;
  const int32_t half = kCheckerSide / 2;
  for (int32_t y = 0; y < kCheckerSide; ++y)
    for (int32_t x = 0; x < kCheckerSide; ++x)
      checker->SetPixel(x, y, (x < half) != (y < half) ? kCheckerWhite : kCheckerGrey);
  return checker;
}

void TileChecker(const CImage& checker, CImage& target) {
  if (!checker.IsValid() || !target.IsValid()) return;
  for (int32_t y = 0; y < target.Height(); ++y)
    for (int32_t x = 0; x < target.Width(); ++x) {
      // The board's white and grey carry different alphas, so its alpha is masked off and the
      // target's own is kept.
      const uint32_t colour = checker.Pixel(x % checker.Width(), y % checker.Height()) & 0x00FFFFFFu;
      target.SetPixel(x, y, (target.Pixel(x, y) & 0xFF000000u) | colour);
    }
}

bool EnsureOpaqueWithoutAlpha(CImage& image, CRndSeed& seed) {
  if (!image.IsValid()) return false;
  for (int32_t probe = 0; probe < kOpacityProbes; ++probe) {
    // Converting to unsigned before the remainder keeps the position inside the image whatever the
    // sign of the draw.
    const uint32_t column = uint32_t(CMath::random_(seed)) % uint32_t(image.Width());
    const uint32_t row = uint32_t(CMath::random_(seed)) % uint32_t(image.Height());
    if (image.Pixel(int32_t(column), int32_t(row)) >> 24) return true;
  }
  image.SetIVsA(255);
  return false;
}
