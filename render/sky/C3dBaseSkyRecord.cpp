// The sky's stored record and its document entries: the record after the element record, the
// cloud textures that belong to no table, and one entry per keyed track.
#include <new>

#include "materials/C3dTexture.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolMem.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/SkyReadState.h"
#include "scene/animation/ElementIds.h"
#include "scene/animation/TrackEntries.h"

namespace {

// Bytes 0 to 243 are the version and flags (8), the first fields (220), and two texture kinds and
// two texture ids (16).
constexpr uint32_t kVersion1Fields = 244;  // what a version-1 record holds that is read
constexpr uint32_t kTrackIdsOffset = 244;
// The two 4-byte counts at 604 and 608 end here. WriteRecord fills the rest of the record with
// zeros.
constexpr uint32_t kReservedOffset = 612;
constexpr uint32_t kStarCountOffset = 604;
// The sky & fog palette asks for 2000 stars and 5 comets; a count beyond this is a damaged
// record, not a sky to spend minutes and gigabytes drawing.
constexpr uint32_t kMostStars = 100000;

void ReadColor(CByteReader& in, CRGBColor& c) {
  c.r = in.F32();
  c.g = in.F32();
  c.b = in.F32();
}

void WriteColor(CByteWriter& out, const CRGBColor& c) {
  out.F32(c.r);
  out.F32(c.g);
  out.F32(c.b);
}

// The fields from Sky_eSkyLevel to Sky_eFogAmount, at offsets 8 to 227.
template <class Io, class Color, class Double, class Params>
void VisitFirstFields(Io& io, Params& p, Color color, Double number) {
  // This order is the stored layout, and reading and writing both go through it, so moving or
  // adding a field shifts everything behind it. Fourteen doubles (112 bytes) and nine colours (108
  // bytes) fill 220 bytes, which puts the texture kinds at 228. The params' turbulenceInUse and
  // turbulencePhase are left out and so are not stored.
  number(io, p.skyLevel);
  color(io, p.cumulus);
  color(io, p.cirrus);
  number(io, p.cloudX);
  number(io, p.cloudZ);
  number(io, p.cover);
  number(io, p.amplitude);
  number(io, p.frequency);
  for (auto& r : p.reserved) number(io, r);
  color(io, p.base);
  color(io, p.horizon);
  color(io, p.dome);
  color(io, p.flat);
  number(io, p.shadowInt);
  color(io, p.ambient);
  number(io, p.ambientInt);
  color(io, p.haze);
  number(io, p.hazeAmount);
  color(io, p.fog);
  number(io, p.fogThick);
  number(io, p.fogAmount);
}

}  // namespace

// Parses the element record and the sky's own record behind it. Texture and track ids are only
// noted in a SkyReadState, which ReadElement later turns into objects. On success offset ends
// behind the sky's record.
int32_t C3dBaseSky::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  // Everything is checked before anything is taken, so that a bad record leaves the sky (its
  // name included) as it was.
  const uint8_t* data = buffer ? buffer->Data() : nullptr;
  const uint32_t length = buffer ? buffer->Length() : 0;
  const uint32_t base = C3dAnimElement::GetRecordSize();
  // Testing offset against length first keeps the unsigned subtraction from wrapping round. The 4
  // extra bytes make sure the version can be read.
  if (!data || offset > length || length - offset < base + 4) return kResultBadFormat;
  uint32_t byteOrder = 0;
  byteorder::Get(data, length, offset, Endian::Little, byteOrder);
  // The order word is read as little-endian, so 1 means a little-endian record. A 1 stored
  // big-endian reads as 16777216 and selects big-endian, as does every value other than 1.
  const Endian order = byteOrder != 1 ? Endian::Big : Endian::Little;
  uint32_t version = 0;
  byteorder::Get(data, length, offset + base, order, version);
  if (version != 1 && version != 2) return kResultBadFormat;
  const uint32_t own = version == 2 ? kOwnRecordSize : kVersion1RecordSize;
  if (length - offset - base < own) return kResultBadFormat;
  if (version == 2) {
    uint32_t stars = 0, comets = 0;
    byteorder::Get(data, length, offset + base + kStarCountOffset, order, stars);
    byteorder::Get(data, length, offset + base + kStarCountOffset + 4, order, comets);
    // The counts are signed fields but are read here as unsigned, so a negative one is refused
    // too: -1 reads as 4294967295.
    if (stars > kMostStars || comets > kMostStars) return kResultBadFormat;
  }
  // Allocated before the base class reads anything, so running out of memory still leaves the sky
  // untouched.
  auto* state = new (std::nothrow) SkyReadState;
  if (!state) return kResultOutOfMemory;

  const int32_t result = C3dAnimElement::ReadRecord(buffer, offset);
  if (result != kResultOK) {
    delete state;
    return result;
  }
  // The base call is expected to have moved offset past the element record, so the sky's version
  // field now lies at data + offset.
  CByteReader in(data + offset, own, order);
  in.Skip(4);  // version
  flags_ = in.U32();
  VisitFirstFields(
      in, params_, [](CByteReader& r, CRGBColor& c) { ReadColor(r, c); },
      [](CByteReader& r, double& v) { v = r.F64(); });
  for (FourCC& kind : state->textureKinds) kind = in.U32();
  for (int32_t& id : state->textureIds) id = in.I32();
  // A version-1 record ends its read fields at the texture ids. The later parameters, the wind and
  // the star fields then keep the values the sky already had.
  if (version == 2) {
    for (uint32_t& id : state->trackIds) id = in.U32();
    for (double& v : params_.fromMoon) v = in.F64();
    params_.windDir = in.F64();
    params_.windSpeed = in.F64();
    params_.windTurb = in.F64();
    starSeed_ = in.U32();
    starCount_ = in.I32();
    cometCount_ = in.I32();
  }
  // The sky takes over the state here; until this point each failure path has to delete it.
  SetReadState(state);
  offset += own;
  return kResultOK;
}

// Writes the element record and then the sky's record, always as version 2 and little-endian,
// whatever version was read.
int32_t C3dBaseSky::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t result = C3dAnimElement::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The sky's whole record must fit behind the element record, reserved tail included, before a
  // byte of it is written.
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kOwnRecordSize, Endian::Little);
  out.U32(2);
  out.U32(flags_);
  VisitFirstFields(
      out, params_, [](CByteWriter& w, const CRGBColor& c) { WriteColor(w, c); },
      [](CByteWriter& w, const double& v) { w.F64(v); });
  // An empty cloud layer is stored as kind 0 and id 0, which ReadElement takes as no texture.
  for (const C3dTexture* texture : clouds_) out.U32(texture ? texture->GetKind() : 0);
  for (const C3dTexture* texture : clouds_) out.I32(texture ? texture->Id() : 0);
  // The track ids start exactly where the version-1 fields stop, so one sequential write serves
  // both parts.
  static_assert(kTrackIdsOffset == kVersion1Fields);
  for (int32_t p = 0; p < kSkyParamCount; ++p) out.U32(StoredTrackId(p));
  for (double v : params_.fromMoon) out.F64(v);
  out.F64(params_.windDir);
  out.F64(params_.windSpeed);
  out.F64(params_.windTurb);
  out.U32(starSeed_);
  out.I32(starCount_);
  out.I32(cometCount_);
  // Catches a field list that no longer adds up: 43 track ids take the position from 244 to 416,
  // the 23 doubles to 600, and the seed and two counts to 612.
  if (out.Position() != kReservedOffset) return kResultOutOfRange;
  out.Zeros(kOwnRecordSize - kReservedOffset);
  offset += kOwnRecordSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

// Second stage of loading: resolves the ids ReadRecord noted into cloud textures and parameter
// tracks. Without a pending read state there is nothing to resolve and the base result stands.
int32_t C3dBaseSky::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dAnimElement::ReadElement(system, buffer, id);
  if (result != kResultOK || !readState_) return result;
  auto* environment = dynamic_cast<CResourceEnv*>(system);
  for (int32_t i = 0; i < 2; ++i) {
    const FourCC kind = readState_->textureKinds[i];
    const int32_t textureId = readState_->textureIds[i];
    if (kind == 0 || textureId == 0) continue;
    C3dBaseTexture* loaded = nullptr;
    result = C3dBaseTexture::LoadTextureById(kind, textureId, environment, loaded);
    if (result != kResultOK) return result;
    auto* texture = dynamic_cast<C3dTexture*>(loaded);
    // The cast gives null both for another texture class and for a null result, and deleting null
    // does nothing, so one branch covers both.
    if (!texture) {  // a cloud layer is drawn by a procedural texture only
      delete loaded;
      return kResultBadFormat;
    }
    SetCloudTexture(i, nullptr);
    SetCloudTexture(i, texture);
  }
  for (int32_t p = 0; p < kSkyParamCount; ++p) {
    const uint32_t trackId = readState_->trackIds[p];
    // An id of 0 means no stored track. An id stored for a parameter that cannot be keyed is
    // ignored rather than treated as an error.
    if (trackId == 0 || !CSkyParams::HasTrack(p)) continue;
    result = ReadParamTrack(system, buffer, p, ParamEntryName(p), trackId,
                            CSkyParams::IsColor(p) ? &ReadColorTrackEntry : &ReadScalarTrackEntry);
    if (result != kResultOK) return result;
  }
  // The ids are used up, so the state is dropped; a later ReadElement needs a new ReadRecord
  // first.
  SetReadState(nullptr);
  return kResultOK;
}

// Writes the loose cloud textures and the tracks as entries of their own before the base class
// writes the element.
int32_t C3dBaseSky::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  for (C3dTexture* texture : clouds_) {
    if (!texture || texture->OwningTable()) continue;
    // The sky's record refers to a texture by its id and ReadElement skips id 0, so a texture
    // without an id would be lost on loading.
    if (texture->Id() == 0) {
      const int32_t fresh = ElementIds::Allocate();
      texture->SetId(fresh);
      ElementIds::Release(fresh);  // the texture holds it now
    }
    const int32_t result = texture->WriteElement(environment, buffer);
    if (result != kResultOK) return result;
  }
  for (int32_t p = 0; p < kSkyParamCount; ++p) {
    if (!CSkyParams::HasTrack(p)) continue;
    const int32_t result =
        WriteParamTrack(environment, buffer, p, ParamEntryName(p),
                        CSkyParams::IsColor(p) ? &WriteColorTrackEntry : &WriteScalarTrackEntry);
    if (result != kResultOK) return result;
  }
  return C3dAnimElement::WriteElement(environment, buffer);
}
