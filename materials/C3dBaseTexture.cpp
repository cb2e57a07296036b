/*
 * Keeps a texture's placement (mapping mode and flags, scale, offset, rotation), stores it as a
 * fixed-size part behind the animated element's own record, and lets a track drive each of the
 * four. Reading takes two steps: ReadRecord fills the values and parks the stored track ids in
 * readState_, then ReadElement loads the tracks those ids name and drops the state. Writing runs
 * the other way, tracks before the element, because the record carries their ids. The tracks work
 * on the member fields through bound addresses, so they must be bound to this object's own fields.
 */
#include "materials/C3dBaseTexture.h"

#include <initializer_list>

#include "materials/C3dCImageList.h"
#include "quorl/ByteOrder.h"
#include "quorl/CMemBlock.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/CQuatSlerp.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "scene/animation/TrackEntries.h"
#include "scene/animation/ValueTrackEntry.h"

namespace {

// The entry types of the mapping parameters' tracks.
const char* const kTextureTrackNames[C3dBaseTexture::kBaseParamCount] = {"Btx_eMapping", "Btx_eTrnScale",
                                                                         "Btx_eTrnOffset", "Btx_eTrnRot"};

// The value part of a stored mapping key, after the common 44-byte key head.
struct MappingCodec {
  // Read and Write must take the two words in the same order, mode before flags, or stored keys
  // come back with them exchanged.
  static constexpr uint32_t kRecord = C3dBaseTexture::kMappingKeyRecord;
  static void Read(CByteReader& in, CMappingValue& v) {
    v.mode = in.I32();
    v.flags = in.U32();
  }
  static void Write(CByteWriter& out, const CMappingValue& v) {
    out.I32(v.mode);
    out.U32(v.flags);
  }
};

}  // namespace

int32_t ReadMappingTrackEntry(CTrackReadRecord& record) {
  return trackentry::ReadValueTrack<CMappingTrack, MappingCodec>(record);
}

// The cast yields null when the record's track is of another type, and that null is what the
// template receives.
int32_t WriteMappingTrackEntry(CTrackWriteRecord& record) {
  return trackentry::WriteValueTrack<CMappingTrack, MappingCodec>(record,
                                                                  dynamic_cast<CMappingTrack*>(record.track));
}

int32_t C3dBaseTexture::CreatePictureList() { return C3dCImageList::CreateShared(); }

void C3dBaseTexture::DeletePictureList() { C3dCImageList::DeleteShared(); }

// These mapping values are repeated in SetDefaults; change both together, or a fresh texture and a
// reset one will differ.
C3dBaseTexture::C3dBaseTexture() {
  mapping_ = CMappingValue{1, 0};
  scale_ = C3dVector(0.51, 0.51, 0.51);
  offset_ = C3dVector(0.0, 0.0, 0.0);
  rotation_ = C3dQuaternion(0.0, 0.0, 0.0, 1.0);
}

// A read state is still here when a read ended between ReadRecord and the end of ReadElement.
C3dBaseTexture::~C3dBaseTexture() {
  delete readState_;
  readState_ = nullptr;
}

// A destination that is not a texture still gets the base part and counts as success. A pending
// read state is not copied, so each object deletes only its own.
int32_t C3dBaseTexture::CopyTo(C3dElement* destination) const {
  const int32_t result = C3dAnimElement::CopyTo(destination);
  if (result != kResultOK) return result;
  if (auto* texture = dynamic_cast<C3dBaseTexture*>(destination)) {
    texture->mapping_ = mapping_;
    texture->scale_ = scale_;
    texture->offset_ = offset_;
    texture->rotation_ = rotation_;
    texture->spare_ = spare_;
  }
  return kResultOK;
}

void C3dBaseTexture::SetDefaults() {
  C3dAnimElement::SetDefaults();
  mapping_ = CMappingValue{1, 0};
  scale_ = C3dVector(0.51, 0.51, 0.51);
  offset_ = C3dVector(0.0, 0.0, 0.0);
  rotation_ = C3dQuaternion(0.0, 0.0, 0.0, 1.0);
  spare_ = 0.0f;
}

void C3dBaseTexture::DiscardReadState() {
  delete readState_;
  readState_ = nullptr;
  C3dAnimElement::DiscardReadState();
}

// Values are compared exactly, without tolerance: scales of 0.51 and 0.5100001 make two different
// textures, and so do a quaternion and its negation, though both turn alike. Tracks are not
// compared, only the current values.
bool C3dBaseTexture::IsSameAs(const C3dBaseTexture& other) const {
  if (&other == this) return true;
  // The rotation takes part too: channels whose textures differ only in rotation must each be
  // shaded with their own. The spare word never changes what is drawn.
  return GetKind() == other.GetKind() && mapping_.mode == other.mapping_.mode &&
         mapping_.flags == other.mapping_.flags && scale_.x == other.scale_.x && scale_.y == other.scale_.y &&
         scale_.z == other.scale_.z && offset_.x == other.offset_.x && offset_.y == other.offset_.y &&
         offset_.z == other.offset_.z && rotation_.x == other.rotation_.x &&
         rotation_.y == other.rotation_.y && rotation_.z == other.rotation_.z &&
         rotation_.w == other.rotation_.w;
}

int32_t C3dBaseTexture::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dAnimElement::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is tested first because the subtraction is unsigned: with length 100 and offset 120
  // it would wrap to a huge number and pass the size test.
  if (!data || offset > length || length - offset < kMappingPartSize) return kResultBadFormat;
  // Reading each field in the writer's order is the same as swapping it in place first.
  CByteReader in(data + offset, kMappingPartSize, RecordIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.U32();  // version
  // Everything is parsed into locals and assigned to the members only at the end, so a part that
  // is too short leaves the mapping and any earlier read state as they were.
  CMappingValue mapping;
  mapping.mode = in.I32();
  mapping.flags = in.U32();
  C3dVector scale, offsetVector;
  scale.x = in.F64();
  scale.y = in.F64();
  scale.z = in.F64();
  offsetVector.x = in.F64();
  offsetVector.y = in.F64();
  offsetVector.z = in.F64();
  C3dQuaternion rotation(0.0, 0.0, 0.0, 1.0);
  rotation.x = in.F64();
  rotation.y = in.F64();
  rotation.z = in.F64();
  rotation.w = in.F64();
  auto* state = new TextureReadState;
  if (!state) return kResultOutOfMemory;
  // The ids cannot be resolved here, as no file system is at hand; they wait for ReadElement.
  for (uint32_t& id : state->trackIds) id = in.U32();
  const float spare = in.F32();
  mapping_ = mapping;
  scale_ = scale;
  offset_ = offsetVector;
  rotation_ = rotation;
  spare_ = spare;
  delete readState_;
  readState_ = state;
  offset += kMappingPartSize;
  return kResultOK;
}

int32_t C3dBaseTexture::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dAnimElement::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kMappingPartSize) return kResultOutOfRange;
  // The writer always stores little-endian; only the reader has to deal with both byte orders.
  CByteWriter out(data + offset, kMappingPartSize, Endian::Little);
  out.U32(1);  // version
  out.I32(mapping_.mode);
  out.U32(mapping_.flags);
  // The order x, y, z of scale, then of offset, then x, y, z, w of rotation is the one ReadRecord
  // expects.
  for (double v : {scale_.x, scale_.y, scale_.z, offset_.x, offset_.y, offset_.z}) out.F64(v);
  for (double v : {rotation_.x, rotation_.y, rotation_.z, rotation_.w}) out.F64(v);
  for (int32_t parameter = 0; parameter < kBaseParamCount; ++parameter) out.U32(StoredTrackId(parameter));
  out.F32(spare_);
  // The fields above fill 112 bytes: version 4, mode and flags 8, six doubles 48, four doubles 32,
  // four track ids 16, spare 4. A field added before this line must raise the 112 by its size, so
  // that the part still ends at kMappingPartSize.
  out.Zeros(kMappingPartSize - 112);
  offset += kMappingPartSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

int32_t C3dBaseTexture::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dAnimElement::ReadElement(system, buffer, id);
  // Without a read state there are no track ids to follow, so the base's result stands.
  if (result != kResultOK || !readState_) return result;
  // Indexed by parameter number, like kTextureTrackNames and the writers in WriteElement; the
  // three tables must stay in the same order.
  int32_t (*const readers[kBaseParamCount])(CTrackReadRecord&) = {
      &ReadMappingTrackEntry, &ReadVectorTrackEntry, &ReadVectorTrackEntry, &ReadOrientTrackEntry};
  for (int32_t parameter = 0; parameter < kBaseParamCount; ++parameter) {
    const uint32_t stored = readState_->trackIds[parameter];
    // An id of 0 means the parameter has no stored track and keeps its plain value.
    if (stored == 0) continue;
    result =
        ReadParamTrack(system, buffer, parameter, kTextureTrackNames[parameter], stored, readers[parameter]);
    // The read state survives this exit and goes with DiscardReadState, the next ReadRecord or the
    // destructor.
    if (result != kResultOK) return result;
  }
  delete readState_;
  readState_ = nullptr;
  return kResultOK;
}

int32_t C3dBaseTexture::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  int32_t (*const writers[kBaseParamCount])(CTrackWriteRecord&) = {
      &WriteMappingTrackEntry, &WriteVectorTrackEntry, &WriteVectorTrackEntry, &WriteOrientTrackEntry};
  for (int32_t parameter = 0; parameter < kBaseParamCount; ++parameter) {
    const int32_t result =
        WriteParamTrack(environment, buffer, parameter, kTextureTrackNames[parameter], writers[parameter]);
    if (result != kResultOK) return result;
  }
  return C3dAnimElement::WriteElement(environment, buffer);
}

// An existing track is left alone and reported as success, so repeated calls do no harm. A
// parameter outside the four creates nothing here and also returns kResultOK.
int32_t C3dBaseTexture::CreateTrack(int32_t parameter) {
  const int32_t result = C3dAnimElement::CreateTrack(parameter);
  if (result != kResultOK) return result;
  switch (parameter) {
    case kParamMapping: {
      if (Tracks().GetTrack(parameter)) return kResultOK;
      auto* track = new CMappingTrack;
      if (!track) return kResultOutOfMemory;
      track->SetParameter(parameter);
      track->BindLiveValue(&mapping_);
      // The track set takes ownership only when SetTrack succeeds; until then the track is deleted
      // here.
      if (!track->IsValid() || Tracks().SetTrack(track) != kResultOK) {
        delete track;
        return kResultOutOfMemory;
      }
      return kResultOK;
    }
    case kParamScale:
      return Tracks().GetTrack(parameter)
                 ? kResultOK
                 : Tracks().NewVectorTrack(parameter, &scale_, CDouble3Lerp::Shared());
    case kParamOffset:
      return Tracks().GetTrack(parameter)
                 ? kResultOK
                 : Tracks().NewVectorTrack(parameter, &offset_, CDouble3Lerp::Shared());
    case kParamRotation:
      return Tracks().GetTrack(parameter)
                 ? kResultOK
                 : Tracks().NewOrientTrack(parameter, &rotation_, CQuatSlerp::Shared());
    default:
      return kResultOK;
  }
}

void C3dBaseTexture::BindTracks() {
  // The addresses lose their type here, so each must stand at the number of the parameter whose
  // track expects that type: a vector track bound to the mapping would write over its neighbours.
  void* const fields[kBaseParamCount] = {&mapping_, &scale_, &offset_, &rotation_};
  for (int32_t parameter = 0; parameter < kBaseParamCount; ++parameter)
    if (CAnimTrack* track = Tracks().GetTrack(parameter)) track->SetLiveValue(fields[parameter]);
  C3dAnimElement::BindTracks();
}

int32_t C3dBaseTexture::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter >= 0 && parameter < kBaseParamCount)
    return GetParamDescription(kParamsTextureMapping, parameter, text);
  // An unknown parameter empties the text, so the caller does not go on showing an earlier name.
  text.Resize(0, false);
  return kResultNotFound;
}
