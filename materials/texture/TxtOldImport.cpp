/*
 * Unpacks a fixed-layout byte record into a CTxtData. ImportOldData checks its input first, reads
 * the header fields at their offsets, lets ExpandComponent fill three components and prepares the
 * result last. The phase, filter and colour map readers serve both the header and the components,
 * so a change to one affects both.
 */
#include "materials/texture/TxtOldImport.h"

#include <cstring>

#include "materials/texture/TxtPrepare.h"

namespace {

int32_t NativeI8(const uint8_t* p) { return int8_t(p[0]); }
int32_t NativeI16(const uint8_t* p) {
  // Copying the bytes allows unaligned fields: the header's first colour word sits at byte 28 + 2
  // = 30.
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t NativeU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
float NativeF32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

void ExpandComponent(const uint8_t* p, CTxtComponent& c) {
  c.outputFlags = uint32_t(NativeI8(p));
  c.wantsGradient = uint32_t(NativeI8(p + 1));
  c.noise.code = NativeI16(p + 2);
  c.noise.angle1 = float(NativeI16(p + 4));
  c.noise.angle2 = float(NativeI16(p + 6));
  for (int i = 0; i < 3; ++i) c.noise.frequency[i] = float(NativeI16(p + 8 + 2 * i));
  c.phase = ExpandOldTxtPhase(p + 14);
  c.filter = ExpandOldTxtFilter(p + 28);
  c.colorMap = ExpandOldTxtColorMap(p + 38);
}

}  // namespace

CTxtFilter ExpandOldTxtFilter(const uint8_t* p) {
  return {NativeI8(p), NativeI8(p + 1), NativeF32(p + 2), NativeF32(p + 6)};
}

CTxtPhaseParams ExpandOldTxtPhase(const uint8_t* p) {
  CTxtPhaseParams phase;
  phase.code = NativeI16(p);
  phase.amplitude = float(NativeI16(p + 2));
  phase.angle1 = float(NativeI16(p + 4));
  phase.angle2 = float(NativeI16(p + 6));
  for (int i = 0; i < 3; ++i) phase.frequency[i] = float(NativeI16(p + 8 + 2 * i));
  return phase;
}

CTxtColorMap ExpandOldTxtColorMap(const uint8_t* p) {
  return {NativeI8(p), NativeI8(p + 1), NativeU32(p + 2), NativeU32(p + 6), NativeU32(p + 10)};
}

int32_t ImportOldData(CTxtData& data, const uint8_t* record, size_t length) {
  if (!record || length < kOldTxtRecordSize) return 2;
  data.componentCount = NativeI8(record);
  data.outputFlags = uint32_t(NativeI8(record + 1));
  data.blendMode[0] = NativeI8(record + 2);
  data.blendMode[1] = NativeI8(record + 3);
  data.globalPhase = ExpandOldTxtPhase(record + 4);
  data.filter = ExpandOldTxtFilter(record + 18);
  data.colorMap = ExpandOldTxtColorMap(record + 28);
  // A component takes 14 + 14 + 10 + 14 = 52 bytes, so the three start at 42, 94 and 146 and end
  // exactly at 198. All three are filled, whatever componentCount says.
  for (int i = 0; i < 3; ++i) ExpandComponent(record + 42 + 52 * i, data.components[i]);
  PrepareTxtData(data, false);
  return 0;
}
