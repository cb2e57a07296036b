#pragma once
// Tracks whose keys hold whole spooled blocks (height maps, colour tables) as document entries:
// the 148-byte track header, then per key a 60-byte head and the block's bytes in stored form.
// The blocks are written and read piece by piece, straight between the block and the entry.
//
// Track is a typed track whose keys carry a CSharedSpool value (CTypedTrack<CHeightMapKey, ...>).
#include <cstdint>
#include <cstring>

#include "quorl/ByteOrder.h"
#include "quorl/CCmFile.h"
#include "quorl/CHolder.h"
#include "quorl/CResEntry.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlError.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CSharedSpool.h"
#include "scene/animation/TrackEntries.h"

// Turns a block's items between memory form and stored form, in place; the same procedure serves
// both ways.
using BlockConversionProc = void (*)(CSpoolMem* block);

namespace blocktrack {

struct KeyHead {
  double time = 0.0;
  int32_t mode = 0;
  uint32_t length = 0;
  int32_t side = 0;
};

inline void WriteHead(uint8_t* out, const KeyHead& head) {
  CByteWriter w(out, trackentry::kBlockKeyHeadSize);
  w.F64(head.time);
  w.I32(head.mode);
  w.Zeros(32);
  w.U32(head.length);
  w.Zeros(8);
  w.I32(head.side);
}

inline KeyHead ReadHead(const uint8_t* in, Endian order) {
  CByteReader r(in, trackentry::kBlockKeyHeadSize, order);
  KeyHead head;
  head.time = r.F64();
  head.mode = r.I32();
  r.Skip(32);
  head.length = r.U32();
  r.Skip(8);
  head.side = r.I32();
  return head;
}

}  // namespace blocktrack

// Adds (or writes over) the entry and writes the header and every key's block into it. 0, 9 when
// a block cannot be held, or the document's error; an entry this call added is removed again on
// failure.
template <class Track>
int32_t WriteBlockTrackEntry(CTrackWriteRecord& record, Track& track, BlockConversionProc convert) {
  using namespace trackentry;
  CResourceEnv* environment = record.environment;
  if (!environment) return kResultNotHandled;
  bool added = false;
  int32_t result = AddDocEntry(environment, record.key, added);
  if (result != kResultOK) return result;
  auto fail = [&](int32_t error) {
    if (added) environment->RemoveResEntry(record.key);
    return error;
  };
  CResEntry entry;
  if (!environment->GetResEntry(record.key, entry)) return fail(QuorlError_(environment->Error()));
  CCmFile& file = environment->CmFile();
  const uint32_t n = uint32_t(track.KeyCount());
  uint64_t total = kHeaderSize;
  for (uint32_t i = 0; i < n; ++i) {
    const CSpoolMem* block = track.TypedKey(int32_t(i)).value.Block();
    total += kBlockKeyHeadSize + (block ? block->Length() : 0);
  }
  if (total > UINT32_MAX) return fail(kResultOutOfMemory);
  result = file.AllocateEntry(entry.Reference(), uint32_t(total));
  if (result != kResultOK) return fail(result);
  uint8_t header[kHeaderSize] = {};
  CByteWriter h(header, sizeof header);
  h.U32(1);
  h.U32(1);
  h.U32(n);
  h.U32(0);
  h.U32(0);
  h.I32(track.RepeatMode());
  result = file.WriteEntryPartial(entry.Reference(), header, 0, kHeaderSize);
  if (result != kResultOK) return fail(result);
  uint32_t offset = kHeaderSize;
  for (uint32_t i = 0; i < n; ++i) {
    auto& key = track.TypedKey(int32_t(i));
    CSpoolMem* block = key.value.Block();
    blocktrack::KeyHead head;
    head.time = key.time;
    head.mode = (key.flags & CAnimKey::kLinear) ? 1 : (key.flags & CAnimKey::kSmooth) ? 2 : 0;
    head.length = block ? block->Length() : 0;
    head.side = key.value.GridSize();
    uint8_t bytes[kBlockKeyHeadSize];
    blocktrack::WriteHead(bytes, head);
    result = file.WriteEntryPartial(entry.Reference(), bytes, offset, kBlockKeyHeadSize);
    if (result != kResultOK) return fail(result);
    if (block && head.length > 0) {
      CHolder hold(block, true);
      if (!hold.IsHeld()) return fail(QuorlError_(block->Error()));
      if (convert) convert(block);
      result =
          file.WriteEntryPartial(entry.Reference(), block->Data(), offset + kBlockKeyHeadSize, head.length);
      if (convert) convert(block);  // back in memory form
      if (result != kResultOK) return fail(result);
    }
    offset += kBlockKeyHeadSize + head.length;
  }
  environment->SetChanged();
  return kResultOK;
}

// Reads the entry into the track's keys, each key getting a block of its own. The whole layout is
// checked against the entry's length before any key is added: 2 when it does not fit exactly.
template <class Track>
int32_t ReadBlockTrackEntry(CTrackReadRecord& record, Track& track, BlockConversionProc convert) {
  using namespace trackentry;
  CSpoolSys* system = record.system;
  CCmFile* file = system ? system->CompoundFile() : nullptr;
  if (!file) return kResultNotHandled;
  uint32_t reference = 0;
  int32_t result = system->FindEntry(record.key, reference);
  if (result != kResultOK) return result;
  uint32_t length = 0;
  result = file->EntryLength(reference, length);
  if (result != kResultOK) return result;
  if (length < kHeaderSize) return kResultBadFormat;
  uint8_t header[kHeaderSize];
  result = file->ReadEntryPartial(reference, header, 0, kHeaderSize);
  if (result != kResultOK) return result;
  uint32_t word = 0;
  byteorder::Get(header, kHeaderSize, 4, Endian::Little, word);
  const Endian order = word == 1 ? Endian::Little : Endian::Big;
  CByteReader h(header, kHeaderSize, order);
  const uint32_t version = h.U32();
  h.U32();
  const uint32_t n = h.U32();
  h.U32();
  h.U32();
  const int32_t repeatMode = h.I32();
  if (version != 1) return kResultBadFormat;
  // Every head and block must lie inside the entry, and together fill it.
  if (uint64_t(n) * kBlockKeyHeadSize > length - kHeaderSize) return kResultBadFormat;
  uint64_t offset = kHeaderSize;
  uint8_t bytes[kBlockKeyHeadSize];
  for (uint32_t i = 0; i < n; ++i) {
    if (offset + kBlockKeyHeadSize > length) return kResultBadFormat;
    result = file->ReadEntryPartial(reference, bytes, uint32_t(offset), kBlockKeyHeadSize);
    if (result != kResultOK) return result;
    offset += kBlockKeyHeadSize + uint64_t(blocktrack::ReadHead(bytes, order).length);
    if (offset > length) return kResultBadFormat;
  }
  if (offset != length) return kResultBadFormat;
  track.LoadRepeatMode(repeatMode);
  const int32_t first = track.KeyCount();
  if (!track.AppendKeysToFill(n)) return kResultOutOfMemory;
  offset = kHeaderSize;
  for (uint32_t i = 0; i < n; ++i) {
    result = file->ReadEntryPartial(reference, bytes, uint32_t(offset), kBlockKeyHeadSize);
    if (result != kResultOK) return result;
    const blocktrack::KeyHead head = blocktrack::ReadHead(bytes, order);
    auto& key = track.TypedKey(first + int32_t(i));
    key.time = head.time >= 0.0 ? head.time : 0.0;
    key.flags = head.mode == 1   ? uint32_t(CAnimKey::kLinear)
                : head.mode == 2 ? uint32_t(CAnimKey::kSmooth)
                                 : 0u;
    result = key.value.MakeUnique(head.length);
    if (result != kResultOK) return result;
    key.value.SetGridSize(head.side);
    CSpoolMem* block = key.value.Block();
    CHolder hold(block, true);
    if (!hold.IsHeld()) return QuorlError_(block->Error());
    if (head.length > 0) {
      result =
          file->ReadEntryPartial(reference, block->Data(), uint32_t(offset) + kBlockKeyHeadSize, head.length);
      if (result != kResultOK) return result;
    }
    if (convert) convert(block);
    offset += kBlockKeyHeadSize + head.length;
  }
  return kResultOK;
}
