#pragma once
// What one tracing worker writes while a render runs: its ray counts and its lists of enclosing
// objects. The render job owns one context per worker; the rays a worker traces carry its
// context, and the job adds the counts into its own statistics when a pass ends.
#include "math/CRenderStats.h"
#include "render/CEnclosureLists.h"

class CRenderContext {
 public:
  CRenderContext() = default;
  CRenderContext(const CRenderContext&) = delete;
  CRenderContext& operator=(const CRenderContext&) = delete;

  // Adds the ray and first-hit counts into total and starts counting again from zero. The pixel
  // counts and the duration belong to the passes, which keep them in the job's statistics.
  void MoveCountsInto(CRenderStats& total);

  CRenderStats stats;
  CEnclosureLists enclosures;
};
