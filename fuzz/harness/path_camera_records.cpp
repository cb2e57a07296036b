// Reads arbitrary bytes as the stored record of a motion path and of a camera, then uses what
// was read: the path's knots are walked, picked and written again.
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CSpoolMem.h"
#include "scene/C3dPath.h"
#include "scene/animation/CSplinePoint.h"

namespace {

bool Load(CSpoolMem& buffer, const uint8_t* data, size_t size) {
  if (!buffer.Hold()) return false;
  if (size) std::memcpy(buffer.Data(), data, size);
  return true;
}

}  // namespace

int FuzzHarness_path_camera_records(const uint8_t* data, size_t size) {
  static CAppl appl;
  if (size > (1u << 20)) return 0;
  CSpoolMem buffer(appl.SpoolSystem(), uint32_t(size));
  if (!Load(buffer, data, size)) return 0;
  {
    C3dPath path;
    uint32_t offset = 0;
    if (path.ReadRecord(&buffer, offset) == 0) {
      float t = 1.5f;
      CSplinePoint at;
      path.GetPositionAt(t, at);
      path.ComputeLocalBounds();
      double v = 0.0;
      path.Pick(C3dVector(0.0, 0.0, 10.0), C3dVector(0.0, 0.0, -1.0), v);
      CSpoolMem out(appl.SpoolSystem(), path.GetRecordSize());
      if (out.Hold()) {
        uint32_t written = 0;
        path.WriteRecord(&out, written);
        out.Release(false, false);
      }
    }
  }
  {
    C3dBaseCamera camera;
    uint32_t offset = 0;
    camera.ReadRecord(&buffer, offset);
  }
  buffer.Release(false, false);
  return 0;
}
