#pragma once
// Visits the objects of a list in turn, skipping locked objects (and cameras when asked); the
// running index tells a visit where in the list it stands.
#include <cstdint>

#include "math/CDynArray.h"

class C3dObject;

class CObjectVisitor {
 public:
  using ObjectList = CDynArray<C3dObject*>;

  CObjectVisitor() = default;
  virtual ~CObjectVisitor() = default;
  CObjectVisitor(const CObjectVisitor&) = delete;
  CObjectVisitor& operator=(const CObjectVisitor&) = delete;

  // The first error ends the walk and is returned.
  virtual int32_t VisitAll(const ObjectList& list, bool skipCameras);
  virtual int32_t Visit(C3dObject* object) = 0;

  int32_t RunningIndex() const { return runningIndex_; }

 protected:
  void SetRunningIndex(int32_t i) { runningIndex_ = i; }

 private:
  int32_t runningIndex_ = 0;
};
