#pragma once
// What tracing writes for one scene object besides its mailbox: the inside count (odd while the
// point the current ray starts from lies inside the object), the hit list of the all-hits question
// and what the object's class remembers between two tests of one ray. Each worker's context holds one per
// object of the render, so that the scene stays read only while the workers trace; the object keeps one of
// its own for the rays traced outside a render (the views' picks).
#include <cstdint>
#include <memory>

#include "scene/CHitArray.h"

// A class's answers kept for a later test of the same ray (a crossing found beyond the part of
// the ray searched so far, say); each class derives its own.
class CTraceMemo {
 public:
  virtual ~CTraceMemo() = default;
};

class C3dObject;

struct CObjectScratch {
  int32_t insideCount = 0;
  CHitArray hits;
  std::unique_ptr<CTraceMemo> memo;
  C3dObject* owner = nullptr;  // the object of the slot in a context's table
};
