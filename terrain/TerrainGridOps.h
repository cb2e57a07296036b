#pragma once
// Operations on bare terrain grids: N x N unsigned 16-bit samples, row-major (row r, column c at
// r * N + c), 0 the lowest height. They know nothing of the height-field object; the terrain
// editor hands them the sample arrays of its height fields. A band lo..hi (inclusive) limits the
// operations that take one to the samples inside it. Every result is clamped to 0..65535.
// Random draws come from the project's 15-bit generator and never reseed it.
#include <cstddef>
#include <cstdint>

// Clamps a computed height into the sample range.
inline uint16_t ClampHeight(int64_t v) { return uint16_t(v < 0 ? 0 : (v > 65535 ? 65535 : v)); }

// A region of a grid: rows counted from the bottom of the grid, right - left its width.
struct TerrainRegion {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
};

// Per-sample transfer by kind: 0 invert (band ignored), 1 profile lookup, 3 Gaussian dome,
// 5/6 profile by row/column averaged in, 7/8 profile by row/column added. Kinds that need the
// 128 profile points do nothing without them; unknown kinds do nothing.
void MapHeights(uint16_t* grid, int32_t n, const uint16_t* points, int32_t kind, int32_t lo, int32_t hi);
// Stretches the samples to span 0..65535; a grid of equal samples (or all 0) is left alone.
void NormalizeHeights(uint16_t* grid, int32_t n);
// Bilinear resampling from a sourceSide grid into a distinct destinationSide grid.
void ResampleHeights(const uint16_t* source, uint16_t* destination, int32_t sourceSide,
                     int32_t destinationSide);
// One row pass and one column pass of a (1 2 1) / 4 filter inside the band; the border is never
// changed. False (grid unchanged) when the temporary row cannot be had.
bool SmoothHeights(uint16_t* grid, int32_t n, int32_t lo, int32_t hi);
// destination = source + (other - source) * weight / 256 inside the band, else source. The
// destination may be the other grid.
void BlendHeightGrids(const uint16_t* source, const uint16_t* other, uint16_t* destination, int32_t n,
                      int32_t weight, int32_t lo, int32_t hi);
// 3 x 3 kernels (1 smooth, 2 sharpen, 3 relief), fills (5, 6), inversions (7, 8), normalising
// (9) and Gaussian edges (10). Sides that are not a power of two from 8 to 1024 do nothing.
int32_t ApplyGridKernel(const uint16_t* source, uint16_t* destination, int32_t n, int32_t kind);
// Basic noise's amplitude per pixel of drag: a drag across the editor's 2D map (256 pixels)
// reaches a quarter of the height range, so a short drag shows on any terrain.
inline constexpr int64_t kNoisePerDragPixel = 64;
// The positional effects (0 round edges, 1 raise edges, 2 square edges, 3 blob maker, 4 bubble
// ridge, 5 pixelate, 6 basic noise, 7 posterize, 8 cross ridge, 9 cross ridge 2) from a pointer
// drag; kinds above 9 only copy. Same sides as ApplyGridKernel.
void ApplyGridEffect(const uint16_t* source, uint16_t* destination, int32_t n, int32_t kind, int32_t currentX,
                     int32_t currentY, int32_t startX, int32_t startY);
// Zooms into a region: the whole destination shows it, resampled bilinearly from its corner
// samples to the grid's corners. False (nothing written) for a region that does not lie inside the
// grid.
bool StretchRegion(const uint16_t* source, uint16_t* destination, int32_t side, const TerrainRegion& region);
// Zooms out: the whole source drawn into the region of a destination cleared to 0. False
// (nothing written) for a region that does not lie inside the grid.
bool ShrinkToRegion(const uint16_t* source, uint16_t* destination, int32_t side, const TerrainRegion& region);
// Resamples in place to the multiple of 16 (at least 16) nearest below target, inside a block
// that holds capacity samples. 0 with side set to the new side; 9 with nothing written when the
// new grid does not fit the block or the temporary grid cannot be had.
int32_t ResampleGrid(uint16_t* samples, size_t capacity, int32_t& side, int32_t target);
// The same to exactly target samples a side.
int32_t ResampleGridTo(uint16_t* samples, size_t capacity, int32_t& side, int32_t target);
// One level of a terrain grown level by level toward finalSide: below it, the multiple of 16
// under level (ResampleGrid); from it on, exactly finalSide, so that a grid of any side grows back
// to its own side inside its own block.
int32_t GrowGridLevel(uint16_t* samples, size_t capacity, int32_t& side, int32_t level, int32_t finalSide);
