#pragma once
// How often the render passes look at the user and show their progress, and how finely they cut
// their rows for the workers.
#include <cstdint>

namespace PassThrottles {

// Ticks of 1/60 second between looks at the input queue while a pass runs.
constexpr uint32_t kPollTicks = 2;
// Ticks between showings of the finished rows (with the full poll, which lets the interface in).
constexpr uint32_t kCopyTicks = 10;
// Pixels of a row (progressive and anti-aliasing passes, at the level's spacing) that one worker
// takes at a time: short enough that a few rows keep every worker busy and a pause comes soon,
// long enough that handing them out costs nothing to speak of.
constexpr int32_t kPieceColumns = 32;
// The adaptive pass's blocks and the blocks one worker takes at a time.
constexpr int32_t kBlockSize = 4;
constexpr int32_t kPieceBlocks = 8;

}  // namespace PassThrottles
