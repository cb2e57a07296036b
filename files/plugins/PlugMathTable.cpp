// The math functions plug-ins receive: the framework's and the kernel's statics behind C
// pointers, with references turned into pointers and the seed copied in and out.
#include "files/plugins/PlugHostTable.h"
#include "math/C3Vector.h"
#include "math/CMath.h"
#include "math/COstrumMath.h"

namespace {

// Wraps the static functions of a maths class M as plain functions whose addresses fit a C table.
// It is used for both CMath and COstrumMath, so each must offer every function named here, and
// both fill the same structure.
template <class M>
struct Statics {
  static int32_t mulhw(int32_t a, int32_t b) { return M::mulhw_(a, b); }
  static uint32_t mulhwu(uint32_t a, uint32_t b) { return M::mulhwu_(a, b); }
  // Both forms take a double; the type of the fraction pointer selects the overload of split1_.
  // The pointers are turned into references, so neither may be null.
  static void split1d(double x, double* f, int32_t* n) { M::split1_(x, *f, *n); }
  static void split1f(double x, float* f, int32_t* n) { M::split1_(x, *f, *n); }
  static void split2d(double x, double y, double* fx, double* fy, int32_t* nx, int32_t* ny) {
    M::split2_(x, y, *fx, *fy, *nx, *ny);
  }
  static void split2f(double x, double y, float* fx, float* fy, int32_t* nx, int32_t* ny) {
    M::split2_(x, y, *fx, *fy, *nx, *ny);
  }
  // A C pointer has one fixed signature, so each overload needs a wrapper of its own; the digit
  // gives the number of arguments.
  static uint32_t ui1(uint32_t a) { return M::uiunoise_(a); }
  static uint32_t ui2(uint32_t a, uint32_t b) { return M::uiunoise_(a, b); }
  static uint32_t ui3(uint32_t a, uint32_t b, uint32_t c) { return M::uiunoise_(a, b, c); }
  static float uru1(uint32_t a) { return M::urunoise_(a); }
  static float uru2(uint32_t a, uint32_t b) { return M::urunoise_(a, b); }
  static float uru3(uint32_t a, uint32_t b, uint32_t c) { return M::urunoise_(a, b, c); }
  static float urg1(uint32_t a) { return M::urgnoise_(a); }
  static float urg2(uint32_t a, uint32_t b) { return M::urgnoise_(a, b); }
  static float urg3(uint32_t a, uint32_t b, uint32_t c) { return M::urgnoise_(a, b, c); }
  static float srg1(uint32_t a) { return M::srgnoise_(a); }
  static float srg2(uint32_t a, uint32_t b) { return M::srgnoise_(a, b); }
  static float srg3(uint32_t a, uint32_t b, uint32_t c) { return M::srgnoise_(a, b, c); }
  static float pulse(float x, float a, float b, float lo, float hi) { return M::pulse_(x, a, b, lo, hi); }
  static float step(float x, float a, float lo, float hi) { return M::step_(x, a, lo, hi); }
  static float bstep(float x, float a, float b, float lo, float hi) { return M::bstep_(x, a, b, lo, hi); }
  static float smoothstep(float x, float a, float b) { return M::smoothstep_(x, a, b); }
  static double gammai(double x, double g) { return M::gammai_(x, g); }
  static double gamma(double x, double g) { return M::gamma_(x, g); }
  static double bias(double t, double b) { return M::bias_(t, b); }
  static double gain(double t, double g) { return M::gain_(t, g); }
  static double sinc1d(double x) { return M::sinc_(x); }
  static double sinc2d(double a, double b) { return M::sinc_(a, b); }
  // The float argument makes the compiler resolve sinc_ for float, where sinc1d resolves it for
  // double.
  static float sinc1f(float x) { return M::sinc_(x); }
  static float sinc2f(float a, float b) { return M::sinc_(a, b); }

  // The entries are matched to the structure by position. Exchanging two with the same signature,
  // such as uru1 and urg1, would still compile and give plug-ins the wrong function, so the order
  // must follow TnMathFunctions.
  static constexpr TnMathFunctions Table() {
    return {mulhw, mulhwu,     split1d, split1f, split2d, split2f, ui1,    ui2,    ui3,    uru1,
            uru2,  uru3,       urg1,    urg2,    urg3,    srg1,    srg2,   srg3,   pulse,  step,
            bstep, smoothstep, gammai,  gamma,   bias,    gain,    sinc1d, sinc2d, sinc1f, sinc2f};
  }
};

// One draw on a plug-in's seed, through the system's generator.
template <class R, class F>
R Draw(TnRndSeed* seed, F draw) {
  // The plug-in's structure is copied field by field, so it need not share the layout of CRndSeed.
  // The seed must not be null.
  CRndSeed s{seed->value, seed->counter, seed->accumulator};
  // The result is held while the advanced seed is copied back. Without that copy, every call on
  // the same seed would repeat the same draw.
  const R r = draw(s);
  *seed = TnRndSeed{s.value, s.counter, s.accumulator};
  return r;
}

// The result type is spelled out in each of these wrappers because Draw cannot deduce it from its
// arguments. The lambda fixes which overload of the generator runs.
int32_t Random(TnRndSeed* s) {
  return Draw<int32_t>(s, [](CRndSeed& r) { return CMath::random_(r); });
}
uint32_t RandomU(TnRndSeed* s) {
  return Draw<uint32_t>(s, [](CRndSeed& r) { return CMath::randomu_(r); });
}
float RandomR(TnRndSeed* s) {
  return Draw<float>(s, [](CRndSeed& r) { return CMath::randomr_(r); });
}
double RandomLR(TnRndSeed* s) {
  return Draw<double>(s, [](CRndSeed& r) { return CMath::randomlr_(r); });
}
// Captures the probability so that Draw can call every generator with the seed alone. The result
// is narrowed to a byte for the C interface.
uint8_t CoinToss(float p, TnRndSeed* s) {
  return Draw<uint8_t>(s, [p](CRndSeed& r) { return CMath::cointoss_(p, r); });
}
uint32_t Dice(uint32_t n, TnRndSeed* s) {
  return Draw<uint32_t>(s, [n](CRndSeed& r) { return CMath::dice_(n, r); });
}
// The number of bounds selects the overload of uniform_: one here, two in Uniform2.
double Uniform1(double x, TnRndSeed* s) {
  return Draw<double>(s, [x](CRndSeed& r) { return CMath::uniform_(x, r); });
}
double Uniform2(double a, double b, TnRndSeed* s) {
  return Draw<double>(s, [a, b](CRndSeed& r) { return CMath::uniform_(a, b, r); });
}

// Both inputs are copied and the result is complete before anything is written, so out may be the
// same array as a or b. Each pointer must lead to three floats.
void Cross(const float a[3], const float b[3], float out[3]) {
  const C3Vector c = C3Vector::Cross(C3Vector(a[0], a[1], a[2]), C3Vector(b[0], b[1], b[2]));
  out[0] = c.x;
  out[1] = c.y;
  out[2] = c.z;
}

// Filled by position, like the inner tables. The two function blocks differ only in their class,
// while the seeded draws between them come from CMath alone.
const TnMathTable kMathTable = {TN_PLUGIN_ABI_VERSION,
                                sizeof(TnMathTable),
                                TN_MATH_FUNCTION_COUNT,
                                0,
                                Statics<CMath>::Table(),
                                Random,
                                RandomU,
                                RandomR,
                                RandomLR,
                                CoinToss,
                                Dice,
                                Uniform1,
                                Uniform2,
                                Statics<COstrumMath>::Table(),
                                Cross};

}  // namespace

// The table lives as long as the process, so InitPlugHostTable can store its address.
const TnMathTable& PlugMathTable() { return kMathTable; }
