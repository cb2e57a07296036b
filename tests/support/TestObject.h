#pragma once
// A concrete scene object for the tests of the object base: a unit cube in object space whose
// ray answers are never asked for, and which counts the aiming and child notices it receives.
#include <limits>

#include "math/C3dBox.h"
#include "scene/C3dObject.h"

class TestObject : public C3dObject {
 public:
  static inline int destroyed = 0;

  ~TestObject() override { ++destroyed; }
  FourCC GetKind() const override { return MakeFourCC("tsto"); }
  const char* GetClassName() const override { return "TestObject"; }

  bool FirstHit(CRay&) override { return false; }
  bool AllHits(CRay&, bool) override { return true; }
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 0.0; }
  bool IsInside(const C3dVector&) override { return false; }
  bool IsClosedShape() const override { return closed; }
  bool CanBeBoolean() const override { return true; }
  bool IsUnbounded() const override { return false; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 6; }
  const C3dBox& GetLocalBounds() const override { return box; }
  void ComputeWorldBounds(C3dBox& out, const C3dMatrix& world) override {
    ++boundsComputed;
    C3dBox::Transform(out, box, world);
  }
  Creator GetCreator() const override { return &Make; }
  int32_t AimAtTarget() override {
    ++aimed;
    return kResultOK;
  }
  int32_t UpdateHandles() override {
    ++handleUpdates;
    return C3dObject::UpdateHandles();
  }
  void ChildChanged() override {
    ++childNotices;
    C3dObject::ChildChanged();
  }

  static C3dObject* Make() { return new TestObject; }

  bool closed = true;
  int aimed = 0;
  int handleUpdates = 0;
  int childNotices = 0;
  int boundsComputed = 0;
  C3dBox box{C3dVector(-1.0, -1.0, -1.0), C3dVector(1.0, 1.0, 1.0)};
};
