#pragma once
// What the renderer (or a light, for its gel) tells a material about one hit. The renderer fills
// it from the ray after the nearest hit; a light fills it from the point of its far face that the
// light leaves through, with zero tangents, distance 0 and itself as the object. The material
// writes only bumpedNormal, which the renderer takes back as the shading normal.
#include "math/C3dVector.h"

class C3dObject;

struct CMaterialHit {
  C3dVector worldPoint{};
  C3dVector objectPoint{};  // in the space of the object hit (its member, when there is one)
  C3dVector normal{};       // shading normal in world space, unit length
  double distance = 0.0;    // along the ray
  double u = 0.0;           // surface parameters as the object's intersection set them
  double v = 0.0;
  C3dVector dPdu{};  // object-space directions in which u and v grow
  C3dVector dPdv{};
  C3dObject* object = nullptr;
  C3dObject* subObject = nullptr;  // the member of a group hit, or null
  C3dVector bumpedNormal{};        // in: a copy of normal; out: the normal after bumping
};
