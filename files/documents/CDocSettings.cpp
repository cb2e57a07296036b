/*
 * Turns a document's settings into one fixed-size entry and back. Before a save, the capture
 * methods and setters fill the record that WriteEntry stores. On opening, ReadEntry loads a
 * separate record, and Apply replaces its unusable values before it becomes the current one and
 * the clock is set from it. Tagged groups in the spare words carry the time scale, the dots' views
 * and the shown view; without its tag a group is taken as not stored.
 */
#include "files/documents/CDocSettings.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "quorl/ByteOrder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "render/SamplingPlan.h"
#include "scene/animation/CTimeContext.h"

// The bytes carry no field names, so the order of these calls is the format: 39 words make 156
// bytes and four texts of 65 make 260, together 416. A field moved here must move the same way in
// Load.
void DocSettingsRecord::Store(uint8_t out[kBytes]) const {
  CByteWriter w(out, kBytes, Endian::Big);
  w.I32(documentWidth);
  w.I32(documentHeight);
  w.I32(renderWidth);
  w.I32(renderHeight);
  for (int32_t v : renderArea) w.I32(v);
  for (int32_t v : resume) w.I32(v);
  w.U32(renderFlags);
  w.F32(duration);
  w.F32(framesPerSecond);
  w.F32(clockTime);
  w.F32(rangeStart);
  w.F32(rangeEnd);
  w.I32(antiAliasing);
  w.I32(partition);
  w.I32(report);
  for (uint32_t v : spare) w.U32(v);
  for (const auto& text : texts) w.Bytes(text, kTextBytes);
}

void DocSettingsRecord::Load(const uint8_t in[kBytes]) {
  CByteReader r(in, kBytes, Endian::Big);
  documentWidth = r.I32();
  documentHeight = r.I32();
  renderWidth = r.I32();
  renderHeight = r.I32();
  for (int32_t& v : renderArea) v = r.I32();
  for (int32_t& v : resume) v = r.I32();
  renderFlags = r.U32();
  duration = r.F32();
  framesPerSecond = r.F32();
  clockTime = r.F32();
  rangeStart = r.F32();
  rangeEnd = r.F32();
  antiAliasing = r.I32();
  partition = r.I32();
  report = r.I32();
  for (uint32_t& v : spare) v = r.U32();
  for (auto& text : texts) r.Bytes(text, kTextBytes);
}

void CDocSettings::SetNewDocumentOptions() {
  record_.renderFlags = kNewDocumentFlags;
  record_.antiAliasing = int32_t(kDefaultAntiAliasing);
  record_.partition = 1;
  record_.report = 1;
}

void CDocSettings::SetSizes(int32_t documentWidth, int32_t documentHeight, int32_t renderWidth,
                            int32_t renderHeight) {
  record_.documentWidth = documentWidth;
  record_.documentHeight = documentHeight;
  record_.renderWidth = renderWidth;
  record_.renderHeight = renderHeight;
  // The height comes before the width here: a render of 640 by 480 is stored as 0, 0, 480, 640.
  record_.renderArea[0] = 0;
  record_.renderArea[1] = 0;
  record_.renderArea[2] = renderHeight;
  record_.renderArea[3] = renderWidth;
  for (int32_t& v : record_.resume) v = 0;
}

void CDocSettings::CaptureClock(const CTimeContext& clock) {
  record_.duration = float(clock.clockDuration);
  record_.framesPerSecond = float(clock.framesPerSecond);
  record_.clockTime = float(clock.clockTime);
  record_.rangeStart = float(clock.rangeStartSeconds);
  record_.rangeEnd = float(clock.rangeEndSeconds);
  // The double's bits are split over two words, not narrowed to float like the values above, so
  // the scale comes back exactly. A scale of 1.0 gives 0x3FF00000 and 0.
  const uint64_t scale = std::bit_cast<uint64_t>(clock.timeScale);
  record_.spare[kTimeScaleWord] = kTimeScaleTag;
  record_.spare[kTimeScaleWord + 1] = uint32_t(scale >> 32);
  record_.spare[kTimeScaleWord + 2] = uint32_t(scale);
}

void CDocSettings::CaptureDotSources(const DotSources& sources) {
  uint32_t* words = record_.spare + kDotSourcesWord;
  words[0] = kDotSourcesTag;
  // Both words must start at zero because the loop only ORs its bytes in; otherwise views from an
  // earlier capture would mix with the new ones.
  words[1] = words[2] = 0;
  for (size_t i = 0; i < kDotCount; ++i) {
    const int32_t source = sources[i];
    const uint32_t byte = source >= 0 && source < kDotSourceViews ? uint32_t(source) : 0xFFu;
    // Four dots share a word, the first in the high byte. Dot 5 goes to words[2] with a shift of
    // 16, so its view 3 is stored as 0x00030000.
    words[1 + i / 4] |= byte << (24 - 8 * (i % 4));
  }
}

CDocSettings::DotSources CDocSettings::StoredDotSources() const {
  DotSources sources;
  sources.fill(-1);
  const uint32_t* words = record_.spare + kDotSourcesWord;
  // Untagged spare words are usually zero, which would otherwise read as view 0 for every dot.
  if (words[0] != kDotSourcesTag) return sources;
  for (size_t i = 0; i < kDotCount; ++i) {
    const uint32_t byte = (words[1 + i / 4] >> (24 - 8 * (i % 4))) & 0xFFu;
    if (byte < uint32_t(kDotSourceViews)) sources[i] = int32_t(byte);
  }
  return sources;
}

void CDocSettings::CaptureShownView(int32_t view) {
  uint32_t* words = record_.spare + kShownViewWord;
  const bool known = view >= 0 && view < kShownViews;
  // An unknown view also clears the tag, so a view captured earlier does not stay in the record.
  words[0] = known ? kShownViewTag : 0;
  words[1] = known ? uint32_t(view) : 0;
}

int32_t CDocSettings::StoredShownView() const {
  const uint32_t* words = record_.spare + kShownViewWord;
  if (words[0] != kShownViewTag || words[1] >= uint32_t(kShownViews)) return -1;
  return int32_t(words[1]);
}

int32_t CDocSettings::WriteEntry(CResourceEnv& file) const {
  uint8_t bytes[DocSettingsRecord::kBytes];
  record_.Store(bytes);
  const CResRef key(kEntryType, kEntryId);
  // An entry that already exists is no failure here: its bytes are replaced below. Any other error
  // ends the write.
  const bool added = file.AddResEntry(key);
  if (!added && file.Error() != kResultExists) return QuorlError_(file.Error());
  if (!file.PutEntryBytes(key, bytes, DocSettingsRecord::kBytes)) {
    // The error is fetched before the removal makes another call on the file. Only an entry added
    // by this call is removed; one that was there before stays.
    const int32_t error = QuorlError_(file.Error());
    if (added) file.RemoveResEntry(key);
    return error;
  }
  return kResultOK;
}

int32_t CDocSettings::ReadEntry(CResourceEnv& file, CTimeContext& clock) {
  std::vector<uint8_t> bytes;
  if (!file.GetEntryBytes(CResRef(kEntryType, kEntryId), bytes)) return QuorlError_(file.Error());
  // Load gets a bare pointer and takes it to hold 416 bytes, so the size has to be checked before
  // it.
  if (bytes.size() != DocSettingsRecord::kBytes) return kResultBadFormat;
  DocSettingsRecord read;
  read.Load(bytes.data());
  Apply(read, clock);
  return kResultOK;
}

namespace {

bool SizeFits(int32_t width, int32_t height) {
  // Both sides can be in range while the area is not: 10000 by 10000 is just allowed, 16384 by
  // 16384 is refused.
  return width >= 1 && height >= 1 && width <= CDocSettings::kMaxSide && height <= CDocSettings::kMaxSide &&
         int64_t(width) * height <= CDocSettings::kMaxPixels;
}

bool UsableSeconds(float value) { return std::isfinite(value) && value >= 0.0f; }

// The time scale the record carries; false when it carries none that can be used.
bool StoredTimeScale(const DocSettingsRecord& record, double& scale) {
  const uint32_t* words = record.spare + CDocSettings::kTimeScaleWord;
  if (words[0] != CDocSettings::kTimeScaleTag) return false;
  scale = std::bit_cast<double>(uint64_t(words[1]) << 32 | words[2]);
  return std::isfinite(scale) && scale >= CDocSettings::kLeastTimeScale &&
         scale <= CDocSettings::kMostTimeScale;
}

// Seconds times the frame rate, truncated toward zero, kept inside the frame counter.
uint32_t FrameOf(double seconds, double rate) {
  const double frames = std::trunc(seconds * rate);
  // Put as a negated test so that a NaN, which fails every comparison, gives frame 0 as a negative
  // value does.
  if (!(frames >= 0.0)) return 0;
  // Clamped before the cast, since converting a double beyond the range of uint32_t is undefined.
  return frames >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(frames);
}

}  // namespace

bool CDocSettings::ResumeWordsValid(const int32_t resume[DocSettingsRecord::kResumeWords], int32_t width,
                                    int32_t height) {
  const int32_t block = resume[0];
  const int32_t mask = resume[1];
  if (block != 0 && block != 1 && block != 2 && block != 4 && block != 8 && block != 16) return false;
  // A nonzero mask must belong to its block size: block 8 goes with mask 15, block 16 with 31.
  if (mask != 0 && mask != 2 * block - 1) return false;
  // A pass stops with its column one past the row's end at most.
  auto inside = [](int32_t v, int32_t limit) { return v >= 0 && v <= limit; };
  return inside(resume[2], width) && inside(resume[3], height) && inside(resume[4], width) &&
         inside(resume[5], height);
}

void CDocSettings::Apply(const DocSettingsRecord& read, CTimeContext& clock) {
  DocSettingsRecord next = read;
  // The sizes are taken or dropped as a set: one bad side keeps all four current sizes and the
  // render area that goes with them.
  if (!SizeFits(read.documentWidth, read.documentHeight) || !SizeFits(read.renderWidth, read.renderHeight)) {
    next.documentWidth = record_.documentWidth;
    next.documentHeight = record_.documentHeight;
    next.renderWidth = record_.renderWidth;
    next.renderHeight = record_.renderHeight;
    std::memcpy(next.renderArea, record_.renderArea, sizeof next.renderArea);
  }
  // Tested against the sizes just settled, so this must stay after the size check: a position that
  // suited the stored picture may lie outside the one kept.
  if (!ResumeWordsValid(next.resume, next.renderWidth, next.renderHeight)) {
    for (int32_t& v : next.resume) v = 0;
    next.resume[0] = kRestartBlock;
  }
  if (next.renderFlags == 0) next.renderFlags = record_.renderFlags;
  if (!AntiAliasingOf(next.antiAliasing)) next.antiAliasing = int32_t(kDefaultAntiAliasing);
  if (next.partition < 0 || next.partition > 2) next.partition = 1;
  next.report = next.report != 0 ? 1 : 0;  // the document keeps the switch as one byte
  // The record changes only here, after the fallbacks above have used its old sizes and flags.
  record_ = next;

  // The clock in the order the values depend on each other: rate, duration, time, range.
  if (std::isfinite(read.framesPerSecond) && read.framesPerSecond > 0.0f)
    clock.SetFrameRate(read.framesPerSecond);
  if (UsableSeconds(read.duration)) {
    // The stored length is the clock's: the length and stretch of whatever the clock showed
    // before start over with it, one to one, and then take the document's own stretch, so that
    // a stretched animation plays at the speed it was saved with.
    clock.documentDuration = 0.0;
    clock.SetDuration(read.duration, false);
    double scale = 1.0;
    if (StoredTimeScale(read, scale)) {
      clock.timeScale = scale;
      // A clock duration of 10 seconds with a scale of 2 gives a document duration of 20.
      clock.documentDuration = clock.clockDuration * scale;
      clock.SetClockTime(clock.clockTime, false);
    }
  }
  if (UsableSeconds(read.clockTime)) clock.SetClockTime(read.clockTime, false);
  // The rate comes from the clock, not from the record, because a stored rate of 0 or NaN was not
  // applied. At 30 frames per second, a range start of 2.5 seconds becomes frame 75.
  const double rate = clock.framesPerSecond;
  if (UsableSeconds(read.rangeStart)) {
    clock.rangeStartSeconds = read.rangeStart;
    clock.rangeStartFrame = FrameOf(read.rangeStart, rate);
  }
  // Each end of the range is checked by itself, so an unusable end leaves the clock's own end in
  // place even when the start was taken.
  if (UsableSeconds(read.rangeEnd)) {
    clock.rangeEndSeconds = read.rangeEnd;
    clock.rangeEndFrame = FrameOf(read.rangeEnd, rate);
  }
}
