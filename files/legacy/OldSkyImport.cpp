/*
 * Fills a sky from its old entry. After one length check the name, the parameters and the flags
 * are copied from fixed offsets, then up to two cloud textures are read by kind and id and given
 * to the sky. A texture that cannot be read ends the conversion with its result, leaving the
 * values already copied in place.
 */
#include "files/legacy/OldSkyImport.h"

#include "files/legacy/COldEntrySource.h"
#include "files/legacy/OldRecord.h"
#include "files/legacy/OldTextureImport.h"
#include "materials/C3dBaseTexture.h"
#include "materials/C3dTexture.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"

namespace {

constexpr size_t kSkyFlags = 136;
constexpr size_t kCloudKinds = 360;  // little-endian, as the ids after them
constexpr size_t kCloudIds = 368;

void ReadValues(const COldRecord& r, CSkyParams& p) {
  p.skyLevel = r.F64(140);
  p.cumulus = r.Color(148);
  p.cirrus = r.Color(160);
  p.cloudX = r.F64(172);
  p.cloudZ = r.F64(180);
  p.cover = r.F64(188);
  p.amplitude = r.F64(196);
  p.frequency = r.F64(204);
  for (int i = 0; i < 3; ++i) p.reserved[i] = r.F64(212 + 8 * size_t(i));
  p.base = r.Color(236);
  p.horizon = r.Color(248);
  p.dome = r.Color(260);
  p.flat = r.Color(272);
  p.shadowInt = r.F64(284);
  p.ambient = r.Color(292);
  p.ambientInt = r.F64(304);
  p.haze = r.Color(312);
  p.hazeAmount = r.F64(324);
  p.fog = r.Color(332);
  p.fogThick = r.F64(344);
  p.fogAmount = r.F64(352);
  // These two are not taken from the entry; zero clears whatever the sky held before.
  p.turbulenceInUse = 0.0;
  p.turbulencePhase = 0.0;
}

}  // namespace

int32_t ConvertOldSky(COldEntrySource& source, const std::vector<uint8_t>& entry, C3dBaseSky& sky) {
  const COldRecord r(entry);
  if (!r.Reaches(kOldSkyEntryBytes)) return kResultBadFormat;
  char name[COldRecord::kNameField + 1];
  r.Name(COldRecord::kNameField, name, sizeof name);
  sky.SetName(name);
  ReadValues(r, sky.Params());
  sky.SetFlags(r.U32(kSkyFlags));
  for (int32_t i = 0; i < 2; ++i) {
    // Kinds and ids stand in two separate pairs: cloud 1 has its kind at 364 and its id at 372.
    const uint32_t kind = r.LeU32(kCloudKinds + 4 * size_t(i));
    const int32_t id = r.LeI32(kCloudIds + 4 * size_t(i));
    // A zero in either leaves that cloud texture of the sky as it was.
    if (kind == 0 || id == 0) continue;
    C3dBaseTexture* texture = nullptr;
    if (const int32_t result = ReadOldTexture(source, kind, id, texture); result != kResultOK) return result;
    // Clouds are procedural: a picture texture named there has no place to go.
    if (auto* procedural = dynamic_cast<C3dTexture*>(texture))
      sky.SetCloudTexture(i, procedural);
    else
      delete texture;
  }
  return kResultOK;
}
