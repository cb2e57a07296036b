#include "ostrum/OstrumTables.h"

#include <cmath>

namespace {

// A small 32-bit generator (xorshift with a multiply at the end) that the compiler can run, so
// the tables are fixed at build time and identical everywhere.
struct TableGenerator {
  uint32_t state;
  constexpr uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state * 0x9E3779BBu;
  }
  // 24 random bits scaled into [0, 1): exact in a float.
  constexpr float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
  // The mean of four uniform draws: bell-shaped in [0, 1) without any library function.
  constexpr float Bell() { return (Unit() + Unit() + Unit() + Unit()) * 0.25f; }
};

constexpr COstrumTables Build(uint32_t seed) {
  COstrumTables t{};
  TableGenerator g{seed ? seed : 1u};  // xorshift must never start at 0
  for (int i = 0; i < kOstrumTableSize; ++i) t.uiun[i] = uint8_t(i);
  for (int i = kOstrumTableSize - 1; i > 0; --i) {  // Fisher-Yates shuffle
    int j = int(g.Next() % uint32_t(i + 1));
    uint8_t swap = t.uiun[i];
    t.uiun[i] = t.uiun[j];
    t.uiun[j] = swap;
  }
  for (int i = 0; i < kOstrumTableSize; ++i) t.urun[i] = g.Unit();
  for (int i = 0; i < kOstrumTableSize; ++i) t.urgn[i] = g.Bell();
  for (int i = 0; i < kOstrumTableSize; ++i) t.srgn[i] = g.Bell() * 2.0f - 1.0f;
  return t;
}

constexpr COstrumTables kTables = Build(kOstrumTableSeed);

}  // namespace

const uint8_t* OstrumUiun() { return kTables.uiun; }
const float* OstrumUrun() { return kTables.urun; }
const float* OstrumUrgn() { return kTables.urgn; }
const float* OstrumSrgn() { return kTables.srgn; }
double OstrumLog2(double x) { return std::log2(x); }

COstrumTables OstrumBuildTables(uint32_t seed) { return Build(seed); }
