#pragma once
// What one render did and how long it took. The render passes count pixels, the tracer counts
// primary and shadow rays, and the objects' first-hit tests count their hits and misses; the
// duration is kept in days, hours, minutes and seconds for the render report.
#include <cstdint>
#include <cstddef>

struct CRenderStats {
  uint32_t pixelsRendered = 0;     // one per pixel shaded (block rows in the adaptive pass)
  uint32_t pixelsAntialiased = 0;  // one per pixel the anti-aliasing pass samples again
  uint64_t primaryRays = 0;        // rays without a parent
  uint64_t shadowRays = 0;
  uint64_t firstHitHits = 0;    // first-hit tests that found a crossing
  uint64_t firstHitMisses = 0;  // first-hit tests that found none
  uint32_t days = 0;
  uint32_t hours = 0;
  uint32_t minutes = 0;
  uint32_t seconds = 0;
  uint32_t tenths = 0;  // of the last second, for a render under a minute

  // Every counter and time field 0.
  void Reset() { *this = CRenderStats(); }
  // Splits the elapsed seconds into days, hours, minutes and seconds.
  void Finish(uint32_t elapsedSeconds);
  // The same, keeping the tenths of the last second as well.
  void FinishWithTenths(double elapsedSeconds);
  // Appends the duration ("1:02:05", "01:05", "1:00:00:00") to the zero-terminated text in a
  // buffer of capacity bytes, cutting it short rather than overrunning the buffer.
  void AppendTimeText(char* text, size_t capacity) const;
  // The duration as the render report shows it: the time text, with the tenths of a second for a
  // render under a minute ("00:03.4").
  void AppendReportTimeText(char* text, size_t capacity) const;
};
