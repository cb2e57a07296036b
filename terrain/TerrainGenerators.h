#pragma once
// Generators and noises that change a whole terrain grid at once. The terrain editor computes
// them into its effect grid and blends the effect into the live terrain. Those that take a
// side by reference may reduce or regrow the grid in place inside its block (which holds side x
// side samples on entry); side then ends as the grid's new side.
//
// The terrain editor calls some of them by other words: Mounds (blob maker), SubPlateaus
// (relief noise), SubContours (edge contours), SawtoothWaves (random ridges), SlopeNoise (cross
// ridges).
//
// Every operation answers 0, or 9 when a temporary grid cannot be had (the terrain is then
// unchanged) or a regrown grid does not fit the block.
#include <cstdint>

// Midpoint displacement grown from the current terrain reduced to 16 x 16, then normalised. 24
// when cancelled through the progress, grid and side then as they were.
int32_t FractalTerrain(uint16_t* samples, int32_t& side);
// Scattered mounds raised over the terrain, reduced to 64 x 64 first when larger.
int32_t Mounds(uint16_t* samples, int32_t& side, int32_t lo, int32_t hi);
// Spikes added where the terrain is flat.
int32_t SpikesOnFlats(uint16_t* samples, int32_t n);
// Terraces from repeated random 2 x 2 maxima, smoothed.
int32_t SubPlateaus(uint16_t* samples, int32_t n, int32_t lo, int32_t hi);
// Pulls the terrain 60 percent toward a smoothed copy with its steep samples cleared.
int32_t SubContours(uint16_t* samples, int32_t n, int32_t lo, int32_t hi);
// Sixteen random ramps added across the terrain.
int32_t SawtoothWaves(uint16_t* samples, int32_t n);
// A small upward noise growing with the height.
int32_t HeightNoise(uint16_t* samples, int32_t n);
// A noise growing with the smoothed slope.
int32_t SlopeNoise(uint16_t* samples, int32_t n, int32_t lo, int32_t hi);

// Building blocks on bare grids.
void ScatterBlobs(uint16_t* grid, int32_t n);
void ScatterSpikes(uint16_t* grid, int32_t n);
void AddOnFlats(uint16_t* terrain, uint16_t* other, int32_t n, int32_t amount);
void RandomMaxFilter(const uint16_t* source, uint16_t* destination, int32_t n);
void MarkSteepSamples(const uint16_t* source, uint16_t* destination, int32_t n, int32_t threshold);
void SlopeMagnitude(const uint16_t* source, uint16_t* destination, int32_t n);
int32_t MoundPass(uint16_t* samples, int32_t n, double factor, int32_t lo, int32_t hi);
