/*
 * Renders a cloud preview in short timed slices and shares one round of slices between the two
 * layers. The caller keeps the step and row between slices, so each resumes where the last one
 * stopped. The end of a pass answers non-zero, which also ends the layer's turn, so its fine pass
 * waits for a later round.
 */
#include "editors/skyfog/CloudPreviewSlices.h"

#include <algorithm>

#include "materials/C3dTexture.h"
#include "quorl/CImNavigator.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"

namespace {
// The renderer leaves its own alpha in the pixels; the previews show opaque.
void MakeCloudRowsOpaque(CImage& image, int32_t first, int32_t end) {
  // The end may lie past the picture: at height 30 the coarse pass draws row 28 and moves on to
  // 32.
  end = std::min(end, image.Height());
  for (int32_t y = std::max(first, 0); y < end; ++y)
    for (int32_t x = 0; x < image.Width(); ++x) image.SetPixel(x, y, image.Pixel(x, y) | 0xFF000000u);
}
}  // namespace

int32_t RenderCloudPreviewRows(C3dTexture& texture, CImage& picture, CloudPreviewState& state,
                               const CloudTicks& ticks) {
  if (state.step <= kCloudPreviewDone || picture.Height() <= 0) return kResultHandled;
  // The whole texture (not one component), flat.
  constexpr int32_t kWholeTexture = 3, kFlat = 0;
  CImNavigator navigator(picture);
  const int32_t first = std::max(state.row, 0);
  int32_t row = first;
  const uint32_t began = ticks();
  while (row < picture.Height()) {
    texture.RenderPreview(navigator, row, state.step, kWholeTexture, kFlat);
    row += state.step;
    // Tested after the row, so each slice makes progress; the unsigned difference stays right when
    // the clock wraps.
    if (ticks() - began > kCloudSliceTicks) break;
  }
  MakeCloudRowsOpaque(picture, first, row);
  if (row < picture.Height()) {
    state.row = row;
    return 0;
  }
  state.row = 0;
  state.step = state.step == kCloudPreviewCoarse ? kCloudPreviewFine : kCloudPreviewDone;
  return kResultHandled;
}

int32_t RunCloudPreviewRound(const std::array<bool, 2>& pending, const std::function<int32_t(int32_t)>& slice,
                             const CloudTicks& ticks, const std::function<bool()>& inputQueued) {
  uint32_t checked = ticks();
  for (int32_t which = 0; which < 2; ++which) {
    if (!pending[size_t(which)]) continue;
    for (;;) {
      const int32_t answer = slice(which);
      // The clock limits how often the queue is asked, not how long a slice runs.
      if (ticks() - checked >= kCloudInputCheckTicks) {
        if (inputQueued()) return 0;
        checked = ticks();
      }
      if (answer != 0) break;
    }
  }
  return kResultHandled;
}
