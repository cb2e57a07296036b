#pragma once
// The camera of a render as the passes see it: the film frame (rows X, Y, Z and the position of
// the film's centre), the eye's distance behind the film, the film's size and shift, and the
// projection kind. Owned by the job's owner, who fills it from the camera before each render.
#include <cstdint>

#include "math/C3dMatrix.h"
#include "math/C3dVector.h"

class C3dBaseCamera;

struct CCameraProjection {
  static constexpr uint32_t kKindMask = 0x9C000;
  static constexpr uint32_t kParallel = 0x8000;
  static constexpr uint32_t kPanorama = 0x10000;

  void ClearFilmWindow() {
    filmWidth = 0.0f;
    filmHeight = 0.0f;
    filmOffsetX = 0.0f;
    filmOffsetY = 0.0f;
  }

  // The film frame's rows: the camera's right, up and forward axes and the film's centre.
  void SetFilmFrame(const C3dVector& right, const C3dVector& up, const C3dVector& forward,
                    const C3dVector& centre) {
    const C3dVector* rows[4] = {&right, &up, &forward, &centre};
    for (int i = 0; i < 4; ++i) {
      matrix.m[i][0] = rows[i]->x;
      matrix.m[i][1] = rows[i]->y;
      matrix.m[i][2] = rows[i]->z;
    }
  }

  // The film frame, eye distance, film size and shift of the camera seen from its world position,
  // for a picture of width x height pixels. The flags stay as they are.
  void SetFromCamera(C3dBaseCamera& camera, int32_t width, int32_t height);

  // The camera ray through the film point (u from -0.5 left to 0.5 right, v from 0.5 top to
  // -0.5 bottom). The direction is not normalised; parallel and panorama projections write the
  // origin, perspective leaves the eye point passed in.
  void GetRayDirection(double u, double v, C3dVector& origin, C3dVector& direction) const;

  C3dMatrix matrix;
  double focalDistance = 0.0;
  float filmWidth = 0.0f;
  float filmHeight = 0.0f;
  float filmOffsetX = 0.0f;
  float filmOffsetY = 0.0f;
  uint32_t flags = 0;
};
