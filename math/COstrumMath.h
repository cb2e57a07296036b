/*
 * Groups static functions with no data members, so no instance is needed and calls share nothing
 * through the class. The four table accessors and log2_ are the sources others draw on: the noise
 * lookups index the tables, and bias_ and gain_ take the logarithm.
 */
#pragma once
// The kernel's math class: the same exported statics as CMath's noise lookups and shaping
// curves, run over the kernel's own tables and logarithm.
#include <cstdint>

class COstrumMath {
 public:
  static const uint8_t* uiun();
  static const float* urun();
  static const float* urgn();
  static const float* srgn();
  static double log2_(double x);

  static int32_t mulhw_(int32_t a, int32_t b);
  static uint32_t mulhwu_(uint32_t a, uint32_t b);
  // The type of the variable passed for f picks the overload, since a double cannot bind to float&
  // nor a float to double&.
  static void split1_(double x, double& f, int32_t& n);
  static void split1_(double x, float& f, int32_t& n);
  static void split2_(double x, double y, double& fx, double& fy, int32_t& nx, int32_t& ny);
  static void split2_(double x, double y, float& fx, float& fy, int32_t& nx, int32_t& ny);

  // The number of words is part of the key: uiunoise_(a) need not equal uiunoise_(a, 0).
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

  // pulse_, step_, bstep_ and gammai_ are CMath's own bodies.
  static float pulse_(float x, float a, float b, float lo, float hi);
  static float step_(float x, float a, float lo, float hi);
  static float bstep_(float x, float a, float b, float lo, float hi);
  static float smoothstep_(float x, float a, float b);
  static double gammai_(double x, double g);
  static double gamma_(double x, double g);
  static double bias_(double t, double b);
  static double gain_(double t, double g);
  static double sinc_(double x);
  static double sinc_(double a, double b);
  static float sinc_(float x);
  // Both arguments must have one type: a float with a double is ambiguous between the two pairs.
  static float sinc_(float a, float b);
};
