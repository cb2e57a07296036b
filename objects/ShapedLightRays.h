#pragma once
// What the cone, cube and cylinder lights share in their ray tests: an infinite light seen by a
// render ray has no far end. Its sides run down to a floor far below; the first-hit test leaves
// the far face out, the all-hits test closes the solid there. Pick rays always meet the finite
// shape, so that the light can be clicked where it is drawn.
#include "objects/CLocalHit.h"

class C3dLight;
class CRay;

// Null for the finite shape (the unit shape's own far face), else the floor to test with.
const CShapeFloor* InfiniteLightFloor(const C3dLight& light, const CRay& ray, bool allHits);
