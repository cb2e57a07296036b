#pragma once
// Pixel routines of the picture textures editor: the alpha shown as grey and back, the
// checkerboard behind the total preview, the opacity test of a freshly read picture and the
// rectangle a picture takes when fitted into a preview or a well.
#include <cstdint>
#include <memory>

#include "quorl/CImage.h"
#include "quorl/QGeometry.h"

struct CRndSeed;

// Side of the checkerboard and of each of its squares.
inline constexpr int32_t kCheckerSide = 16;
inline constexpr uint32_t kCheckerGrey = 0x00C0C0C0u;
inline constexpr uint32_t kCheckerWhite = 0xFFFFFFFFu;
// Probes of the opacity test before a picture counts as having no alpha.
inline constexpr int32_t kOpacityProbes = 1000;

// Each side of the source becomes its share of the source's longer side times the target's
// extent on that axis, centred in the target. An empty source gives an empty rectangle.
QRect FitRect(const QRect& target, const QRect& source);
// Target pixel = grey (255 - source alpha), alpha 0, over the whole source; 9 when the target
// cannot take the source's size.
int32_t AlphaToGrey(const CImage& source, CImage& target);
// Target alpha = 255 - source red; the target's colour stays. 9 when the sizes differ.
int32_t GreyToAlpha(const CImage& source, CImage& target);
// The 16 x 16 board: light grey with alpha 0, the top right and bottom left quadrants white.
std::unique_ptr<CImage> MakeChecker();
// The checker's colour over the target at every multiple of 16 pixels.
void TileChecker(const CImage& checker, CImage& target);
// True (picture untouched) when a probe finds a non-zero alpha; else the alpha becomes 255.
bool EnsureOpaqueWithoutAlpha(CImage& image, CRndSeed& seed);
