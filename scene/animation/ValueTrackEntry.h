#pragma once
// The common layout of track entries whose keys are a 44-byte head followed by a fixed-size value:
// the entry header, the key kinds and the reader and writer of such entries. A value kind is
// described by a codec: its whole key record size (kRecord) and how its value is read and written
// after the head:
//   struct FloatCodec { static constexpr uint32_t kRecord = 48;
//     static void Read(CByteReader& in, float& v); static void Write(CByteWriter& out, float v); };
#include <cstddef>
#include <cstdint>

#include "quorl/ByteOrder.h"
#include "quorl/CHolder.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlTypes.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/TrackEntries.h"

namespace trackentry {

// The order a record was written in: its byte-order word reads 1 in ours.
inline Endian OrderOf(const uint8_t* data, size_t length, size_t wordOffset) {
  uint32_t word = 0;
  byteorder::Get(data, length, wordOffset, Endian::Little, word);
  return word == 1 ? Endian::Little : Endian::Big;
}

struct EntryHeader {
  Endian order = Endian::Little;
  uint32_t version = 0;
  uint32_t count = 0;
  uint32_t easeLength = 0;
  int32_t repeatMode = 0;
};

inline bool ReadHeader(const uint8_t* data, size_t length, EntryHeader& h) {
  if (!data || length < kHeaderSize) return false;
  h.order = OrderOf(data, length, 4);
  CByteReader in(data, length, h.order);
  h.version = in.U32();
  in.U32();  // byte-order word
  h.count = in.U32();
  in.U32();
  h.easeLength = in.U32();
  h.repeatMode = in.I32();
  return !in.Failed();
}

inline void WriteHeader(CByteWriter& out, uint32_t count, uint32_t easeLength, int32_t repeatMode) {
  out.U32(1);
  out.U32(1);
  out.U32(count);
  out.U32(0);
  out.U32(easeLength);
  out.I32(repeatMode);
  out.Zeros(kHeaderSize - 24);
}

inline uint32_t KindBits(int32_t mode) {
  if (mode == 1) return CAnimKey::kLinear;
  if (mode == 2) return CAnimKey::kSmooth;
  return 0;
}

inline int32_t ModeOf(uint32_t flags) {
  if (flags & CAnimKey::kLinear) return 1;
  if (flags & CAnimKey::kSmooth) return 2;
  return 0;
}

// Checks a curve block's head and that its points lie inside the buffer.
inline bool EaseBlockFits(const uint8_t* data, size_t length, size_t offset, uint32_t& points,
                          Endian& order) {
  if (offset > length || length - offset < kEaseHeadSize) return false;
  order = OrderOf(data, length, offset + 4);
  CByteReader in(data, length, order);
  in.Seek(offset);
  const uint32_t version = in.U32();
  in.U32();
  points = in.U32();
  return !in.Failed() && version == 1 &&
         uint64_t(kEaseHeadSize) + uint64_t(kEasePointSize) * points <= length - offset;
}

template <class Track, class Codec>
int32_t ReadValueTrack(CTrackReadRecord& record) {
  auto* track = dynamic_cast<Track*>(record.track);
  if (!track || !record.buffer) return kResultNotHandled;
  const int32_t loaded = ReadDocEntry(record.system, record.buffer, record.key);
  if (loaded != kResultOK) return loaded;
  CHolder hold(record.buffer);
  if (!hold.IsHeld()) return QuorlError_(record.buffer->Error());
  const uint8_t* data = record.buffer->Data();
  const size_t length = record.buffer->Length();
  EntryHeader h;
  if (!ReadHeader(data, length, h) || h.version != 1) return kResultBadFormat;
  const uint64_t keysEnd = uint64_t(kHeaderSize) + uint64_t(h.count) * Codec::kRecord;
  if (keysEnd + h.easeLength != length) return kResultBadFormat;
  uint32_t points = 0;
  Endian easeOrder;
  if (h.easeLength != 0 && !EaseBlockFits(data, length, size_t(keysEnd), points, easeOrder))
    return kResultBadFormat;
  track->LoadRepeatMode(h.repeatMode);
  const int32_t first = track->KeyCount();
  if (!track->AppendKeysToFill(h.count)) return kResultOutOfMemory;
  CByteReader in(data, length, h.order);
  for (uint32_t i = 0; i < h.count; ++i) {
    in.Seek(kHeaderSize + size_t(i) * Codec::kRecord);
    auto& key = track->TypedKey(first + int32_t(i));
    const double time = in.F64();
    key.time = time >= 0.0 ? time : 0.0;
    key.flags = KindBits(in.I32());
    in.Skip(kKeyHeadSize - 12);
    Codec::Read(in, key.value);
  }
  if (h.easeLength != 0) return ReadTrackEaseCurve(record, uint32_t(keysEnd));
  return kResultOK;
}

template <class Track, class Codec>
int32_t WriteValueTrack(CTrackWriteRecord& record, Track* track) {
  if (!track || !record.buffer || !record.environment) return kResultNotHandled;
  const uint32_t n = uint32_t(track->KeyCount());
  const uint64_t length = uint64_t(kHeaderSize) + uint64_t(n) * Codec::kRecord;
  if (length > UINT32_MAX || !record.buffer->Resize(uint32_t(length), false, false))
    return kResultOutOfMemory;
  {
    CHolder hold(record.buffer, true, false);
    if (!hold.IsHeld()) return kResultOutOfMemory;
    CByteWriter out(record.buffer->Data(), record.buffer->Length());
    WriteHeader(out, n, EaseBlockLength(*track), track->RepeatMode());
    for (uint32_t i = 0; i < n; ++i) {
      const auto& key = track->TypedKey(int32_t(i));
      out.F64(key.time);
      out.I32(ModeOf(key.flags));
      out.Zeros(kKeyHeadSize - 12);
      Codec::Write(out, key.value);
    }
  }
  const int32_t ease = WriteTrackEaseCurve(record);
  if (ease != kResultOK) return ease;
  const int32_t result = WriteDocEntry(record.environment, record.buffer, record.key);
  if (result == kResultOK) track->SetEntryId(record.key.id);
  return result;
}

}  // namespace trackentry
