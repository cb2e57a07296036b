#include "objects/ObjectClasses.h"

#include "objects/C3dBaseCamera.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dPlane.h"
#include "ostrum/COstrum.h"
#include "quorl/QuorlTypes.h"

namespace {

struct ClassHooks {
  int32_t (*create)();
  int32_t (*remove)();
  int32_t (*build)(uint32_t, uint32_t, uint32_t);
};

// In the order of set-up, rebuilding and shut-down.
const ClassHooks kClasses[] = {
    {&C3dPlane::CreatePreviewMeshes, &C3dPlane::DeletePreviewMeshes, &C3dPlane::BuildPreviewMeshes},
    {&C3dCube::CreatePreviewMeshes, &C3dCube::DeletePreviewMeshes, &C3dCube::BuildPreviewMeshes},
    {&C3dCylinder::CreatePreviewMeshes, &C3dCylinder::DeletePreviewMeshes, &C3dCylinder::BuildPreviewMeshes},
    {&C3dCone::CreatePreviewMeshes, &C3dCone::DeletePreviewMeshes, &C3dCone::BuildPreviewMeshes},
    {&C3dCircle::CreatePreviewMeshes, &C3dCircle::DeletePreviewMeshes, &C3dCircle::BuildPreviewMeshes},
    {&C3dBaseCamera::CreatePreviewMeshes, &C3dBaseCamera::DeletePreviewMeshes,
     &C3dBaseCamera::BuildPreviewMeshes},
    {&C3dConeLight::CreatePreviewMeshes, &C3dConeLight::DeletePreviewMeshes, &C3dConeLight::BuildPreviewMeshes},
    {&C3dCylLight::CreatePreviewMeshes, &C3dCylLight::DeletePreviewMeshes, &C3dCylLight::BuildPreviewMeshes},
    {&C3dCubeLight::CreatePreviewMeshes, &C3dCubeLight::DeletePreviewMeshes, &C3dCubeLight::BuildPreviewMeshes},
};

void DeleteAllPreviewMeshes() {
  for (const ClassHooks& hooks : kClasses) hooks.remove();
}

}  // namespace

int32_t InitObjectClasses() {
  for (const ClassHooks& hooks : kClasses) {
    const int32_t result = hooks.create();
    if (result != kResultOK) {
      DeleteAllPreviewMeshes();
      return result;
    }
  }
  const int32_t started = COstrum::Initialize(COstrum::kModeDefault);
  if (started != kResultOK) {
    DeleteAllPreviewMeshes();
    return started;
  }
  return kResultOK;
}

int32_t TermObjectClasses() {
  DeleteAllPreviewMeshes();
  COstrum::Terminate();
  return kResultOK;
}

int32_t RebuildClassPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  for (const ClassHooks& hooks : kClasses) {
    const int32_t result = hooks.build(a, b, c);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}
