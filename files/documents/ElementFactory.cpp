/*
 * Turns a pair of codes, or a creator, into an element filled from its entry in a resource file.
 * Both ways end in one helper that owns the new element until its read succeeds, then hands it to
 * the caller. The codes are looked up in a single table, so a scene object class can be made by
 * its codes once it has a row there.
 */
#include "files/documents/ElementFactory.h"

#include "objects/C3dBaseCamera.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dPlane.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSquare.h"
#include "objects/C3dSunLight.h"
#include "objects/C3dTorusType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CSubscriber.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "terrain/C3dHeightField.h"

namespace {

// One row of the lookup: both codes must match before the creator is used.
struct ClassCodes {
  FourCC family;
  FourCC kind;
  C3dObject* (*create)();
};

constexpr FourCC kObject = C3dObject::kFamily;
constexpr FourCC kLight = C3dLight::kLightFamily;

// The search takes the first match, so a pair of codes should appear once. A class may have
// several rows: the height field has one for each of its two kinds, each with its own creator.
const ClassCodes kClassCodes[] = {
    {kObject, C3dCircle::kKind, &C3dCircle::Create},
    {kObject, C3dCone::kKind, &C3dCone::Create},
    {kObject, C3dCube::kKind, &C3dCube::Create},
    {kObject, C3dCylinder::kKind, &C3dCylinder::Create},
    {kObject, C3dGroupType::kKind, &C3dGroupType::Create},
    {kObject, C3dHeightField::kKindPlain, &C3dHeightField::CreatePlain},
    {kObject, C3dHeightField::kKindSymmetric, &C3dHeightField::CreateSymmetric},
    {kObject, C3dPath::kKind, &C3dPath::Create},
    {kObject, C3dPlane::kKind, &C3dPlane::Create},
    {kObject, C3dPyramid::kKind, &C3dPyramid::Create},
    {kObject, C3dSlab::kKind, &C3dSlab::Create},
    {kObject, C3dSphere::kKind, &C3dSphere::Create},
    {kObject, C3dSquare::kKind, &C3dSquare::Create},
    {kObject, C3dTriMeshType2::kKind, &C3dTriMeshType2::Create},
    {kObject, C3dTorusType::kKind, &C3dTorusType::Create},
    {kLight, C3dConeLight::kKind, &C3dConeLight::Create},
    {kLight, C3dCubeLight::kKind, &C3dCubeLight::Create},
    {kLight, C3dCylLight::kKind, &C3dCylLight::Create},
    {kLight, C3dPyrLightType::kKind, &C3dPyrLightType::Create},
    {kLight, C3dSphereLight::kKind, &C3dSphereLight::Create},
    {kLight, C3dSunLight::kKind, &C3dSunLight::Create},
    {C3dBaseCamera::kCameraFamily, C3dBaseCamera::kKind, &C3dBaseCamera::Create},
};

// Takes ownership of the element, which may be null, so a creator's result can be passed in
// unchecked. On each failure the element is deleted and `out` stays null; on success the caller
// owns it.
int32_t ReadInto(C3dElement* element, CResourceEnv& file, CSubscriber& buffer, int32_t id, C3dElement*& out) {
  out = nullptr;
  if (!element) return kResultOutOfMemory;
  if (!element->IsValid()) {
    delete element;
    return kResultOutOfMemory;
  }
  const int32_t result = element->ReadElement(&file, &buffer, id);
  if (result != kResultOK) {
    // Must come before the delete, while the element still exists. An element that was not valid
    // skips this step, since its read never began.
    element->DiscardReadState();
    delete element;
    return result;
  }
  out = element;
  return kResultOK;
}

}  // namespace

// A function of two codes that returns a pointer to a function: the result takes no arguments and
// gives a new C3dObject.
C3dObject* (*ObjectCreatorFor(FourCC family, FourCC kind))() {
  for (const ClassCodes& c : kClassCodes)
    if (c.family == family && c.kind == kind) return c.create;
  return nullptr;
}

int32_t ReadElementEntry(CResourceEnv& file, CSubscriber& buffer, int32_t id, C3dElement*& out,
                         ElementCreator creator) {
  out = nullptr;
  // A missing creator gives the same result as one that returns null, so callers handle one case.
  if (!creator) return kResultOutOfMemory;
  return ReadInto(creator(), file, buffer, id, out);
}

int32_t CreateElementFromCodes(FourCC family, FourCC kind, int32_t id, C3dObject*& out, CResourceEnv& file,
                               CSubscriber& buffer) {
  out = nullptr;
  auto create = ObjectCreatorFor(family, kind);
  // Unknown codes end here, before an element is made or the file and buffer are used.
  if (!create) return kResultNotFound;
  C3dElement* element = nullptr;
  const int32_t result = ReadInto(create(), file, buffer, id, element);
  // The downcast holds because the element came from a creator that returns C3dObject*; after a
  // failure it is null and stays null.
  out = static_cast<C3dObject*>(element);
  return result;
}
