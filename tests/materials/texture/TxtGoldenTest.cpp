/*
 * Evaluates texture records over a small grid and compares a running hash of colours, values and
 * gradients with stored numbers, so a changed result shows up as a mismatch. Records come from
 * index arithmetic or a seeded random generator, and are prepared before evaluation. A separate
 * test checks that the arithmetic still reaches the kinds it is meant to cover.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "materials/texture/TxtColorOps.h"
#include "materials/texture/TxtEvaluate.h"
#include "materials/texture/TxtPrepare.h"
#include "materials/texture/TxtRandom.h"
#include "math/CMath.h"
#include "TxtTestRecords.h"

// Regression guard: 64 × 64 evaluations of fixed and seeded texture records, each folded into
// one checksum. Between them the fixed records use every pattern kind, every octave mode,
// every colour map kind and filter type, every blend mode 0-18, phases and global phases, in
// RGB and HLS. Set TARNVALE_TXT_PPM to a folder to get the pictures for a look by eye.

namespace {

constexpr int kFixed = 14;
constexpr int kSeeded = 6;

CTxtData FixedRecord(int r) {
  CTxtData d;
  d.componentCount = 3;
  d.outputFlags = 1 + uint32_t(r % 7);
  d.blendMode[0] = (r * 3) % 19;
  // Multiples of 3 modulo 19 give 14 different modes but miss 4, 7, 10, 13 and 16; the offset of 4
  // brings those in through records 0 to 4.
  d.blendMode[1] = (r * 3 + 4) % 19;
  SetFilter(d.filter, (r + 5) % 14, 3, 1.1f, 0.05f);
  SetMap(d.colorMap, (r * 7) % 17, Rgb(30, 60, 90), Rgb(240, 200, 40), Rgb(20, 120, 30), r % 4 == 3 ? 64 : 0);
  if (r % 3 == 0) SetPhase(d.globalPhase, NoiseCode(9, 2, 1, 2), 600, 1, 20, 10);
  for (int j = 0; j < 3; ++j) {
    CTxtComponent& c = d.components[j];
    // k runs from 0 to 41, so 1 + k % 26 reaches pattern 26 at k = 25 (record 8, component 1) and
    // then starts again.
    const int k = 3 * r + j;
    c.outputFlags = 1 + uint32_t((r + j) % 7);
    SetNoise(c, NoiseCode(1 + k % 26, (r + j) % 3, (r + j) % 13, (r + 2 * j) % 4), float(2 + (r + j) % 5),
             15.0f * r, 10.0f * j);
    if ((r + j) % 4 == 0) SetPhase(c.phase, NoiseCode(6, 2, 0, 1), 30, 360, 5, 0);
    SetFilter(c.filter, (r + 2 * j) % 14, 3, 1.2f, -0.1f);
    SetMap(c.colorMap, (2 * r + j) % 17, Rgb(200, 40 * j, 10), Rgb(20, 90, 220), Rgb(250, 250, 180),
           (r + j) % 5 == 4 ? 64 : 0);
  }
  // This must precede PrepareTxtData, which derives the noise state from the code. No coverage is
  // lost: the replaced pattern 16 also occurs at k = 15.
  if (r == 13) d.components[2].noise.code = NoiseCode(45, 2, 0, 2);  // kinds above 26
  PrepareTxtData(d, r % 2 == 1);
  return d;
}

CTxtData SeededRecord(int s) {
  // Setting the shared generator first makes the record depend on s alone, not on what ran
  // earlier.
  CMath::gs() = CRndSeed{uint32_t(1000 + s), uint32_t(s), 0};
  CTxtData d;
  RandomizeTxtData(d);
  PrepareTxtData(d, s % 2 == 0);
  return d;
}

// FNV-1a over the eight bytes of v, taken lowest first by shifting, so the machine's byte order
// does not matter.
uint64_t Fnv(uint64_t h, uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= (v >> (8 * i)) & 255;
    h *= 0x100000001B3ull;
  }
  return h;
}

uint64_t Checksum(CTxtData d, double scale, const char* name) {
  const char* folder = std::getenv("TARNVALE_TXT_PPM");
  std::string pixels;
  CTxtContext ctx;
  uint64_t h = 0xCBF29CE484222325ull;
  for (int j = 0; j < 64; ++j) {
    for (int i = 0; i < 64; ++i) {
      ctx.slope = i / 63.0;
      ctx.height = j / 63.0 - 0.2;
      ctx.lateral = 1 - i / 63.0;
      // Before scaling, x runs from -2 to 1.9375 and y from 2 down to -1.9375, so row 0 is the top
      // of the picture.
      EvaluateTxtData(scale * (i - 32) / 16.0, scale * (32 - j) / 16.0, scale * 0.37, d, ctx);
      const CTxtResult& r = ctx.result;
      // llround gives no specified result for NaN or infinity, so this names the pixel that spoils
      // a checksum; the loop still goes on.
      EXPECT_TRUE(std::isfinite(r.value) && std::isfinite(r.gradient[0]) && std::isfinite(r.gradient[1]) &&
                  std::isfinite(r.gradient[2]))
          << name << " at " << i << "," << j;
      h = Fnv(h, r.color & 0xFFFFFFu);
      // Rounding to millionths hides tiny floating-point differences unless they cross a rounding
      // step. Negative numbers wrap in the cast: -0.5 is hashed as 2^64 - 500000.
      h = Fnv(h, uint64_t(std::llround(r.value * 1e6)));
      for (double g : r.gradient) h = Fnv(h, uint64_t(std::llround(g * 1e6)));
      pixels += char(RedOf(r.color));
      pixels += char(GreenOf(r.color));
      pixels += char(BlueOf(r.color));
    }
  }
  if (folder) {
    if (FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb")) {
      std::fprintf(f, "P6\n64 64\n255\n");
      std::fwrite(pixels.data(), 1, pixels.size(), f);
      std::fclose(f);
    }
  }
  return h;
}

TEST(TxtGolden, FixedRecordsCoverEveryKind) {
  bool kinds[27] = {}, modes[13] = {}, maps[17] = {}, filters[14] = {}, blends[19] = {};
  for (int r = 0; r < kFixed; ++r) {
    const CTxtData d = FixedRecord(r);
    maps[d.colorMap.kind] = filters[d.filter.type] = blends[d.blendMode[0]] = blends[d.blendMode[1]] = true;
    for (const CTxtComponent& c : d.components) {
      // octaves holds the mode plus one, hence the subtraction.
      kinds[c.noiseState.pattern] = modes[c.noiseState.octaves - 1] = true;
      maps[c.colorMap.kind] = filters[c.filter.type] = true;
    }
  }
  for (int k = 1; k <= 26; ++k) EXPECT_TRUE(kinds[k]) << "pattern " << k;
  for (int m = 0; m < 13; ++m) EXPECT_TRUE(modes[m]) << "octave mode " << m;
  for (int m = 0; m < 17; ++m) EXPECT_TRUE(maps[m]) << "colour map " << m;
  for (int t = 0; t < 14; ++t) EXPECT_TRUE(filters[t]) << "filter " << t;
  for (int b = 0; b < 19; ++b) EXPECT_TRUE(blends[b]) << "blend mode " << b;
}

TEST(TxtGolden, Checksums) {
  const uint64_t fixed[kFixed] = {
      5829219230741649324ull,  7834084951965703137ull,  13068069815180685293ull, 3758979961900287089ull,
      14553814753525050732ull, 17014679458864527697ull, 14187178975375926347ull, 3044489054826579146ull,
      11689836041814587518ull, 8528140061111178012ull,  3993691087241383546ull,  2738230373696519562ull,
      879172675639078176ull,   6087412507817933395ull,
  };
  const uint64_t seeded[kSeeded] = {6064864666163907644ull,  3245863508596567271ull, 11403175581386985071ull,
                                    11030436053978762432ull, 8745307549944468689ull, 6482702992464352169ull};
  for (int r = 0; r < kFixed; ++r) {
    const std::string name = "fixed" + std::to_string(r);
    // A mismatch does not stop the loop, so one run shows each record that changed.
    EXPECT_EQ(Checksum(FixedRecord(r), 1, name.c_str()), fixed[r]) << name;
  }
  // Random frequencies run to 600: the seeded records are shown at a hundredth of the scale.
  for (int s = 0; s < kSeeded; ++s) {
    const std::string name = "seeded" + std::to_string(s);
    EXPECT_EQ(Checksum(SeededRecord(s), 0.01, name.c_str()), seeded[s]) << name;
  }
}

}  // namespace
