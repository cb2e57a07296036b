#pragma once
// What one tracing worker writes while a render runs: its ray counts, its lists of enclosing
// objects, its ray recursion tree with the occluder cache and its object scratch. The render job
// owns one context per worker; the rays a worker traces carry its context, and the job adds the
// counts into its own statistics when a pass ends.
#include <cstdint>

#include "math/CRayTreeNode.h"
#include "math/CRenderStats.h"
#include "render/CEnclosureLists.h"
#include "scene/CTraceScratch.h"

class CRay;

class CRenderContext {
 public:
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

  // Object scratch: the ray serials and what tracing writes for each object of the scene
  // (mailboxes, inside counts, hit lists, the classes' memos, the boolean groups' crossings).
  // Makes a root ray one of this worker's: its context, statistics, object scratch and a serial.
  void Attach(CRay& ray);
  CTraceScratch objects;
};
