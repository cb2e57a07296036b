#pragma once
// The bookkeeping around a child ray that starts on a surface and continues through it: while the
// child is traced, the crossed object's inside count is one higher, and the inside list holds the
// object exactly when the child's start lies inside it. The destructor undoes both, so every
// crossing is balanced however the child's trace ends. Reflected rays stay on their side: no
// crossing.
class C3dObject;
class CEnclosureList;
class CRay;

class CSurfaceCrossing {
 public:
  // ray: the ray that met the surface, whose worker keeps the count. inside: that worker's list of
  // the objects the ray is in; null keeps only the count.
  CSurfaceCrossing(const CRay& ray, C3dObject& object, C3dObject* part, CEnclosureList* inside);
  ~CSurfaceCrossing();
  CSurfaceCrossing(const CSurfaceCrossing&) = delete;
  CSurfaceCrossing& operator=(const CSurfaceCrossing&) = delete;

 private:
  void Cross(int step);

  const CRay& ray_;
  C3dObject& object_;
  C3dObject* part_;
  CEnclosureList* inside_;
};
