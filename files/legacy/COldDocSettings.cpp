/*
 * Converts the old settings entry between its stored big-endian bytes and eight native words,
 * checking the length before any word changes.
 */
#include "files/legacy/COldDocSettings.h"

#include <vector>

#include "files/legacy/FlatBytes.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"

int32_t COldDocSettings::Read(CResourceEnv& file) {
  std::vector<uint8_t> bytes;
  if (!file.GetEntryBytes(CResRef(kEntryType, kEntryId), bytes)) {
    const int32_t error = QuorlError_(file.Error());
    // A fetch that fails while the file reports no error becomes kResultNotFound, so a failure
    // does not read as 0.
    return error != kResultOK ? error : kResultNotFound;
  }
  if (bytes.size() < kRecordBytes) return kResultBadFormat;
  for (size_t i = 0; i < kWords; ++i) words_[i] = flatbytes::I32(bytes.data() + 4 * i);
  return kResultOK;
}

int32_t COldDocSettings::Write(CResourceEnv& file) const {
  std::vector<uint8_t> bytes(kStoredBytes, 0);
  for (size_t i = 0; i < kWords; ++i) {
    const uint32_t w = static_cast<uint32_t>(words_[i]);
    // Most significant byte first: 800, or 0x320, is stored as 00 00 03 20.
    bytes[4 * i] = uint8_t(w >> 24);
    bytes[4 * i + 1] = uint8_t(w >> 16);
    bytes[4 * i + 2] = uint8_t(w >> 8);
    bytes[4 * i + 3] = uint8_t(w);
  }
  if (!file.PutEntryBytes(CResRef(kEntryType, kEntryId), bytes.data(), uint32_t(bytes.size())))
    return QuorlError_(file.Error());
  return kResultOK;
}
