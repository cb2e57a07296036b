/*
 * Maps a panel button to the operation it runs and turns a sideways drag into that operation's
 * strength. A name that means the same in both sets has one row with set -1, while a name carrying
 * two operations has one row for set 0 and one for set 1. FindOperation picks the row, whose
 * clamped, weightMin, weightMax and sign fields are the arguments DragWeight takes after the
 * offset, in that order.
 */
#include "terraineditor/ElevationOperationTable.h"

#include <cstring>
#include <iterator>

namespace elevationops {

namespace {
// A click on basic noise gives the noise of a drag this long.
constexpr int32_t kNoiseClickPixels = 64;

// element, set, work, kind, amount, clamped, min, max, sign, effect, show work, immediate, blend,
// dampen, drag adjusts
constexpr OperationRow kRows[] = {
    {"elev undo", -1, Work::kUndo, 0, 0, false, 0, 256, 0, false, false, false, false, false, false},
    {"elev new", -1, Work::kNew, 6, 0, true, 0, 256, 0, false, false, false, true, false, true},
    {"elev invert", -1, Work::kKernel, 8, 0, true, 0, 256, 0, false, false, false, true, false, true},
    {"elev erode", -1, Work::kErode, 0, 0, false, 0, 256, 0, false, false, true, false, false, true},
    {"elev fractal", -1, Work::kFractal, 0, 0, true, -256, 256, 0, false, false, false, true, false, true},
    {"elev eroded", -1, Work::kErodedFractal, 0, 0, true, -256, 256, 0, false, false, false, true, false,
     true},
    {"elev raise lower", -1, Work::kRaiseLower, 5, 0, false, 0, 256, 0, false, false, false, true, false,
     true},
    {"elev sharpening", -1, Work::kKernel, 2, 0, false, 0, 256, -1, false, false, false, true, false, true},
    {"elev smoothing", -1, Work::kKernel, 1, 0, true, 0, 256, 0, false, false, false, true, false, true},
    {"elev gaussian edges", -1, Work::kLiveThenKernel, 10, 0, false, 0, 256, 0, false, false, false, true,
     false, true},
    {"elev square edges", -1, Work::kEffect, 2, 1, false, 0, 256, 0, true, true, false, false, false, true},
    {"elev round edges", -1, Work::kEffect, 0, 1, false, 0, 256, 0, true, true, false, false, false, true},
    {"elev basic noise", -1, Work::kNoise, 6, kNoiseClickPixels, false, 0, 256, 0, true, false, false, false,
     false, true},
    {"elev slope noise", -1, Work::kCrossRidges, 0, 0, false, 0, 256, 0, false, false, false, true, false,
     true},
    {"elev height noise", -1, Work::kHeightNoise, 0, 0, false, 0, 256, 0, false, false, false, true, false,
     true},
    {"elev 2 spikes/blob maker", 0, Work::kSpikes, 0, 0, true, -512, 512, 0, false, false, false, true, false,
     true},
    {"elev 2 spikes/blob maker", 1, Work::kEffect, 3, 1, false, 0, 256, 0, true, true, false, false, false,
     true},
    {"elev 2 mounds/relief noise", 0, Work::kBlobMaker, 0, 0, true, -256, 256, 0, false, false, false, true,
     false, true},
    {"elev 2 mounds/relief noise", 1, Work::kKernel, 3, 0, false, 0, 256, 0, false, false, false, true, false,
     true},
    {"elev 2 dampen/raise edges", 0, Work::kKernel, 7, 0, false, 0, 256, -1, false, false, false, true, true,
     true},
    {"elev 2 dampen/raise edges", 1, Work::kEffect, 1, 1, false, 0, 256, 0, true, false, false, false, false,
     true},
    {"elev 2 equalize/subplateaus", 0, Work::kLiveThenKernel, 9, 0, false, 0, 256, 0, false, false, false,
     true, false, true},
    {"elev 2 equalize/subplateaus", 1, Work::kReliefNoise, 0, 0, false, 0, 256, 0, false, false, false, true,
     false, true},
    {"elev 2 posterize/cross ridge", 0, Work::kPosterize, 7, 1100, false, 0, 256, 0, true, false, false,
     false, false, true},
    {"elev 2 posterize/cross ridge", 1, Work::kEffect, 8, 1, false, 0, 256, 0, true, true, false, false,
     false, true},
    {"elev 2 sawtooth/cross ridge2", 0, Work::kRandomRidges, 0, 0, true, -256, 256, 0, false, false, false,
     true, false, true},
    {"elev 2 sawtooth/cross ridge2", 1, Work::kEffect, 9, 1, false, 0, 256, 0, true, true, false, false,
     false, true},
    {"elev 2 subcontours/bubble ridge", 0, Work::kEdgeContours, 0, 0, true, -64, 256, 0, false, false, false,
     true, false, true},
    {"elev 2 subcontours/bubble ridge", 1, Work::kEffect, 4, 1, false, 0, 256, 0, true, true, false, false,
     false, true},
    {"elev picture", -1, Work::kPicture, 0, 0, false, 0, 256, 0, false, false, true, true, false, false},
};
}  // namespace

// Scans the rows in order and returns the first match, a pointer into the constant table that
// stays valid for the whole run and is not the caller's to free. A second row for the same name
// and set would never be reached.
const OperationRow* FindOperation(const char* element, int32_t set) {
  if (!element) return nullptr;
  for (const OperationRow& row : kRows) {
    // A negative set matches whichever set is asked for, and the name must match exactly, case
    // included. "elev 2 posterize/cross ridge" gives kPosterize for set 0, kEffect for set 1 and
    // null for set 2.
    if ((row.set < 0 || row.set == set) && std::strcmp(row.element, element) == 0) return &row;
  }
  return nullptr;
}

int32_t DragWeight(int32_t offset, bool clamped, int32_t weightMin, int32_t weightMax, int32_t sign) {
  int32_t weight = offset;
  // The limits hold the raw offset, before the sign: with -256..256 a drag of 300 pixels gives
  // 256, the full weight. An unclamped row ignores its limits, so 300 stays 300.
  if (clamped) weight = weight < weightMin ? weightMin : (weight > weightMax ? weightMax : weight);
  // Zero means no sign change rather than a factor of 0; with -1, as for sharpening, a drag of 40
  // gives -40.
  if (sign != 0) weight *= sign;
  return weight;
}

}  // namespace elevationops
