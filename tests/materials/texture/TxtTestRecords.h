#pragma once
// Small builders for texture records in tests: a noise code from its parts and a component
// with one noise, so that a record reads as what it shows.
#include <cstdint>

#include "materials/texture/CTxtData.h"

// The code word of pattern kind, dims, octave mode and count.
constexpr int32_t NoiseCode(int32_t kind, int32_t dims, int32_t mode = 0, int32_t count = 0) {
  return dims + 4 * kind + 256 * (10 * mode + count);
}

inline void SetNoise(CTxtComponent& c, int32_t code, float frequency, float angle1 = 0, float angle2 = 0) {
  c.noise.code = code;
  c.noise.angle1 = angle1;
  c.noise.angle2 = angle2;
  c.noise.frequency[0] = c.noise.frequency[1] = c.noise.frequency[2] = frequency;
}

inline void SetMap(CTxtColorMap& m, int32_t kind, uint32_t a, uint32_t b, uint32_t c, int32_t mode = 0) {
  m.kind = kind;
  m.mode = mode;
  m.colorA = a;
  m.colorB = b;
  m.colorC = c;
}

inline void SetFilter(CTxtFilter& f, int32_t type, int32_t count, float a, float b) {
  f.type = type;
  f.count = count;
  f.a = a;
  f.b = b;
}

inline void SetPhase(CTxtPhaseParams& p, int32_t code, float amplitude, float frequency, float angle1 = 0,
                     float angle2 = 0) {
  p.code = code;
  p.amplitude = amplitude;
  p.angle1 = angle1;
  p.angle2 = angle2;
  p.frequency[0] = p.frequency[1] = p.frequency[2] = frequency;
}

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }
