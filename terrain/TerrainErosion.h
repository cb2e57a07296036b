#pragma once
// Erosion: many random downhill paths traced over a terrain grid, each lowered like a stream
// bed, smoothed along its length and written back with a widening groove. Draws come from the
// project's 15-bit generator, which is never reseeded here.
#include <cstddef>
#include <cstdint>

struct ErosionPoint {
  int32_t x = 0;
  int32_t y = 0;
  int32_t height = 0;
};

struct ErosionPath {
  static constexpr int32_t kMaxLast = 320;
  int32_t last = 0;  // index of the last point; 0 for a path of one point
  ErosionPoint points[kMaxLast + 1];
};

// Grid coordinates in the editor's picture (y up) around which paths start.
struct ErosionNearPoint {
  int16_t x = 0;
  int16_t y = 0;
};

// What becomes of the material a path cuts away: washed off the terrain, or laid down where the
// path ends. Laid down, repeated erosion keeps a surface: basins fill with sediment instead of
// digging down to the floor around the samples no path visits.
enum class ErosionSediment { kWashedAway, kLaidDown };

// Carves pathCount paths into the n x n grid inside the band lo..hi; with a near point they
// start in an 8 x 8 window around it, else anywhere inside a border of two samples. The shared
// seed of the math library is reseeded from the millisecond clock first. Grids smaller than 5
// have no room for a path and are left alone. Reports progress and stops when it is cancelled.
// 0; 24 when cancelled (the grid then as it was); 9 when the copy kept for a cancel cannot be had
// (nothing changed).
int32_t ErodeTerrain(uint16_t* grid, int32_t n, const ErosionNearPoint* near, int32_t pathCount,
                     int32_t depthStep, int32_t lo, int32_t hi,
                     ErosionSediment sediment = ErosionSediment::kWashedAway);
// Traces one downhill path from start (x in the low 16 bits, y in the high 16 bits, signed).
void TraceErosionPath(const uint16_t* grid, int32_t n, uint32_t start, ErosionPath& path, int32_t lo,
                      int32_t hi);
// Moves the point one sample in direction 0..7 (0 = +x, counter-clockwise through +y), wrapping
// around the grid, and reads its height.
void StepToNeighbour(const uint16_t* grid, int32_t n, ErosionPoint& point, int32_t direction);
// Lowers the path toward its last point's height, the first half limited, the second not.
void DeepenErosionPath(ErosionPath& path, int32_t depthStep);
// Writes the path's heights into the grid and, for long paths, pulls the neighbours of its
// later points toward it. Answers the material taken away (heights summed; negative when the
// carve raised more than it lowered).
int64_t CarveErosionPath(uint16_t* grid, int32_t highestX, int32_t highestY, const ErosionPath& path);
// Lays `amount` of material (heights summed) into the 5 x 5 window around (x, y) as still water
// would settle: the lowest samples rise first to one level, never above the window's highest
// sample or hi; samples outside the band lo..hi stay. What does not fit is lost.
void DepositSediment(uint16_t* grid, int32_t n, int32_t x, int32_t y, int64_t amount, int32_t lo, int32_t hi);
// Grows an eroded terrain from the current one reduced to a quarter of its side, eroding every
// level twice (once on the inverse, to sharpen ridges). The block holds side x side samples on
// entry; side ends as the final side. 0; 9 when a level does not fit the block or the copy kept
// for a cancel cannot be had; 24 when cancelled through the progress (grid and side then as they
// were).
int32_t ErodedFractalTerrain(uint16_t* samples, int32_t& side, int32_t lo, int32_t hi);
