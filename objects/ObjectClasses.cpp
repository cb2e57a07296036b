/*
 * Runs start-up, mesh rebuilding and shut-down of the object classes from one table of function
 * pointers, so that a class joins all three through a single row. Start-up creates the meshes and
 * then starts the kernel; rebuilding fills the meshes and can be repeated; shut-down deletes them
 * before the kernel ends.
 */
#include "objects/ObjectClasses.h"
#include "materials/C3dBaseTexture.h"

#include "objects/C3dBaseCamera.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dPlane.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSquare.h"
#include "objects/C3dSphere.h"
#include "objects/C3dTorusType.h"
#include "ostrum/COstrum.h"
#include "quorl/QuorlTypes.h"

namespace {

// Each hook returns kResultOK or a failure code. Failures of create and build stop their loops;
// the result of remove is ignored.
struct ClassHooks {
  int32_t (*create)();
  int32_t (*remove)();
  int32_t (*build)(uint32_t, uint32_t, uint32_t);  // null: the class fills its meshes as it draws
};

// In the order of set-up, rebuilding and shut-down.
const ClassHooks kClassHooks[] = {
    {&C3dSphere::CreatePreviewMeshes, &C3dSphere::DeletePreviewMeshes, &C3dSphere::BuildPreviewMeshes},
    {&C3dPlane::CreatePreviewMeshes, &C3dPlane::DeletePreviewMeshes, &C3dPlane::BuildPreviewMeshes},
    {&C3dSlab::CreatePreviewMeshes, &C3dSlab::DeletePreviewMeshes, &C3dSlab::BuildPreviewMeshes},
    {&C3dPyramid::CreatePreviewMeshes, &C3dPyramid::DeletePreviewMeshes, &C3dPyramid::BuildPreviewMeshes},
    {&C3dCube::CreatePreviewMeshes, &C3dCube::DeletePreviewMeshes, &C3dCube::BuildPreviewMeshes},
    {&C3dCylinder::CreatePreviewMeshes, &C3dCylinder::DeletePreviewMeshes, &C3dCylinder::BuildPreviewMeshes},
    {&C3dCone::CreatePreviewMeshes, &C3dCone::DeletePreviewMeshes, &C3dCone::BuildPreviewMeshes},
    {&C3dCircle::CreatePreviewMeshes, &C3dCircle::DeletePreviewMeshes, &C3dCircle::BuildPreviewMeshes},
    {&C3dSquare::CreatePreviewMeshes, &C3dSquare::DeletePreviewMeshes, &C3dSquare::BuildPreviewMeshes},
    {&C3dTorusType::CreatePreviewMeshes, &C3dTorusType::DeletePreviewMeshes, nullptr},
    {&C3dBaseCamera::CreatePreviewMeshes, &C3dBaseCamera::DeletePreviewMeshes,
     &C3dBaseCamera::BuildPreviewMeshes},
    {&C3dSphereLight::CreatePreviewMeshes, &C3dSphereLight::DeletePreviewMeshes,
     &C3dSphereLight::BuildPreviewMeshes},
    {&C3dConeLight::CreatePreviewMeshes, &C3dConeLight::DeletePreviewMeshes,
     &C3dConeLight::BuildPreviewMeshes},
    {&C3dCylLight::CreatePreviewMeshes, &C3dCylLight::DeletePreviewMeshes, &C3dCylLight::BuildPreviewMeshes},
    {&C3dCubeLight::CreatePreviewMeshes, &C3dCubeLight::DeletePreviewMeshes,
     &C3dCubeLight::BuildPreviewMeshes},
    {&C3dPyrLightType::CreatePreviewMeshes, &C3dPyrLightType::DeletePreviewMeshes,
     &C3dPyrLightType::BuildPreviewMeshes},
};

// Runs over the whole table, even when start-up stopped part-way, so each remove hook has to cope
// with a class whose create failed or was not reached.
void DeleteAllPreviewMeshes() {
  for (const ClassHooks& hooks : kClassHooks) hooks.remove();
}

}  // namespace

int32_t InitObjectClasses() {
  // Comes before any mesh exists, so a failure here can return without deleting meshes.
  const int32_t listed = C3dBaseTexture::CreatePictureList();
  if (listed != kResultOK) return listed;
  for (const ClassHooks& hooks : kClassHooks) {
    const int32_t result = hooks.create();
    if (result != kResultOK) {
      DeleteAllPreviewMeshes();
      return result;
    }
  }
  // Started last, once every class has its meshes; if it fails, all of those are deleted again.
  const int32_t started = COstrum::Initialize(COstrum::kModeDefault);
  if (started != kResultOK) {
    DeleteAllPreviewMeshes();
    return started;
  }
  return kResultOK;
}

// Undoes the meshes and the picture list while the kernel is still running, and ends the kernel
// last. It reports success whatever the single steps return.
int32_t TermObjectClasses() {
  DeleteAllPreviewMeshes();
  C3dBaseTexture::DeletePictureList();
  COstrum::Terminate();
  return kResultOK;
}

int32_t RebuildClassPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  for (const ClassHooks& hooks : kClassHooks) {
    // C3dTorusType has no build hook and is passed over; the three values go unchanged to the
    // others.
    if (!hooks.build) continue;
    const int32_t result = hooks.build(a, b, c);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}
