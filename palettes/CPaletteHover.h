#pragma once
// The hover state a palette keeps for the element under the pointer: which element it is, the
// blend level of its pulsing highlight and the timing of the pulses, the element whose help the
// help line shows, the heartbeat's following of the pointer, and the pointer procedures the
// palettes share (the pulse, the glow, the plain hover, the tab text's flash, the library button's
// flash). A palette derives from it and binds its elements to thin procedures that find the
// palette and call these.
#include <cstdint>

#include "quorl/QGeometry.h"

class CCanvas;
class CElement;
class CImage;
class CImElement;
class CPaletteCanvas;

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
  int32_t GlowLevel() const { return level_; }
  void RestartTimers();
  // Whether the hovered element has rested long enough and the last pulse is old enough.
  bool PulseDue() const;
  // One pulse: picture n blended into picture 0 at the next level, shown until the next redraw.
  void HoverPulse(CElement* element, int32_t n);
  int32_t GlowStep() const { return step_; }

  // The glow of the control and create palettes' buttons: pictures 0 and 1 blended (colours only)
  // at the level, the button's own picture until its index is set again.
  // `element` becomes the hovered one and its hover timer restarts; the one before drops its glow.
  void EnterHover(CElement* element);
  // Nothing is hovered; the element that was drops its glow picture and redraws.
  void ForgetHover();
  // EnterHover, then a glow at the entry level.
  void EnterGlow(CElement* element);
  // The next step of the glow.
  void Glow(CElement* element);

  // Draws the element once at half opacity and leaves `own` as its opacity for the next redraw.
  static void Flash(CImElement* element, double own);
  // Whether the pointer (desktop point) is on the palette, where no other canvas covers it.
  static bool PointerOver(const CCanvas& palette, QPoint pointer);
  // The heartbeat's part while the pointer (desktop point) is over the palette. With the space bar
  // down the palette is being dragged: `dragCursor` shows and nothing more happens. Else the arrow
  // shows and the element under the pointer runs its pointer procedure, after the hover of one it
  // has left ends (its glow dropped with `dropsGlow`); the answer is HelpChanged's.
  bool FollowPointer(CPaletteCanvas& palette, QPoint pointer, int32_t dragCursor, bool dropsGlow);
  // Whether the help line should change to the hovered element's help; it is then taken as shown.
  bool HelpChanged();
  const CElement* HelpShown() const { return helpFor_; }
  void ForgetHelp() { helpFor_ = nullptr; }

  // The shared pointer procedures' work once the palette is found: kResultHandled while the
  // pointer is on the element, else 0. A button pulses while hovered; `clearsValue` also zeroes
  // its value 0 (its help zone) when the hover starts.
  int32_t PulsePointer(CElement* element, QPoint where, bool clearsValue);
  // A glowing button: its glow enters and then pulses while the pointer is on it; leaving drops it.
  int32_t GlowPointer(CElement* element, QPoint where);
  // The element's cursor on every move, no highlight.
  int32_t PlainPointer(CElement* element, QPoint where);
  // A see-through tab text flashes once when the hover starts.
  int32_t TabTextPointer(CElement* element, QPoint where);
  // A library button shows the arrow and flashes once when the hover starts.
  int32_t LibraryPointer(CElement* element, QPoint where);

 protected:
  CElement* hovered_ = nullptr;
  const CElement* helpFor_ = nullptr;  // whose help the help line shows

 private:
  // The level one step on, turning at either end.
  void StepLevel();
  // Picture 0 copied into `out`, picture n blended in at the level (colours only; `blended` tells
  // whether that worked): false without the pictures.
  static bool Blend(CImElement& element, int32_t n, int32_t level, CImage& out, bool& blended);
  // Whether the pointer is on the element; when it is not, the element's hover ends, and
  // `restoresArrow` gives the arrow back to an element whose value 1 set its own cursor.
  bool PointerOn(CElement* element, QPoint where, bool restoresArrow);

  int32_t level_ = kHoverStart;
  int32_t step_ = -kHoverStep;
  uint32_t hoverStart_ = 0;
  uint32_t pulseStart_ = 0;
};
