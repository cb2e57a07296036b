#pragma once
// How a render job places the samples of a pixel, and the document's anti-aliasing choice that
// picks the plan. The menus, messages and stored records carry the choice as a number or a
// command code; inside the program it travels as these types.
#include <cstdint>
#include <optional>

// Where the samples of a pixel fall, and how many there are (n is the count or the grid's side).
enum class SamplingMode : int32_t {
  kCorner = 0,        // one sample at the pixel's top-left corner
  kCentre = 1,        // one sample at the pixel's centre
  kRandom = 2,        // n samples anywhere in the pixel
  kGrid = 3,          // the centres of an n x n grid
  kSixPoints = 4,     // six fixed points
  kJitteredGrid = 5,  // an n x n grid, each point moved by at most an eighth of a cell
  kRingGrid = 6,      // the jittered grid, each sample given a position of the soft-shadow rings
  kFourSamples = 7,   // four samples whose offsets the caller gives
  kAccumulated = 8,   // one sample a pass, on the sub-pixel grid of whole-picture passes
};

struct SamplingPlan {
  SamplingMode mode = SamplingMode::kCentre;
  int32_t n = 1;
};

// The document's anti-aliasing choice, stored as its number.
enum class AntiAliasing : int32_t {
  kOff = 0,
  kNormal = 1,       // the extra anti-aliasing pass over the picture's edges
  kFine = 2,         // a jittered 4 x 4 grid in every pixel
  kAccumulated = 3,  // whole-picture passes (no menu offers it)
};

constexpr AntiAliasing kDefaultAntiAliasing = AntiAliasing::kNormal;

// The one check of a stored or sent number: its choice, or none when it names no choice.
constexpr std::optional<AntiAliasing> AntiAliasingOf(int32_t stored) {
  if (stored < int32_t(AntiAliasing::kOff) || stored > int32_t(AntiAliasing::kAccumulated))
    return std::nullopt;
  return AntiAliasing(stored);
}

// The sampling the choice gives a render.
constexpr SamplingPlan SamplingPlanOf(AntiAliasing choice) {
  switch (choice) {
    case AntiAliasing::kOff:
      return {SamplingMode::kCentre, 1};
    case AntiAliasing::kNormal:
      return {SamplingMode::kCorner, 1};
    case AntiAliasing::kFine:
      return {SamplingMode::kJitteredGrid, 4};
    case AntiAliasing::kAccumulated:
      return {SamplingMode::kAccumulated, 1};
  }
  return {};
}

// Whether the choice runs the anti-aliasing pass after the picture (render option kAntialiasPass).
constexpr bool RunsAntialiasPass(AntiAliasing choice) { return choice == AntiAliasing::kNormal; }
