#pragma once
// The statistics of a render job that the ray tests count into. The objects' first-hit tests raise
// one of the two counters per test; the renderer keeps its own counters beside them.
#include <cstdint>

struct CRenderStats {
  uint64_t firstHitHits = 0;    // first-hit tests that found a crossing
  uint64_t firstHitMisses = 0;  // first-hit tests that found none
};
