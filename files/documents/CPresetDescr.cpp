/*
 * Keeps a preset's name and description in one fixed block of bytes that is also the stored entry,
 * so writing and reading copy it whole with no coding per field. The setters and getters share two
 * helpers that keep each text inside its own part of the block.
 */
#include "files/documents/CPresetDescr.h"

#include <cstring>
#include <vector>

#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"

namespace {

// Clearing the whole field first removes the tail of a longer old text and supplies the
// terminator: a 70-character name keeps 63 characters and byte 63 stays 0.
void Put(uint8_t* field, size_t bytes, const char* text) {
  std::memset(field, 0, bytes);
  if (text) std::memcpy(field, text, strnlen(text, bytes - 1));
}

std::string Get(const uint8_t* field, size_t bytes) {
  const char* text = reinterpret_cast<const char*>(field);
  return std::string(text, strnlen(text, bytes - 1));
}

}  // namespace

void CPresetDescr::SetName(const char* text) { Put(bytes_.data(), kNameBytes, text); }

void CPresetDescr::SetDescription(const char* text) { Put(bytes_.data() + kTextOffset, kTextBytes, text); }

std::string CPresetDescr::Name() const { return Get(bytes_.data(), kNameBytes); }

std::string CPresetDescr::Description() const { return Get(bytes_.data() + kTextOffset, kTextBytes); }

int32_t CPresetDescr::Write(CResourceEnv& file, const char* type, int32_t id) const {
  const CResRef key(type, id);
  // Remembers whether this call made the entry: after a failed put a new entry is taken out again,
  // while one that existed before stays in the file.
  const bool added = file.AddResEntry(key);
  if (!added && file.Error() != kResultExists) return QuorlError_(file.Error());
  if (!file.PutEntryBytes(key, bytes_.data(), uint32_t(kBytes))) {
    // Taken before the removal, so that the removal cannot change the error reported.
    const int32_t error = QuorlError_(file.Error());
    if (added) file.RemoveResEntry(key);
    return error;
  }
  return kResultOK;
}

int32_t CPresetDescr::Read(CResourceEnv& file, const char* type, int32_t id) {
  std::vector<uint8_t> bytes;
  if (!file.GetEntryBytes(CResRef(type, id), bytes)) return QuorlError_(file.Error());
  // Everything is checked and cut in the local copy, so an early return leaves the current texts
  // alone.
  if (bytes.size() != kBytes) return kResultBadFormat;
  bytes[kNameBytes - 1] = 0;
  bytes[kBytes - 1] = 0;
  std::memcpy(bytes_.data(), bytes.data(), kBytes);
  return kResultOK;
}
