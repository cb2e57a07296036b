// The material's stored record: the 712-byte material part after the element record, the
// textures it refers to by (kind code, id), and the entries of its tracks.
#include <memory>
#include <new>

#include "materials/C3dBaseTexture.h"
#include "materials/CChannelTracks.h"
#include "materials/CTextureRefTable.h"
#include "quorl/ByteOrder.h"
#include "quorl/CHolder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/animation/ElementIds.h"
#include "scene/animation/TrackEntries.h"
#include "scene/animation/ValueTrackEntry.h"

namespace {

// The entry types of the parameters' tracks (13, the flags, never has one).
const char* const kMaterialTrackNames[C3dBaseMaterial::kParamCount] = {
    "Mat_eDiffuseC", "Mat_eAmbientC", "Mat_eSpecularC", "Mat_eSpecExp",  "Mat_eTransC",
    "Mat_eDiffuse",  "Mat_eAmbient",  "Mat_eSpecular",  "Mat_eTrans",    "Mat_eReflect",
    "Mat_eBump",     "Mat_eMetallic", "Mat_eHTDensity", "Mat_eMatFlags", "Mat_eVolC",
    "Mat_eRefract",  "Mat_eHTEdge",   "Mat_eHTSharp",   "Mat_eHTQuality"};

// Six reference words and the driver word take 28 bytes. A colour channel adds seven floats (28 +
// 28 = 56), a value channel three (28 + 12 = 40). Changing ReadHead or ReadFloats means changing
// these sizes too, as the key records are built from them.
constexpr uint32_t kColorChannelSize = 56;
constexpr uint32_t kValueChannelSize = 40;
constexpr uint32_t kColorKeyRecord = trackentry::kKeyHeadSize + kColorChannelSize;  // 100
constexpr uint32_t kValueKeyRecord = trackentry::kKeyHeadSize + kValueChannelSize;  // 84

// Slot references, driver word: the head of every stored channel.
void ReadHead(CByteReader& in, uint32_t refs[6], uint32_t& driver) {
  // The words come in pairs: slot k has its kind code at refs[2k] and its id at refs[2k + 1], the
  // order WriteHead stores them in.
  for (int32_t i = 0; i < 6; ++i) refs[i] = in.U32();
  driver = in.U32();
}

// Each slot's texture as its kind code and id (0, 0 when empty), then the driver word.
void WriteHead(CByteWriter& out, const CMatChannel& channel) {
  for (const C3dBaseTexture* texture : channel.slot) {
    out.U32(texture ? texture->GetKind() : 0);
    out.U32(texture ? uint32_t(texture->Id()) : 0);
  }
  out.U32(channel.driver);
}

// The order of value, second value and blend must stay the same as in WriteFloats; the material
// record and the track keys both go through these functions.
void ReadFloats(CByteReader& in, CColorChannel& channel) {
  for (float& v : channel.value) v = in.F32();
  for (float& v : channel.secondValue) v = in.F32();
  channel.blend = in.F32();
}

void ReadFloats(CByteReader& in, CValueChannel& channel) {
  channel.value = in.F32();
  channel.secondValue = in.F32();
  channel.blend = in.F32();
}

void WriteFloats(CByteWriter& out, const CColorChannel& channel) {
  for (float v : channel.value) out.F32(v);
  for (float v : channel.secondValue) out.F32(v);
  out.F32(channel.blend);
}

void WriteFloats(CByteWriter& out, const CValueChannel& channel) {
  out.F32(channel.value);
  out.F32(channel.secondValue);
  out.F32(channel.blend);
}

// The stored channel of a key, after the key head. Reading takes the driver word and the floats;
// the texture references are resolved afterwards by the material.
template <class Channel, uint32_t Record>
struct ChannelCodec {
  static constexpr uint32_t kRecord = Record;
  static void Read(CByteReader& in, Channel& channel) {
    // The references are read only to move past them and are then dropped, because a codec has no
    // table or resource system to resolve them with. ReadChannelTrack reads them again from the
    // same entry.
    uint32_t refs[6];
    ReadHead(in, refs, channel.driver);
    ReadFloats(in, channel);
  }
  static void Write(CByteWriter& out, const Channel& channel) {
    WriteHead(out, channel);
    WriteFloats(out, channel);
  }
};

using ColorChannelCodec = ChannelCodec<CColorChannel, kColorKeyRecord>;
using ValueChannelCodec = ChannelCodec<CValueChannel, kValueKeyRecord>;

// Relies on the colour channels being numbered before the value channels.
bool IsColorChannel(int32_t parameter) { return parameter < C3dBaseMaterial::kColorChannels; }

}  // namespace

void C3dBaseMaterial::DiscardReadState() {
  FreeRefTable();
  C3dAnimElement::DiscardReadState();
}

// Parses the whole part into locals and commits it only once the reader reports no failure, so a
// short or bad record leaves this class's channels and plain values as they were. The references
// and track ids stay in refTable_ for ReadElement, which turns them into textures and tracks.
int32_t C3dBaseMaterial::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t element = C3dAnimElement::ReadRecord(buffer, offset);
  if (element != kResultOK) return element;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is compared first because the subtraction is unsigned and would wrap for an offset
  // past the end. The part size is the sum of the fields below: 8 for version and flags, 5 x 56
  // for colours, 8 x 40 for values, 28 for plain floats and 19 x 4 for track ids, 712 in all.
  if (!data || offset > length || length - offset < kMaterialPartSize) return kResultBadFormat;
  // Reading each word in the writer's order is the same as swapping it in place first.
  CByteReader in(data + offset, kMaterialPartSize, RecordIsSwapped() ? Endian::Big : Endian::Little);
  auto table = std::unique_ptr<CTextureRefTable>(new CTextureRefTable);
  if (!table || !table->loaded.IsValid()) return kResultOutOfMemory;
  (void)in.U32();  // version
  const uint32_t flags = in.U32();
  CColorChannel colors[kColorChannels];
  CValueChannel values[kValueChannels];
  for (int32_t c = 0; c < kColorChannels; ++c) {
    ReadHead(in, table->refs[c], colors[c].driver);
    ReadFloats(in, colors[c]);
  }
  for (int32_t v = 0; v < kValueChannels; ++v) {
    ReadHead(in, table->refs[kColorChannels + v], values[v].driver);
    ReadFloats(in, values[v]);
  }
  // Volume colour in 0 to 2, then refraction, edge, sharpness and quality, as WriteRecord puts
  // them out.
  float plain[7];
  for (float& v : plain) v = in.F32();
  // One id per parameter, in parameter order; ReadElement takes 0 to mean that the parameter has
  // no track.
  for (uint32_t& id : table->trackIds) id = in.U32();
  if (in.Failed()) return kResultBadFormat;

  flags_ = flags;
  // The record describes each channel whole: textures come back only through its references.
  // The cache goes first, since it would name textures the channels let go.
  DeleteTextureCache();
  for (int32_t c = 0; c < kColorChannels; ++c) colors_[c] = std::move(colors[c]);
  for (int32_t v = 0; v < kValueChannels; ++v) values_[v] = std::move(values[v]);
  for (int32_t i = 0; i < 3; ++i) volumeColor_[i] = plain[i];
  refract_ = plain[3];
  htEdge_ = plain[4];
  htSharp_ = plain[5];
  htQuality_ = plain[6];
  // Without a volume bit the stored density and its textures are dropped and the volume settings
  // return to fixed values, whatever the record held.
  if ((flags_ & kVolumeBits) == 0) {
    CValueChannel& density = values_[kHtDensity - kColorChannels];
    density.ReleaseTextures();
    density.value = 0.0f;
    htEdge_ = 0.0f;
    htSharp_ = 1.0f;
    htQuality_ = 0.75f;
  }
  offset += kMaterialPartSize;
  FreeRefTable();
  refTable_ = std::move(table);
  return kResultOK;
}

// Writes the channels by reference only, so the textures must have their ids and the tracks must
// be written before this runs; WriteElement sees to both.
int32_t C3dBaseMaterial::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  // Only a whole write knows the track ids; a record without them would lose the animation.
  if (!refTable_) return kNoReferenceTable;
  const int32_t element = C3dAnimElement::WriteRecord(buffer, offset);
  if (element != kResultOK) return element;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kMaterialPartSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kMaterialPartSize, Endian::Little);
  out.U32(1);  // version
  out.U32(flags_);
  for (const CColorChannel& channel : colors_) {
    WriteHead(out, channel);
    WriteFloats(out, channel);
  }
  for (const CValueChannel& channel : values_) {
    WriteHead(out, channel);
    WriteFloats(out, channel);
  }
  for (float v : volumeColor_) out.F32(v);
  for (float v : {refract_, htEdge_, htSharp_, htQuality_}) out.F32(v);
  for (uint32_t id : refTable_->trackIds) out.U32(id);
  offset += kMaterialPartSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

// Adds the textures held by the keys of the channel tracks. A key may hold a texture that no
// channel shows at the moment, and without this pass its reference would name a texture that was
// not written.
int32_t C3dBaseMaterial::CollectKeyTextures(bool assignIds) {
  if (!refTable_) return kNoReferenceTable;
  for (int32_t c = 0; c < kChannelCount && HasTracks(); ++c) {
    CAnimTrack* track = Tracks().GetTrack(c);
    if (!track) continue;
    for (int32_t i = 0; i < track->KeyCount(); ++i) {
      for (C3dBaseTexture* texture : ChannelOfKey(*track->Key(i), c).slot) {
        const int32_t result = refTable_->Add(texture, assignIds);
        if (result != kResultOK) return result;
      }
    }
  }
  return kResultOK;
}

// Writes one parameter's track as its own entry. A missing or empty track counts as success and
// records no id.
int32_t C3dBaseMaterial::WriteChannelTrack(int32_t parameter, CResourceEnv* environment,
                                           CSubscriber* buffer) {
  CAnimTrack* track = HasTracks() ? Tracks().GetTrack(parameter) : nullptr;
  if (!track || track->KeyCount() == 0) return kResultOK;
  CTrackWriteRecord record;
  record.track = track;
  record.environment = environment;
  record.buffer = buffer;
  record.key = CResRef(kMaterialTrackNames[parameter], track->EntryId());
  int32_t result;
  // Parameters 0 to 4 store colour channels and 5 to 12 value channels, both with texture
  // references. The volume colour has its own entry form, and what remains is written as single
  // 32-bit values. ReadChannelTrack must choose the same way.
  if (parameter < kColorChannels)
    result = trackentry::WriteValueTrack<CColorChannelTrack, ColorChannelCodec>(
        record, static_cast<CColorChannelTrack*>(track));
  else if (parameter < kChannelCount)
    result = trackentry::WriteValueTrack<CValueChannelTrack, ValueChannelCodec>(
        record, static_cast<CValueChannelTrack*>(track));
  else if (parameter == kParamVolumeColor)
    result = WriteColorTrackEntry(record);
  else
    result = WriteTrackEntry32(record);
  // Recorded only after the entry was written, so the material record does not name a track whose
  // write failed.
  if (result == kResultOK) refTable_->trackIds[parameter] = uint32_t(track->EntryId());
  return result;
}

// Saves in order of dependence: gather textures and give them ids, write the textures, write the
// tracks, then the material itself. The track keys store texture ids and the record stores track
// ids, so an earlier step cannot move behind a later one. The first error stops the remaining
// steps, and the table is freed either way.
int32_t C3dBaseMaterial::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  if (!environment || !buffer) return kResultNotHandled;
  FreeRefTable();
  refTable_.reset(new CTextureRefTable);
  if (!refTable_ || !refTable_->loaded.IsValid()) {
    FreeRefTable();
    return kResultOutOfMemory;
  }
  // Applies only to a material that has no id and no table that owns it.
  if (Id() == 0 && !OwningTable()) {
    const int32_t fresh = ElementIds::Allocate();
    SetId(fresh);
    ElementIds::Release(fresh);  // the material holds it now
  }
  int32_t result = kResultOK;
  for (int32_t c = 0; c < kChannelCount && result == kResultOK; ++c)
    for (C3dBaseTexture* texture : Channel(c).slot)
      if (result == kResultOK) result = refTable_->Add(texture, true);
  if (result == kResultOK) result = CollectKeyTextures(true);
  for (uint32_t i = 0; i < refTable_->loaded.Count() && result == kResultOK; ++i)
    result = refTable_->loaded[i].texture->WriteElement(environment, buffer);
  for (int32_t p = 0; p < kParamCount && result == kResultOK; ++p)
    if (p != kParamFlags) result = WriteChannelTrack(p, environment, buffer);
  // Comes last because WriteRecord takes the track ids from the table, which must also stay alive
  // until this call returns.
  if (result == kResultOK) result = C3dAnimElement::WriteElement(environment, buffer);
  FreeRefTable();
  return result;
}

// Fills a channel's slots from stored kind and id pairs. The table is asked first, so channels and
// keys that name the same pair share one texture object rather than loading it again. A kind of 0
// leaves the slot untouched. Needs refTable_ to be set.
int32_t C3dBaseMaterial::ResolveTextures(CMatChannel& channel, const uint32_t refs[6], CSpoolSys* system) {
  for (int32_t k = 0; k < 3; ++k) {
    const FourCC kind = refs[2 * k];
    const uint32_t id = refs[2 * k + 1];
    if (kind == 0) continue;
    C3dBaseTexture* texture = refTable_->Find(kind, id);
    if (!texture) {
      const int32_t result =
          C3dBaseTexture::LoadTextureById(kind, int32_t(id), dynamic_cast<CResourceEnv*>(system), texture);
      // A texture that is not in the document leaves its slot empty.
      if (result == kResultNotFound) continue;
      if (result != kResultOK) return result;
      channel.SetTexture(texture, k);  // the slot's use keeps it alive from here on
      // Entered under the pair as stored, since that is what later references are looked up by.
      const int32_t added = refTable_->AddAs(kind, id, texture);
      if (added != kResultOK) return added;
      continue;
    }
    channel.SetTexture(texture, k);
  }
  return kResultOK;
}

// Reads one track in two passes: the codec fills the keys' drivers and floats, then the same
// buffer is read again for the texture references, which are resolved key by key.
int32_t C3dBaseMaterial::ReadChannelTrack(int32_t parameter, CSpoolSys* system, CSubscriber* buffer,
                                          uint32_t id) {
  const int32_t made = CreateTrack(parameter);
  if (made != kResultOK) return made;
  CAnimTrack* track = Tracks().GetTrack(parameter);
  if (!track) return kResultOK;  // the flags have no track
  CTrackReadRecord record;
  record.track = track;
  record.system = system;
  record.buffer = buffer;
  record.key = CResRef(kMaterialTrackNames[parameter], int32_t(id));
  // Keys already on the track stay out of the second pass: with 2 before and 5 after, count is 3
  // and the new keys are 2 to 4.
  const int32_t first = track->KeyCount();
  int32_t result;
  if (IsColorChannel(parameter))
    result = trackentry::ReadValueTrack<CColorChannelTrack, ColorChannelCodec>(record);
  else if (parameter < kChannelCount)
    result = trackentry::ReadValueTrack<CValueChannelTrack, ValueChannelCodec>(record);
  else if (parameter == kParamVolumeColor)
    result = ReadColorTrackEntry(record);
  else
    result = ReadTrackEntry32(record);
  if (result != kResultOK) return result;
  // The track keeps its entry id, which WriteChannelTrack and DeleteFromFile use to name the
  // entry.
  track->SetEntryId(int32_t(id));
  // Parameters from 13 on have no texture slots, so there are no references to resolve.
  if (parameter >= kChannelCount) return kResultOK;

  // The keys' texture references, from the entry the reader left in the buffer (its layout
  // checked there).
  const uint32_t recordSize = IsColorChannel(parameter) ? kColorKeyRecord : kValueKeyRecord;
  const int32_t count = track->KeyCount() - first;
  struct KeyRefs {
    uint32_t refs[6];
  };
  // The references are copied out so that the buffer is held only while it is parsed; textures are
  // loaded after the hold has ended.
  std::unique_ptr<KeyRefs[]> keyRefs(count > 0 ? new (std::nothrow) KeyRefs[size_t(count)] : nullptr);
  if (count > 0 && !keyRefs) return kResultOutOfMemory;
  {
    CHolder hold(buffer);
    if (!hold.IsHeld()) return QuorlError_(buffer->Error());
    const uint8_t* data = buffer->Data();
    const size_t length = buffer->Length();
    CByteReader in(data, length, trackentry::OrderOf(data, length, 4));
    for (int32_t i = 0; i < count; ++i) {
      // Skips the entry header, the earlier records and this key's head. For colour key 2 that is
      // the header size + 200 + 44.
      in.Seek(trackentry::kHeaderSize + size_t(i) * recordSize + trackentry::kKeyHeadSize);
      uint32_t driver = 0;
      ReadHead(in, keyRefs[size_t(i)].refs, driver);
    }
    if (in.Failed()) return kResultBadFormat;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t resolved =
        ResolveTextures(ChannelOfKey(*track->Key(first + i), parameter), keyRefs[size_t(i)].refs, system);
    if (resolved != kResultOK) return resolved;
  }
  return kResultOK;
}

// The base read comes first; if it leaves a reference table, the channels' slots and the tracks
// are completed from it. The texture flag, cache and preparation follow once all textures are in
// place.
int32_t C3dBaseMaterial::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  const int32_t element = C3dAnimElement::ReadElement(system, buffer, id);
  if (element != kResultOK) return element;
  if (refTable_) {
    int32_t result = kResultOK;
    for (int32_t c = 0; c < kChannelCount && result == kResultOK; ++c) {
      result = ResolveTextures(Channel(c), refTable_->refs[c], system);
      if (result == kResultOK && refTable_->trackIds[c] != 0)
        result = ReadChannelTrack(c, system, buffer, refTable_->trackIds[c]);
    }
    // Starts after the flags parameter, which has no track.
    for (int32_t p = kParamVolumeColor; p < kParamCount && result == kResultOK; ++p)
      if (refTable_->trackIds[p] != 0) result = ReadChannelTrack(p, system, buffer, refTable_->trackIds[p]);
    // Freed before the result is looked at, so a failed read does not leave the table behind.
    FreeRefTable();
    if (result != kResultOK) return result;
  }
  if ((flags_ & kCurrentFormat) == 0) {
    // Older files kept no second values for the value channels but the density.
    flags_ |= kCurrentFormat;
    // The keys are changed along with the channel, since a key's channel record replaces the
    // material's own when the track is evaluated.
    for (int32_t c = kDiffuse; c < kHtDensity; ++c) {
      auto bringUp = [](CValueChannel& channel) {
        channel.secondValue = 1.0f;
        channel.blend = 1.0f;
      };
      bringUp(values_[c - kColorChannels]);
      if (CAnimTrack* track = HasTracks() ? Tracks().GetTrack(c) : nullptr)
        for (int32_t i = 0; i < track->KeyCount(); ++i)
          bringUp(static_cast<CValueChannelKey*>(track->Key(i))->value);
    }
  }
  UpdateTexturedFlag();
  // A cache error is returned only after the textures have been prepared.
  const int32_t cached = BuildTextureCache();
  PrepareTextures();
  return cached;
}

// Removes the stored material with its textures and track entries. An error does not stop the
// work: the remaining entries are still tried, and an earlier error is returned in preference to
// that of the material's own entry.
int32_t C3dBaseMaterial::DeleteFromFile(CSubscriber* buffer, int32_t id) {
  auto* environment = buffer ? dynamic_cast<CResourceEnv*>(buffer->System()) : nullptr;
  if (!environment) return kResultNotHandled;
  // What the stored material refers to is read into a scratch material: this one stays as it is.
  std::unique_ptr<C3dBaseMaterial> stored(Create());
  if (!stored) return kResultOutOfMemory;
  int32_t result = stored->ReadElement(environment, buffer, id);
  // A read that failed early may still hold its reference table.
  stored->DiscardReadState();
  // Gathers textures from channels and keys before anything is deleted, each with the kind and id
  // it is stored under.
  CTextureRefTable table;
  for (int32_t c = 0; c < kChannelCount; ++c)
    for (C3dBaseTexture* texture : stored->Channel(c).slot)
      if (texture && table.AddAs(texture->GetKind(), uint32_t(texture->Id()), texture) != kResultOK)
        result = kResultOutOfMemory;
  CTrackTable& tracks = stored->Tracks();
  for (int32_t p = 0; p < kParamCount && p < tracks.Size(); ++p) {
    CAnimTrack* track = tracks.GetTrack(p);
    if (!track) continue;
    // Only the channel parameters have keys with texture slots; the other tracks just lose their
    // entry.
    for (int32_t i = 0; i < track->KeyCount() && p < kChannelCount; ++i)
      for (C3dBaseTexture* texture : ChannelOfKey(*track->Key(i), p).slot)
        if (texture && table.AddAs(texture->GetKind(), uint32_t(texture->Id()), texture) != kResultOK)
          result = kResultOutOfMemory;
    if (!environment->RemoveResEntry(CResRef(kMaterialTrackNames[p], track->EntryId())) &&
        result == kResultOK)
      result = QuorlError_(environment->Error());
  }
  for (uint32_t i = 0; i < table.loaded.Count(); ++i) {
    const int32_t removed = table.loaded[i].texture->DeleteFromFile(buffer, int32_t(table.loaded[i].id));
    if (removed != kResultOK && result == kResultOK) result = removed;
  }
  const int32_t own = C3dAnimElement::DeleteFromFile(buffer, id);
  return result != kResultOK ? result : own;
}
