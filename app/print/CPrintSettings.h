#pragma once
// The print settings of the page set-up: one set for the whole run of the program (the UI
// controller's), never stored.
#include <cstdint>

struct CPrintSettings {
  bool centre = true;  // the picture in the middle of the page, else at its top-left corner
  int32_t dpi = 72;    // the picture's resolution, never below 72
  int32_t copies = 1;  // never below 1
};
