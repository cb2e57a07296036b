/*
 * Converts a texture record to and from a flat byte sequence. Each part has a write helper and a
 * read helper that must name the same fields in the same order and widths, because the data
 * carries no tags or lengths. The two public functions chain these helpers in one fixed sequence,
 * so a change on one side must be mirrored on the other. Routine indices are not kept: their
 * places are written as zeros and skipped on reading.
 */
#include "materials/StoredTxtData.h"

#include <cmath>
#include <initializer_list>

#include "quorl/ByteOrder.h"

namespace {

void WriteFilter(CByteWriter& out, const CTxtFilter& f) {
  out.I32(f.type);
  out.I32(f.count);
  out.F32(f.a);
  out.F32(f.b);
}

void ReadFilter(CByteReader& in, CTxtFilter& f) {
  f.type = in.I32();
  f.count = in.I32();
  f.a = in.F32();
  f.b = in.F32();
}

void WriteColorMap(CByteWriter& out, const CTxtColorMap& m) {
  out.I32(m.kind);
  out.I32(m.mode);
  out.U32(m.colorA);
  out.U32(m.colorB);
  out.U32(m.colorC);
}

void ReadColorMap(CByteReader& in, CTxtColorMap& m) {
  m.kind = in.I32();
  m.mode = in.I32();
  m.colorA = in.U32();
  m.colorB = in.U32();
  m.colorC = in.U32();
}

// The six floats lose their fraction: an amplitude of 2.7 is stored as 2 and comes back as 2.0.
// The filter's floats, by contrast, are stored as floats.
void WritePhase(CByteWriter& out, const CTxtPhaseParams& p) {
  out.I32(p.code);
  for (float v : {p.amplitude, p.angle1, p.angle2, p.frequency[0], p.frequency[1], p.frequency[2]})
    out.I32(StoredWholeNumber(v));
}

void ReadPhase(CByteReader& in, CTxtPhaseParams& p) {
  p.code = in.I32();
  // The list holds addresses, as a list of values would only receive copies. Its order must follow
  // WritePhase.
  for (float* v : {&p.amplitude, &p.angle1, &p.angle2, &p.frequency[0], &p.frequency[1], &p.frequency[2]})
    *v = float(in.I32());
}

// The matrix, the two routine slots (zeros) and the octave count and dims of a prepared state.
void WriteState(CByteWriter& out, const CTxtNoiseState& s) {
  for (double v : s.matrix) out.F64(v);
  out.Zeros(8);
  out.I32(s.octaveCount);
  out.I32(s.dims);
}

// The 8 skipped bytes match the zeros from WriteState. Both indices are set to 0 whatever those
// bytes hold, so stored data cannot choose a routine.
void ReadState(CByteReader& in, CTxtNoiseState& s) {
  for (double& v : s.matrix) v = in.F64();
  in.Skip(8);
  s.pattern = 0;
  s.octaves = 0;
  s.octaveCount = in.I32();
  s.dims = in.I32();
}

void WriteComponent(CByteWriter& out, const CTxtComponent& c) {
  out.U32(c.outputFlags);
  out.U32(c.wantsGradient);
  out.I32(c.noise.code);
  // Five numbers, not six as for a phase: the noise has no amplitude here.
  for (float v :
       {c.noise.angle1, c.noise.angle2, c.noise.frequency[0], c.noise.frequency[1], c.noise.frequency[2]})
    out.I32(StoredWholeNumber(v));
  WritePhase(out, c.phase);
  WriteFilter(out, c.filter);
  WriteColorMap(out, c.colorMap);
  WriteState(out, c.noiseState);
  WriteState(out, c.phaseState);
}

void ReadComponent(CByteReader& in, CTxtComponent& c) {
  c.outputFlags = in.U32();
  c.wantsGradient = in.U32();
  c.noise.code = in.I32();
  for (float* v : {&c.noise.angle1, &c.noise.angle2, &c.noise.frequency[0], &c.noise.frequency[1],
                   &c.noise.frequency[2]})
    *v = float(in.I32());
  ReadPhase(in, c.phase);
  ReadFilter(in, c.filter);
  ReadColorMap(in, c.colorMap);
  ReadState(in, c.noiseState);
  ReadState(in, c.phaseState);
}

void WritePair(CByteWriter& out, const int32_t (&pair)[2]) {
  out.I32(pair[0]);
  out.I32(pair[1]);
}

void ReadPair(CByteReader& in, int32_t (&pair)[2]) {
  pair[0] = in.I32();
  pair[1] = in.I32();
}

}  // namespace

// NaN is tested first because it fails both comparisons and would reach the cast, which is
// undefined for it. As a float, 2147483647 rounds up to 2147483648, so >= catches all values too
// large for the cast; the next float below, 2147483520, still fits. Within the range -2.7 gives
// -2.
int32_t StoredWholeNumber(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return int32_t(value);
}

void WriteStoredTxtData(CByteWriter& out, const CTxtData& d) {
  out.I32(d.componentCount);
  out.U32(d.outputFlags);
  WritePair(out, d.blendMode);
  WritePhase(out, d.globalPhase);
  WriteFilter(out, d.filter);
  WriteColorMap(out, d.colorMap);
  for (const CTxtComponent& c : d.components) WriteComponent(out, c);
  out.U32(d.result.color);
  for (double v : d.result.gradient) out.F64(v);
  out.F64(d.result.value);
  WriteState(out, d.globalPhaseState);
  WritePair(out, d.colorBlendCode);
  WritePair(out, d.bumpBlendCode);
  WritePair(out, d.valueBlendCode);
  out.U32(d.combinedFlags);
  out.I32(d.colorConversion);
  out.U32(d.gradientFlags);
  out.U32(0);  // the set-up routine slot: preparation chooses it again
  for (uint32_t v : d.reserved) out.U32(v);
}

// Clearing first leaves fields without a stored value at their defaults. Failure is checked once,
// after all reads, and the record is then cleared again so that no half-read data reaches the
// caller.
bool ReadStoredTxtData(CByteReader& in, CTxtData& d) {
  d = CTxtData();
  d.componentCount = in.I32();
  d.outputFlags = in.U32();
  ReadPair(in, d.blendMode);
  ReadPhase(in, d.globalPhase);
  ReadFilter(in, d.filter);
  ReadColorMap(in, d.colorMap);
  for (CTxtComponent& c : d.components) ReadComponent(in, c);
  d.result.color = in.U32();
  for (double& v : d.result.gradient) v = in.F64();
  d.result.value = in.F64();
  ReadState(in, d.globalPhaseState);
  ReadPair(in, d.colorBlendCode);
  ReadPair(in, d.bumpBlendCode);
  ReadPair(in, d.valueBlendCode);
  d.combinedFlags = in.U32();
  d.colorConversion = in.I32();
  d.gradientFlags = in.U32();
  in.Skip(4);  // the set-up routine slot
  for (uint32_t& v : d.reserved) v = in.U32();
  if (in.Failed()) {
    d = CTxtData();
    return false;
  }
  return true;
}
