// Reads arbitrary bytes as the stored record of a sky, then uses what was read: the record is
// written again, and the sky is prepared with a sun and evaluated for a few rays (colours, cloud
// shadows, fog, haze and rainbow), as a render would.
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CSpoolMem.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CObjectTable.h"

int FuzzHarness_sky_records(const uint8_t* data, size_t size) {
  static CAppl appl;
  if (size > (1u << 16)) return 0;
  CSpoolMem buffer(appl.SpoolSystem(), uint32_t(size));
  if (!buffer.Hold()) return 0;
  if (size) std::memcpy(buffer.Data(), data, size);
  C3dBaseSky* sky = C3dBaseSky::Create();
  uint32_t offset = 0;
  if (sky && sky->ReadRecord(&buffer, offset) == 0) {
    sky->DiscardReadState();
    CSpoolMem out(appl.SpoolSystem(), sky->GetRecordSize());
    if (out.Hold()) {
      uint32_t written = 0;
      sky->WriteRecord(&out, written);
      out.Release(false, false);
    }
    sky->SetCloudTexture(0, C3dTexture::Create());
    sky->SetCloudTexture(1, C3dTexture::Create());
    C3dSunLight* sun = static_cast<C3dSunLight*>(C3dSunLight::Create());
    CObjectTable lights;
    if (sun && lights.Append(sun, 1) && sky->PrepareRender(lights, nullptr) == 0) {
      const C3dVector directions[] = {{0, 1, 0}, {0.6, 0.8, 0}, {0, -1, 0}, {1, 0, 0}, {-0.3, 0.1, 0.9}};
      for (const C3dVector& d : directions) {
        CSkyRay ray;
        ray.direction = d * (1.0 / std::sqrt(Dot(d, d)));
        CRGBColor colour = sky->GetSkyColor(ray);
        sky->ApplyFogAndHaze(ray, 50.0, colour);
        double transmission = 1.0;
        sky->GetCloudDensity(ray, transmission);
      }
    }
    delete sun;
  }
  delete sky;
  buffer.Release(false, false);
  return 0;
}
