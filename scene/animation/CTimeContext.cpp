/*
 * Keeps one moment in three forms, clock seconds, document seconds and a frame number, and turns
 * it into text. SetClockTime, SetTime, SetFrame and StepFrame each start from one form and derive
 * the others through the frame rate and the time scale. The duration and the working range are
 * held in seconds as well as frames, so a new rate can recount the frames from the seconds. The
 * format methods share one text buffer, and the next formatted time replaces the last.
 */
#include "scene/animation/CTimeContext.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Truncation toward zero into an unsigned frame number; out-of-range values saturate rather than
// overflow the conversion.
uint32_t TruncFrames(double v) {
  // Written as a negated test so that NaN also ends up as frame 0.
  if (!(v > 0.0)) return 0;
  if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

// Converting an out-of-range double to an integer is undefined in C++, so the limits are tested
// first: 1e12 gives 2147483647 and NaN gives 0.
int32_t SaturatingTrunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Writes `frame` formatted by `format` to out, expanding only integer conversions ("%d", "%5u",
// "%ld" ...) of a field width below 100 and "%%"; anything else is copied as it stands, so a bad
// format can neither read a missing argument nor ask for a huge field.
void ApplyFrameFormat(const char* format, uint32_t frame, char* out, size_t room) {
  size_t used = 0;
  auto put = [&](const char* s, size_t n) {
    // One character of the room is kept back for the terminating zero; text that does not fit is
    // dropped.
    for (size_t i = 0; i < n && used + 1 < room; ++i) out[used++] = s[i];
  };
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      put(p, 1);
      ++p;
      continue;
    }
    if (p[1] == '%') {
      put("%", 1);
      p += 2;
      continue;
    }
    const char* q = p + 1;
    while (*q && std::strchr("-+ 0#", *q)) ++q;
    const char* digits = q;
    while (*q >= '0' && *q <= '9') ++q;
    const bool narrow = q - digits <= 2;  // a field of at most 99 characters
    while (*q == 'l' || *q == 'h') ++q;
    // The terminator has to be ruled out first, because strchr also finds the zero at the end of
    // its list. The limit of 15 characters before the conversion letter leaves conversion[] room
    // for "ll", the letter and the zero.
    if (*q && std::strchr("diuxX", *q) && narrow && q - p < 16) {
      char conversion[24];
      size_t n = 0;
      // The written length letters are replaced by "ll" to match the long long argument: "%5u" and
      // "%5lu" both become "%5llu".
      for (const char* s = p; s < q; ++s)
        if (*s != 'l' && *s != 'h') conversion[n++] = *s;
      conversion[n++] = 'l';
      conversion[n++] = 'l';
      conversion[n++] = *q;
      conversion[n] = 0;
      char number[128];
      int len = std::snprintf(number, sizeof number, conversion, static_cast<long long>(frame));
      if (len > 0) put(number, std::strlen(number));
      p = q + 1;
    } else {
      // Only the percent sign is copied and scanning goes on behind it, so "%s" comes out
      // unchanged as text.
      put(p, 1);
      ++p;
    }
  }
  out[used] = 0;
}

}  // namespace

CTimeContext::CTimeContext() {
  rangeStartSeconds = 0.0;
  rangeEndSeconds = 0.0;
  Reset();
  std::snprintf(frameFormat, sizeof frameFormat, "%s", "Frame: ");
  for (double& t : memoryTimes) t = -1.0;
}

void CTimeContext::Reset() {
  std::snprintf(timeText, sizeof timeText, "%s", "00:00:00.00");
  hours = minutes = seconds = frameInSecond = 0;
  clockDuration = 0.0;
  // Zero marks the document as having no duration yet, so the next SetDuration sets both axes
  // alike.
  documentDuration = 0.0;
  framesPerSecond = 15.0;
  clockTime = 0.0;
  documentTime = 0.0;
  currentFrame = 0;
  durationFrames = 0;
  rangeStartFrame = 0;
  rangeEndFrame = 0;
  timeScale = 1.0;
  stepChoice = 2;
  autoKey = true;
  playMode = kPlayOnce;
  displayMode = kShowTimeCode;
  backwards = false;
}

// A NaN rate fails the comparison and also yields 1, so divisions by the rate and the frame
// modulus never meet zero.
double CTimeContext::Rate() const { return framesPerSecond >= 1.0 ? framesPerSecond : 1.0; }

// Finds the n with n / fps below the limit and (n + 1) / fps not below it, unless the 32-bit range
// ends first. At 30 frames a second the start value 10800000 begins exactly at the limit, so the
// result is 10799999.
uint32_t CTimeContext::LastFrameAt(double fps) {
  if (!(fps >= 1.0)) fps = 1.0;
  // The product may round across a whole number either way: the frame's own start decides.
  uint32_t n = TruncFrames(std::ceil(kTimeLimit * fps));
  while (n > 0 && n / fps >= kTimeLimit) --n;
  while (n < std::numeric_limits<uint32_t>::max() && (n + 1.0) / fps < kTimeLimit) ++n;
  return n;
}

// A frame lasts until the next one starts: 0.99 s at 15 frames a second is 14.85, so frame 14.
uint32_t CTimeContext::FrameAt(double clockSeconds) const { return TruncFrames(clockSeconds * Rate()); }

void CTimeContext::FormatTimeCode() {
  std::snprintf(timeText, sizeof timeText, "%02d:%02d:%02d.%02d", hours, minutes, seconds, frameInSecond);
}

void CTimeContext::FormatFrame(uint32_t frame) {
  ApplyFrameFormat(frameFormat, frame, timeText, sizeof timeText);
}

// Minutes are not carried into hours: 3725.25 s gives m = 62 and r = 5.25, shown as "62:05.250".
void CTimeContext::FormatMinutes(double t) {
  int32_t m = SaturatingTrunc(t * (1.0 / 60.0));
  double r = t - 60.0 * m;
  int32_t s = SaturatingTrunc(r);
  int32_t ms = SaturatingTrunc((r - s) * 1000.0);
  std::snprintf(timeText, sizeof timeText, "%02d:%02d.%03d", m, s, ms);
}

// Each unit is cut off after the larger ones are taken away. With the clock at 3725.5 s and frame
// 55882 at 15 frames a second, this gives 1 h, 2 min, 5 s and frame 7.
void CTimeContext::UpdateTimeCode() {
  const double t = clockTime;
  frameInSecond = static_cast<int32_t>(currentFrame % TruncFrames(Rate()));
  hours = SaturatingTrunc(t * (1.0 / 3600.0));
  minutes = SaturatingTrunc((t - 3600.0 * hours) * (1.0 / 60.0));
  seconds = SaturatingTrunc(t - 3600.0 * hours - 60.0 * minutes);
}

const char* CTimeContext::FormatCurrentTime() {
  if (displayMode == kShowTimeCode) {
    UpdateTimeCode();
    FormatTimeCode();
  } else if (displayMode == kShowFrame) {
    FormatFrame(currentFrame);
  } else {
    FormatMinutes(clockTime);
  }
  return timeText;
}

// Leaves the clock alone but overwrites timeText, and in time code mode also the hour, minute,
// second and frame fields.
const char* CTimeContext::FormatTime(double t) {
  if (displayMode == kShowTimeCode) {
    frameInSecond = static_cast<int32_t>(FrameAt(t) % TruncFrames(Rate()));
    hours = SaturatingTrunc(t * (1.0 / 3600.0));
    minutes = SaturatingTrunc((t - 3600.0 * hours) * (1.0 / 60.0));
    seconds = SaturatingTrunc(t - 3600.0 * hours - 60.0 * minutes);
    FormatTimeCode();
  } else if (displayMode == kShowFrame) {
    FormatFrame(FrameAt(t));
  } else {
    FormatMinutes(t);
  }
  return timeText;
}

uint32_t CTimeContext::SetClockTime(double t, bool snapToFrame) {
  if (t < 0.0) t = 0.0;
  clockTime = t;
  currentFrame = FrameAt(t);
  // Snapping moves the clock back to the start of its frame: 1.01 s at 15 frames a second is frame
  // 15, so 1.0 s. The document time is taken afterwards and follows the snapped value.
  if (snapToFrame) clockTime = currentFrame / Rate();
  documentTime = timeScale * clockTime;
  return currentFrame;
}

// Goes the other way from SetClockTime and does not snap: document time 3 at scale 2 is clock time
// 1.5, within frame 22 at 15 frames a second. The time scale must not be 0.
void CTimeContext::SetTime(double d) {
  if (d < 0.0) d = 0.0;
  documentTime = d;
  clockTime = d / timeScale;
  currentFrame = FrameAt(clockTime);
}

uint32_t CTimeContext::SetFrame(uint32_t frame) {
  currentFrame = frame;
  clockTime = frame / Rate();
  documentTime = clockTime * timeScale;
  return frame;
}

// The seconds are stored along with the frame because SetFrameRate derives the frame from them
// again.
void CTimeContext::SetRangeStart(uint32_t frame) {
  rangeStartFrame = frame;
  rangeStartSeconds = frame / Rate();
}

void CTimeContext::SetRangeEnd(uint32_t frame) {
  rangeEndFrame = frame;
  rangeEndSeconds = frame / Rate();
}

// Times stay and frame counts follow: a range start at frame 30 for 15 frames a second is 2 s, and
// becomes frame 60 at 30.
void CTimeContext::SetFrameRate(double fps) {
  framesPerSecond = fps >= 1.0 ? fps : 1.0;
  if (timeScale != 0.0) {
    durationFrames = FrameAt(clockDuration);
    rangeStartFrame = FrameAt(rangeStartSeconds);
    rangeEndFrame = FrameAt(rangeEndSeconds);
  }
}

void CTimeContext::SetDuration(double d, bool rescale) {
  clockDuration = d;
  if (documentDuration == 0.0) {
    // The first duration of a new document fixes both axes one to one.
    documentDuration = d;
    clockTime = documentTime;
    timeScale = 1.0;
    durationFrames = TruncFrames(Rate() * d);
    return;
  }
  // Past the first call documentDuration is left as it is; only the clock side takes the new
  // length.
  if (timeScale != 0.0) {
    durationFrames = TruncFrames(Rate() * d);
    rangeStartFrame = FrameAt(rangeStartSeconds);
    rangeEndFrame = FrameAt(rangeEndSeconds);
  }
  if (rescale) {
    // A zero duration would divide by zero, so a very large scale stands in. Otherwise a document
    // of 10 s squeezed into 5 s gets scale 2, and document time 4 moves to clock time 2.
    if (d == 0.0)
      timeScale = 1e10;
    else if (d > 0.0)
      timeScale = documentDuration / d;
    // The document time, and with it every evaluated value, stays put.
    if (d >= 0.0) clockTime = documentTime / timeScale;
  }
}

// Only ever lengthens, and keeps the scale: document time 12 at scale 2 makes the clock duration 6
// s.
void CTimeContext::ExtendDuration() {
  if (documentTime <= documentDuration) return;
  documentDuration = documentTime;
  if (timeScale != 0.0) {
    clockDuration = documentTime / timeScale;
    durationFrames = TruncFrames(Rate() * clockDuration);
  }
}

bool CTimeContext::StepFrame() {
  uint32_t f = currentFrame;
  const uint32_t start = rangeStartFrame;
  const uint32_t end = rangeEndFrame;
  // The end frame counts as outside, so standing on it is what triggers the wrap, the turn or the
  // stop. Reaching it still returns true; in play-once mode the call after that returns false.
  const bool inRange = start <= f && f < end;
  bool result = true;
  bool jumped = false;
  // With a range of 0 to 3 the frames run 0, 1, 2, 3, 2, 1, 0, 1: the direction flips on an end
  // frame and the same call already steps away from it.
  if (playMode == kPlayPendulum) {
    if (inRange && !backwards) {
      f = f + 1;
    } else if (inRange && f > start) {
      f = f - 1;
    } else {
      backwards = !backwards;
      f = backwards ? f - 1 : f + 1;
    }
  } else if (inRange) {
    f = backwards ? f - 1 : f + 1;
  } else if (playMode == kPlayRepeat) {
    f = start;
    clockTime = rangeStartSeconds;
    jumped = true;
  } else {
    f = end;
    clockTime = rangeEndSeconds;
    jumped = true;
    result = false;
  }
  currentFrame = f;
  // A jump has taken its clock time from the stored range seconds, which need not fall on a frame
  // boundary.
  if (!jumped) clockTime = f / Rate();
  documentTime = clockTime * timeScale;
  return result;
}

double CTimeContext::StepSeconds(int choice) const {
  // A stepChoice outside 1 to 6 falls through to the default and gives a step of 0.
  if (choice == 0) choice = stepChoice;
  switch (choice) {
    case 1:
      return 1.0 / Rate();
    case 2:
      return 0.25;
    case 3:
      return 0.5;
    case 4:
      return 1.0;
    case 5:
      return 2.0;
    case 6:
      return 5.0;
    default:
      return 0.0;
  }
}
