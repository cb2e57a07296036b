/*
 * Stores, loads and blends keys that each hold a whole texture record. The codec frames the record
 * with two skipped or zeroed words, and the shared track reader and writer use it for each key.
 * Blending goes through one shared, stateless object that hands both keys and the time to
 * BlendTxtDataKeys.
 */
#include "materials/CTxtDataTrack.h"

#include "materials/StoredTxtData.h"
#include "materials/texture/TxtKeyBlend.h"
#include "quorl/ByteOrder.h"
#include "scene/animation/TrackEntries.h"
#include "scene/animation/ValueTrackEntry.h"

namespace {

// After the 44-byte key head: a version word (unused in keys), the stored record, a spare word.
struct TxtDataCodec {
  static constexpr uint32_t kRecord = kTxtDataKeyRecord;
  static void Read(CByteReader& in, CTxtData& v) {
    in.Skip(4);
    ReadStoredTxtData(in, v);
    in.Skip(4);
  }
  static void Write(CByteWriter& out, const CTxtData& v) {
    out.U32(0);
    WriteStoredTxtData(out, v);
    out.U32(0);
  }
};
// With the 44-byte head and the two 4-byte words, 1132 leaves 1080 bytes for the stored record.
static_assert(trackentry::kKeyHeadSize + 4 + kStoredTxtDataSize + 4 == kTxtDataKeyRecord);

}  // namespace

CTxtDataLerp* CTxtDataLerp::Shared() {
  static CTxtDataLerp lerp;
  return &lerp;
}

// A missing second key is passed on as a null value with the first key's time.
int32_t CTxtDataLerp::Interpolate(void* out, const CInterpArgs& args) {
  if (!out || !args.k0) return kResultNotHandled;
  const auto* k0 = static_cast<const CTxtDataKey*>(args.k0);
  const auto* k1 = static_cast<const CTxtDataKey*>(args.k1);
  return BlendTxtDataKeys(*static_cast<CTxtData*>(out), k0->time, k0->value, k1 ? k1->time : k0->time,
                          k1 ? &k1->value : nullptr, args.time);
}

int32_t ReadTxtDataTrackEntry(CTrackReadRecord& record) {
  return trackentry::ReadValueTrack<CTxtDataTrack, TxtDataCodec>(record);
}

int32_t WriteTxtDataTrackEntry(CTrackWriteRecord& record) {
  return trackentry::WriteValueTrack<CTxtDataTrack, TxtDataCodec>(record,
                                                                  dynamic_cast<CTxtDataTrack*>(record.track));
}
