#pragma once
// What a palette asks of the other palettes and of the canvases above them (the editors'
// dialogs). The program's peers answer with the real canvases; the null peers, which the palettes'
// own tests run with, answer that there is none, and the palettes go on as they do without it.
// Tests record the calls with a fake.
#include <cstdint>

class CNanoEditor;
class CTimeContext;

class CPalettePeers {
 public:
  virtual ~CPalettePeers() = default;

  // Whether the make-movie dialog exists: without it the time palette plays instead.
  virtual bool HasMakeMovieDialog() = 0;
  // Sets the dialog up when needed and opens it: 0, or its set-up error.
  virtual int32_t OpenMakeMovieDialog() = 0;
  // The control palette, once set up, shows the clock's current time in its time display.
  virtual void ShowClockTime(CTimeContext& clock, bool redraw) = 0;
  // The sky & fog palette, once set up, reads the sky again (a new time moved it).
  virtual void RereadSky() = 0;
  // The nano editor that a camera drag in nano edit mode shows, set up or not; null without one.
  virtual CNanoEditor* DragNanoEditor() = 0;
};

// No other palette, no dialog above the palettes.
class CNullPalettePeers : public CPalettePeers {
 public:
  bool HasMakeMovieDialog() override { return false; }
  int32_t OpenMakeMovieDialog() override { return 0; }
  void ShowClockTime(CTimeContext&, bool) override {}
  void RereadSky() override {}
  CNanoEditor* DragNanoEditor() override { return nullptr; }
};
