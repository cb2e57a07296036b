#pragma once
// The complete description of one procedural texture: up to three components (noise, phase,
// value curve, colour map), the rules that blend them, texture-wide settings, and the fields
// that preparation derives from them. The record is plain data of exactly 1088 bytes with no
// pointers: copies, key blends, undo and stored forms all handle it as one block, and two
// records are the same texture only when all 1088 bytes match (TxtDataEqual). Routines chosen
// by preparation are therefore kept as small indices into fixed tables, 0 meaning "not set".
// Every member starts at zero, so a new record is a zeroed record.
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Output flags of a component or texture.
enum TxtOutput : uint32_t { kTxtValue = 1, kTxtColor = 2, kTxtBump = 4 };

// Colour spaces of a colour map.
inline constexpr int32_t kTxtColorModeRgb = 0;
inline constexpr int32_t kTxtColorModeHls = 64;

// Set-up routine indices (CTxtData::setupRoutine).
inline constexpr uint32_t kTxtSetupPlain = 1;
inline constexpr uint32_t kTxtSetupWithPhase = 2;

// Value curve.
struct CTxtFilter {
  int32_t type = 0;   // 0-13; 0 = no curve
  int32_t count = 0;  // steps (type 1) or width factor (types 8, 13)
  float a = 0;
  float b = 0;
};

// How a value becomes a colour.
struct CTxtColorMap {
  int32_t kind = 0;  // 0-16; 0 = the colour stays colorA
  int32_t mode = 0;  // kTxtColorModeRgb or kTxtColorModeHls
  uint32_t colorA = 0;
  uint32_t colorB = 0;
  uint32_t colorC = 0;
};

// A component's noise. The code word packs dims (bits 0-1), the pattern kind (bits 2-7) and,
// from bit 8 up, m with octave count m % 10 and octave mode m / 10.
struct CTxtNoiseParams {
  int32_t code = 0;
  float angle1 = 0;  // degrees
  float angle2 = 0;
  float frequency[3] = {0, 0, 0};
};

// A displacement of the point by noise.
struct CTxtPhaseParams {
  int32_t code = 0;  // pattern kind 0 switches the phase off
  float amplitude = 0;
  float angle1 = 0;
  float angle2 = 0;
  float frequency[3] = {0, 0, 0};
};

// Prepared form of a noise or phase.
struct CTxtNoiseState {
  double matrix[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // row i times the point gives coordinate i
  uint32_t pattern = 0;     // pattern routine index: the pattern kind (27-63 become 5); 0 none
  uint32_t octaves = 0;     // octave routine index: octave mode + 1; 0 not set
  int32_t octaveCount = 0;  // 0-9
  int32_t dims = 0;         // 0-3
};

// What an evaluation produces.
struct CTxtResult {
  uint32_t color = 0;
  uint32_t alignment = 0;  // always 0: part of the compared bytes
  double gradient[3] = {0, 0, 0};
  double value = 0;
};

struct CTxtComponent {
  uint32_t outputFlags = 0;
  uint32_t wantsGradient = 0;  // derived: 4 when this component computes a gradient
  CTxtNoiseParams noise;
  CTxtPhaseParams phase;  // amplitude used × 0.1
  CTxtFilter filter;
  CTxtColorMap colorMap;
  CTxtNoiseState noiseState;  // derived
  CTxtNoiseState phaseState;  // derived
};

struct CTxtData {
  int32_t componentCount = 0;  // 1-3
  uint32_t outputFlags = 0;
  int32_t blendMode[2] = {0, 0};  // 0-18 for pair (1,2) and pair ((1,2),3)
  CTxtPhaseParams globalPhase;    // amplitude used / 3600
  CTxtFilter filter;
  CTxtColorMap colorMap;
  CTxtComponent components[3];
  CTxtResult result;                   // derived: the last evaluation
  CTxtNoiseState globalPhaseState;     // derived
  int32_t colorBlendCode[2] = {0, 0};  // derived
  int32_t bumpBlendCode[2] = {0, 0};   // derived
  int32_t valueBlendCode[2] = {0, 0};  // derived
  uint32_t combinedFlags = 0;          // derived
  int32_t colorConversion = 0;         // derived: 0 none, 1 RGB to HLS, 2 HLS to RGB
  uint32_t gradientFlags = 0;          // derived
  uint32_t setupRoutine = 0;           // derived: kTxtSetupPlain or kTxtSetupWithPhase
  uint32_t reserved[5] = {0, 0, 0, 0, 0};
  uint32_t tail = 0;  // always 0: part of the compared bytes
};

// True when the two records are equal over all 1088 bytes, derived fields included.
bool TxtDataEqual(const CTxtData& a, const CTxtData& b);

// The number of components that evaluation and preparation use: component 1 always,
// component 2 for a count above 1, component 3 for a count of exactly 3.
inline int TxtComponentsInUse(int32_t componentCount) {
  return 1 + (componentCount > 1 ? 1 : 0) + (componentCount == 3 ? 1 : 0);
}

static_assert(std::is_trivially_copyable_v<CTxtData>);
static_assert(sizeof(CTxtFilter) == 16 && sizeof(CTxtColorMap) == 20);
static_assert(sizeof(CTxtNoiseParams) == 24 && sizeof(CTxtPhaseParams) == 28);
static_assert(sizeof(CTxtNoiseState) == 88);
static_assert(offsetof(CTxtNoiseState, matrix) == 0 && offsetof(CTxtNoiseState, pattern) == 72 &&
              offsetof(CTxtNoiseState, octaves) == 76 && offsetof(CTxtNoiseState, octaveCount) == 80 &&
              offsetof(CTxtNoiseState, dims) == 84);
static_assert(sizeof(CTxtResult) == 40 && offsetof(CTxtResult, gradient) == 8 &&
              offsetof(CTxtResult, value) == 32);
static_assert(sizeof(CTxtComponent) == 272);
static_assert(offsetof(CTxtComponent, noise) == 8 && offsetof(CTxtComponent, phase) == 32 &&
              offsetof(CTxtComponent, filter) == 60 && offsetof(CTxtComponent, colorMap) == 76 &&
              offsetof(CTxtComponent, noiseState) == 96 && offsetof(CTxtComponent, phaseState) == 184);
static_assert(sizeof(CTxtData) == 1088);
static_assert(offsetof(CTxtData, globalPhase) == 16 && offsetof(CTxtData, filter) == 44 &&
              offsetof(CTxtData, colorMap) == 60 && offsetof(CTxtData, components) == 80);
static_assert(offsetof(CTxtData, result) == 896 && offsetof(CTxtData, result.gradient) == 904 &&
              offsetof(CTxtData, result.value) == 928 && offsetof(CTxtData, globalPhaseState) == 936);
static_assert(offsetof(CTxtData, colorBlendCode) == 1024 && offsetof(CTxtData, bumpBlendCode) == 1032 &&
              offsetof(CTxtData, valueBlendCode) == 1040 && offsetof(CTxtData, combinedFlags) == 1048);
static_assert(offsetof(CTxtData, colorConversion) == 1052 && offsetof(CTxtData, gradientFlags) == 1056 &&
              offsetof(CTxtData, setupRoutine) == 1060 && offsetof(CTxtData, reserved) == 1064 &&
              offsetof(CTxtData, tail) == 1084);
