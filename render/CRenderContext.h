#pragma once
// What one tracing worker writes while a render runs: its ray counts, its lists of enclosing
// objects, its ray recursion tree with the occluder cache, its object scratch and what shading
// writes. The render job owns one context per worker; the rays a worker traces carry its context,
// and the job adds the counts into its own statistics when a pass ends. A context keeps to cache
// lines of its own: the workers' contexts lie side by side on the heap.
#include <cstdint>

#include "materials/CShadingScratch.h"
#include "materials/texture/CTxtContext.h"
#include "math/CRayTreeNode.h"
#include "math/CRenderStats.h"
#include "math/Random.h"
#include "math/CacheLine.h"
#include "render/CEnclosureLists.h"
#include "scene/CTraceScratch.h"

class CRay;

class alignas(kCacheLine) CRenderContext {
 public:
  // The sub-pixel ring pattern's positions (CRenderJob::kRingSize).
  static constexpr int32_t kRingOrderSize = 256;

  CRenderContext() : rayTree(0, 0) {}
  CRenderContext(const CRenderContext&) = delete;
  CRenderContext& operator=(const CRenderContext&) = delete;

  // Adds the ray and first-hit counts into total and starts counting again from zero. The pixel
  // counts and the duration belong to the passes, which keep them in the job's statistics.
  void MoveCountsInto(CRenderStats& total);
  // False when the tree's root could not be made.
  bool IsValid() const { return rayTree.IsValid(); }

  CRenderStats stats;
  CEnclosureLists enclosures;
  CRayTreeNode rayTree;
  uint8_t treeNodeFailed = 0;  // a child ray found no tree node: the pass ends with 9
  // The pixels this worker traced in the pieces it finished since the pass began: how the work
  // was shared.
  uint32_t pixelsTraced = 0;

  // Object scratch: the ray serials and what tracing writes for each object of the scene
  // (mailboxes, inside counts, hit lists, the classes' memos, the boolean groups' crossings).
  // Makes a root ray one of this worker's: its context, statistics, object scratch and a serial.
  void Attach(CRay& ray);
  CTraceScratch objects;

  // ---- Material and texture scratch ----
  // Each procedural texture's evaluation context (by the render index the job gave it), the
  // answers of the material being shaded and its hit's height ratio.
  CShadingScratch shading;
  // The contexts of the sky's two cloud textures: 0 the high layer, 1 the low layer.
  CTxtContext skyClouds[2];

  // ---- Random sequences ----
  // Seeded from each pixel (the sample positions and the pixel's ring order) and from each camera
  // ray (the jitter of its shadow rays), so that a picture does not depend on which worker traced
  // which pixel nor in which order.
  QRandStream sampleRandom;
  QRandStream jitterRandom;
  int32_t ringOrder[kRingOrderSize] = {};
};
