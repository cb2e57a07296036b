/*
 * Fetches entries by type and id; a file that is not open gives kResultNotValid, no ids or false.
 */
#include "files/legacy/COldEntrySource.h"

#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"

int32_t COldEntrySource::Get(const char* type, int32_t id, std::vector<uint8_t>& out) {
  // Emptied before the open check, so a reused buffer does not keep the previous entry's bytes
  // when the file is closed.
  out.clear();
  if (!file_.IsOpen()) return kResultNotValid;
  if (!file_.GetEntryBytes(CResRef(type, id), out)) {
    const int32_t error = QuorlError_(file_.Error());
    return error != kResultOK ? error : kResultNotFound;
  }
  return kResultOK;
}

std::vector<int32_t> COldEntrySource::Ids(const char* type) {
  if (!file_.IsOpen()) return {};
  return file_.ResTypeIds(type);
}

bool COldEntrySource::Has(const char* type, int32_t id) {
  uint32_t reference = 0;
  return file_.IsOpen() && file_.FindEntry(CResRef(type, id), reference) == kResultOK;
}
