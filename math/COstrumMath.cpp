/*
 * Implements the noise lookups and shaping curves as stateless statics over the Ostrum tables. A
 * noise call reduces its one, two or three words to an index through the uiun() permutation, then
 * reads uiun, urun, urgn or srgn there, so equal arguments address the same position in whichever
 * table is read. The curves go to CMath's own function, to a shared body in mathbodies or, for
 * gamma_, to a direct power.
 */
#include "math/COstrumMath.h"

#include <cmath>

#include "math/CMath.h"
#include "math/MathStaticBodies.h"
#include "ostrum/OstrumTables.h"

using mathbodies::Hash;

const uint8_t* COstrumMath::uiun() { return OstrumUiun(); }
const float* COstrumMath::urun() { return OstrumUrun(); }
const float* COstrumMath::urgn() { return OstrumUrgn(); }
const float* COstrumMath::srgn() { return OstrumSrgn(); }
double COstrumMath::log2_(double x) { return OstrumLog2(x); }

int32_t COstrumMath::mulhw_(int32_t a, int32_t b) { return mathbodies::MulHigh(a, b); }
uint32_t COstrumMath::mulhwu_(uint32_t a, uint32_t b) { return mathbodies::MulHighUnsigned(a, b); }

void COstrumMath::split1_(double x, double& f, int32_t& n) {
  n = mathbodies::SplitWhole(x);
  f = x - n;
}
void COstrumMath::split1_(double x, float& f, int32_t& n) {
  n = mathbodies::SplitWhole(x);
  // The difference is taken in double and narrowed last; a remainder very close below 1, such as
  // 0.99999999, therefore rounds to 1.0f, so f may reach 1.
  f = float(x - n);
}
void COstrumMath::split2_(double x, double y, double& fx, double& fy, int32_t& nx, int32_t& ny) {
  split1_(x, fx, nx);
  split1_(y, fy, ny);
}
void COstrumMath::split2_(double x, double y, float& fx, float& fy, int32_t& nx, int32_t& ny) {
  split1_(x, fx, nx);
  split1_(y, fy, ny);
}

// The permutation serves twice, for the index and for the value; the byte read widens to 32 bits,
// so the result stays in 0 to 255.
uint32_t COstrumMath::uiunoise_(uint32_t a) { return uiun()[Hash(uiun(), a)]; }
uint32_t COstrumMath::uiunoise_(uint32_t a, uint32_t b) { return uiun()[Hash(uiun(), a, b)]; }
uint32_t COstrumMath::uiunoise_(uint32_t a, uint32_t b, uint32_t c) { return uiun()[Hash(uiun(), a, b, c)]; }
float COstrumMath::urunoise_(uint32_t a) { return urun()[Hash(uiun(), a)]; }
float COstrumMath::urunoise_(uint32_t a, uint32_t b) { return urun()[Hash(uiun(), a, b)]; }
float COstrumMath::urunoise_(uint32_t a, uint32_t b, uint32_t c) { return urun()[Hash(uiun(), a, b, c)]; }
float COstrumMath::urgnoise_(uint32_t a) { return urgn()[Hash(uiun(), a)]; }
float COstrumMath::urgnoise_(uint32_t a, uint32_t b) { return urgn()[Hash(uiun(), a, b)]; }
float COstrumMath::urgnoise_(uint32_t a, uint32_t b, uint32_t c) { return urgn()[Hash(uiun(), a, b, c)]; }
float COstrumMath::srgnoise_(uint32_t a) { return srgn()[Hash(uiun(), a)]; }
float COstrumMath::srgnoise_(uint32_t a, uint32_t b) { return srgn()[Hash(uiun(), a, b)]; }
float COstrumMath::srgnoise_(uint32_t a, uint32_t b, uint32_t c) { return srgn()[Hash(uiun(), a, b, c)]; }

float COstrumMath::pulse_(float x, float a, float b, float lo, float hi) {
  return CMath::pulse_(x, a, b, lo, hi);
}
float COstrumMath::step_(float x, float a, float lo, float hi) { return CMath::step_(x, a, lo, hi); }
float COstrumMath::bstep_(float x, float a, float b, float lo, float hi) {
  return CMath::bstep_(x, a, b, lo, hi);
}
float COstrumMath::smoothstep_(float x, float a, float b) { return mathbodies::SmoothStep(x, a, b); }
double COstrumMath::gammai_(double x, double g) { return CMath::gammai_(x, g); }
// With g = 2, 0.25 becomes 0.25 to the power 0.5, which is 0.5. A negative x with a fractional 1 /
// g gives NaN.
double COstrumMath::gamma_(double x, double g) { return std::pow(x, 1.0 / g); }
// The shared body gets the logarithm as an argument, so bias_ and gain_ follow this class's log2_
// rather than CMath's.
double COstrumMath::bias_(double t, double b) { return mathbodies::Bias(&COstrumMath::log2_, t, b); }
double COstrumMath::gain_(double t, double g) { return mathbodies::Gain(&COstrumMath::log2_, t, g); }
double COstrumMath::sinc_(double x) { return mathbodies::Sinc(x); }
double COstrumMath::sinc_(double a, double b) { return mathbodies::Sinc(a * b); }
float COstrumMath::sinc_(float x) { return mathbodies::Sinc(x); }
// The product is formed as float before the call, so it can round where the double pair would not.
float COstrumMath::sinc_(float a, float b) { return mathbodies::Sinc(a * b); }
