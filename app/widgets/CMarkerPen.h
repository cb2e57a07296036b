#pragma once
// The marker pen: a console-wide see-through overlay on which the user draws freehand lines in a
// chosen colour and width over whatever the console shows. The right button brings up a strip of
// eight colours and a width slider along the top; a left press on the end spot (20 by 20 pixels at
// the marker pen button) or any key ends it. Nothing drawn stays: hiding the overlay recomposes
// the console.
#include <cstdint>
#include <memory>

#include "quorl/CCanvas.h"

class CConsole;

class CMarkerPen {
 public:
  static constexpr int32_t kStripRows = 22;
  static constexpr int32_t kSpotSize = 20;
  static constexpr int32_t kMaxWidth = 40;
  static constexpr QRect kSlider{360, 0, 600, 15};

  // Runs the whole overlay over the console of `parent` (or the process's console).
  CMarkerPen(int32_t penCursor, CCanvas* parent, int32_t endSpotX, int32_t endSpotY);
  ~CMarkerPen();
  CMarkerPen(const CMarkerPen&) = delete;
  CMarkerPen& operator=(const CMarkerPen&) = delete;

  bool Ran() const { return ran_; }
  uint32_t PenColour() const { return colour_; }  // 0xFFRRGGBB
  float WidthFactor() const { return factor_; }
  int32_t PenWidth() const { return int32_t(factor_ * kMaxWidth); }

 private:
  void Run();
  void DrawStroke(QPoint at);
  void PickFromStrip();
  void TrackWidthSlider();
  bool Held(int32_t button);

  CConsole* console_ = nullptr;
  int32_t cursor_ = 0;
  QPoint endSpot_{};
  uint32_t colour_ = 0xFFFF0000u;
  float factor_ = 0.1f;
  bool ran_ = false;
  bool ended_ = false;
  std::unique_ptr<CCanvas> overlay_;
};

// The colour of swatch 0-7 (red, green, blue); other indexes leave `rgb` as it is.
void MarkerPenSwatchColour(int32_t index, uint8_t rgb[3]);
