#pragma once
// The transport both time strips drive the document clock with: the visible span of the time line
// and its scale, the scrubber's place, the guides of the recorded length and the working range,
// and the rules of scrubbing, zooming, dragging the length and the range, stepping frames, the
// memory dots and playback. A strip owns one and keeps only its elements: their binding, layout
// and drawing, and what it tells the document or its owner after a change.
#include <array>
#include <cstdint>
#include <functional>

#include "quorl/QGeometry.h"

class CElementMessage;
class CImage;
class CImElement;
class CMenuTable;
class CPlaybackPace;
class CResourceEnv;
class CTimeContext;

class CTimeTransport {
 public:
  // The time scale: seconds per pixel at set-up, its bounds and the scale handle's step.
  static constexpr float kStartSecondsPerPixel = 0.01f;
  static constexpr float kMinSecondsPerPixel = 0.0005f;
  static constexpr float kMaxSecondsPerPixel = 0.9f;
  static constexpr float kScaleStep = 0.001f;
  // The scrubber's hot spot, as a share of its width.
  static constexpr double kScrubberHotSpot = 0.5;
  // The tick picture: clear where no tick is, a half-opaque white column where one is.
  static constexpr uint32_t kTickClear = 255;
  static constexpr uint32_t kTickMark = 0x7FFFFFFF;
  // Memory dots, and the actions a dot's press carries in the message's sender-action word.
  static constexpr int32_t kMemoryDots = 7;
  enum DotAction : int32_t { kDotStore = 0, kDotClear = 1, kDotGoTo = 2 };
  // A memory time not set.
  static constexpr double kNoMemoryTime = -1.0;
  // A key within this much of a time counts as a key at that time.
  static constexpr double kKeyTolerance = 1e-4;
  // A pressed button shows lit this long before its press is tracked.
  static constexpr uint32_t kPressPauseTicks = 2;
  // A scrubber pixel counts as "on it" from this opacity.
  static constexpr int32_t kScrubberHitOpacity = 250;
  // While play waits for a frame it looks for a click or key this often (milliseconds).
  static constexpr uint32_t kPlayPollMs = 5;

  // Where the guides stand on the line (in its coordinates) and which of them show.
  struct Guides {
    QRect recorded{};
    QRect working{};
    QRect cap{};
    bool hasLength = false;  // without a length the bars keep their places
    bool shown = false;      // the recorded and working bars
    bool capShown = false;   // the end handle of the recorded length
  };

  // --- The time line.
  double SpanStart() const { return spanStart_; }
  double SpanLength() const { return spanLength_; }
  float SecondsPerPixel() const { return secondsPerPixel_; }
  int32_t ScrubberOffset() const { return scrubberOffset_; }
  int32_t DragAccumulator() const { return dragAccumulator_; }
  const QRect& LineRect() const { return lineRect_; }
  bool WorkingRangeSet() const { return workingRange_ != 0; }

  // A new line: its place in the strip; the span's length follows the scale.
  void SetLine(const QRect& line);
  // Back to the start: span at zero, the start scale, the scrubber unshifted.
  void Restart();
  void SetSpanStart(double seconds) { spanStart_ = seconds; }
  // The time scale, held to its bounds; the span follows.
  void SetSecondsPerPixel(float secondsPerPixel);
  // One step of the scale handle, finer or coarser by the drag's direction.
  void Zoom(int32_t dx);
  // The span scrolls so that the time lies inside it, never before zero.
  void KeepInView(double time);
  // Where an element `width` wide, held at `anchor` of its width, stands at `time` (its left
  // edge, `origin` being the line's container's left); past the line's ends the element stays at
  // the end and the shift is kept for the next placing.
  int32_t PlaceLeft(double time, int32_t width, double anchor, int32_t origin);
  // The tick marks of the span into `image`, a column every step of the clock (`withoutClock`
  // seconds without one); false when the image or the scale cannot take them.
  bool DrawTicks(CImage* image, const CTimeContext* clock, double withoutClock) const;

  // --- The clock's range and the guides.
  // Without a working range the range is the whole length; with one it is cut to the length.
  static void FitRange(CTimeContext& clock, bool workingRange);
  // The same with this line's working range flag, which first takes a range set elsewhere (typed,
  // dragged in the time room, read with a document) since the last fit.
  void FitRange(CTimeContext& clock);
  // The range back to zero to the length.
  static void ResetRange(CTimeContext& clock);
  // One end of the range, in seconds with its frame.
  static void SetRangeBound(CTimeContext& clock, bool end, double seconds);
  // The guides at the clock's length and range, for an end handle of that size.
  Guides PlaceGuides(const CTimeContext& clock, const QRect& cap) const;
  // Puts the guides' elements where `guides` says.
  static void ShowGuides(const Guides& guides, CImElement* recorded, CImElement* working, CImElement* cap);
  // Whether the clock's range is other than the whole length, as the working range flag says.
  static bool RangeIsPartial(const CTimeContext& clock);
  void ForgetWorkingRange() { workingRange_ = 0; }
  void TakeWorkingRangeOf(const CTimeContext& clock) { workingRange_ = RangeIsPartial(clock) ? 1 : 0; }

  // --- Drags.
  void ResetDrag() { dragAccumulator_ = 0; }
  // One step of a scrubber drag: Shift moves smoothly (Ctrl keeping to the range), else by whole
  // frames once the drag adds up to one.
  void Scrub(CTimeContext& clock, int32_t dx, bool shift, bool ctrl);
  // One step of a drag of the recorded length's end: smoothly with Shift, else by whole frames;
  // `rescale` stretches the keys with it. False while the drag has not made a frame; else the new
  // length is in `length`.
  bool DragLength(CTimeContext& clock, int32_t dx, bool shift, bool rescale, double& length);
  // A press on the line at x: the working range's nearer end goes there (to the middle of the
  // range with `toMiddle`). True when the end moved is the range's end.
  bool PressRange(CTimeContext& clock, int32_t x, bool toMiddle);
  // One step of a drag of that end: smoothly with Shift, else by whole frames, never past the other
  // end, zero or the length.
  void DragRangeBound(CTimeContext& clock, bool end, int32_t dx, bool shift);

  // --- Stepping, memory dots and play.
  // One frame on or back, within zero to the length.
  static void StepFrame(CTimeContext& clock, bool forward);
  // What a press of a memory dot does: Alt clears a set dot, a set dot goes to its time, else the
  // dot stores the time.
  static DotAction DotPress(bool alt, bool set) {
    return alt && set ? kDotClear : set ? kDotGoTo : kDotStore;
  }
  // The dot's action on the clock's memory `index`: true when the clock moved to the memory.
  static bool UseMemory(CTimeContext& clock, int32_t index, int32_t action);
  // Whether play goes on to the next frame: not once a click or key waits, the program went behind
  // another or the clock has no next frame. It waits until `pace` says the next frame is due and
  // steps the clock to the latest frame due.
  static bool PlayOn(CTimeContext& clock, CPlaybackPace& pace);

  // --- The strips' buttons and menus.
  // The modifier keys held now: a drag reads them at each step, as they may change meanwhile.
  struct Held {
    bool shift = false, ctrl = false, alt = false, command = false;
  };
  static Held HeldKeys();
  // The memory dot among `dots` that sent `message`, or -1.
  static int32_t DotOf(const std::array<CImElement*, kMemoryDots>& dots, const CElementMessage& message);
  // Tracks a press of a transport button: lit while the pointer is on it, then shown half lit
  // once when released on it and left at rest. True when the button was released on it.
  static bool TrackPress(CImElement& button);
  // The time options menu with its step submenu (the clock's step checked) at `where`; `prepare`
  // checks the options' own items first. A step chosen becomes the clock's and sets `stepChosen`;
  // another item chosen goes to `chosen` with the options menu. Answers a menu's error.
  static int32_t PopUpTimeOptions(CResourceEnv* env, int32_t optionsMenu, int32_t stepMenu,
                                  CTimeContext& clock, QPoint where,
                                  const std::function<void(CMenuTable&)>& prepare,
                                  const std::function<void(CMenuTable&, int32_t)>& chosen, bool& stepChosen);

 private:
  double spanStart_ = 0.0;
  double spanLength_ = 0.0;
  float secondsPerPixel_ = kStartSecondsPerPixel;
  int32_t scrubberOffset_ = 0;
  int32_t dragAccumulator_ = 0;
  uint8_t workingRange_ = 0;
  // The clock's length at the last fit: a range that was then the whole length follows it.
  double fittedLength_ = 0.0;
  QRect lineRect_{};
};
