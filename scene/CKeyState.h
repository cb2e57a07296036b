#pragma once
// The held state of the keyboard's keys, as the window that has the input answers it. Model code
// that reacts to a modifier (a drag with Ctrl or Alt held) is handed one; it never looks for the
// window itself.
#include <cstdint>

class CKeyState {
 public:
  // Held state of a key by its virtual-key code (Ctrl 17, Alt 18).
  virtual bool IsKeyDown(int32_t virtualKey) = 0;

 protected:
  ~CKeyState() = default;
};
