#include "render/CRenderContext.h"

void CRenderContext::MoveCountsInto(CRenderStats& total) {
  total.pixelsRendered += stats.pixelsRendered;
  total.pixelsAntialiased += stats.pixelsAntialiased;
  total.primaryRays += stats.primaryRays;
  total.shadowRays += stats.shadowRays;
  total.firstHitHits += stats.firstHitHits;
  total.firstHitMisses += stats.firstHitMisses;
  stats.Reset();
}
