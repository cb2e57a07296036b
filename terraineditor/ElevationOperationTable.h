#pragma once
// Which terrain operation each button of the elevation panel runs, with its arguments and the
// way its result reaches the edited terrain. Buttons named "elev 2 ..." carry two operations, one
// per set of the panel.
#include <cstdint>

namespace elevationops {

// Weights are in 1/256 of the operation's full result.
constexpr int32_t kFullWeight = 256;
// Dampening pushes the terrain away from the operation's result by this weight.
constexpr int32_t kDampenWeight = -64;
// A press counts as a drag once the pointer moves more than this many pixels sideways.
constexpr int32_t kDragThreshold = 2;
// Erosion paths of the full operation (what a click gives) and of one more pass while the button
// is held, one pass per kErosionPassMs: a hold wears the terrain at the same pace on any machine.
constexpr int32_t kErosionPaths = 1500;
constexpr int32_t kErosionPassPaths = 500;
constexpr int32_t kErosionDepthStep = 24;
constexpr uint32_t kErosionPassMs = 100;

enum class Work : int32_t {
  kUndo,
  kNew,             // the terrain as opened with Ctrl, else kernel 6
  kKernel,          // kernel of the undo copy
  kRaiseLower,      // heights scaled toward or away from 0 by the drag alone
  kNoise,           // noise of the undo copy, a click giving the row's amount
  kLiveThenKernel,  // the live copy first, then the kernel
  kEffect,          // positional effect of the undo copy
  kPosterize,       // effect whose kind and amount follow Alt
  kErode,
  kFractal,
  kErodedFractal,
  kCrossRidges,
  kHeightNoise,
  kSpikes,
  kBlobMaker,
  kReliefNoise,
  kRandomRidges,
  kEdgeContours,
  kPicture,
};

struct OperationRow {
  const char* element;
  int32_t set;  // 0 first, 1 second, -1 both
  Work work;
  int32_t kind;    // kernel or effect kind
  int32_t amount;  // effect amount in brush mode
  bool clamped;
  int32_t weightMin;
  int32_t weightMax;
  int32_t sign;
  bool effect;
  bool showWork;
  bool immediate;
  bool blend;
  bool dampen;
  bool dragAdjusts;
};

// Posterize's kind and amount with Alt held.
constexpr int32_t kPixelateKind = 5;
constexpr int32_t kPixelateAmount = 10;

// The row of an element in a set; null for a name the panel does not run.
const OperationRow* FindOperation(const char* element, int32_t set);

// The drag offset in pixels turned into a weight by the operation's clamp and sign.
int32_t DragWeight(int32_t offset, bool clamped, int32_t weightMin, int32_t weightMax, int32_t sign);

}  // namespace elevationops
