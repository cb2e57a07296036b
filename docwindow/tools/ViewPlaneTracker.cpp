/*
 * Starts a drag on the camera-facing plane by taking the direction from the camera's world matrix
 * and the pick rays from the view itself, which must also be a ray source.
 */
#include "docwindow/tools/ViewPlaneTracker.h"

#include <new>

#include "docwindow/tools/CToolHost.h"
#include "objects/C3dBaseCamera.h"
#include "scene/CPickRaySource.h"
#include "scene/CWireframeViewBase.h"

std::unique_ptr<CDragTracker> NewViewPlaneTracker(CToolHost& host, CWireframeViewBase& view,
                                                  const C3dVector& start, int32_t x, int32_t y) {
  C3dBaseCamera* camera = host.ViewCamera();
  auto* rays = dynamic_cast<CPickRaySource*>(&view);
  if (!camera || !rays) return nullptr;
  // The third row of the world matrix gives the plane's direction as it stands when the drag
  // starts.
  const double* axis = camera->Transform().WorldMatrix().m[2];
  return std::unique_ptr<CDragTracker>(new (std::nothrow) CDragTracker(
      nullptr, host.OpContext(), rays, C3dVector(axis[0], axis[1], axis[2]), start, x, y));
}
