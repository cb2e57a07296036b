#pragma once
// The splash screen shown while the program starts, and the about box: the same canvas
// "splashscreen" of splashscreen.dat, with the credits of "splash text" (the element's own text
// list) scrolling upwards.
// It is a plain canvas: it does not join the message bus.
#include <cstdint>
#include <vector>

#include "quorl/CHoCanvas.h"

class CResourceEnv;

class CSplashCanvas : public CHoCanvas {
 public:
  static constexpr const char* kCanvasName = "splashscreen";
  static constexpr const char* kCreditsList = "splash text";

  CSplashCanvas() : CHoCanvas(kCanvasName) {}
  // Builds the elements; remembers the file on success.
  int32_t Setup(CResourceEnv& env);
  // Scrolls the credits until a click or key: 0 when interrupted, 1 when a text cannot be
  // measured, 6 when an element is missing.
  int32_t RunAbout();
  // The credit texts shown so far, by index in the list.
  const std::vector<int32_t>& ShownTexts() const { return shown_; }

  // The next credit index after `index` in a list of `count` texts: 1, 3, 4, 5 ... then 1 again.
  static int32_t NextCredit(int32_t index, int32_t count);

 private:
  CResourceEnv* env_ = nullptr;
  std::vector<int32_t> shown_;
};
