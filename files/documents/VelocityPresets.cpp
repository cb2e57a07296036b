/*
 * Stores ease curves as preset entries of a resource file and reads them back, and builds the
 * shipped presets in memory. WriteSlot and ReadSlot handle one record each; SaveUserPresets and
 * LoadPresets apply them to a whole table, in which the index of a preset is its slot number.
 */
#include "files/documents/VelocityPresets.h"

#include <cmath>
#include <filesystem>
#include <iterator>
#include <new>
#include <span>
#include <system_error>

#include "files/documents/SceneDocument.h"
#include "quorl/ByteOrder.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"

int32_t VelocityPresets::WriteSlot(CResourceEnv& file, const CEaseCurve& curve, uint32_t flags,
                                   int32_t slot) {
  const uint32_t count = uint32_t(curve.Count());
  // The size follows from the count: three points take 44 + 3 * 28 = 128 bytes. The writes below
  // must add up to it: five words and 24 zeros make the head, three words and 16 zeros a point.
  std::vector<uint8_t> bytes(kHeadBytes + size_t(kPointBytes) * count, 0);
  CByteWriter w(bytes.data(), bytes.size(), Endian::Little);
  w.U32(1);
  w.U32(1);
  w.U32(count);
  w.U32(flags);
  w.I32(slot);
  w.Zeros(24);
  for (uint32_t i = 0; i < count; ++i) {
    const CEasePoint& p = curve.Point(int32_t(i));
    w.F32(p.x);
    w.F32(p.y);
    w.I32(p.flags);
    w.Zeros(16);
  }
  const CResRef key(kEntryType, slot);
  const bool added = file.AddResEntry(key);
  // An entry that already exists is no failure, as its bytes are replaced below.
  if (!added && file.Error() != kResultExists) return QuorlError_(file.Error());
  if (!file.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size()))) {
    const int32_t error = QuorlError_(file.Error());
    // Only an entry added by this call is taken away again; one that was there before stays.
    if (added) file.RemoveResEntry(key);
    return error;
  }
  return kResultOK;
}

int32_t VelocityPresets::ReadSlot(CResourceEnv& file, int32_t id, CEaseCurve& curve, uint32_t& flags,
                                  int32_t& slot) {
  std::vector<uint8_t> bytes;
  if (!file.GetEntryBytes(CResRef(kEntryType, id), bytes)) return QuorlError_(file.Error());
  if (bytes.size() < kHeadBytes) return kResultBadFormat;
  CByteReader head(bytes.data(), kHeadBytes, Endian::Little);
  const uint32_t version0 = head.U32();
  // The order word is 1 in the writer's own order. Read as little-endian, a big-endian 1 comes out
  // as 16777216, so anything but 1 selects big-endian, and the version read before it is flipped
  // to match.
  const Endian order = head.U32() == 1 ? Endian::Little : Endian::Big;
  CByteReader r(bytes.data(), bytes.size(), order);
  const uint32_t version = order == Endian::Little ? version0 : ByteFlip_(version0);
  r.U32();
  r.U32();
  const uint32_t count = r.U32();
  const uint32_t storedFlags = r.U32();
  const int32_t storedSlot = r.I32();
  // Checked in 64 bits before room is made for the points, so a huge count cannot wrap around and
  // pass. Longer entries are accepted and their tail ignored.
  if (version != 1 || uint64_t(bytes.size()) < kHeadBytes + uint64_t(kPointBytes) * count)
    return kResultBadFormat;
  std::vector<CEasePoint> points(count);
  for (uint32_t i = 0; i < count; ++i) {
    CByteReader p(bytes.data() + kHeadBytes + size_t(kPointBytes) * i, kPointBytes, order);
    points[i].x = p.F32();
    points[i].y = p.F32();
    points[i].flags = p.I32();
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return kResultBadFormat;
  }
  // The curve is touched only now that every point has been decoded and checked.
  curve.Points().Remove(0, curve.Points().Count());
  for (const CEasePoint& point : points)
    if (!curve.Points().Append(&point, 1)) return kResultOutOfMemory;
  curve.ForgetSegment();
  flags = storedFlags;
  slot = storedSlot;
  return kResultOK;
}

int32_t VelocityPresets::SaveUserPresets(const std::vector<CVelocityPreset>& slots, const std::string& path) {
  CResourceEnv file(SceneDocument::kCreator, kFileType);
  if (!file.IsValid()) return kResultOutOfMemory;
  for (size_t i = 0; i < slots.size(); ++i) {
    const CVelocityPreset& slot = slots[i];
    // Flags of 1 are written; flags of 3, user and built-in together, are not.
    if (!slot.curve || !(slot.flags & CVelocityPreset::kUser) || (slot.flags & CVelocityPreset::kBuiltIn))
      continue;
    const int32_t result = WriteSlot(file, *slot.curve, slot.flags, int32_t(i));
    if (result != kResultOK) return result;
  }
  std::error_code ignored;
  // The error is dropped on purpose of the result: only SaveAs decides whether the save succeeded.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  return file.SaveAs(CFileSp(path));
}

int32_t VelocityPresets::LoadPresets(const std::string& path, bool builtIn,
                                     std::vector<CVelocityPreset>& slots) {
  CResourceEnv file(CFileSp(path), CFile::kPermRead);
  if (!file.IsValid()) return file.Error() ? QuorlError_(file.Error()) : kResultNotResourceFile;
  for (int32_t id : file.ResTypeIds(kEntryType)) {
    std::unique_ptr<CEaseCurve> curve(new CEaseCurve());
    if (!curve || !curve->IsValid()) return kResultOutOfMemory;
    uint32_t flags = 0;
    int32_t slot = 0;
    const int32_t result = ReadSlot(file, id, *curve, flags, slot);
    if (result != kResultOK) return result;
    // The slot comes from the record and not from the entry's id, so it is checked before it sizes
    // the table; 4095 is the highest accepted.
    if (slot < 0 || slot >= kMaxSlots) return kResultBadFormat;
    // The caller's word overrides the stored bit: flags of 3 read from a user file become 1, flags
    // of 1 read from the built-in file become 3.
    flags = builtIn ? (flags | CVelocityPreset::kBuiltIn) : (flags & ~uint32_t(CVelocityPreset::kBuiltIn));
    try {
      // Slot 5 in a table of four grows it to six and leaves slot 4 without a curve, which
      // SaveUserPresets passes over.
      if (size_t(slot) >= slots.size()) slots.resize(size_t(slot) + 1);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    slots[size_t(slot)].curve = std::move(curve);
    slots[size_t(slot)].flags = flags;
  }
  return kResultOK;
}

int32_t VelocityPresets::BuiltInPresets(std::vector<CVelocityPreset>& slots) {
  // Every point is smooth, so the segments are curves.
  static constexpr CEaseVec kEaseIn[] = {{0.0f, 0.0f}, {0.6f, 0.25f}, {1.0f, 1.0f}};
  static constexpr CEaseVec kEaseOut[] = {{0.0f, 0.0f}, {0.4f, 0.75f}, {1.0f, 1.0f}};
  static constexpr CEaseVec kEaseBoth[] = {{0.0f, 0.0f}, {0.3f, 0.1f}, {0.7f, 0.9f}, {1.0f, 1.0f}};
  const std::span<const CEaseVec> shapes[] = {kEaseIn, kEaseOut, kEaseBoth};
  slots.clear();
  try {
    // One more than the shapes: slot 0 stays without a curve, and shape i goes into slot i + 1.
    slots.resize(std::size(shapes) + 1);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (size_t i = 0; i < std::size(shapes); ++i) {
    std::unique_ptr<CEaseCurve> curve(new CEaseCurve());
    if (!curve || !curve->IsValid()) return kResultOutOfMemory;
    for (const CEaseVec& v : shapes[i]) {
      const CEasePoint point{v.x, v.y, CEasePoint::kSmooth};
      if (!curve->Points().Append(&point, 1)) return kResultOutOfMemory;
    }
    slots[i + 1].curve = std::move(curve);
    slots[i + 1].flags = CVelocityPreset::kUser | CVelocityPreset::kBuiltIn;
  }
  return kResultOK;
}
