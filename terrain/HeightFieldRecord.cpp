// The height field in scene documents: its part of the element record (260 bytes, then the
// samples raw or packed), and the entries of its own parameters' tracks.
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "math/VectorBytes.h"
#include "quorl/ByteOrder.h"
#include "quorl/CHolder.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlError.h"
#include "scene/animation/BlockTrackEntries.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/CRasterLerps.h"
#include "scene/animation/CTrackTable.h"
#include "scene/animation/SampleRuns.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "scene/animation/TrackEntries.h"
#include "terrain/C3dHeightField.h"
#include "terrain/CHeightMapTrack.h"
#include "terrain/HeightFieldReadState.h"

namespace {

constexpr uint32_t kPartSize = 260;
// The offset follows from the fields before it: 8 bytes of header, three vectors of 24, two clip
// heights of 8, then the side and the symmetry flag of 4 each, 104 in all. Moving a field in
// WriteRecord means changing this and the next constant.
constexpr uint32_t kMarkerOffset = 104;
constexpr uint32_t kPackedLengthOffset = 108;
// The three forms the samples can take. WriteRecord produces raw samples or sample runs;
// ReadRecord accepts byte planes as well.
constexpr uint32_t kRawMarker = 0;
constexpr uint32_t kSampleRunsMarker = MakeFourCC("rle_");
constexpr uint32_t kBytePlanesMarker = MakeFourCC("arle");
constexpr bool kHostIsLittle = std::endian::native == std::endian::little;

// Block keys of track entries hold their words big-endian: these turn them between that and the
// host's order (the same call both ways).
void SwapWords16(CSpoolMem* block) {
  // On a big-endian host the words are already in entry order, so nothing is done; a null or empty
  // block is left alone too.
  if (!kHostIsLittle || !block || !block->Data()) return;
  uint8_t* bytes = block->Data();
  for (uint32_t i = 0; i + 1 < block->Length(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

// Reverses each group of four bytes, so 11 22 33 44 becomes 44 33 22 11. Bytes after the last
// whole group stay as they are.
void SwapWords32(CSpoolMem* block) {
  if (!kHostIsLittle || !block || !block->Data()) return;
  uint8_t* bytes = block->Data();
  for (uint32_t i = 0; i + 3 < block->Length(); i += 4) {
    std::swap(bytes[i], bytes[i + 3]);
    std::swap(bytes[i + 1], bytes[i + 2]);
  }
}

// Swaps whatever the host's order is, unlike SwapWords16, so the caller must first check that the
// orders differ.
void SwapSamples(uint8_t* bytes, uint64_t length) {
  for (uint64_t i = 0; i + 1 < length; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

// Entry i belongs to parameter kParamGradShift + i, and BindTracks and the record's track ids
// follow the same order. The names are part of the keys under which entries are stored, so a
// changed name would no longer find existing entries.
const char* const C3dHeightField::kParamNames[kOwnParamCount] = {"HF_eGradShift", "HF_eHFMem", "HF_eGradient",
                                                                 "HF_eClipMin", "HF_eClipMax"};

// Gives the size with raw samples, the largest form: for a side of 256 that is the base record
// plus 260 and 131072 bytes. WriteRecord shrinks the buffer when packing saves space.
uint32_t C3dHeightField::GetRecordSize() const {
  const uint64_t n = uint64_t(Side() > 0 ? Side() : 0);
  return C3dObject::GetRecordSize() + kPartSize + uint32_t(2 * n * n);
}

// Returns 0 when there is nothing to store: no track, no keys, or an empty gradient. WriteRecord
// and WriteElement both ask here, so the ids in the record match the entries that get written.
uint32_t C3dHeightField::StoredTrackId(int32_t parameter) {
  CAnimTrack* track = HasTracks() ? Tracks().GetTrack(parameter) : nullptr;
  if (!track || track->KeyCount() == 0) return 0;
  if (parameter == kParamGradient && gradient_.IsEmpty()) return 0;
  return uint32_t(track->EntryId());
}

// Writes the base record, then the fixed part marked as raw, then the samples. If packing pays
// off, the marker and length are patched afterwards. The buffer must have room for the raw form,
// because that is checked before packing is tried.
int32_t C3dHeightField::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dObject::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  const int32_t n = Side() > 0 ? Side() : 0;
  const uint64_t raw = 2ull * uint64_t(n) * uint64_t(n);
  CSpoolMem* block = heightMap_.Block();
  if (n > 0 && (!block || block->Length() < raw)) return kResultBadFormat;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is compared first so that the unsigned subtraction can't wrap round.
  if (!data || offset > length || length - offset < kPartSize + raw) return kResultOutOfRange;
  const uint32_t part = offset;
  CByteWriter out(data + part, kPartSize, Endian::Little);
  // This word also tells ReadRecord the byte order: it reads as 1 only when taken in the order in
  // which it was written.
  out.U32(1);
  out.Zeros(4);
  WriteVector(out, box_.min);
  WriteVector(out, box_.max);
  WriteVector(out, spare_);
  out.F64(clipMin_);
  out.F64(clipMax_);
  out.I32(n);
  out.I32(symmetric_ ? 1 : 0);
  out.U32(kRawMarker);
  out.U32(0);
  for (int32_t p = kParamGradShift; p < kParamCount; ++p) out.U32(StoredTrackId(p));
  out.U32(solidSides_);
  out.U32(booleanFaces_);
  // Stored the other way round: 1 means flat normals, and ReadRecord turns it back.
  out.U32(smoothNormals_ ? 0 : 1);
  // The fields so far take 144 bytes: 112 up to the packed length, 20 for five track ids and 12
  // for three flag words. Zeros fill the other 116.
  out.Zeros(kPartSize - 144);
  if (out.Failed()) return kResultOutOfRange;
  offset += kPartSize;
  if (raw == 0) return kResultOK;

  CHolder hold(block);
  if (!hold.IsHeld()) return QuorlError_(block->Error());
  const auto* samples = reinterpret_cast<const uint16_t*>(block->Data());
  // Runs of equal samples when they are shorter than the samples themselves.
  std::unique_ptr<uint8_t[]> runs(new (std::nothrow) uint8_t[raw + 4]);
  // Starting at the raw size means that the raw branch below is taken if there is no memory for
  // the runs or packing does not lower the number.
  uint32_t packed = uint32_t(raw);
  if (runs) PackSampleRuns(samples, raw, runs.get(), raw + 4, packed);
  // With 131072 raw bytes packed into 40000, the buffer loses 91072. The resize may move the data,
  // so the pointer is fetched again before use. If the resize fails, the samples go out raw and
  // the marker is already right for that.
  if (runs && packed < raw && buffer->Resize(length - uint32_t(raw - packed), true)) {
    data = buffer->Data();
    std::memcpy(data + offset, runs.get(), packed);
    byteorder::Put(data, buffer->Length(), part + kMarkerOffset, Endian::Little, kSampleRunsMarker);
    byteorder::Put(data, buffer->Length(), part + kPackedLengthOffset, Endian::Little, packed);
    offset += packed;
  } else {
    std::memcpy(data + offset, samples, raw);
    // Raw samples are stored little-endian, like the fixed part.
    if (!kHostIsLittle) SwapSamples(data + offset, raw);
    offset += uint32_t(raw);
  }
  return kResultOK;
}

// Decodes this class's part first, although it lies after the base record, and only then lets the
// base class read its own. The track ids are left in readState_ for ReadElement, which loads the
// tracks' keys later.
int32_t C3dHeightField::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  // The whole part is checked and its samples decoded before anything of the terrain changes.
  const uint8_t* data = buffer ? buffer->Data() : nullptr;
  const uint32_t length = buffer ? buffer->Length() : 0;
  const uint64_t part = uint64_t(offset) + C3dObject::GetRecordSize();
  if (!data || part > length || length - part < kPartSize) return kResultBadFormat;
  uint32_t word = 0;
  byteorder::Get(data, length, size_t(part), Endian::Little, word);
  // A record written big-endian gives 0x01000000 here; any value other than 1 is taken as
  // big-endian.
  const Endian order = word == 1 ? Endian::Little : Endian::Big;
  CByteReader in(data + part, kPartSize, order);
  in.Skip(8);
  const C3dVector boxMin = ReadVector(in);
  const C3dVector boxMax = ReadVector(in);
  const C3dVector spare = ReadVector(in);
  const double clipMin = in.F64();
  const double clipMax = in.F64();
  const int32_t n = in.I32();
  const int32_t symmetric = in.I32();
  const uint32_t marker = in.U32();
  const uint32_t packed = in.U32();
  int32_t trackIds[HeightFieldReadState::kTrackCount];
  for (int32_t& id : trackIds) id = in.I32();
  const uint32_t solidSides = in.U32();
  const uint32_t booleanFaces = in.U32();
  const uint32_t flatNormals = in.U32();
  // The product is formed in 64 bits, where the square of any positive 32-bit side fits.
  if (in.Failed() || n < 2 || uint64_t(n) * uint64_t(n) > kMaxSamples) return kResultBadFormat;
  const uint64_t raw = 2ull * uint64_t(n) * uint64_t(n);
  const uint64_t available = length - part - kPartSize;
  const uint8_t* stored = data + part + kPartSize;
  uint64_t used;
  if (marker == kRawMarker) {
    used = raw;
  } else if (marker == kSampleRunsMarker || marker == kBytePlanesMarker) {
    // Packed data must be shorter than the raw samples, which is also the only case in which
    // WriteRecord packs.
    if (packed >= raw) return kResultBadFormat;
    used = packed;
  } else {
    return kResultBadFormat;
  }
  if (used > available) return kResultBadFormat;

  // Packed samples can claim far more than their stored bytes: the file's budget decides.
  if (CSpoolSys* file = buffer->System(); file && !file->TakeFromReadBudget(raw)) return kResultTooLarge;
  CSharedSpool map;
  if (map.MakeUnique(uint32_t(raw)) != kResultOK) return kResultOutOfMemory;
  map.SetGridSize(n);
  {
    // The inner scope ends this hold before the map is moved into heightMap_.
    CHolder hold(map.Block(), true);
    if (!hold.IsHeld()) return QuorlError_(map.Block()->Error());
    uint8_t* out = map.Block()->Data();
    int32_t unpacked = kResultOK;
    if (marker == kRawMarker) {
      std::memcpy(out, stored, raw);
      // Swaps only when file and host differ: a big-endian record on a little-endian host is
      // swapped, a little-endian one is not.
      if ((order == Endian::Little) != kHostIsLittle) SwapSamples(out, raw);
    } else {
      // Clearing first means that samples not reached by the stored runs are zero instead of
      // leftover memory.
      std::memset(out, 0, raw);
      unpacked = marker == kSampleRunsMarker
                     ? UnpackSampleRuns(stored, packed, reinterpret_cast<uint16_t*>(out), raw)
                     : UnpackByteRuns(stored, packed, reinterpret_cast<uint32_t*>(out), raw);
    }
    if (unpacked != kResultOK) return unpacked;
  }
  auto* state = new HeightFieldReadState;
  if (!state) return kResultOutOfMemory;
  std::copy(std::begin(trackIds), std::end(trackIds), state->trackIds);

  int32_t result = C3dObject::ReadRecord(buffer, offset);
  // The base class must stop exactly where the part was decoded from; otherwise those fields came
  // from the wrong place. The state still belongs to this function here, so it is deleted.
  if (result != kResultOK || offset != part) {
    delete state;
    return result != kResultOK ? result : kResultBadFormat;
  }
  // The horizontal extent is worked out from the side, and only the heights come from the file. A
  // side of 256 gives 128.01, just enough to keep the edge samples at -128 inside the box.
  const double h = double(n / 2) + 0.01;
  box_ = C3dBox(C3dVector(-h, boxMin.y, -h), C3dVector(h, boxMax.y, h));
  spare_ = spare;
  clipMin_ = clipMin;
  clipMax_ = clipMax;
  symmetric_ = symmetric != 0;
  solidSides_ = solidSides & kAllSides;
  booleanFaces_ = booleanFaces & kAllSides;
  smoothNormals_ = flatNormals == 0;
  heightMap_ = std::move(map);
  SetOwnReadState(state);
  // Advances by the stored length, which for packed samples is less than the raw size.
  offset = uint32_t(part + kPartSize + used);
  return PrepareGrid();
}

// Takes ownership of state and deletes the previous one; null just clears it. The state already
// held must not be passed in again.
void C3dHeightField::SetOwnReadState(HeightFieldReadState* state) {
  delete readState_;
  readState_ = state;
}

void C3dHeightField::DiscardReadState() {
  SetOwnReadState(nullptr);
  C3dObject::DiscardReadState();
}

// Lets the base class go first and keeps any track that exists by then. Otherwise it makes one
// whose type suits the parameter; a parameter unknown here is not an error.
int32_t C3dHeightField::CreateTrack(int32_t parameter) {
  const int32_t result = C3dObject::CreateTrack(parameter);
  if (result != kResultOK || Tracks().GetTrack(parameter)) return result;  // keys kept
  switch (parameter) {
    case kParamGradShift:
      return Tracks().NewIntTrack(parameter, &gradShift_, CIntLerp::Shared());
    case kParamClipMin:
      return Tracks().NewDoubleTrack(parameter, &clipMin_, CDoubleLerp::Shared());
    case kParamClipMax:
      return Tracks().NewDoubleTrack(parameter, &clipMax_, CDoubleLerp::Shared());
    case kParamHeightMap:
    case kParamGradient: {
      auto* track = new CHeightMapTrack;
      if (!track) return kResultOutOfMemory;
      track->SetParameter(parameter);
      BindBlockTrack(*track, parameter);
      // The table owns the track only once SetTrack succeeds, so until then a failure has to
      // delete it here.
      if (!track->IsValid() || Tracks().SetTrack(track) != kResultOK) {
        delete track;
        return kResultOutOfMemory;
      }
      return kResultOK;
    }
    default:
      return kResultOK;
  }
}

void C3dHeightField::BindBlockTrack(CAnimTrack& track, int32_t parameter) {
  const bool map = parameter == kParamHeightMap;
  track.SetLiveValue(map ? &heightMap_ : &gradient_);
  track.SetInterpolator(
      map ? static_cast<CInterpolator*>(CHeightMapLerp::Shared()) : CColorTableLerp::Shared(), false);
}

// Tracks hold plain pointers to the fields they drive, so they must point into this object. Height
// map and gradient go through BindBlockTrack because they need their interpolator set as well.
void C3dHeightField::BindTracks() {
  C3dObject::BindTracks();
  void* const fields[kOwnParamCount] = {&gradShift_, &heightMap_, &gradient_, &clipMin_, &clipMax_};
  for (int32_t i = 0; i < kOwnParamCount; ++i) {
    CAnimTrack* track = Tracks().GetTrack(kParamGradShift + i);
    if (!track) continue;
    if (kParamGradShift + i == kParamHeightMap || kParamGradShift + i == kParamGradient) {
      BindBlockTrack(*track, kParamGradShift + i);
    } else {
      track->SetLiveValue(fields[i]);
    }
  }
}

int32_t C3dHeightField::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter >= kParamGradShift && parameter < kParamCount)
    return GetParamDescription(kParamsHeightField, parameter - kParamGradShift, text);
  return C3dObject::GetParamName(parameter, text);
}

// Second stage of loading: uses the ids left by ReadRecord to create each track and read its keys.
// Without a read state there is nothing to do. The state is dropped only after all entries
// succeed; on an error it stays until replaced or discarded.
int32_t C3dHeightField::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dObject::ReadElement(system, buffer, id);
  if (result != kResultOK || !readState_) return result;
  for (int32_t i = 0; i < kOwnParamCount; ++i) {
    const int32_t parameter = kParamGradShift + i;
    const int32_t trackId = readState_->trackIds[i];
    if (trackId == 0) continue;
    result = CreateTrack(parameter);
    if (result != kResultOK) return result;
    CAnimTrack* track = Tracks().GetTrack(parameter);
    if (!track) continue;
    CTrackReadRecord record;
    record.track = track;
    record.system = system;
    record.buffer = buffer;
    record.key = CResRef(kParamNames[i], trackId);
    switch (parameter) {
      case kParamGradShift:
        result = ReadIntTrackEntry(record);
        break;
      case kParamHeightMap:
        // Height samples are 16-bit words and gradient colours 32-bit ones, hence the different
        // swap functions.
        result = ReadBlockTrackEntry(record, *static_cast<CHeightMapTrack*>(track), &SwapWords16);
        break;
      case kParamGradient:
        result = ReadBlockTrackEntry(record, *static_cast<CHeightMapTrack*>(track), &SwapWords32);
        if (result == kResultNotFound) result = kResultOK;  // a gradient is optional
        break;
      default:
        result = ReadScalarTrackEntry(record);
        break;
    }
    if (result != kResultOK) return result;
    // Keeping the id lets a later write store the track under the same key.
    track->SetEntryId(trackId);
  }
  SetOwnReadState(nullptr);
  return kResultOK;
}

// Writes this class's track entries before the base class's, stopping at the first failure. A
// non-zero StoredTrackId proves that the track exists, so the pointer needs no check of its own.
int32_t C3dHeightField::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  for (int32_t i = 0; i < kOwnParamCount; ++i) {
    const int32_t parameter = kParamGradShift + i;
    if (StoredTrackId(parameter) == 0) continue;
    CAnimTrack* track = Tracks().GetTrack(parameter);
    CTrackWriteRecord record;
    record.track = track;
    record.environment = environment;
    record.buffer = buffer;
    record.key = CResRef(kParamNames[i], track->EntryId());
    int32_t result;
    switch (parameter) {
      case kParamGradShift:
        result = WriteTrackEntry32(record);
        break;
      case kParamHeightMap:
        result = WriteBlockTrackEntry(record, *static_cast<CHeightMapTrack*>(track), &SwapWords16);
        break;
      case kParamGradient:
        result = WriteBlockTrackEntry(record, *static_cast<CHeightMapTrack*>(track), &SwapWords32);
        break;
      default:
        result = WriteScalarTrackEntry(record);
        break;
    }
    if (result != kResultOK) return result;
  }
  return C3dObject::WriteElement(environment, buffer);
}
