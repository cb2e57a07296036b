/*
 * Reads and writes animation tracks as document entries. The codecs supply the value part of a key
 * record to ReadValueTrack and WriteValueTrack, which handle the header, the key heads and the
 * order of the parts. Reading loads the entry into the record's buffer through ReadDocEntry and
 * then parses it; writing fills the buffer with header and keys, appends the curve block and
 * stores the whole through WriteDocEntry. A buffer is subscribed to an entry only for the length
 * of one transfer.
 */
#include "scene/animation/TrackEntries.h"
#include "scene/animation/ValueTrackEntry.h"

#include <cstring>
#include <vector>

#include "math/CMath.h"
#include "quorl/ByteOrder.h"
#include "quorl/CHolder.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolSys.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CColorTrack.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/COrientTrack.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/CScalarTracks.h"
#include "scene/animation/CVectorTrack.h"
#include "scene/animation/ElementIds.h"

using namespace trackentry;

CSuParms DocEntryParms(uint8_t flag, const CResRef& key) {
  return CSuParms(flag, key, CSmRef(), &CSpoolMem::StorageP, &CSpoolSys::SSCFProc, 0x3fffffff);
}

namespace {

// The value part of each kind of key record.
struct Int32Codec {
  // Must equal the 44-byte head plus what Write puts out, here 44 + 4 = 48: the reader seeks by it
  // and the writer sizes the buffer with it.
  static constexpr uint32_t kRecord = kInt32Record;
  static void Read(CByteReader& in, int32_t& v) { v = in.I32(); }
  static void Write(CByteWriter& out, int32_t v) { out.I32(v); }
};
// Float and integer records have the same size, so the layout check cannot tell the two apart; the
// track's class has to match what was stored.
struct FloatCodec {
  static constexpr uint32_t kRecord = kInt32Record;
  static void Read(CByteReader& in, float& v) { v = in.F32(); }
  static void Write(CByteWriter& out, float v) { out.F32(v); }
};
struct DoubleCodec {
  static constexpr uint32_t kRecord = kScalarRecord;
  static void Read(CByteReader& in, double& v) { v = in.F64(); }
  static void Write(CByteWriter& out, double v) { out.F64(v); }
};
struct ColorCodec {
  static constexpr uint32_t kRecord = kColorRecord;
  static void Read(CByteReader& in, CRGBColor& v) {
    v.r = in.F32();
    v.g = in.F32();
    v.b = in.F32();
  }
  static void Write(CByteWriter& out, const CRGBColor& v) {
    out.F32(v.r);
    out.F32(v.g);
    out.F32(v.b);
  }
};
struct VectorCodec {
  static constexpr uint32_t kRecord = kVectorRecord;
  static void Read(CByteReader& in, C3dVector& v) {
    v.x = in.F64();
    v.y = in.F64();
    v.z = in.F64();
  }
  static void Write(CByteWriter& out, const C3dVector& v) {
    out.F64(v.x);
    out.F64(v.y);
    out.F64(v.z);
  }
};
// Has no Write, because orientations are written only through OrientCodec. The 44 + 4 * 8 = 76
// bytes hold no spin count, so it is set to 0.
struct Orient76Codec {
  static constexpr uint32_t kRecord = kOrientRecord76;
  static void Read(CByteReader& in, C3dQuaternion& q) {
    q.x = in.F64();
    q.y = in.F64();
    q.z = in.F64();
    q.w = in.F64();
    q.spins = 0.0f;
  }
};
struct OrientCodec {
  static constexpr uint32_t kRecord = kOrientRecord;
  static void Read(CByteReader& in, C3dQuaternion& q) {
    // Also sets spins to 0, which the next read replaces.
    Orient76Codec::Read(in, q);
    q.spins = in.F32();
  }
  static void Write(CByteWriter& out, const C3dQuaternion& q) {
    out.F64(q.x);
    out.F64(q.y);
    out.F64(q.z);
    out.F64(q.w);
    out.F32(q.spins);
  }
};
// The record is 44 + 3 * 8 + 6 * 4 = 92 bytes. Read and Write must keep the same field order, as
// nothing in the record names its fields.
struct PointCodec {
  static constexpr uint32_t kRecord = kPointRecord;
  static void Read(CByteReader& in, CSplinePoint& p) {
    p.x = in.F64();
    p.y = in.F64();
    p.z = in.F64();
    p.tension = in.F32();
    p.continuity = in.F32();
    p.bias = in.F32();
    p.fourth = in.F32();
    p.twist = in.F32();
    p.rollCarry = in.F32();
  }
  static void Write(CByteWriter& out, const CSplinePoint& p) {
    out.F64(p.x);
    out.F64(p.y);
    out.F64(p.z);
    out.F32(p.tension);
    out.F32(p.continuity);
    out.F32(p.bias);
    out.F32(p.fourth);
    out.F32(p.twist);
    out.F32(p.rollCarry);
  }
};

}  // namespace

// The result is also stored in the entry header, where 0 tells the reader that no block follows
// the keys. Three points give 44 + 3 * 28 = 128.
uint32_t EaseBlockLength(const CAnimTrack& track) {
  const CEaseCurve* curve = track.EaseCurve();
  if (!curve || curve->Count() <= 0) return 0;
  return kEaseHeadSize + kEasePointSize * uint32_t(curve->Count());
}

int32_t ReadTrackEaseCurve(CTrackReadRecord& record, uint32_t offset) {
  if (!record.track || !record.buffer) return kResultNotHandled;
  CHolder hold(record.buffer);
  if (!hold.IsHeld()) return QuorlError_(record.buffer->Error());
  const uint8_t* data = record.buffer->Data();
  const size_t length = record.buffer->Length();
  uint32_t points = 0;
  Endian order;
  // This check comes before the allocation because it bounds the point count by the bytes present;
  // a damaged count is refused here instead of sizing the array.
  if (!EaseBlockFits(data, length, offset, points, order)) return kResultBadFormat;
  CEaseCurve* curve = new CEaseCurve;
  if (!curve) return kResultOutOfMemory;
  if (!curve->IsValid() || !curve->Points().Append(nullptr, points)) {
    delete curve;
    return kResultOutOfMemory;
  }
  CByteReader in(data, length, order);
  for (uint32_t i = 0; i < points; ++i) {
    // Seeking for each point steps over the rest of its 28 bytes, of which only the first 12 are
    // read.
    in.Seek(offset + kEaseHeadSize + size_t(i) * kEasePointSize);
    CEasePoint& p = curve->Points()[i];
    p.x = in.F32();
    p.y = in.F32();
    p.flags = in.I32();
  }
  curve->ForgetSegment();
  // From here on the track has the curve; up to this point a failure had to delete it.
  record.track->SetEaseCurve(curve, true);
  return kResultOK;
}

int32_t WriteTrackEaseCurve(CTrackWriteRecord& record) {
  if (!record.track || !record.buffer) return kResultNotHandled;
  const uint32_t easeLength = EaseBlockLength(*record.track);
  if (easeLength == 0) return kResultOK;
  const CEaseCurve& curve = *record.track->EaseCurve();
  // WriteValueTrack has already put header and keys in the buffer, so the block starts where the
  // reader computes the end of the keys.
  const uint32_t at = record.buffer->Length();
  // The sum is made in 64 bits so that it cannot wrap past the 32-bit length. The bytes already in
  // the buffer must survive this resize.
  if (uint64_t(at) + easeLength > UINT32_MAX || !record.buffer->Resize(at + easeLength, true, false))
    return kResultOutOfMemory;
  CHolder hold(record.buffer, true, false);
  if (!hold.IsHeld()) return kResultOutOfMemory;
  CByteWriter out(record.buffer->Data() + at, easeLength);
  // Version and byte-order word; EaseBlockFits refuses any other version.
  out.U32(1);
  out.U32(1);
  out.U32(uint32_t(curve.Count()));
  out.Zeros(kEaseHeadSize - 12);
  for (int32_t i = 0; i < curve.Count(); ++i) {
    const CEasePoint& p = curve.Point(i);
    out.F32(p.x);
    out.F32(p.y);
    out.I32(p.flags);
    out.Zeros(kEasePointSize - 12);
  }
  return kResultOK;
}

int32_t AddDocEntry(CResourceEnv* environment, CResRef& key, bool& added) {
  added = false;
  if (!environment) return kResultNotHandled;
  added = environment->AddResEntry(key);
  // Another id is drawn only when the key is taken and unique ids are on. With them off, a taken
  // key ends as success with added false, and any other error is returned.
  while (!added && ElementIds::UniqueEntryIds() && environment->Error() == kResultExists) {
    int32_t id;
    // Skips 0 and the ids that ElementIds reports as live. Whether the document already has the id
    // shows only in the add below, which sends the outer loop round again.
    do {
      id = CMath::random_(CMath::gs());
    } while (id == 0 || ElementIds::IsLive(id));
    key.id = id;
    added = environment->AddResEntry(key);
  }
  if (added || environment->Error() == kResultExists) return kResultOK;
  return QuorlError_(environment->Error());
}

int32_t WriteDocEntry(CResourceEnv* environment, CSubscriber* buffer, CResRef& key) {
  if (!environment || !buffer) return kResultNotHandled;
  bool added = false;
  const int32_t made = AddDocEntry(environment, key, added);
  if (made != kResultOK) return made;
  // An entry that was there already is written over; its bytes are kept to put back on failure.
  std::vector<uint8_t> previous;
  const bool existed = !added && environment->GetEntryBytes(key, previous);
  // The error is evaluated before the call, so the clean-up in here cannot replace it with one of
  // its own.
  auto fail = [&](int32_t error) {
    if (added)
      environment->RemoveResEntry(key);
    else if (existed)
      environment->PutEntryBytes(key, previous.data(), uint32_t(previous.size()));
    buffer->Unsubscribe(false);
    return error;
  };
  if (buffer->System() != environment && !buffer->MoveToSystem(environment))
    return fail(QuorlError_(buffer->Error()));
  if (!buffer->Subscribe(DocEntryParms(0, key))) return fail(QuorlError_(environment->Error()));
  if (!buffer->Hold()) return fail(QuorlError_(buffer->Error()));
  // Releasing the bytes as changed while the subscription stands stores them, so unsubscribing
  // comes last. A failure without an error code is reported as kResultIOError and not as 0.
  if (!buffer->Release(true, true))
    return fail(QuorlError_(buffer->Error() ? buffer->Error() : kResultIOError));
  buffer->Unsubscribe(false);
  return kResultOK;
}

int32_t ReadDocEntry(CSpoolSys* system, CSubscriber* buffer, const CResRef& key) {
  if (!system || !buffer) return kResultNotHandled;
  if (buffer->System() != system && !buffer->MoveToSystem(system)) return QuorlError_(buffer->Error());
  if (!buffer->Subscribe(DocEntryParms(1, key))) return QuorlError_(system->Error());
  if (!buffer->Hold()) {
    // The error is taken before unsubscribing, which could change it.
    const int32_t error = QuorlError_(buffer->Error());
    buffer->Unsubscribe(false);
    return error;
  }
  // The hold has brought the bytes in, and releasing them as unchanged avoids writing the entry
  // back. ReadValueTrack holds the buffer again to parse them.
  buffer->Release(false, false);
  buffer->Unsubscribe(false);
  return kResultOK;
}

// In these readers a track of another class fails the cast in ReadValueTrack and gives
// kResultNotHandled before the document is touched.
int32_t ReadIntTrackEntry(CTrackReadRecord& r) { return ReadValueTrack<CIntTrack, Int32Codec>(r); }
int32_t ReadTrackEntry32(CTrackReadRecord& r) { return ReadValueTrack<CFloatTrack, FloatCodec>(r); }
int32_t ReadScalarTrackEntry(CTrackReadRecord& r) { return ReadValueTrack<CDoubleTrack, DoubleCodec>(r); }
int32_t ReadColorTrackEntry(CTrackReadRecord& r) { return ReadValueTrack<CColorTrack, ColorCodec>(r); }
int32_t ReadVectorTrackEntry(CTrackReadRecord& r) { return ReadValueTrack<CVectorTrack, VectorCodec>(r); }
int32_t ReadOrientTrackEntry80(CTrackReadRecord& r) { return ReadValueTrack<COrientTrack, OrientCodec>(r); }
int32_t ReadPositionTrackEntry(CTrackReadRecord& r) { return ReadValueTrack<CPointTrack, PointCodec>(r); }

// The two layouts differ in length: with 2 keys and no curve the older entry has 148 + 2 * 76 =
// 300 bytes, the current one 308. The layout is checked before keys are added, so a refused first
// try leaves none behind for the second.
int32_t ReadOrientTrackEntry(CTrackReadRecord& r) {
  const int32_t result = ReadValueTrack<COrientTrack, Orient76Codec>(r);
  return result == kResultBadFormat ? ReadOrientTrackEntry80(r) : result;
}

int32_t WriteTrackEntry32(CTrackWriteRecord& r) {
  if (auto* floats = dynamic_cast<CFloatTrack*>(r.track))
    return WriteValueTrack<CFloatTrack, FloatCodec>(r, floats);
  // A track of neither class arrives as null, which WriteValueTrack answers with
  // kResultNotHandled.
  return WriteValueTrack<CIntTrack, Int32Codec>(r, dynamic_cast<CIntTrack*>(r.track));
}
int32_t WriteScalarTrackEntry(CTrackWriteRecord& r) {
  return WriteValueTrack<CDoubleTrack, DoubleCodec>(r, dynamic_cast<CDoubleTrack*>(r.track));
}
int32_t WriteColorTrackEntry(CTrackWriteRecord& r) {
  return WriteValueTrack<CColorTrack, ColorCodec>(r, dynamic_cast<CColorTrack*>(r.track));
}
int32_t WriteVectorTrackEntry(CTrackWriteRecord& r) {
  return WriteValueTrack<CVectorTrack, VectorCodec>(r, dynamic_cast<CVectorTrack*>(r.track));
}
// Writes the 80-byte layout even for a track that was read from 76-byte records, whose spins are
// then stored as 0.
int32_t WriteOrientTrackEntry(CTrackWriteRecord& r) {
  return WriteValueTrack<COrientTrack, OrientCodec>(r, dynamic_cast<COrientTrack*>(r.track));
}
int32_t WritePositionTrackEntry(CTrackWriteRecord& r) {
  return WriteValueTrack<CPointTrack, PointCodec>(r, dynamic_cast<CPointTrack*>(r.track));
}
