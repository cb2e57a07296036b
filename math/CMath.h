#pragma once
// The framework's math class: constants, square roots, the global random seed and its
// generator, the noise lookups and the shaping curves. The statics are also exported to
// plug-ins, so their signatures keep the plug-in interface's 32-bit integers.
#include <cfloat>
#include <cstdint>

#include "math/CRndSeed.h"

// The framework's real limits. LREAL_INF is the largest double rather than an IEEE infinity, so
// that an empty box or an open interval never turns a product with 0 into NaN.
inline constexpr double LREAL_INF = DBL_MAX;
inline constexpr double LREAL_MINF = -DBL_MAX;
inline constexpr float REAL_MAX = FLT_MAX;

class CMath {
 public:
  static constexpr double pi_ = 3.141592653589793;
  static constexpr double _2pi_ = 6.283185307179586;
  static constexpr double pir_ = pi_;  // degrees to radians: × pir_ / 180

  static double sqrt_(double x);
  static double sqrtinv_(double x);  // 1/√x; 0 gives +infinity
  static double exp2_(double x);
  static double log2_(double x);

  // The global seed that the system's own random draws use.
  static CRndSeed& gs();
  // 64 words mixed into every draw.
  static const uint32_t* noise32();
  // rscale × v lies in [0, 1) for every unsigned 32-bit v, in float and in double arithmetic.
  static float rscale();
  // Noise tables: a 256-byte hash permutation and three 256-float value tables.
  static const uint8_t* uiun();
  static const float* urun();  // uniform, [0, 1)
  static const float* urgn();  // bell-shaped, [0, 1)
  static const float* srgn();  // bell-shaped, [-1, 1)

  static int32_t mulhw_(int32_t a, int32_t b);
  static uint32_t mulhwu_(uint32_t a, uint32_t b);
  // n = x truncated towards zero, minus 1 when x < 0; f = x − n. A negative whole number
  // therefore keeps a fraction of 1.
  static void split1_(double x, double& f, int32_t& n);
  static void split1_(double x, float& f, int32_t& n);
  static void split2_(double x, double y, double& fx, double& fy, int32_t& nx, int32_t& ny);
  static void split2_(double x, double y, float& fx, float& fy, int32_t& nx, int32_t& ny);

  static uint32_t uiunoise_(uint32_t a);
  static uint32_t uiunoise_(uint32_t a, uint32_t b);
  static uint32_t uiunoise_(uint32_t a, uint32_t b, uint32_t c);
  static float urunoise_(uint32_t a);
  static float urunoise_(uint32_t a, uint32_t b);
  static float urunoise_(uint32_t a, uint32_t b, uint32_t c);
  static float urgnoise_(uint32_t a);
  static float urgnoise_(uint32_t a, uint32_t b);
  static float urgnoise_(uint32_t a, uint32_t b, uint32_t c);
  static float srgnoise_(uint32_t a);
  static float srgnoise_(uint32_t a, uint32_t b);
  static float srgnoise_(uint32_t a, uint32_t b, uint32_t c);

  static float pulse_(float x, float a, float b, float lo, float hi);
  static float step_(float x, float a, float lo, float hi);
  static float bstep_(float x, float a, float b, float lo, float hi);
  static float smoothstep_(float x, float a, float b);
  static double gammai_(double x, double g);
  static double gamma_(double x, double g);
  static double bias_(double t, double b);
  static double gain_(double t, double g);
  // sin(πx)/(πx), with its limit 1 at x = 0.
  static double sinc_(double x);
  static double sinc_(double a, double b);
  static float sinc_(float x);
  static float sinc_(float a, float b);

  // Each makes exactly one draw on the seed.
  static int32_t random_(CRndSeed& s);
  static uint32_t randomu_(CRndSeed& s);
  static float randomr_(CRndSeed& s);
  static double randomlr_(CRndSeed& s);
  static uint8_t cointoss_(float p, CRndSeed& s);
  static uint32_t dice_(uint32_t n, CRndSeed& s);  // 0 for n = 0
  static double uniform_(double x, CRndSeed& s);
  static double uniform_(double a, double b, CRndSeed& s);
};

// v limited to [0, 1]; NaN passes through.
inline double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
// The same limit, but NaN gives 0.
inline double Limit01(double x) {
  if (x > 1.0) return 1.0;
  return x >= 0.0 ? x : 0.0;
}
