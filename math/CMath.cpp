/*
 * Supplies random numbers, repeatable noise and small shaping functions, many of which forward to
 * mathbodies. The tables are built at compile time from one generator. The noise functions hash
 * their integer keys through the permutation and read a table, so they keep no state. The random
 * functions instead go through Draw, which changes the seed it is given; gs hands out the one seed
 * shared by the program.
 */
#include "math/CMath.h"

#include <array>
#include <cmath>

#include "math/MathStaticBodies.h"

namespace {

// The framework's tables are fixed data, generated at compile time from fixed seeds so that
// every machine draws the same numbers.
constexpr uint64_t SplitMix(uint64_t& state) {
  // The state moves on with each call, so the order of calls decides the table contents. The
  // unsigned products are meant to wrap, and changing a constant here changes every generated
  // table.
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::array<uint32_t, 64> MakeNoise32() {
  std::array<uint32_t, 64> t{};
  uint64_t s = 0x54617276616C6531ull;
  for (auto& v : t) v = uint32_t(SplitMix(s) >> 32);
  return t;
}

constexpr std::array<uint8_t, 256> MakePermutation() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = uint8_t(i);
  uint64_t s = 0x5065726D75746531ull;
  // Shuffles by swapping each entry, from the last down, with one at or below it. Only swaps are
  // made, so each byte value still occurs exactly once.
  for (int i = 255; i > 0; --i) {
    const int j = int(SplitMix(s) % uint64_t(i + 1));
    const uint8_t tmp = t[i];
    t[i] = t[j];
    t[j] = tmp;
  }
  return t;
}

// kind 0: uniform in [0, 1); 1: mean of four uniforms, bell-shaped in [0, 1); 2: that mapped
// to [-1, 1).
constexpr std::array<float, 256> MakeValues(uint64_t seed, int kind) {
  std::array<float, 256> t{};
  uint64_t s = seed;
  for (auto& v : t) {
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is a multiple of
    // 2⁻⁵³ below 1.
    auto unit = [&s] { return double(SplitMix(s) >> 11) * 0x1p-53; };
    double u = unit();
    if (kind != 0) u = (u + unit() + unit() + unit()) / 4.0;
    if (kind == 2) u = 2.0 * u - 1.0;
    float f = float(u);
    if (kind != 2 && f >= 1.0f) f = 0x1.fffffep-1f;  // rounding must not reach 1
    v = f;
  }
  return t;
}

constexpr std::array<uint32_t, 64> kNoise32 = MakeNoise32();
constexpr std::array<uint8_t, 256> kUiun = MakePermutation();
constexpr std::array<float, 256> kUrun = MakeValues(0x7572756E00000001ull, 0);
constexpr std::array<float, 256> kUrgn = MakeValues(0x7572676E00000002ull, 1);
constexpr std::array<float, 256> kSrgn = MakeValues(0x7372676E00000003ull, 2);

// The largest float below 2⁻³²: even 2³² (the float nearest 0xFFFFFFFF) times it stays below 1.
constexpr float kRScale = 0x1.fffffep-33f;

// One seed for all users of gs: a draw by one caller changes what the next caller gets.
CRndSeed gGlobalSeed;

uint32_t Draw(CRndSeed& s) {
  // The counter walks through the first 32 noise words and the accumulator picks from the other
  // 32; a counter of 33 reads word 1. The old value is mixed in as well, so all three seed fields
  // must be kept to resume a sequence.
  const uint32_t v = s.value ^ kNoise32[s.counter & 31] ^ kNoise32[32 + (s.accumulator & 31)];
  s.counter += 1;
  s.accumulator += v;
  s.value = v;
  return v;
}

}  // namespace

double CMath::sqrt_(double x) { return std::sqrt(x); }
double CMath::sqrtinv_(double x) { return 1.0 / std::sqrt(x); }
double CMath::exp2_(double x) { return std::exp2(x); }
double CMath::log2_(double x) { return std::log2(x); }

CRndSeed& CMath::gs() { return gGlobalSeed; }
const uint32_t* CMath::noise32() { return kNoise32.data(); }
float CMath::rscale() { return kRScale; }
const uint8_t* CMath::uiun() { return kUiun.data(); }
const float* CMath::urun() { return kUrun.data(); }
const float* CMath::urgn() { return kUrgn.data(); }
const float* CMath::srgn() { return kSrgn.data(); }

int32_t CMath::mulhw_(int32_t a, int32_t b) { return mathbodies::MulHigh(a, b); }
uint32_t CMath::mulhwu_(uint32_t a, uint32_t b) { return mathbodies::MulHighUnsigned(a, b); }

void CMath::split1_(double x, double& f, int32_t& n) {
  n = mathbodies::SplitWhole(x);
  f = x - n;
}
void CMath::split1_(double x, float& f, int32_t& n) {
  n = mathbodies::SplitWhole(x);
  // The subtraction is done in double and only the fraction is narrowed, which keeps more digits
  // than narrowing x first.
  f = float(x - n);
}
void CMath::split2_(double x, double y, double& fx, double& fy, int32_t& nx, int32_t& ny) {
  split1_(x, fx, nx);
  split1_(y, fy, ny);
}
void CMath::split2_(double x, double y, float& fx, float& fy, int32_t& nx, int32_t& ny) {
  split1_(x, fx, nx);
  split1_(y, fy, ny);
}

using mathbodies::Hash;
// This and the functions below pass the same permutation and keys to Hash and differ only in the
// table they read.
uint32_t CMath::uiunoise_(uint32_t a) { return kUiun[Hash(kUiun.data(), a)]; }
uint32_t CMath::uiunoise_(uint32_t a, uint32_t b) { return kUiun[Hash(kUiun.data(), a, b)]; }
uint32_t CMath::uiunoise_(uint32_t a, uint32_t b, uint32_t c) { return kUiun[Hash(kUiun.data(), a, b, c)]; }
float CMath::urunoise_(uint32_t a) { return kUrun[Hash(kUiun.data(), a)]; }
float CMath::urunoise_(uint32_t a, uint32_t b) { return kUrun[Hash(kUiun.data(), a, b)]; }
float CMath::urunoise_(uint32_t a, uint32_t b, uint32_t c) { return kUrun[Hash(kUiun.data(), a, b, c)]; }
float CMath::urgnoise_(uint32_t a) { return kUrgn[Hash(kUiun.data(), a)]; }
float CMath::urgnoise_(uint32_t a, uint32_t b) { return kUrgn[Hash(kUiun.data(), a, b)]; }
float CMath::urgnoise_(uint32_t a, uint32_t b, uint32_t c) { return kUrgn[Hash(kUiun.data(), a, b, c)]; }
float CMath::srgnoise_(uint32_t a) { return kSrgn[Hash(kUiun.data(), a)]; }
float CMath::srgnoise_(uint32_t a, uint32_t b) { return kSrgn[Hash(kUiun.data(), a, b)]; }
float CMath::srgnoise_(uint32_t a, uint32_t b, uint32_t c) { return kSrgn[Hash(kUiun.data(), a, b, c)]; }

float CMath::pulse_(float x, float a, float b, float lo, float hi) {
  // With a ≤ b this is hi − lo for a ≤ x < b and 0 elsewhere, whatever lo is: lo 2 and hi 5 give 3
  // inside.
  return (x >= a ? hi : lo) - (x >= b ? hi : lo);
}
float CMath::step_(float x, float a, float lo, float hi) { return x >= a ? hi : lo; }
float CMath::bstep_(float x, float a, float b, float lo, float hi) {
  // The fraction itself is compared with lo and hi, as the plug-in interface always did.
  const float f = (x - a) / (b - a);
  // Written as a negation so that NaN, from x = a = b, also returns lo.
  if (!(f >= lo)) return lo;
  if (f > hi) return hi;
  return f;
}
float CMath::smoothstep_(float x, float a, float b) { return mathbodies::SmoothStep(x, a, b); }
double CMath::gammai_(double x, double g) { return std::pow(x, g); }
// Undoes gammai_ for positive x: gammai_(0.5, 2) is 0.25 and gamma_(0.25, 2) is 0.5.
double CMath::gamma_(double x, double g) { return std::pow(x, 1.0 / g); }
double CMath::bias_(double t, double b) { return mathbodies::Bias(&CMath::log2_, t, b); }
double CMath::gain_(double t, double g) { return mathbodies::Gain(&CMath::log2_, t, g); }
double CMath::sinc_(double x) { return mathbodies::Sinc(x); }
double CMath::sinc_(double a, double b) { return mathbodies::Sinc(a * b); }
float CMath::sinc_(float x) { return mathbodies::Sinc(x); }
float CMath::sinc_(float a, float b) { return mathbodies::Sinc(a * b); }

int32_t CMath::random_(CRndSeed& s) { return int32_t(Draw(s)); }
uint32_t CMath::randomu_(CRndSeed& s) { return Draw(s); }
// The draw is read as signed, so the result lies between −0.5 and 0.5; randomlr_ reads it as
// unsigned and covers 0 up to just below 1.
float CMath::randomr_(CRndSeed& s) { return kRScale * float(int32_t(Draw(s))); }
double CMath::randomlr_(CRndSeed& s) { return double(kRScale) * double(Draw(s)); }
uint8_t CMath::cointoss_(float p, CRndSeed& s) { return kRScale * float(int32_t(Draw(s))) < p ? 1 : 0; }
uint32_t CMath::dice_(uint32_t n, CRndSeed& s) {
  // Drawn before n is tested, so the seed advances by one step even when n is 0. A draw of 20 with
  // n = 6 gives 2.
  const uint32_t v = Draw(s);
  return n == 0 ? 0 : v % n;
}
double CMath::uniform_(double x, CRndSeed& s) { return double(kRScale) * double(Draw(s)) * x; }
double CMath::uniform_(double a, double b, CRndSeed& s) {
  // A draw of 2³¹ is about half the range, so a = 2 and b = 6 give roughly 4.
  return a + double(kRScale) * (b - a) * double(Draw(s));
}
