#pragma once
// The cloud previews drawn a slice at a time from the heartbeat: a coarse pass of every fourth
// row, then a fine pass, each slice stopping once its time is up; and the heartbeat's round over
// both layers, which gives way to queued input so that the dialog stays responsive.
#include <array>
#include <cstdint>
#include <functional>

class C3dTexture;
class CImage;

// Pass steps: every fourth row (each drawn four rows high), every row, and done.
inline constexpr int32_t kCloudPreviewCoarse = 4;
inline constexpr int32_t kCloudPreviewFine = 1;
inline constexpr int32_t kCloudPreviewDone = 0;
// A slice ends once more than this many ticks have passed since it began.
inline constexpr uint32_t kCloudSliceTicks = 3;
// How often a round of slices looks for queued input.
inline constexpr uint32_t kCloudInputCheckTicks = 7;

// Where a preview stands: its pass step and the next row to draw.
struct CloudPreviewState {
  int32_t step = kCloudPreviewDone;
  int32_t row = 0;
};

using CloudTicks = std::function<uint32_t()>;

// Draws the whole texture's rows into `picture` from state.row on, state.step apart, until the
// picture's end or until the slice's time is up (one row at least), the drawn rows made opaque.
// 26 when the pass ended (the next pass set up) or nothing was left to do, 0 when time ran out.
int32_t RenderCloudPreviewRows(C3dTexture& texture, CImage& picture, CloudPreviewState& state,
                               const CloudTicks& ticks);

// One heartbeat's slices: each layer pending at the start (0 stratus, 1 cumulus) is sliced until
// a slice answers non-zero; every kCloudInputCheckTicks the round ends at once when input is
// queued, leaving the rest for the next heartbeat. 0 when it gave way, else 26.
int32_t RunCloudPreviewRound(const std::array<bool, 2>& pending, const std::function<int32_t(int32_t)>& slice,
                             const CloudTicks& ticks, const std::function<bool()>& inputQueued);
