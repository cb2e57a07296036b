// A light's gel: its material evaluated where the light leaves through its far face, described
// as a hit on the light itself.
#include <memory>
#include <new>

#include "materials/CMaterialHit.h"
#include "materials/CShadeRecord.h"
#include "materials/CShadingScratch.h"
#include "math/C3dMatrix.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"

void C3dBaseMaterial::GelColor(C3dObject& light, const C3dVector& gelPoint, double u, double v,
                               const C3dBox& sceneBox, CShadingScratch* scratch, float colour[3]) const {
  CMaterialHit hit;
  light.Transform().WorldMatrix().TransformPoint(gelPoint, hit.worldPoint);
  hit.objectPoint = gelPoint;
  // The far face looks down its own y axis; carried to world space as a normal, not rescaled.
  light.Transform().InverseWorldMatrix().TransformNormal(hit.normal, C3dVector(0.0, -1.0, 0.0));
  hit.u = u;
  hit.v = v;
  hit.object = &light;
  hit.bumpedNormal = hit.normal;
  CShadeRecord shade;
  InitShade(shade);
  if (scratch) {
    Evaluate(hit, shade, sceneBox, *scratch);
  } else {
    // Large: kept off the stack.
    const std::unique_ptr<CShadingScratch> own(new (std::nothrow) CShadingScratch);
    if (own) Evaluate(hit, shade, sceneBox, *own);
  }
  for (int i = 0; i < 3; ++i) colour[i] = shade.diffuseColor[i];
}
