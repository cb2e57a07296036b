#pragma once
// The track of a procedural texture's whole record: each key holds a complete texture record,
// and two keys hold the same value only when their records match byte for byte. Keys are blended
// record by record through the shared CTxtDataLerp.
#include <cstdint>

#include "materials/texture/CTxtData.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CInterpolator.h"
#include "scene/animation/CTypedTrack.h"

using CTxtDataKey = CValueKey<CTxtData>;

class CTxtDataTrack final : public CTypedTrack<CTxtDataKey, CTxtDataTrack> {
 public:
  static bool ValuesEqual(const CTxtData& a, const CTxtData& b) { return TxtDataEqual(a, b); }
};

// The blend of two texture-record keys (BlendTxtDataKeys) into the texture's record. The result
// is not prepared: the record is prepared before it is evaluated. One instance serves every track.
class CTxtDataLerp final : public CSharedInterpolator {
 public:
  static constexpr int32_t kKind = 42;
  static CTxtDataLerp* Shared();
  CTxtDataLerp() : CSharedInterpolator(kKind) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};

// The "3dTxt_TxtData" track entries: 1132-byte keys holding the stored record.
struct CTrackReadRecord;
struct CTrackWriteRecord;
inline constexpr uint32_t kTxtDataKeyRecord = 1132;
int32_t ReadTxtDataTrackEntry(CTrackReadRecord& record);
int32_t WriteTxtDataTrackEntry(CTrackWriteRecord& record);
