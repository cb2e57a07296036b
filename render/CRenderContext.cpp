/*
 * Ties rays to the worker that traces them, so that their counts gather in its context, and moves
 * those counts into a total between passes.
 */
#include "render/CRenderContext.h"

#include "math/CRay.h"

void CRenderContext::MoveCountsInto(CRenderStats& total) {
  total.pixelsRendered += stats.pixelsRendered;
  total.pixelsAntialiased += stats.pixelsAntialiased;
  total.primaryRays += stats.primaryRays;
  total.shadowRays += stats.shadowRays;
  total.firstHitHits += stats.firstHitHits;
  total.firstHitMisses += stats.firstHitMisses;
  stats.Reset();
}

void CRenderContext::Attach(CRay& ray) {
  ray.context = this;
  ray.stats = &stats;
  ray.UseScratch(&objects);
}
