#pragma once
// The scene object whose whole geometry is one unit shape of object space (a CUnit... class),
// sized, turned and placed by its transform. It answers the ray protocol, the bounds, the preview
// meshes and creation through the shape, so that each primitive keeps only what is its own: its
// kind, its name, its fixed answers and any ray question it asks the shape differently.
//
// Derived (the primitive) supplies kKind, kClassName and kPreviewMeshLevels; it may hide
// LocalFirstHit and LocalCrossings with its own. Both are resolved at compile time, so a ray test
// costs the one virtual call it always did.
#include <cstdint>

#include "scene/CPreviewMeshLevels.h"
#include "objects/PrimitiveRays.h"
#include "math/CRay.h"
#include "scene/C3dObject.h"

template <class Derived, class Shape>
class CUnitShapeObject : public C3dObject {
 public:
  FourCC GetKind() const override { return Derived::kKind; }
  const char* GetClassName() const override { return Derived::kClassName; }

  bool FirstHit(CRay& ray) override {
    TakeRayIntoObjectSpace(*this, ray);
    CLocalHit hit;
    const bool found = Derived::LocalFirstHit(ray, hit);
    return WriteFirstHit(*this, ray, found, hit);
  }
  bool AllHits(CRay& ray, bool closing) override {
    TakeRayIntoObjectSpace(*this, ray);
    CLocalHit hits[2];
    const int n = Derived::LocalCrossings(ray, closing, hits);
    return RecordCrossings(*this, ray, hits, n);
  }
  bool IsInside(const C3dVector& point) override {
    return IsInsideInObjectSpace(*this, point, &Shape::IsInside);
  }

  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool CanBeBoolean() const override { return true; }
  bool IsUnbounded() const override { return false; }
  const C3dBox& GetLocalBounds() const override { return Shape::LocalBox(); }
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override { Shape::WorldBounds(box, world); }
  bool DrawWireframe(CWireframeViewBase& view, int32_t, bool fast) override {
    return DrawPreviewMesh(Meshes().Choose(fast, Flags() & kSelected), view);
  }
  Creator GetCreator() const override { return &Create; }

  // A new object of the class with its defaults; null when it cannot be made or is not valid.
  static C3dObject* Create() { return NewElementWithDefaults<Derived>(); }

  // The class's preview meshes: made empty at start-up, filled by every rebuild with the view's
  // detail levels, destroyed at shut-down. A class with one mesh draws it in every view.
  static int32_t CreatePreviewMeshes() { return Meshes().Create(); }
  static int32_t DeletePreviewMeshes() { return Meshes().Delete(); }
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
    return Meshes().Build(a, b, c, &FillPreviewMesh);
  }
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
    return Shape::FillPreviewMesh(mesh, level);
  }
  static const CPreviewMeshLevels& PreviewMeshes() { return Meshes(); }

  // The shape's questions as most primitives ask them: the first hit inside the ray's interval,
  // and the crossings of the whole line (closing is the boolean group's, and a solid needs none).
  static bool LocalFirstHit(const CRay& ray, CLocalHit& hit) {
    return Shape::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                           ray.wantsSurfaceParameters, hit);
  }
  static int LocalCrossings(const CRay& ray, bool, CLocalHit hits[2]) {
    return Shape::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, hits);
  }

 private:
  static CPreviewMeshLevels& Meshes() {
    static CPreviewMeshLevels meshes(Derived::kPreviewMeshLevels);
    return meshes;
  }
};
