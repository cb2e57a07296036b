/*
 * Creates the main camera, the sun and the sky from a scene's world record, and reads the wire
 * colours of the object families. Each element is added to the table and to the made list before
 * its values are converted, so a later failure leaves it in both for the caller to deal with. The
 * sun must exist before the sky block is applied, because that block sets values on both.
 */
#include "files/legacy/FlatWorldImport.h"

#include <cmath>
#include <numbers>

#include "files/legacy/FlatBytes.h"
#include "files/legacy/FlatSkyImport.h"
#include "math/C3dMatrix.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CElementTable.h"

using namespace flatbytes;

namespace {

// World record offsets.
constexpr size_t kHalfFieldOfView = 172;  // tenths of a degree
constexpr size_t kCameraMatrix = 176;
constexpr size_t kCameraPosition = 248;
constexpr size_t kInverseZoom = 272;
constexpr size_t kFilmCentre = 280;
// 64 entries of 38 bytes take up 2432 bytes, so the table ends at 5782, before the document
// rectangle.
constexpr size_t kFamilyTable = 3350;
constexpr size_t kFamilyEntries = 64;
constexpr size_t kFamilyEntrySize = 38;
constexpr size_t kFamilyColour = 34;
constexpr size_t kDocumentRect = 5790;
constexpr size_t kSkyFlag = 5816;
constexpr size_t kHighCloud = 5846;
constexpr size_t kLowCloud = 6078;

// Takes over the element: if the table refuses it, it is deleted here, and the caller must not use
// it again. A null element counts as a failed creation and gives 9.
int32_t Add(C3dElement* element, CElementTable& table, std::vector<C3dElement*>& made) {
  if (!element) return 9;
  if (const int32_t result = table.Add(element); result != 0) {
    delete element;
    return result;
  }
  made.push_back(element);
  return 0;
}

int32_t ConvertMainCamera(const uint8_t* w, C3dBaseCamera& camera) {
  const double inverseZoom = F64(w + kInverseZoom);
  if (!std::isfinite(inverseZoom) || inverseZoom == 0.0) return 2;
  C3dMatrix stored;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) stored.m[c][r] = F64(w + kCameraMatrix + 8 * (3 * r + c));  // transposed
  for (int c = 0; c < 3; ++c) stored.m[3][c] = F64(w + kCameraPosition + 8 * c) / kFixed;
  for (const auto& row : stored.m)
    for (double v : row)
      if (!std::isfinite(v)) return 2;
  C3dMatrix local;
  bool invertible = false;
  // The camera's local matrix is the inverse of the stored one, so a matrix without an inverse is
  // refused before the camera is changed.
  stored.Inverse(local, &invertible);
  if (!invertible) return 2;

  camera.SetDefaults();
  camera.SetFlags(C3dObject::kDirectorCameraRecord, true);
  camera.SetZoom(1.0 / inverseZoom, 1.0 / inverseZoom);
  const int32_t width = I16(w + kDocumentRect + 6) - I16(w + kDocumentRect + 2);
  const int32_t height = I16(w + kDocumentRect + 4) - I16(w + kDocumentRect + 0);
  // The pan is the film centre's distance from the middle as a fraction of the size: a centre of
  // 480 in a width of 640 gives (480 - 320) / 640 = 0.25.
  if (width > 0 && height > 0)  // a document without size keeps the film centred
    camera.SetPan((I16(w + kFilmCentre) - width / 2.0) / width,
                  (I16(w + kFilmCentre + 2) - height / 2.0) / height);
  camera.Transform().SetLocalMatrix(local);
  camera.Transform().UpdateParams();
  C3dVector angles;
  local.GetEuler(angles);
  camera.SetPitch(angles.x);
  camera.SetYaw(angles.y);
  camera.UpdateOrientation();
  camera.SetBank(-angles.z);
  // The stored number is half the angle in tenths of a degree: 225 means 22.5, so the full angle
  // is 45 degrees, or about 0.785 radians.
  camera.SetFieldOfView(I32(w + kHalfFieldOfView) * 0.1 * 2.0 * std::numbers::pi / 180.0);
  camera.SetName("perspective");
  camera.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  return 0;
}

}  // namespace

int32_t ImportFlatWorld(const uint8_t* world, CElementTable& table, std::vector<C3dElement*>& made) {
  C3dObject* camera = C3dBaseCamera::Create();
  if (const int32_t result = Add(camera, table, made); result != 0) return result;
  if (const int32_t result = ConvertMainCamera(world, static_cast<C3dBaseCamera&>(*camera)); result != 0)
    return result;

  C3dObject* sunObject = C3dSunLight::Create();
  if (const int32_t result = Add(sunObject, table, made); result != 0) return result;
  auto& sun = static_cast<C3dSunLight&>(*sunObject);
  SetFlatSunDefaults(sun);

  C3dBaseSky* sky = C3dBaseSky::Create();
  if (const int32_t result = Add(sky, table, made); result != 0) return result;
  if (const int32_t result = ApplyFlatSkyBlock(world, *sky, sun); result != 0) return result;
  // Must follow ApplyFlatSkyBlock, which clears 0x200.
  if (world[kSkyFlag]) sky->SetFlags(sky->Flags() | 0x200);
  sky->SetName("current sky");
  return ImportFlatCloudTextures(world + kHighCloud, world + kLowCloud, *sky);
}

void ReadFlatFamilyColours(const uint8_t* world, FlatFamilyColours& out) {
  out.fill(-1);
  for (size_t i = 0; i < kFamilyEntries; ++i) {
    const uint8_t* entry = world + kFamilyTable + kFamilyEntrySize * i;
    const int32_t index = I16(entry);
    // Entries with an index outside the family range are skipped, and if an index occurs twice the
    // later entry wins.
    if (index >= 0 && index < kFlatFamilies) out[size_t(index)] = U32(entry + kFamilyColour);
  }
}
