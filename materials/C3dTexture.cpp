/*
 * Connects one texture record to the scene's element machinery, so that it can be stored, copied,
 * animated and evaluated at a point. The overrides let the base class handle the mapping part and
 * add the record and its track. When a copy or a read replaces the record, Prepare rebuilds its
 * derived fields. Reading takes two steps: ReadRecord notes the track's stored id, and ReadElement
 * then loads that track and clears the note. Evaluating a query works through the caller's context
 * and leaves the record alone, while EvaluateComponent also writes its result into the record.
 */
#include "materials/C3dTexture.h"

#include <algorithm>
#include <cmath>

#include "materials/CTextureQuery.h"
#include "materials/CTxtDataTrack.h"
#include "materials/StoredTxtData.h"
#include "materials/texture/TxtEvaluate.h"
#include "quorl/ByteOrder.h"
#include "quorl/CMemBlock.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "scene/animation/TrackEntries.h"

namespace {
// Reading and writing the record track both use this name; changing it would cut stored textures
// off from their tracks.
const char* const kTxtDataTrackName = "3dTxt_TxtData";
}  // namespace

C3dTexture* C3dTexture::Create() { return NewElementWithDefaults<C3dTexture>(); }

C3dTexture::~C3dTexture() = default;

int32_t C3dTexture::CopyTo(C3dElement* destination) const {
  const int32_t result = C3dBaseTexture::CopyTo(destination);
  if (result != kResultOK) return result;
  // A destination of another kind takes just the base fields and still reports success.
  if (auto* texture = dynamic_cast<C3dTexture*>(destination)) {
    texture->textureData_ = textureData_;
    texture->Prepare(false);
  }
  return kResultOK;
}

void C3dTexture::SetDefaults() {
  C3dBaseTexture::SetDefaults();
  Prepare(false);
}

void C3dTexture::DiscardReadState() {
  hasReadState_ = false;
  readTrackId_ = 0;
  C3dBaseTexture::DiscardReadState();
}

int32_t C3dTexture::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dBaseTexture::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is compared first because the unsigned subtraction would wrap if it lay past the
  // end.
  if (!data || offset > length || length - offset < kTexturePartSize) return kResultBadFormat;
  CByteReader in(data + offset, kTexturePartSize, RecordIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.U32();  // version
  // Parsed into a local, so a bad part leaves textureData_ as it was, although the base fields
  // have been read by then.
  CTxtData record;
  if (!ReadStoredTxtData(in, record)) return kResultBadFormat;
  const uint32_t trackId = in.U32();
  if (in.Failed()) return kResultBadFormat;
  textureData_ = record;
  readTrackId_ = trackId;
  hasReadState_ = true;
  offset += kTexturePartSize;
  Prepare(true);
  return kResultOK;
}

int32_t C3dTexture::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dBaseTexture::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kTexturePartSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kTexturePartSize, Endian::Little);
  out.U32(1);  // version
  WriteStoredTxtData(out, textureData_);
  out.U32(StoredTrackId(kParamTxtData));
  offset += kTexturePartSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

int32_t C3dTexture::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dBaseTexture::ReadElement(system, buffer, id);
  if (result != kResultOK || !hasReadState_) return result;
  const uint32_t stored = readTrackId_;
  // Id 0 stands for a texture without a record track. If reading the track fails, the pending id
  // stays until DiscardReadState.
  if (stored != 0) {
    result = ReadParamTrack(system, buffer, kParamTxtData, kTxtDataTrackName, stored, &ReadTxtDataTrackEntry);
    if (result != kResultOK) return result;
  }
  hasReadState_ = false;
  readTrackId_ = 0;
  return kResultOK;
}

int32_t C3dTexture::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  // The track is stored ahead of the element because the record holds the track's stored id, which
  // WriteRecord asks for.
  const int32_t result =
      WriteParamTrack(environment, buffer, kParamTxtData, kTxtDataTrackName, &WriteTxtDataTrackEntry);
  if (result != kResultOK) return result;
  return C3dBaseTexture::WriteElement(environment, buffer);
}

int32_t C3dTexture::CreateTrack(int32_t parameter) {
  const int32_t result = C3dBaseTexture::CreateTrack(parameter);
  // An existing track is left alone, so a repeated call succeeds without making a second one.
  if (result != kResultOK || parameter != kParamTxtData || Tracks().GetTrack(parameter)) return result;
  auto* track = new CTxtDataTrack;
  if (!track) return kResultOutOfMemory;
  track->SetParameter(parameter);
  track->BindLiveValue(&textureData_);
  track->SetInterpolator(CTxtDataLerp::Shared(), false);
  if (!track->IsValid() || Tracks().SetTrack(track) != kResultOK) {
    delete track;
    return kResultOutOfMemory;
  }
  return kResultOK;
}

void C3dTexture::BindTracks() {
  C3dBaseTexture::BindTracks();
  // The track works on the record through a pointer, which has to lead to this texture's own
  // record.
  if (CAnimTrack* track = Tracks().GetTrack(kParamTxtData)) track->SetLiveValue(&textureData_);
}

int32_t C3dTexture::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter == kParamTxtData) return GetParamDescription(kParamsProceduralTexture, 0, text);
  return C3dBaseTexture::GetParamName(parameter, text);
}

int32_t C3dTexture::Evaluate(double time, bool& changed, int32_t parameter) {
  if (!HasTracks()) return kResultOK;
  return C3dBaseTexture::Evaluate(time, changed, parameter);
}

int32_t C3dTexture::EvaluateRange(double time, bool& changed, int32_t first, int32_t last) {
  if (!HasTracks()) return kResultOK;
  return C3dBaseTexture::EvaluateRange(time, changed, first, last);
}

int32_t C3dTexture::Evaluate(CTextureQuery& query, const double hit[3], CTxtContext& context) const {
  // With hit = (0.3, -0.8, 0.52), slope is 1 - 0.8 = 0.2 and lateral is 0.6; hit[0] from 0.5 up
  // gives lateral 1, and negative values give 0.
  context.slope = 1.0 - std::fabs(hit[1]);
  // Read before the mirroring below, so height keeps the point's sign.
  context.height = query.point[1];
  context.lateral = std::clamp(2.0 * hit[0], 0.0, 1.0);
  bool negated[3] = {false, false, false};
  // Mirroring evaluates the pattern at absolute coordinates: x = -0.25 samples 0.25. The pattern
  // there runs the other way along x, so negated marks the axes whose gradient is flipped later.
  // The query's point stays folded after the call.
  if (query.mirror == 1) {
    for (int i = 0; i < 3; ++i) {
      if (query.point[i] < 0.0) {
        query.point[i] = -query.point[i];
        negated[i] = true;
      }
    }
  }
  EvaluateTxtData(query.point[0], query.point[1], query.point[2], textureData_, context);
  const CTxtResult& result = context.result;
  // Scales a byte to 0..1 by about 1/255: 0x80 gives roughly 0.502.
  query.color[0] = float((result.color >> 16) & 0xff) * 0.003921569f;
  query.color[1] = float((result.color >> 8) & 0xff) * 0.003921569f;
  query.color[2] = float(result.color & 0xff) * 0.003921569f;
  query.value = result.value;
  if (query.mode == CTextureQuery::kBumpQuery) {
    double g[3] = {result.gradient[0], result.gradient[1], result.gradient[2]};
    for (int i = 0; i < 3; ++i)
      if (negated[i]) g[i] = -g[i];
    if (MappingMode() == kMapObjectBox || MappingMode() == kMapWorld) {
      for (int i = 0; i < 3; ++i) query.gradient[i] = g[i];
    } else {
      // Surface mappings carry the gradient along the directions in which u and v grow.
      for (int i = 0; i < 3; ++i) query.gradient[i] = query.tangentU[i] * g[0] + query.tangentV[i] * g[1];
    }
  }
  return kResultOK;
}

void C3dTexture::EvaluateComponent(double x, double y, double z, int32_t n, CTxtContext& context) {
  ::EvaluateComponent(x, y, z, n, textureData_, context);
  textureData_.result = context.result;
}

int32_t C3dTexture::Clone(C3dBaseTexture*& out) const {
  // Cleared first, so both failure paths below leave the caller with null.
  out = nullptr;
  C3dTexture* copy = Create();
  if (!copy) return kResultOutOfMemory;
  const int32_t result = CopyTo(copy);
  if (result != kResultOK) {
    delete copy;
    return result;
  }
  out = copy;
  return kResultOK;
}

bool C3dTexture::IsSameAs(const C3dBaseTexture& other) const {
  if (&other == this) return true;
  if (!C3dBaseTexture::IsSameAs(other)) return false;
  const auto* texture = dynamic_cast<const C3dTexture*>(&other);
  return texture && TxtDataEqual(textureData_, texture->textureData_);
}
