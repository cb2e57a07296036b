#pragma once
// The kernel's noise and random tables. They are constants built from one fixed seed, so every
// machine hashes and shades the same way; the kernel's exported math reads them through these.
#include <cstdint>

constexpr int kOstrumTableSize = 256;
constexpr uint32_t kOstrumTableSeed = 0x6A09E667u;

struct COstrumTables {
  uint8_t uiun[kOstrumTableSize];  // a permutation of 0..255: the hash of the noise lookups
  float urun[kOstrumTableSize];    // uniform in [0, 1)
  float urgn[kOstrumTableSize];    // bell-shaped in [0, 1), centred on 0.5
  float srgn[kOstrumTableSize];    // bell-shaped in [-1, 1), centred on 0
};

const uint8_t* OstrumUiun();
const float* OstrumUrun();
const float* OstrumUrgn();
const float* OstrumSrgn();
double OstrumLog2(double x);

// The tables as any seed would make them; the kernel's own are OstrumBuildTables(kOstrumTableSeed).
COstrumTables OstrumBuildTables(uint32_t seed);
