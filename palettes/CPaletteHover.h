#pragma once
// The hover state a tabbed palette keeps for the element under the pointer: which element it is,
// the blend level of its pulsing highlight and the timing of the pulses, and the pointer
// procedures the palettes share (the pulse, the plain hover, the tab text's flash, the library
// button's flash). A palette derives from it and binds its elements to thin procedures that find
// the palette and call these.
#include <cstdint>

#include "quorl/QGeometry.h"

class CElement;

class CPaletteHover {
 public:
  // The blend level of the hover picture (out of 256) and its step per pulse.
  static constexpr int32_t kHoverMax = 256;
  static constexpr int32_t kHoverStep = 20;
  static constexpr int32_t kHoverStart = 255;
  static constexpr int32_t kHoverEnter = 160;
  // Ticks: the rest before an element pulses, the gap between pulses.
  static constexpr uint32_t kPulseDelayTicks = 60;
  static constexpr uint32_t kPulseGapTicks = 2;

  CElement* Hovered() const { return hovered_; }
  // `element` becomes the hovered one: the one before redraws plainly, level 255 falling, the
  // hover timer restarts and the next pulse is due at once.
  void Hover(CElement* element);
  // Nothing is hovered; the element that was redraws plainly.
  void EndHover();
  void ResetLevel() { level_ = kHoverStart, step_ = -kHoverStep; }
  void SetLevel(int32_t level, int32_t step) { level_ = level, step_ = step; }
  int32_t Level() const { return level_; }
  void RestartTimers();
  // Whether the hovered element has rested long enough and the last pulse is old enough.
  bool PulseDue() const;
  // One pulse: picture n blended into picture 0 at the next level, shown until the next redraw.
  void HoverPulse(CElement* element, int32_t n);

  // The shared pointer procedures' work once the palette is found: kResultHandled while the
  // pointer is on the element, else 0. A button pulses while hovered; `clearsValue` also zeroes
  // its value 0 (its help zone) when the hover starts.
  int32_t PulsePointer(CElement* element, QPoint where, bool clearsValue);
  // The element's cursor on every move, no highlight.
  int32_t PlainPointer(CElement* element, QPoint where);
  // A see-through tab text flashes once when the hover starts.
  int32_t TabTextPointer(CElement* element, QPoint where);
  // A library button shows the arrow and flashes once when the hover starts.
  int32_t LibraryPointer(CElement* element, QPoint where);

 protected:
  CElement* hovered_ = nullptr;

 private:
  // Whether the pointer is on the element; when it is not, the element's hover ends, and
  // `restoresArrow` gives the arrow back to an element whose value 1 set its own cursor.
  bool PointerOn(CElement* element, QPoint where, bool restoresArrow);

  int32_t level_ = kHoverStart;
  int32_t step_ = -kHoverStep;
  uint32_t hoverStart_ = 0;
  uint32_t pulseStart_ = 0;
};
