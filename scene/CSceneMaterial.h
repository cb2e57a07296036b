#pragma once
// What the scene's objects and lights need of the material they carry: a counted, animatable
// element they can make, read, write, copy and ask about a light's gel. The material itself
// (channels, textures, the stored record, shading) is materials/C3dBaseMaterial.h, the one kind
// there is: its constructor alone may build this base, so the object base's typed accessors can
// hand the material out by its full type.
#include <cstdint>

#include "scene/C3dAnimElement.h"

class C3dBox;
class C3dObject;
class C3dVector;
class CShadingScratch;

class CSceneMaterial : public C3dAnimElement {
 public:
  // A new material with its defaults (made in materials/); null when it cannot be made.
  static CSceneMaterial* Create();

  ~CSceneMaterial() override = default;

  // Makes this material an independent copy of the source: values, tracks and textures. 0 or an
  // error.
  virtual int32_t CopyFrom(const CSceneMaterial& source) = 0;

  // Some channel is driven by a texture (or keys blend textures).
  virtual bool IsTextured() const = 0;
  // The plain diffuse colour: a light's gel filters by it.
  virtual const float* DiffuseColor() const = 0;
  // The diffuse colour evaluated where the light leaves through its far face: the gel point in the
  // light's object space and its u, v there. The scratch is the render worker's; null (a light
  // asked outside a render) shades through one of the call's own.
  virtual void GelColor(C3dObject& light, const C3dVector& gelPoint, double u, double v,
                        const C3dBox& sceneBox, CShadingScratch* scratch, float colour[3]) const = 0;

 private:
  friend class C3dBaseMaterial;
  CSceneMaterial() = default;
};
