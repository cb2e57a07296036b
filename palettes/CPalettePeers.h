#pragma once
// What the palettes ask of the canvases above them (the editors' dialogs). The program wires the
// real ones at start-up; the null peers, which the palettes' own tests run with, answer that there
// is none, and the palettes go on as they do without it. Tests record the calls with a fake.
#include <cstdint>

class CPalettePeers {
 public:
  virtual ~CPalettePeers() = default;

  // Whether the make-movie dialog exists: without it the time palette plays instead.
  virtual bool HasMakeMovieDialog() = 0;
  // Sets the dialog up when needed and opens it: 0, or its set-up error.
  virtual int32_t OpenMakeMovieDialog() = 0;
};

// No dialog above the palettes.
class CNullPalettePeers : public CPalettePeers {
 public:
  bool HasMakeMovieDialog() override { return false; }
  int32_t OpenMakeMovieDialog() override { return 0; }
};
